/*
 * Exercises the file half of the device API: creating, reading, sharing, attributes, moves,
 * folders, times and use from several threads. Most tests act through m_sim with device paths and
 * then look at the same file through the host path, so both views must agree. Host files are often
 * prepared directly, without passing through the simulator. A handle blocks other operations on
 * its file while it is open, so the tests close handles before they delete, move or reopen with
 * other access.
 */
#include "simulator_fixture.h"

#include "devsim/file_times.h"

#include <sys/stat.h>

#include <thread>

namespace tervane::devsim::testing {
namespace {

TEST_F(SimulatorTest, WrittenFilesReadBack)
{
    // Far larger than the 7-byte buffer in ReadDevice, so reading it back takes 14286 data reads
    // and shows that the file position advances correctly over a long run.
    const std::string content(100000, 'q');
    ASSERT_TRUE(WriteDevice("\\data.bin", content));
    EXPECT_EQ(ReadHostFile(Host("data.bin")), content);

    // Opened in another case than it was written, so the lookup has to find the stored data.bin.
    const ce::HANDLE file = Open("\\DATA.BIN", ce::GENERIC_READ, ce::OPEN_EXISTING);
    ASSERT_NE(file, ce::INVALID_HANDLE_VALUE);
    // Preset to a non-zero value to prove that the upper half of the size is written even when it
    // is 0.
    ce::DWORD high = 7;
    EXPECT_EQ(m_sim.CeGetFileSize(file, &high), 100000u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(ReadDevice(file), content);
    ce::DWORD written = 0;
    EXPECT_FALSE(m_sim.CeWriteFile(file, "x", 1, &written)) << "opened for reading only";
    EXPECT_TRUE(m_sim.CeCloseHandle(file));
    EXPECT_FALSE(m_sim.CeCloseHandle(file)) << "closed already";
}

// Runs every creation mode against a name that exists or not, one fresh file per row so that no
// row sees the leftovers of another. Existing files hold "old", which tells a kept file ("old")
// from a truncated or new one (""). The content is checked for refused opens as well, since a
// refusal must not change the file.
TEST_F(SimulatorTest, CreationModes)
{
    struct Row
    {
        const char* intent;
        ce::DWORD creation;
        ce::DWORD access;
        bool exists;
        bool opens;
        // An empty string means the file exists with no content, which differs from null.
        const char* contentAfter; // nullptr: no file
    };
    const Row rows[] = {
        {"create new on a new name", ce::CREATE_NEW, ce::GENERIC_WRITE, false, true, ""},
        {"create new on an existing file", ce::CREATE_NEW, ce::GENERIC_WRITE, true, false, "old"},
        {"create always replaces", ce::CREATE_ALWAYS, ce::GENERIC_WRITE, true, true, ""},
        {"create always on a new name", ce::CREATE_ALWAYS, ce::GENERIC_WRITE, false, true, ""},
        {"open existing keeps", ce::OPEN_EXISTING, ce::GENERIC_READ, true, true, "old"},
        {"open existing on a new name", ce::OPEN_EXISTING, ce::GENERIC_READ, false, false, nullptr},
        {"open always keeps", ce::OPEN_ALWAYS, ce::GENERIC_WRITE, true, true, "old"},
        {"open always creates", ce::OPEN_ALWAYS, ce::GENERIC_WRITE, false, true, ""},
        {"truncate existing", ce::TRUNCATE_EXISTING, ce::GENERIC_WRITE, true, true, ""},
        {"truncate needs write access", ce::TRUNCATE_EXISTING, ce::GENERIC_READ, true, false, "old"},
        {"truncate on a new name", ce::TRUNCATE_EXISTING, ce::GENERIC_WRITE, false, false, nullptr},
        {"unknown mode", 9, ce::GENERIC_WRITE, false, false, nullptr},
    };
    int n = 0;
    for (const Row& row : rows) {
        // The running number gives f0.txt, f1.txt and so on.
        std::string name(1, 'f');
        name += std::to_string(n++) + ".txt";
        if (row.exists)
            WriteHostFile(Host(name), "old");
        // Uses the default share mode of the fixture. It plays no role here because each file has
        // one handle at most.
        const ce::HANDLE file = Open("\\" + name, row.access, row.creation);
        EXPECT_EQ(file != ce::INVALID_HANDLE_VALUE, row.opens) << row.intent;
        if (file != ce::INVALID_HANDLE_VALUE)
            m_sim.CeCloseHandle(file);
        if (row.contentAfter == nullptr)
            EXPECT_FALSE(HostExists(Host(name))) << row.intent;
        else
            EXPECT_EQ(ReadHostFile(Host(name)), row.contentAfter) << row.intent;
    }
    // Neither the root nor any other folder can be opened as a file, even for reading.
    EXPECT_EQ(Open("\\", ce::GENERIC_READ, ce::OPEN_EXISTING), ce::INVALID_HANDLE_VALUE);
    ::mkdir(Host("folder").c_str(), 0755);
    EXPECT_EQ(Open("\\folder", ce::GENERIC_READ, ce::OPEN_EXISTING), ce::INVALID_HANDLE_VALUE);
    EXPECT_EQ(Open("\\missing\\a.txt", ce::GENERIC_WRITE, ce::CREATE_ALWAYS),
              ce::INVALID_HANDLE_VALUE)
        << "the folder is not made on the way";
}

// Two handles fit together when each one's access is allowed by the other's share mode, so the
// check runs in both directions. The order of opening does not excuse the first handle: what it
// already does must also be permitted by the newcomer.
TEST_F(SimulatorTest, ShareModesDecideWhetherASecondHandleOpens)
{
    WriteHostFile(Host("s.txt"), "s");
    struct Row
    {
        const char* intent;
        ce::DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    };
    const ce::DWORD R = ce::GENERIC_READ, W = ce::GENERIC_WRITE;
    const ce::DWORD SR = ce::FILE_SHARE_READ, SW = ce::FILE_SHARE_WRITE;
    // Example for the fourth row: the first handle writes and shares reading, so the second may
    // read as far as the first is concerned. The second shares reading only, which does not cover
    // the first one's writing, so it is refused. Adding SW to the second share mode, as in the
    // next row, makes it open.
    const Row rows[] = {
        {"two readers sharing reads", R, SR, R, SR, true},
        {"reader not sharing", R, 0, R, SR, false},
        {"writer after a reader that shares reads only", R, SR, W, SR, false},
        {"reader after a writer must share writing", W, SR, R, SR, false},
        {"reader after a writer sharing writing", W, SR, R, SR | SW, true},
        {"writers sharing everything", W, SR | SW, W, SR | SW, true},
    };
    for (const Row& row : rows) {
        const ce::HANDLE first = Open("\\s.txt", row.firstAccess, ce::OPEN_EXISTING, row.firstShare);
        ASSERT_NE(first, ce::INVALID_HANDLE_VALUE) << row.intent;
        // Another spelling of the same name, so the conflict has to be found by file and not by
        // comparing the text of the paths.
        const ce::HANDLE second =
            Open("\\S.TXT", row.secondAccess, ce::OPEN_EXISTING, row.secondShare);
        EXPECT_EQ(second != ce::INVALID_HANDLE_VALUE, row.secondOpens) << row.intent;
        // After a refused open this passes the invalid handle, and the result is ignored. Both
        // handles must be gone before the next row, or they would take part in its share check.
        m_sim.CeCloseHandle(second);
        m_sim.CeCloseHandle(first);
    }
    // One reader stays open for the next checks: replacing, deleting and moving are all refused
    // because of it.
    const ce::HANDLE open = Open("\\s.txt", R, ce::OPEN_EXISTING, SR);
    EXPECT_EQ(Open("\\s.txt", W, ce::CREATE_ALWAYS, SR), ce::INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadHostFile(Host("s.txt")), "s") << "a refused replace truncates nothing";
    EXPECT_FALSE(m_sim.CeDeleteFile(Wide("\\s.txt").c_str())) << "an open file stays";
    EXPECT_FALSE(m_sim.CeMoveFile(Wide("\\s.txt").c_str(), Wide("\\t.txt").c_str()));
    m_sim.CeCloseHandle(open);
    // The same delete succeeds once the handle is closed, so the open handle was the reason for
    // the refusals.
    EXPECT_TRUE(m_sim.CeDeleteFile(Wide("\\s.txt").c_str()));
}

// The device's read-only attribute is not stored separately but mapped to the permission bits of
// the host file, so a change on either side shows on the other.
TEST_F(SimulatorTest, ReadOnlyFollowsTheWriteBit)
{
    WriteHostFile(Host("ro.txt"), "keep");
    ASSERT_TRUE(m_sim.CeSetFileAttributes(Wide("\\ro.txt").c_str(), ce::FILE_ATTRIBUTE_READONLY));
    struct stat info;
    ASSERT_EQ(::stat(Host("ro.txt").c_str(), &info), 0);
    // 0222 covers the write bits of owner, group and others; all three have to be off.
    EXPECT_EQ(info.st_mode & 0222, 0u);
    // ARCHIVE is reported although the call above passed READONLY alone: a plain file carries it
    // anyway.
    EXPECT_EQ(Attributes("\\ro.txt"), ce::FILE_ATTRIBUTE_ARCHIVE | ce::FILE_ATTRIBUTE_READONLY);

    EXPECT_EQ(Open("\\ro.txt", ce::GENERIC_WRITE, ce::CREATE_ALWAYS), ce::INVALID_HANDLE_VALUE);
    EXPECT_FALSE(m_sim.CeDeleteFile(Wide("\\ro.txt").c_str()));
    // CREATE_ALWAYS would have emptied the file, so the content shows that the refusal came before
    // any truncation.
    EXPECT_EQ(ReadHostFile(Host("ro.txt")), "keep");
    const ce::HANDLE reader = Open("\\ro.txt", ce::GENERIC_READ, ce::OPEN_EXISTING);
    EXPECT_NE(reader, ce::INVALID_HANDLE_VALUE) << "reading is fine";
    m_sim.CeCloseHandle(reader);

    // The call sets the whole attribute state. Leaving READONLY out restores the write permission,
    // and the delete below works again.
    ASSERT_TRUE(m_sim.CeSetFileAttributes(Wide("\\ro.txt").c_str(), ce::FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(Attributes("\\ro.txt"), ce::FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(m_sim.CeDeleteFile(Wide("\\ro.txt").c_str()));
    // The file is gone by now, so there is nothing to set attributes on.
    EXPECT_FALSE(m_sim.CeSetFileAttributes(Wide("\\ro.txt").c_str(), ce::FILE_ATTRIBUTE_ARCHIVE));
}

// A move fails if the target name is taken, whatever its case, and it needs an existing source and
// an existing target folder. The refused moves come first and must leave a.txt in place, because
// the first successful move uses it.
TEST_F(SimulatorTest, MoveNeverReplaces)
{
    WriteHostFile(Host("a.txt"), "a");
    WriteHostFile(Host("b.txt"), "b");
    WriteHostFile(Host("dir/inner.txt"), "i");
    const auto move = [&](const char* from, const char* to) {
        return m_sim.CeMoveFile(Wide(from).c_str(), Wide(to).c_str()) != 0;
    };
    EXPECT_FALSE(move("\\a.txt", "\\b.txt"));
    EXPECT_FALSE(move("\\a.txt", "\\B.TXT")) << "the target exists under another spelling";
    EXPECT_EQ(ReadHostFile(Host("b.txt")), "b");
    EXPECT_FALSE(move("\\missing.txt", "\\c.txt"));
    EXPECT_FALSE(move("\\a.txt", "\\nofolder\\a.txt"));
    // The folder would become its own descendant and drop out of the tree.
    EXPECT_FALSE(move("\\dir", "\\dir\\sub")) << "into itself";

    EXPECT_TRUE(move("\\a.txt", "\\dir\\moved.txt"));
    EXPECT_EQ(ReadHostFile(Host("dir/moved.txt")), "a");
    // Folders move with their content, and the source is found in any case while the new name is
    // stored as written.
    EXPECT_TRUE(move("\\DIR", "\\Renamed"));
    EXPECT_TRUE(HostExists(Host("Renamed/inner.txt")));
    // The target is found without regard to case, but here it is the source itself and not another
    // file, so this counts as a rename and not as a collision.
    EXPECT_TRUE(move("\\renamed\\inner.txt", "\\renamed\\INNER.TXT")) << "a new spelling";
    EXPECT_EQ(FindNames("\\Renamed\\*"), (std::vector<std::string>{"INNER.TXT", "moved.txt"}));
}

// Creating and removing work on one level. The steps run as one story: build Outer/Inner, fail to
// remove each while it is in use or protected, then take it down from the inside out.
TEST_F(SimulatorTest, FoldersAreMadeAndRemovedOnlyWhenEmpty)
{
    const auto mkdir = [&](const char* path) {
        return m_sim.CeCreateDirectory(Wide(path).c_str()) != 0;
    };
    const auto rmdir = [&](const char* path) {
        return m_sim.CeRemoveDirectory(Wide(path).c_str()) != 0;
    };
    EXPECT_TRUE(mkdir("\\Outer"));
    // The parent is matched without regard to case, so Inner lands in the existing Outer and no
    // second folder appears.
    EXPECT_TRUE(mkdir("\\outer\\Inner"));
    EXPECT_FALSE(mkdir("\\missing\\Inner")) << "one level at a time";
    EXPECT_FALSE(rmdir("\\Outer")) << "not empty";
    EXPECT_TRUE(HostExists(Host("Outer/Inner")));
    WriteHostFile(Host("Outer/Inner/f.txt"), "f");
    EXPECT_FALSE(rmdir("\\Outer\\Inner\\f.txt")) << "a file is no folder";
    EXPECT_FALSE(m_sim.CeDeleteFile(Wide("\\Outer").c_str())) << "a folder is no file";

    // Inner has to be empty first, otherwise the refusal below could come from its content and not
    // from the attribute.
    ASSERT_TRUE(m_sim.CeDeleteFile(Wide("\\Outer\\Inner\\F.TXT").c_str()));
    ASSERT_TRUE(m_sim.CeSetFileAttributes(Wide("\\outer\\inner").c_str(), ce::FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(rmdir("\\Outer\\Inner")) << "read-only";
    // Passing DIRECTORY without READONLY clears the protection, as ARCHIVE does for files.
    ASSERT_TRUE(m_sim.CeSetFileAttributes(Wide("\\outer\\inner").c_str(), ce::FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(rmdir("\\Outer\\Inner"));
    EXPECT_TRUE(rmdir("\\OUTER"));
    // The root itself can never be removed.
    EXPECT_FALSE(rmdir("\\"));
    EXPECT_FALSE(HostExists(Host("Outer")));
}

TEST_F(SimulatorTest, FileTimesAreHostTimesIn100NanosecondUnits)
{
    ASSERT_TRUE(WriteDevice("\\t.txt", "t"));
    const ce::HANDLE file = Open("\\t.txt", ce::GENERIC_WRITE, ce::OPEN_EXISTING);
    // FILETIME counts 100-nanosecond units from 1601, Unix time counts seconds from 1970.
    // 11644473600 seconds lie between the two, one second has 10000000 units, and 1234567 units
    // are the fraction of 0.1234567 s.
    ASSERT_NE(file, ce::INVALID_HANDLE_VALUE);
    // 2004-02-29 12:34:56.1234567 UTC
    const uint64_t units = (uint64_t{1078058096} + 11644473600ull) * 10000000ull + 1234567;
    // The 64-bit count is split into two 32-bit halves; the first cast keeps the low half.
    const ce::FILETIME written{static_cast<ce::DWORD>(units), static_cast<ce::DWORD>(units >> 32)};
    // The arguments are creation, access and write time. Null leaves the access time out.
    ASSERT_TRUE(m_sim.CeSetFileTime(file, &written, nullptr, &written));

    struct stat info;
    ASSERT_EQ(::stat(Host("t.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1078058096);
    // 1234567 units of 100 ns are 123456700 ns, so no digit is lost on the way to the host.
    EXPECT_EQ(info.st_mtim.tv_nsec, 123456700);

    ce::FILETIME creation{}, access{}, write{};
    ASSERT_TRUE(m_sim.CeGetFileTime(file, &creation, &access, &write));
    EXPECT_EQ(write.dwLowDateTime, written.dwLowDateTime);
    EXPECT_EQ(write.dwHighDateTime, written.dwHighDateTime);
    m_sim.CeCloseHandle(file);

    // The writing handle is closed first, because a reader with the default share mode would be
    // refused while it is open.
    const ce::HANDLE reader = Open("\\t.txt", ce::GENERIC_READ, ce::OPEN_EXISTING);
    EXPECT_FALSE(m_sim.CeSetFileTime(reader, nullptr, nullptr, &written))
        << "times need write access";
    m_sim.CeCloseHandle(reader);
}

TEST(FileTimesTest, ConversionRoundTrips)
{
    // The nanoseconds are multiples of 100, the finest step a FILETIME can hold; anything smaller
    // could not survive the round trip. 999999900 is the last step before the next second, and
    // -86400 is one day before 1970, which is still positive when counted from 1601.
    const timespec rows[] = {{0, 0}, {1, 100}, {1700000000, 999999900}, {-86400, 0}};
    for (const timespec& time : rows) {
        const timespec back = FromFileTime(ToFileTime(time));
        EXPECT_EQ(back.tv_sec, time.tv_sec);
        EXPECT_EQ(back.tv_nsec, time.tv_nsec);
    }
    // The start of Unix time in FILETIME units: 11644473600 seconds times 10000000.
    const ce::FILETIME epoch = ToFileTime({0, 0});
    EXPECT_EQ((uint64_t{epoch.dwHighDateTime} << 32) | epoch.dwLowDateTime,
              116444736000000000ull);
}

// Four threads write, reopen, read and close 25 files each at the same time. A handle mixed up
// between threads would show as a failed call or as another file's content, because each file
// contains its own path.
TEST_F(SimulatorTest, ThreadsShareTheHandleTable)
{
    constexpr int kThreads = 4;
    std::vector<std::thread> threads;
    // One counter per thread. A thread touches its own element only, and the totals are read after
    // the joins, so no lock is needed.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                const std::string path = "\\t" + std::to_string(t) + "_" + std::to_string(i);
                if (!WriteDevice(path, path))
                    ++failures[t];
                const ce::HANDLE file = Open(path, ce::GENERIC_READ, ce::OPEN_EXISTING);
                // Ample for the longest path, such as \t3_24, so a single read returns the whole
                // content.
                char buffer[64];
                ce::DWORD read = 0;
                if (!m_sim.CeReadFile(file, buffer, sizeof buffer, &read) ||
                    std::string(buffer, read) != path || !m_sim.CeCloseHandle(file))
                    ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

} // namespace
} // namespace tervane::devsim::testing
