// The last record from any bytes, as the binary file or as the legacy list in the job file:
// reading never fails or runs away, look-ups agree with each other, and what is read is written
// and read back unchanged.
#include "fuzz_support.h"
#include "fuzz_targets.h"

#include "storage/ini_file.h"
#include "storage/last_record.h"

#include <string>
#include <vector>

namespace tervane::fuzz {

namespace {

std::string LegacyJobFile(const std::string& body)
{
    // One list item per line of the input, fenced or as typed.
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('\n', start);
        if (end == std::string::npos)
            end = body.size();
        items.push_back(body.substr(start, end - start));
        start = end + 1;
    }
    std::string text = "[LastLogData]\r\nLastLog.Count=" + std::to_string(items.size()) + "\r\n";
    for (size_t i = 0; i < items.size(); ++i) {
        const bool fenced = i % 2 == 0;
        text += "LastLog." + std::to_string(i) + "=" + (fenced ? "\xA2" : "") + items[i] +
                (fenced ? "\xA3" : "") + "\r\n";
    }
    return text;
}

bool SameEntries(const std::vector<storage::TLogData>& a, const std::vector<storage::TLogData>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].Name != b[i].Name || a[i].Time.dwLowDateTime != b[i].Time.dwLowDateTime ||
            a[i].Time.dwHighDateTime != b[i].Time.dwHighDateTime || a[i].PCSize != b[i].PCSize ||
            a[i].CeSize != b[i].CeSize)
            return false;
    }
    return true;
}

} // namespace

int LastRecordReader(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool binary = (data[0] & 1) != 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string jobPath = ScratchFolder() + "/record.jobdat";
    const std::string recordPath = storage::LastRecordPath(jobPath);
    if (binary) {
        WriteFile(jobPath, "[LastLogData]\r\nBinData=1\r\n");
        WriteFile(recordPath, body);
    } else {
        WriteFile(jobPath, LegacyJobFile(body));
        RemoveFile(recordPath);
    }

    storage::IniFile jobFile(jobPath);
    std::vector<storage::TLogData> record;
    const bool read = storage::ReadLastLog(record, jobFile);
    Require(read || !binary, "a binary record always reads");
    // An entry of the older layout takes 272 bytes; one of the current layout at least its
    // 2-byte name length.
    const bool currentLayout = body.rfind("TVLR", 0) == 0;
    if (binary)
        Require(record.size() <= body.size() / (currentLayout ? 2 : 272),
                "no more entries than the file holds");

    // The index and the linear look-up find the same, first entry of a name.
    const storage::LastLogIndex index(record);
    for (size_t i = 0; i < record.size() && i < 64; ++i) {
        double time = 0;
        const int32_t found = storage::GetLastLogTime(record[i].Name, time, record);
        Require(found >= 0 && static_cast<size_t>(found) <= i, "an entry is found by its name");
        Require(index.Find(record[i].Name) == found, "index and scan agree");
        Require(!binary || record[i].Name.size() <= storage::kLogNameBytes,
                "names read from the file fit their field");
    }
    if (!read)
        return 0;

    // Written and read back, the record keeps every entry whose name fits its field whole.
    std::vector<storage::TLogData> fitting;
    for (const storage::TLogData& entry : record) {
        if (entry.Name.size() < storage::kLogNameBytes &&
            entry.Name.find('\0') == std::string::npos)
            fitting.push_back(entry);
    }
    Require(storage::WriteLastLog(record, jobFile, "status"), "the record is written");
    std::vector<storage::TLogData> again;
    Require(storage::ReadLastLog(again, jobFile), "the written record reads");
    Require(SameEntries(fitting, again), "the record reads back as written");
    Require(jobFile.ReadStr("JobData", "LastStatus", "") == "status", "the status is stored");
    return 0;
}

} // namespace tervane::fuzz
