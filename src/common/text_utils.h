// Small text, time and file helpers that every layer uses.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tervane::common {

// Splits source at every occurrence of separator; "a,b," gives a, b and an empty field.
int SplitField(const std::string& source, const std::string& separator,
               std::vector<std::string>& fields);

// Replaces every occurrence of search by replacement; returns the number of fields.
int Gsub(std::string& text, const std::string& search, const std::string& replacement);

// The order of planned commands: by kind, then by PC path without regard to case, descending
// for the folder removals (kinds 13 and 14) so that children go before their parents.
int sort_FileFirst(int kindA, const std::string& pcPathA, int kindB, const std::string& pcPathB);

// ASCII-only case folding and comparison, as record keys and device names compare.
std::string AsciiLower(std::string text);
int CompareTextAsciiNoCase(const std::string& a, const std::string& b);
bool SameTextAsciiNoCase(const std::string& a, const std::string& b);

// " <short date> <long time>" in the user's locale; no time at midnight exactly.
std::string GetNowString();

int GetWinVer();

// The data directory (TERVANE_DATA_DIR, else $XDG_DATA_HOME/Tervane/), created when missing,
// ending with the separator.
std::string GetDataPath();
std::string GetProgramIniName();

// Deletes the contents of a PC folder (and the folder itself when removeSelf); returns the
// number of folders that could not be removed.
int CompleteDeleteDirFiles(const std::string& folder, bool removeSelf);

// The progress hooks of the folder scan.
struct FoundItemReport
{
    int Found = 0;
    std::string JobName;
    std::string Folder;
    std::string FileName;
    int Kind = 0;
};
using RepFoundItemProc = std::function<int(const FoundItemReport&)>;
using RepSearchDirProc = std::function<void(const std::string& folder)>;
void SetRepFoundItemProc(RepFoundItemProc proc);
void SetRepSearchDirProc(RepSearchDirProc proc);
int CallRepFoundItemProc(const FoundItemReport& report);
void CallRepSearchDirProc(const std::string& folder);

} // namespace tervane::common
