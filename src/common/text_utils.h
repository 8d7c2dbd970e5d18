// Small text, time and file helpers that every layer uses.
#pragma once

#include "common/environment.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <locale>
#include <string>
#include <string_view>
#include <vector>

namespace tervane::common {

// Splits source at every occurrence of separator; "a,b," gives a, b and an empty field, an empty
// source no field. An empty separator does not split (the source is the one field).
int SplitField(const std::string& source, const std::string& separator,
               std::vector<std::string>& fields);

// Replaces every occurrence of search by replacement; returns the number of fields.
int Gsub(std::string& text, const std::string& search, const std::string& replacement);

// The order of planned commands: by kind, then by PC path without regard to case, descending
// for the folder removals and folder moves (kinds 13 to 16) so that children go before their
// parents.
int sort_FileFirst(int kindA, const std::string& pcPathA, int kindB, const std::string& pcPathB);

// ASCII-only case folding and comparison, as record keys and device names compare.
char AsciiLowerChar(char c);
std::string AsciiLower(std::string text);
int CompareTextAsciiNoCase(std::string_view a, std::string_view b);
bool SameTextAsciiNoCase(std::string_view a, std::string_view b);

// " <short date> <long time>" in the user's locale; no time at midnight exactly.
std::string GetNowString();
// The same for a given local time, in the user's locale or in the given one.
std::string GetNowString(const std::tm& localTime);
std::string GetNowString(const std::tm& localTime, const std::locale& locale);

int GetWinVer();

// The data directory (TERVANE_DATA_DIR, else $XDG_DATA_HOME/Tervane/, else
// ~/.local/share/Tervane/), created with its parents when missing, ending with the separator.
std::string GetDataPath();
std::string GetDataPath(const EnvLookup& lookup);
// The program settings file in the data directory.
std::string GetProgramIniName();
std::string GetProgramIniName(const EnvLookup& lookup);

// Deletes the contents of a PC folder (and the folder itself when removeSelf); returns the
// number of folders that could not be removed. Symbolic links are removed as links, never
// followed.
int CompleteDeleteDirFiles(const std::string& folder, bool removeSelf);

// The progress hooks of the folder scan. Process-wide; set and called by the run's own thread.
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
// Calls the hook when one is set; 0 otherwise.
int CallRepFoundItemProc(const FoundItemReport& report);
bool HasRepFoundItemProc();
void CallRepSearchDirProc(const std::string& folder);

} // namespace tervane::common
