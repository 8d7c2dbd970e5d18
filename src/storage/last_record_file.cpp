/*
 * Turns a list of TLogData entries and a TRecordPair into one binary file and back. ReadRecordFile
 * tells two layouts apart by the first four bytes and hands over to ReadOldLayout, which reads
 * fixed-size entries in blocks from the descriptor, or to ReadCurrentLayout, which parses the
 * whole content in memory through a Cursor. Both helpers can leave partial results when they fail,
 * and ReadRecordFile undoes them, so call them through it. WriteRecordFile produces just the
 * current layout and streams it into a ReplacingFile, whose Commit decides the result.
 */
#include "storage/last_record_file.h"

#include "storage/replace_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tervane::storage {

namespace {

// Read as a little-endian number these bytes are 1380734548. As the entry count of an old file
// that would need about 375 GB, far over kMaxFileBytes, so no acceptable old file can begin with
// them.
constexpr char kMagic[4] = {'T', 'V', 'L', 'R'};
constexpr uint32_t kLayoutVersion = 2;

// Field ids of the current layout. Never reuse a number.
enum FieldId : uint16_t
{
    kFieldTime = 1,   // FILETIME, low then high
    kFieldPCSize = 2, // u64; all ones: not known
    kFieldCeSize = 3, // u64; all ones: not known
    kFieldCeTime = 4, // FILETIME the device gave a copy it kept its own time for; zero: none
};
struct FieldSpec
{
    uint16_t Id;
    uint16_t Width;
};
// WriteRecordFile's entry loop puts the values in this same order. Change both together, or
// readers will assign bytes to the wrong field.
constexpr FieldSpec kWrittenFields[] = {
    {kFieldTime, 8}, {kFieldPCSize, 8}, {kFieldCeSize, 8}, {kFieldCeTime, 8}};

constexpr size_t kOldCountBytes = 4;
constexpr size_t kOldEntryBytes = 272;
constexpr size_t kOldEntriesPerBlock = 4096; // about 1 MiB per read
constexpr uint32_t kMaxFolderBytes = 65536;
constexpr uint16_t kMaxFields = 256;
constexpr off_t kMaxFileBytes = off_t{1} << 31;

uint32_t GetLe32(const unsigned char* p)
{
    // The bytes are widened to unsigned first: as a plain int, a top byte of 0x80 or more shifted
    // by 24 would reach the sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// bytes may be at most 8, the size of the local array. Higher bytes of value are dropped: 513 in
// two bytes gives 01 02, 65537 gives 01 00.
void PutLe(std::string& out, uint64_t value, int bytes)
{
    char field[8];
    for (int i = 0; i < bytes; ++i)
        field[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    out.append(field, static_cast<size_t>(bytes));
}

bool ReadFully(int fd, void* buffer, size_t size, off_t offset)
{
    auto* out = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t got = ::pread(fd, out, size, offset);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before size bytes arrived, which counts as a failure, not as a
        // shorter result.
        if (got <= 0)
            return false;
        out += got;
        size -= static_cast<size_t>(got);
        offset += got;
    }
    return true;
}

// Reads little-endian numbers and byte runs from a buffer; every read past the end fails and
// keeps failing.
class Cursor final
{
public:
    Cursor(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}
    bool Ok() const { return m_ok; }
    size_t Left() const { return m_ok ? m_size - m_at : 0; }
    // A failed read gives 0, just like a stored zero, so callers must ask Ok() before they rely on
    // the number.
    uint64_t Number(int bytes)
    {
        if (!Take(static_cast<size_t>(bytes)))
            return 0;
        uint64_t value = 0;
        // Take has already moved m_at past the number, so the index counts back from there,
        // highest byte first: 01 02 gives 2, then 2 * 256 + 1 = 513.
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | m_data[m_at - static_cast<size_t>(bytes) + static_cast<size_t>(i)];
        return value;
    }
    std::string Bytes(size_t count)
    {
        if (!Take(count))
            return {};
        return {reinterpret_cast<const char*>(m_data + m_at - count), count};
    }
    void Skip(size_t count) { Take(count); }

private:
    bool Take(size_t count)
    {
        // m_at never passes m_size, so this subtraction cannot wrap, while m_at + count could for
        // a huge count.
        if (!m_ok || m_size - m_at < count)
            return m_ok = false;
        m_at += count;
        return true;
    }

    const unsigned char* m_data;
    size_t m_size;
    size_t m_at = 0;
    bool m_ok = true;
};

bool ReadOldLayout(int fd, off_t fileSize, std::vector<TLogData>& list)
{
    unsigned char head[kOldCountBytes];
    if (!ReadFully(fd, head, kOldCountBytes, 0))
        return false;
    const uint64_t count = GetLe32(head);
    // The count has 32 bits and is multiplied in 64, so the product cannot overflow. Two entries
    // need 4 + 2 * 272 = 548 bytes; a longer file is accepted and its tail ignored.
    if (kOldCountBytes + count * kOldEntryBytes > static_cast<uint64_t>(fileSize))
        return false;
    list.reserve(list.size() + count);
    std::vector<unsigned char> block;
    off_t offset = kOldCountBytes;
    for (uint64_t done = 0; done < count;) {
        // 5000 entries are read as one block of 4096 and one of 904.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kOldEntriesPerBlock, count - done));
        block.resize(n * kOldEntryBytes);
        if (!ReadFully(fd, block.data(), block.size(), offset))
            return false;
        for (size_t i = 0; i < n; ++i) {
            const unsigned char* entry = block.data() + i * kOldEntryBytes;
            const auto* name = reinterpret_cast<const char*>(entry);
            TLogData& item = list.emplace_back();
            // A name filling all kLogNameBytes has no terminator; strnlen then stops at the end of
            // the field instead of running into the time.
            item.Name.assign(name, ::strnlen(name, kLogNameBytes));
            item.Time.dwLowDateTime = GetLe32(entry + kLogNameBytes);
            item.Time.dwHighDateTime = GetLe32(entry + kLogNameBytes + 4);
        }
        offset += static_cast<off_t>(block.size());
        done += n;
    }
    return true;
}

// Header numbers are not checked one by one, because a failed Cursor stays failed and the Ok()
// test before the reserve covers them together. pair is filled before the entries are known to be
// good.
bool ReadCurrentLayout(const std::vector<unsigned char>& content, std::vector<TLogData>& list,
                       TRecordPair& pair)
{
    Cursor in(content.data(), content.size());
    in.Skip(sizeof kMagic);
    if (in.Number(4) != kLayoutVersion)
        return false;
    for (std::string* folder : {&pair.PCFolder, &pair.CeFolder}) {
        const uint64_t length = in.Number(4);
        if (length > kMaxFolderBytes)
            return false;
        *folder = in.Bytes(static_cast<size_t>(length));
    }
    const auto fieldCount = static_cast<uint16_t>(in.Number(2));
    if (fieldCount > kMaxFields)
        return false;
    std::vector<FieldSpec> fields;
    for (uint16_t i = 0; i < fieldCount; ++i) {
        const auto id = static_cast<uint16_t>(in.Number(2));
        fields.push_back({id, static_cast<uint16_t>(in.Number(2))});
    }
    const uint64_t count = in.Number(4);
    // Every entry takes at least its name length: a count the file cannot hold is refused
    // before anything is reserved for it.
    if (!in.Ok() || count > in.Left() / 2)
        return false;
    list.reserve(list.size() + count);
    for (uint64_t i = 0; i < count && in.Ok(); ++i) {
        TLogData entry;
        entry.Name = in.Bytes(static_cast<size_t>(in.Number(2)));
        // The bytes follow the header's order, so each listed field must be consumed, known or
        // not. A known id with another width is skipped too, and the entry keeps its initial
        // value.
        for (const FieldSpec& field : fields) {
            if (field.Id == kFieldTime && field.Width == 8) {
                entry.Time.dwLowDateTime = static_cast<uint32_t>(in.Number(4));
                entry.Time.dwHighDateTime = static_cast<uint32_t>(in.Number(4));
            } else if (field.Id == kFieldPCSize && field.Width == 8) {
                entry.PCSize = in.Number(8);
            } else if (field.Id == kFieldCeSize && field.Width == 8) {
                entry.CeSize = in.Number(8);
            } else if (field.Id == kFieldCeTime && field.Width == 8) {
                entry.CeTime.dwLowDateTime = static_cast<uint32_t>(in.Number(4));
                entry.CeTime.dwHighDateTime = static_cast<uint32_t>(in.Number(4));
            } else {
                in.Skip(field.Width);
            }
        }
        // One such name refuses the whole file. A failed read leaves an empty name that passes
        // this test; the Ok() check below keeps that half-read entry out.
        if (entry.Name.size() >= kLogNameBytes || entry.Name.find('\0') != std::string::npos)
            return false;
        if (in.Ok())
            list.push_back(std::move(entry));
    }
    return in.Ok();
}

} // namespace

bool ReadRecordFile(const std::string& path, std::vector<TLogData>& list, TRecordPair& pair)
{
    pair = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const size_t before = list.size();
    bool ok = false;
    struct stat info
    {
    };
    unsigned char magic[sizeof kMagic];
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size < kMaxFileBytes &&
        ReadFully(fd, magic, sizeof magic, 0)) {
        if (std::memcmp(magic, kMagic, sizeof magic) != 0) {
            ok = ReadOldLayout(fd, info.st_size, list);
        } else {
            std::vector<unsigned char> content(static_cast<size_t>(info.st_size));
            ok = ReadFully(fd, content.data(), content.size(), 0) &&
                 ReadCurrentLayout(content, list, pair);
        }
    }
    ::close(fd);
    // The helpers append straight to the caller's list. Cutting it back to its old length drops
    // what they added and keeps the entries that were there before.
    if (!ok) {
        list.resize(before);
        pair = {};
    }
    return ok;
}

bool WriteRecordFile(const std::string& path, const std::vector<TLogData>& list,
                     const TRecordPair& pair)
{
    // A name that does not fit is left out rather than cut: a cut name would stand for another
    // item. A NUL inside (only a damaged legacy list holds one) would cut it too.
    const auto fits = [](const TLogData& e) {
        return e.Name.size() < kLogNameBytes && e.Name.find('\0') == std::string::npos;
    };
    // The count precedes the entries in the file, so it must come from the same test that the loop
    // below applies.
    const auto count = static_cast<uint32_t>(std::count_if(list.begin(), list.end(), fits));

    std::string out(kMagic, sizeof kMagic);
    PutLe(out, kLayoutVersion, 4);
    for (const std::string* folder : {&pair.PCFolder, &pair.CeFolder}) {
        // ReadCurrentLayout refuses a longer folder, so an uncut one would make the whole file
        // unreadable.
        const size_t length = std::min<size_t>(folder->size(), kMaxFolderBytes);
        PutLe(out, length, 4);
        out.append(*folder, 0, length);
    }
    PutLe(out, std::size(kWrittenFields), 2);
    for (const FieldSpec& field : kWrittenFields) {
        PutLe(out, field.Id, 2);
        PutLe(out, field.Width, 2);
    }
    PutLe(out, count, 4);

    ReplacingFile file(path);
    constexpr size_t kBlockBytes = 1 << 20;
    for (const TLogData& e : list) {
        if (!fits(e))
            continue;
        PutLe(out, e.Name.size(), 2);
        out += e.Name;
        PutLe(out, e.Time.dwLowDateTime, 4);
        PutLe(out, e.Time.dwHighDateTime, 4);
        PutLe(out, e.PCSize, 8);
        PutLe(out, e.CeSize, 8);
        PutLe(out, e.CeTime.dwLowDateTime, 4);
        PutLe(out, e.CeTime.dwHighDateTime, 4);
        // The header waits in out and leaves with the first block, so a short list needs a single
        // write.
        if (out.size() >= kBlockBytes) {
            file.Write(out);
            out.clear();
        }
    }
    file.Write(out);
    // The results of Write need no check above: ReplacingFile remembers a failure, and Commit then
    // returns false.
    return file.Commit();
}

} // namespace tervane::storage
