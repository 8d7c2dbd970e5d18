/*
 * Builds the two sides of a job in memory; nothing here touches the disk. SampleBase makes one
 * tree and returns it twice, and ApplySampleChanges then edits each copy. No file is changed on
 * both sides, so each difference has one clear origin. Contents are computed from path and
 * version, so every run gets the same bytes.
 */
#include "sample_tree.h"

#include <cstddef>
#include <string>

namespace tervane::faults {

namespace {

constexpr time_t kBaseTime = 1704103200; // 1 January 2024 10:00:00 UTC
// 11:00 UTC, with the device's changes at 12:00: both are later than the base, and the time alone
// tells which side made a change.
constexpr time_t kPcChangeTime = kBaseTime + 3600;
constexpr time_t kDeviceChangeTime = kBaseTime + 7200;

// Bytes that differ between files and between versions of one file.
std::string Content(const std::string& seed, size_t size)
{
    std::string bytes;
    bytes.reserve(size);
    // The seed is hashed to 32 bits (FNV-1a) and the hash starts a simple generator. Unsigned
    // arithmetic wraps by definition, so the overflow is intended.
    unsigned value = 2166136261u;
    for (const unsigned char c : seed)
        value = (value ^ c) * 16777619u;
    while (bytes.size() < size) {
        value = value * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the lowest bits of such a generator repeat after very few
        // steps.
        bytes.push_back(static_cast<char>(value >> 16));
    }
    return bytes;
}

// Serves for new and changed files alike, since an existing entry is replaced whole.
// "notes.txt#base" and "notes.txt#pc" are different seeds, so a new version differs in its bytes,
// not just in size. The mode stays at the item's default.
void File(Tree& tree, const std::string& path, size_t size, const std::string& version, time_t time)
{
    TreeItem item;
    item.Content = Content(path + "#" + version, size);
    item.Digest = ContentDigest(item.Content);
    item.Modified = {time, 0};
    tree[path] = item;
}

void Folder(Tree& tree, const std::string& path, time_t time)
{
    TreeItem item;
    item.Kind = TreeItem::Type::Folder;
    // The default mode has no execute bit, without which a folder could not be entered.
    item.Mode = 0755;
    item.Modified = {time, 0};
    tree[path] = item;
}

void RemoveTree(Tree& tree, const std::string& path)
{
    for (auto it = tree.begin(); it != tree.end();) {
        // The added slash keeps a sibling such as "archive2" when "archive" goes. The whole map is
        // walked because a name like "archive-old" would sort between the folder and its contents.
        if (it->first == path || it->first.rfind(path + "/", 0) == 0)
            it = tree.erase(it);
        else
            ++it;
    }
}

} // namespace

SampleSides SampleBase()
{
    Tree tree;
    const time_t t = kBaseTime;
    for (const char* name : {"readme.txt", "notes.txt", "todo.txt", "old.txt", "stale.txt"})
        File(tree, name, 300, "base", t);
    Folder(tree, "docs", t);
    for (const char* name : {"docs/a.txt", "docs/b.txt", "docs/c.txt", "docs/report.doc",
                             "docs/letter.doc", "docs/draft.doc", "docs/memo.doc"})
        File(tree, name, 2000, "base", t);
    Folder(tree, "docs/2023", t);
    for (const char* name :
         {"docs/2023/q1.txt", "docs/2023/q2.txt", "docs/2023/q3.txt", "docs/2023/q4.txt"})
        File(tree, name, 120, "base", t);
    Folder(tree, "media", t);
    File(tree, "media/clip.bin", 700000, "base", t);
    File(tree, "media/song.bin", 600000, "base", t);
    // A size of zero skips the generator loop and gives an empty file.
    File(tree, "media/empty.bin", 0, "base", t);
    Folder(tree, "archive", t);
    File(tree, "archive/x1.txt", 50, "base", t);
    File(tree, "archive/x2.txt", 50, "base", t);
    Folder(tree, "archive/deep", t);
    File(tree, "archive/deep/y.txt", 50, "base", t);
    Folder(tree, "outbox", t);
    File(tree, "outbox/t1.txt", 70, "base", t);
    File(tree, "outbox/t2.txt", 70, "base", t);
    // ApplySampleChanges leaves this folder alone, so a run that touches it has done too much.
    Folder(tree, "keep", t);
    for (const char* name :
         {"keep/k1.txt", "keep/k2.txt", "keep/k3.txt", "keep/k4.txt", "keep/k5.txt"})
        File(tree, name, 90, "base", t);
    return {tree, tree};
}

// Expects the sides as SampleBase returns them. Call it after the base has been brought in step,
// or the deletions below cannot be told from files that were never there.
void ApplySampleChanges(SampleSides& sides)
{
    Tree& pc = sides.Pc;
    Tree& device = sides.Device;
    const time_t p = kPcChangeTime;
    const time_t d = kDeviceChangeTime;

    // Changed on one side.
    File(pc, "notes.txt", 350, "pc", p);
    File(pc, "docs/report.doc", 2500, "pc", p);
    File(pc, "media/clip.bin", 1100000, "pc", p); // restarts the connection, three chunks
    File(device, "todo.txt", 310, "device", d);
    File(device, "docs/letter.doc", 1800, "device", d);
    File(device, "media/song.bin", 800000, "device", d); // two chunks

    // Deleted on one side.
    pc.erase("old.txt");
    pc.erase("docs/draft.doc");
    // Takes the nested archive/deep along, so the deletion covers more than one level.
    RemoveTree(pc, "archive");
    device.erase("stale.txt");
    device.erase("docs/memo.doc");
    RemoveTree(device, "outbox");

    // New on one side.
    File(pc, "new_pc.txt", 400, "pc", p);
    File(pc, "media/new_empty.bin", 0, "pc", p);
    Folder(pc, "fresh", p);
    File(pc, "fresh/f1.txt", 100, "pc", p);
    File(pc, "fresh/f2.txt", 530000, "pc", p); // two chunks
    Folder(pc, "fresh/sub", p);
    File(pc, "fresh/sub/f3.txt", 100, "pc", p);
    // Has no files, so only the folder itself can carry this change to the other side.
    Folder(pc, "empty_pc", p);
    File(device, "new_ce.txt", 410, "device", d);
    File(device, "docs/2023/q5.txt", 130, "device", d);
    Folder(device, "inbox", d);
    File(device, "inbox/i1.txt", 100, "device", d);
    File(device, "inbox/i2.txt", 540000, "device", d); // two chunks
    Folder(device, "inbox/deep", d);
    File(device, "inbox/deep/i3.txt", 100, "device", d);
    Folder(device, "empty_ce", d);

    // Folders whose content changed carry the change time, as a file system would show it.
    for (const char* folder : {"docs", "media", "fresh"})
        if (pc.count(folder) != 0)
            pc[folder].Modified = {p, 0};
    // The count test matters because operator[] would insert a default file item for a missing
    // name. docs/2023 is listed for the device alone, as q5.txt was added there and the PC's copy
    // of the folder did not change.
    for (const char* folder : {"docs", "docs/2023", "media", "inbox"})
        if (device.count(folder) != 0)
            device[folder].Modified = {d, 0};
}

} // namespace tervane::faults
