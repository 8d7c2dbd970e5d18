// tervane-run with conversion: Markdown on the PC kept as UTF-16 text on the device through the
// real conversion component, registered for the test's own registry.
#include "run_fixture.h"

#include "engine/records.h"
#include "storage/log_texts.h"

namespace tervane::integration {
namespace {

using ::testing::HasSubstr;

constexpr int64_t kOld = 1700000000;
constexpr int64_t kNew = 1700003600;

// The component's fixed identifiers of Markdown to device text and back.
constexpr const char* kMdToText = "{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A05}";
constexpr const char* kTextToMd = "{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A06}";
constexpr const char* kUtf8ToUtf16 = "{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A07}";
constexpr const char* kUtf16ToUtf8 = "{3F9A6C21-5B7E-4D08-9C3A-1E2F4B6D8A08}";

std::string Entry(const std::string& pcExt, const std::string& ceExt, const std::string& toCe,
                  const std::string& toPc)
{
    return storage::FormatFilterEntry({pcExt, ceExt, toCe, toPc});
}

// ASCII text as the device keeps it: UTF-16LE with a byte order mark and CR LF line ends.
std::string DeviceText(const std::string& ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        if (c == '\n') {
            out += std::string("\r\0", 2);
        }
        out += c;
        out += '\0';
    }
    return out;
}

class ConvertRun : public RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (!Exists(m_bin + "/libtervane-convert.so"))
            GTEST_SKIP() << "the conversion component is not part of this build";
        ProcessResult registered =
            RunProcess(m_bin + "/tervane-convert-register", {m_bin}, m_env);
        ASSERT_EQ(registered.ExitCode, 0) << registered.Err;
    }

    void AddConvertingJob(const std::string& name, int32_t path, int32_t oneway,
                          std::vector<std::string> filters)
    {
        AddJob(name, 0, [&](storage::JobSettings& s) {
            s.Path = path;
            s.OnewayMode = oneway;
            s.UseFilter = true;
            s.Filters = std::move(filters);
        });
    }
};

TEST_F(ConvertRun, TwoWayJobKeepsAConvertedTypeInStep)
{
    AddConvertingJob("notes", storage::kPathBoth, storage::kOnewaySync,
                     {Entry(".md", ".txt", kMdToText, kTextToMd)});
    Write(Pc("notes", "plan.md"), "# Plan\nfirst\n", kOld);

    ProcessResult first = Run({"pda:notes"});
    ASSERT_EQ(first.ExitCode, 0) << first.Out << first.Err;
    EXPECT_EQ(Read(Dev("notes", "plan.txt")), DeviceText("# Plan\nfirst\n"));
    EXPECT_FALSE(Exists(Dev("notes", "plan.md")));
    const auto record = LastRecord("notes");
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0].Name, "plan.md");

    // Nothing changed: the converted pair is recognised and nothing is converted again.
    ProcessResult second = Run({"pda:notes"});
    ASSERT_EQ(second.ExitCode, 0) << second.Err;
    EXPECT_THAT(second.Out, HasSubstr("0 command(s) executed"));

    // A change on the device comes back as Markdown.
    Write(Dev("notes", "plan.txt"), DeviceText("# Plan\nsecond\n"), kNew);
    ProcessResult third = Run({"pda:notes"});
    ASSERT_EQ(third.ExitCode, 0) << third.Err;
    EXPECT_EQ(Read(Pc("notes", "plan.md")), "# Plan\nsecond\n");
    EXPECT_THAT(Run({"pda:notes"}).Out, HasSubstr("0 command(s) executed"));
    EXPECT_TRUE(fs::is_empty(Path("data/Temp")));
}

TEST_F(ConvertRun, ConvertingMovesEmptyTheSource)
{
    struct Case
    {
        const char* Name;
        int32_t Path;
        std::string Source, Destination, SourceBytes, DestinationBytes;
    };
    const Case cases[] = {
        {"to-device", storage::kPathPcToCe, Pc("to-device", "a.md"), Dev("to-device", "a.txt"),
         "one\ntwo\n", DeviceText("one\ntwo\n")},
        {"to-pc", storage::kPathCeToPc, Dev("to-pc", "a.txt"), Pc("to-pc", "a.md"),
         DeviceText("one\ntwo\n"), "one\ntwo\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        AddConvertingJob(c.Name, c.Path, storage::kOnewayMove,
                         {Entry(".md", ".txt", kMdToText, kTextToMd)});
        Write(c.Source, c.SourceBytes, kOld);

        ProcessResult result = Run({std::string("pda:") + c.Name});

        ASSERT_EQ(result.ExitCode, 0) << result.Out << result.Err;
        EXPECT_EQ(Read(c.Destination), c.DestinationBytes);
        EXPECT_FALSE(Exists(c.Source));
    }
}

TEST_F(ConvertRun, FailingFinalCopyIsATransferFailureAndLeavesNoTemporaryFile)
{
    AddConvertingJob("notes", storage::kPathPcToCe, storage::kOnewayCopy,
                     {Entry(".md", ".txt", kMdToText, kTextToMd)});
    Write(Pc("notes", "plan.md"), "# Plan\n", kOld);

    // Every attempt at the first chunk fails.
    ProcessResult result = Run({"pda:notes"}, {{"TERVANE_DEVSIM_FAIL_WRITE", "1,2,3"}});

    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_FALSE(Exists(Dev("notes", "plan.txt")));
    EXPECT_THAT(Read(JobFile("notes", ".errorlog")),
                HasSubstr(storage::GetReason(storage::kReasonToDevice, engine::trTransferFailed)));
    EXPECT_TRUE(fs::is_empty(Path("data/Temp")));
    EXPECT_TRUE(fs::is_empty(Dev("notes")));
}

TEST_F(ConvertRun, EqualExtensionsAreIgnoredSilentlyAndABrokenEntryIsReported)
{
    // UTF-8 to UTF-16 text would change the bytes; the entry is ignored, so they stay.
    AddConvertingJob("notes", storage::kPathPcToCe, storage::kOnewaySync,
                     {Entry(".txt", ".TXT", kUtf8ToUtf16, kUtf16ToUtf8), "not an entry",
                      Entry(".md", ".txt", "", kTextToMd)});
    Write(Pc("notes", "a.txt"), "plain\n", kOld);

    ProcessResult result = Run({"pda:notes"});

    ASSERT_EQ(result.ExitCode, 0) << result.Out << result.Err;
    EXPECT_EQ(Read(Dev("notes", "a.txt")), "plain\n");
    // The entry that does not split and the one without the identifier to the device.
    const std::string broken = "Filter-setting has broken. One Setting is deleted.";
    size_t reported = 0;
    for (size_t at = result.Err.find(broken); at != std::string::npos;
         at = result.Err.find(broken, at + 1))
        ++reported;
    EXPECT_EQ(reported, 2u) << result.Err;
}

} // namespace
} // namespace tervane::integration
