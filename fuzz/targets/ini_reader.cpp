// The INI text form from any bytes: parsing keeps the bytes, look-ups never fail, a key set is
// read back as set, an erased section is gone, and the accessor reads every kind of value.
#include "fuzz_support.h"
#include "fuzz_targets.h"

#include "storage/ini_file.h"
#include "storage/ini_text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tervane::fuzz {

namespace {

constexpr size_t kMostNames = 40;

// Section and key names to ask for: the usual ones and those the text itself seems to use.
void CollectNames(const std::string& text, std::vector<std::string>& sections,
                  std::vector<std::string>& keys)
{
    sections = {"JobData", "FiltersInfo", "LastLogData", "Option", "", "jobdata"};
    keys = {"PCFolder", "TargetFile.Count", "TargetFile.0", "Path", "", "count"};
    size_t start = 0;
    while (start < text.size() && sections.size() + keys.size() < kMostNames) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t open = line.find('[');
        const size_t close = line.find(']');
        if (open != std::string::npos && close != std::string::npos && close > open)
            sections.push_back(line.substr(open + 1, close - open - 1));
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            keys.push_back(line.substr(0, equals));
    }
}

std::string OneLine(std::string value)
{
    std::replace(value.begin(), value.end(), '\r', ' ');
    std::replace(value.begin(), value.end(), '\n', ' ');
    return value;
}

} // namespace

int IniReader(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    storage::IniText ini(text);
    Require(ini.Bytes() == text, "parsing and writing back unchanged text keeps every byte");

    std::vector<std::string> sections;
    std::vector<std::string> keys;
    CollectNames(text, sections, keys);
    for (const std::string& section : sections) {
        ini.SectionValues(section);
        for (const std::string& key : keys)
            ini.Find(section, key);
    }

    // A fenced value set in the first section of that name reads back as set.
    const std::string value = "\xA2" + OneLine(text.substr(0, std::min<size_t>(size, 64))) + "\xA3";
    for (const std::string& section : {sections.back(), std::string("JobData")}) {
        // Names the program could use: no brackets or line breaks, nothing the reader trims at
        // either end.
        static const std::string kTrimmed(" \t\v\f\x1A");
        if (section.empty() || section.find_first_of("[]\r\n") != std::string::npos ||
            kTrimmed.find(section.front()) != std::string::npos ||
            kTrimmed.find(section.back()) != std::string::npos)
            continue;
        storage::IniText edited(text);
        edited.Set(section, {{"Fuzzed", value}, {"Other", "1"}});
        const storage::IniText reread(edited.Bytes());
        Require(reread.Find(section, "Fuzzed") == value, "a key set is read back as set");
        Require(reread.Find(section, "Other") == std::optional<std::string>("1"),
                "a second key set is read back as set");
        storage::IniText erased(edited.Bytes());
        erased.EraseSection(section);
        Require(!storage::IniText(erased.Bytes()).Find(section, "Fuzzed"),
                "an erased section is gone");
    }

    // The accessor over the same bytes in a file.
    const std::string path = ScratchFolder() + "/reader.ini";
    WriteFile(path, text);
    const storage::IniFile file(path);
    // Every read goes to the file, so a few names from the text are enough here.
    for (size_t s = sections.size() > 3 ? sections.size() - 3 : 0; s < sections.size(); ++s) {
        const std::string& section = sections[s];
        for (size_t k = keys.size() > 3 ? keys.size() - 3 : 0; k < keys.size(); ++k) {
            const std::string& key = keys[k];
            Require(file.ReadStr(section, key, "").size() <= 2047, "values are cut at 2047 bytes");
            file.ReadInt(section, key, -7);
            file.ReadBool(section, key, true);
            file.Check(section, key);
            std::vector<std::string> list{"kept"};
            file.ReadList(section, key, list);
            Require(list.size() <= std::max<size_t>(1, text.size()),
                    "a list holds no more items than the file has bytes");
            int x = 1;
            int y = 2;
            file.ReadWinPos(section, key, x, y);
        }
    }
    return 0;
}

} // namespace tervane::fuzz
