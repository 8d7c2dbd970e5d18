// Byte fixtures of every remote-API call in both versions: the request as the PC sends it and
// the reply as the device sends it, each checked in both directions, then replies a hostile or
// broken device could send.
#include "wire/rapi_protocol.h"

#include "fixture_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace tervane::rapi {
namespace {

using test::Bytes;
using test::W;
using test::operator+;
using V = RapiVersion;

// Appends the closing NUL before splitting, so the result is two bytes for each unit plus two:
// u"sub" gives 8 bytes. The low byte goes first, which makes the fixture little-endian whatever
// the host's byte order is.
Bytes Units(const std::u16string& text)
{
    Bytes out;
    for (char16_t c : text + u'\0') {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}
// A text parameter: version 1 "1, units with NUL", version 2 "bytes with NUL".
Bytes Text(V v, const std::u16string& text)
{
    // The NUL belongs to the count in both versions; what differs is the unit. u"\\x" is two
    // characters, so version 1 writes the words 1 and 3, version 2 the single word 6, and the same
    // 6 bytes follow.
    const auto units = static_cast<uint32_t>(text.size() + 1);
    return (v == V::V1 ? W({1, units}) : W({units * 2})) + Units(text);
}
// Puts the length word before a body. The length doesn't count its own four bytes, which is why
// the decoding tests step over 4 bytes and pass the size less 4.
Bytes Frame(const Bytes& body)
{
    return W({static_cast<uint32_t>(body.size())}) + body;
}
Bytes Raw(std::size_t count, uint8_t value)
{
    return Bytes(count, value);
}

// Builds a find record for the fixtures. The name is copied without a terminator and relies on the
// zeroed record for its NUL, so it must stay shorter than the name field. The last access time and
// the object id stay zero.
ce::CE_FIND_DATA Entry(const std::u16string& name, uint32_t attributes, uint32_t size)
{
    ce::CE_FIND_DATA data{};
    data.dwFileAttributes = attributes;
    data.ftLastWriteTime = {0x11223344, 0x01d00000};
    data.ftCreationTime = data.ftLastWriteTime;
    data.nFileSizeLow = size;
    std::memcpy(data.cFileName, name.data(), name.size() * 2);
    return data;
}
// Writes the record by hand, field by field, so that the codec's own layout isn't used to check
// itself. The leading 560 is the record's size without that word: ten words make 40 bytes and the
// name field 520.
Bytes FindDataBytes(const ce::CE_FIND_DATA& d)
{
    Bytes name(520, 0);
    // The whole field is copied, with the zeros after the name, because the record has a fixed
    // size on the wire.
    std::memcpy(name.data(), d.cFileName, 520);
    return W({560, d.dwFileAttributes, d.ftCreationTime.dwLowDateTime,
              d.ftCreationTime.dwHighDateTime, d.ftLastAccessTime.dwLowDateTime,
              d.ftLastAccessTime.dwHighDateTime, d.ftLastWriteTime.dwLowDateTime,
              d.ftLastWriteTime.dwHighDateTime, d.nFileSizeHigh, d.nFileSizeLow, d.dwOID}) +
           name;
}

// One call in one version, as structures and as bytes. Both byte fields include the length word.
// The rows are filled by position, so the order of the members matters, and Name has to be unique
// within a version because it becomes part of the test's name.
struct Fixture
{
    const char* Name;
    V Version;
    RapiRequest Request;
    Bytes RequestBytes;
    RapiReply Reply;
    Bytes ReplyBytes;
};

// Covers the fields that most calls need. Path2, B, C, D, Data and Times keep their defaults, and
// rows that use them set them afterwards.
RapiRequest Req(RapiCall call, std::u16string path = {}, uint32_t handle = 0, uint32_t a = 0)
{
    RapiRequest r;
    r.Call = call;
    r.Path = std::move(path);
    r.Handle = handle;
    r.A = a;
    return r;
}
// Value is the call's own result. The file calls here report success as 1, while the registry
// calls report it as 0 and put an error code there.
RapiReply Rep(uint32_t lastError, uint32_t value)
{
    RapiReply r;
    r.LastError = lastError;
    r.Value = value;
    return r;
}

// Version 1's optional string: "1, bytes with NUL, 1, text".
Bytes OptionalText(const std::u16string& text)
{
    // Unlike the plain text parameter of version 1, this one counts bytes. u"\\n" is 3 units with
    // its NUL, so the words are 1, 6, 1 and 6 bytes of text follow.
    const auto bytes = static_cast<uint32_t>(text.size() + 1) * 2;
    return W({1, bytes, 1}) + Units(text);
}

// Every row is in the form the peer's client writes and reads (its version 1 and version 2
// call sources), which is what devices answered.
std::vector<Fixture> Fixtures()
{
    // The loop adds the rows of both versions from the same request and reply structures, so a row
    // differs between versions in its bytes alone. Rows that exist in one version are guarded or
    // added after the loop.
    std::vector<Fixture> rows;
    const auto entry = Entry(u"a.txt", ce::FILE_ATTRIBUTE_ARCHIVE, 5);
    for (V v : {V::V1, V::V2}) {
        const bool v1 = v == V::V1;
        // A version 1 reply starts with a word that is 0 when the call was carried out; version 2
        // has no such word. The last error and the value follow in both.
        auto head = [&](uint32_t lastError, uint32_t value) {
            return (v1 ? W({0}) : Bytes{}) + W({lastError, value});
        };
        // Both command numbers are given because no single offset links them: find first goes from
        // 0x00 to 0x11, but the version call from 0x3b to 0x43.
        auto cmd = [&](uint32_t one, uint32_t two) { return W({v1 ? one : two}); };
        // Version 1's path of the folder, delete and move calls.
        auto pathText = [&](const std::u16string& text) {
            return v1 ? OptionalText(text) : Text(v, text);
        };

        {
            // No parameters: the device fills a whole record.
            RapiReply reply = Rep(0, 1);
            // The size is that of the five words and the 256 bytes of text after them: 20 + 256 =
            // 276.
            reply.Version.dwOSVersionInfoSize = 276;
            reply.Version.dwMajorVersion = 5;
            reply.Version.dwMinorVersion = 2;
            reply.Version.dwBuildNumber = 1236;
            reply.Version.dwPlatformId = 3;
            // 276 appears twice in the reply: first as the length of the record that follows, then
            // as the record's own first field.
            rows.push_back({"version without parameters", v, Req(RapiCall::GetVersion),
                            Frame(cmd(0x3b, 0x43)), reply,
                            Frame(head(0, 1) + W({276, 276, 5, 2, 1236, 3}) + Raw(256, 0))});
        }
        {
            // The value of a successful find first is the search handle. The same 7 is the handle
            // in the find next and find close rows.
            RapiReply reply = Rep(0, 7);
            reply.Found = {entry};
            rows.push_back({"find first with the text only", v,
                            Req(RapiCall::FindFirst, u"\\d\\*.*"),
                            Frame(cmd(0x00, 0x11) + Text(v, u"\\d\\*.*")), reply,
                            Frame(head(0, 7) + FindDataBytes(entry))});
        }
        // A failed find's record is of any size, 0 included.
        rows.push_back({"failed find first with a record of size 0", v,
                        Req(RapiCall::FindFirst, u"\\none\\*"),
                        Frame(cmd(0x00, 0x11) + Text(v, u"\\none\\*")), Rep(3, 0xFFFFFFFF),
                        Frame(head(3, 0xFFFFFFFF) + W({0}))});
        // The end of a search is a failed call: value 0 with a last error, and a record of size 0
        // in place of the find data.
        rows.push_back({"find next at the end with the handle only", v,
                        Req(RapiCall::FindNext, {}, 7), Frame(cmd(0x01, 0x12) + W({7})),
                        Rep(18, 0), Frame(head(18, 0) + W({0}))});
        rows.push_back({"find close", v, Req(RapiCall::FindClose, {}, 7),
                        Frame(cmd(0x02, 0x13) + W({7})), Rep(0, 1), Frame(head(0, 1))});
        {
            // The flags decide which fields an item carries. With the name and attributes asked
            // for, the item below has no times and no sizes, and the decoder needs the request's
            // flags to know that.
            const uint32_t flags = ce::FAF_FOLDERS_ONLY | ce::FAF_NAME | ce::FAF_ATTRIBUTES;
            auto folder = Entry(u"sub", ce::FILE_ATTRIBUTE_DIRECTORY, 0);
            RapiReply reply = Rep(0, 0);
            reply.Found = {folder};
            // Name length in units (version 1) or bytes (version 2), attributes, name last.
            const Bytes item = W({v1 ? 4u : 8u, ce::FILE_ATTRIBUTE_DIRECTORY}) + Units(u"sub");
            // This reply doesn't use the common head. Version 1 has just its leading 0 and version
            // 2 two zero words; the item count, here 1, comes next, then the items.
            rows.push_back({"find all", v, Req(RapiCall::FindAll, u"\\d\\*.*", 0, flags),
                            Frame(cmd(0x09, 0x1a) + Text(v, u"\\d\\*.*") + W({flags})), reply,
                            Frame((v1 ? W({0}) : W({0, 0})) + W({1}) + item)});
        }
        rows.push_back({"attributes", v, Req(RapiCall::GetAttributes, u"\\x"),
                        Frame(cmd(0x03, 0x14) + Text(v, u"\\x")), Rep(0, 0x20),
                        Frame(head(0, 0x20))});
        // A failed query gives all bits set as its value, and the reason is in the last error.
        rows.push_back({"attributes of nothing", v, Req(RapiCall::GetAttributes, u"\\y"),
                        Frame(cmd(0x03, 0x14) + Text(v, u"\\y")), Rep(2, 0xFFFFFFFF),
                        Frame(head(2, 0xFFFFFFFF))});
        // Version 1 alone has this row. Encoding the call for version 2 must give no bytes, which
        // a separate test below checks.
        if (v1)
            rows.push_back({"set attributes with the attributes first", v,
                            Req(RapiCall::SetAttributes, u"\\x", 0, 0x20),
                            Frame(W({0x04, 0x20}) + Text(v, u"\\x")), Rep(0, 1),
                            Frame(head(0, 1))});
        {
            RapiRequest r = Req(RapiCall::CreateFile, u"\\f");
            r.A = ce::GENERIC_WRITE;
            r.B = ce::FILE_SHARE_READ;
            r.C = ce::CREATE_ALWAYS;
            r.D = ce::FILE_ATTRIBUTE_NORMAL;
            // The four modes are closed by a word that is 0. The block is the same in both
            // versions, but version 1 puts it before the path and version 2 after it.
            const Bytes modes = W({ce::GENERIC_WRITE, ce::FILE_SHARE_READ, ce::CREATE_ALWAYS,
                                   ce::FILE_ATTRIBUTE_NORMAL, 0});
            rows.push_back(
                {"create file", v, r,
                 Frame(cmd(0x05, 0x16) + (v1 ? modes + Text(v, u"\\f") : Text(v, u"\\f") + modes)),
                 Rep(0, 9), Frame(head(0, 9))});
        }
        {
            // Version 1: the buffer as an optional out-parameter, then no overlapped record.
            RapiReply reply = Rep(0, 1);
            // Three bytes for a request of 4096 is a valid short read. The size asked for is an
            // upper limit, and a reply with more is refused.
            reply.Data = {'a', 'b', 'c'};
            rows.push_back({"read", v, Req(RapiCall::ReadFile, {}, 9, 4096),
                            Frame(cmd(0x06, 0x17) + (v1 ? W({9, 1, 4096, 0, 0}) : W({9, 4096}))),
                            reply, Frame(head(0, 1) + W({3}) + Bytes{'a', 'b', 'c'})});
        }
        {
            RapiRequest r = Req(RapiCall::WriteFile, {}, 9);
            // The length on the wire comes from the data itself: two bytes give the word 2.
            // Version 1 puts a presence word before that length and a 0 after the data.
            r.Data = {'x', 'y'};
            RapiReply reply = Rep(0, 1);
            // Extra is the number of bytes the device wrote. It may not be more than the request
            // sent.
            reply.Extra = 2;
            rows.push_back({"write", v, r,
                            Frame(cmd(0x07, 0x18) + (v1 ? W({9, 1, 2}) : W({9, 2})) +
                                  Bytes{'x', 'y'} + (v1 ? W({0}) : Bytes{})),
                            reply, Frame(head(0, 1) + W({2}))});
        }
        rows.push_back({"close", v, Req(RapiCall::CloseHandle, {}, 9),
                        Frame(cmd(0x08, 0x19) + W({9})), Rep(0, 1), Frame(head(0, 1))});
        {
            // The high word: an optional out-parameter in the request and in the reply.
            RapiReply reply = Rep(0, 5);
            // The high word goes to Extra and the low word to Value, so this reply stands for a
            // size of 0x100000005 bytes.
            reply.Extra = 1;
            rows.push_back({"size with the high word as an out parameter", v,
                            Req(RapiCall::GetFileSize, {}, 9, 1),
                            Frame(cmd(0x1d, 0x2e) + W({9, 1, 4, 0})), reply,
                            Frame(head(0, 5) + W({1, 4, 1, 1}))});
            // With A at 0 the high word isn't asked for, and the optional parameter shrinks to a
            // single 0 in the request and in the reply.
            rows.push_back({"size without the high word", v, Req(RapiCall::GetFileSize, {}, 9),
                            Frame(cmd(0x1d, 0x2e) + W({9, 0})), Rep(0, 5),
                            Frame(head(0, 5) + W({0}))});
        }
        {
            // Version 1's form is built by analogy: the handle, then three optional times.
            RapiReply reply = Rep(0, 1);
            reply.Times = {ce::FILETIME{1, 2}, ce::FILETIME{3, 4}, ce::FILETIME{5, 6}};
            // Each time takes five words in version 1: present, 8 bytes, value follows, then the
            // low and high halves. Version 2 sends the six halves alone.
            const Bytes times = v1 ? W({1, 8, 1, 1, 2, 1, 8, 1, 3, 4, 1, 8, 1, 5, 6})
                                   : W({1, 2, 3, 4, 5, 6});
            // Version 1 announces three 8-byte places without values, so each ends in 0. Version 2
            // sends just the handle.
            rows.push_back({"file time", v, Req(RapiCall::GetFileTime, {}, 9),
                            Frame(cmd(0x39, 0x41) + W({9}) +
                                  (v1 ? W({1, 8, 0, 1, 8, 0, 1, 8, 0}) : Bytes{})),
                            reply, Frame(head(0, 1) + times)});
            RapiRequest set = Req(RapiCall::SetFileTime, {}, 9);
            // The middle time is left out to show that an absent time still takes a 0 word.
            // Without that word the third time would be read as the second.
            set.Times = {ce::FILETIME{1, 2}, std::nullopt, ce::FILETIME{5, 6}};
            rows.push_back({"set file time", v, set,
                            Frame(cmd(0x3a, 0x42) + W({9}) +
                                  (v1 ? W({1, 8, 1, 2, 0, 1, 8, 5, 6}) : W({8, 1, 2, 0, 8, 5, 6}))),
                            Rep(0, 1), Frame(head(0, 1))});
        }
        // Version 1 has one more optional parameter after the path, sent as absent with a 0.
        rows.push_back({"make folder", v, Req(RapiCall::CreateDirectory, u"\\n"),
                        Frame(cmd(0x17, 0x28) + pathText(u"\\n") + (v1 ? W({0}) : Bytes{})),
                        Rep(0, 1), Frame(head(0, 1))});
        // A failed call carries the device's last error.
        rows.push_back({"make folder that exists", v, Req(RapiCall::CreateDirectory, u"\\n"),
                        Frame(cmd(0x17, 0x28) + pathText(u"\\n") + (v1 ? W({0}) : Bytes{})),
                        Rep(183, 0), Frame(head(183, 0))});
        rows.push_back({"remove folder refused", v, Req(RapiCall::RemoveDirectory, u"\\n"),
                        Frame(cmd(0x18, 0x29) + pathText(u"\\n")), Rep(145, 0),
                        Frame(head(145, 0))});
        rows.push_back({"delete", v, Req(RapiCall::DeleteFile, u"\\f"),
                        Frame(cmd(0x1c, 0x2d) + pathText(u"\\f")), Rep(0, 1), Frame(head(0, 1))});
        {
            RapiRequest r = Req(RapiCall::MoveFile, u"\\a");
            // The two paths are sent in the order Path, then Path2, each with its own length.
            r.Path2 = u"\\b";
            rows.push_back({"move", v, r,
                            Frame(cmd(0x1a, 0x2b) + pathText(u"\\a") + pathText(u"\\b")),
                            Rep(0, 1), Frame(head(0, 1))});
        }
        {
            RapiReply reply = Rep(0, 0);
            // Extra carries the opened key's handle. It follows the head when the value is 0; in
            // the missing key row below, the value is 2 and the reply ends after the head.
            reply.Extra = 0x1234;
            rows.push_back({"open key", v,
                            Req(RapiCall::RegOpenKey, u"Ident", ce::HKEY_LOCAL_MACHINE),
                            Frame(cmd(0x1e, 0x2f) + W({0x80000002}) + Text(v, u"Ident")), reply,
                            Frame(head(0, 0) + W({0x1234}))});
            rows.push_back({"open missing key", v,
                            Req(RapiCall::RegOpenKey, u"None", ce::HKEY_LOCAL_MACHINE),
                            Frame(cmd(0x1e, 0x2f) + W({0x80000002}) + Text(v, u"None")), Rep(0, 2),
                            Frame(head(0, 2))});
            // The same reply is reused, so this must come after the open key row has taken its
            // copy. Set earlier, the 2 would be expected from a reply that has no word for it.
            reply.Extra2 = 2;
            rows.push_back({"create key", v,
                            Req(RapiCall::RegCreateKey, u"Ident", ce::HKEY_LOCAL_MACHINE),
                            Frame(cmd(0x20, 0x31) + W({0x80000002}) + Text(v, u"Ident") + W({0})),
                            reply, Frame(head(0, 0) + W({0x1234, 2}))});
        }
        {
            // Version 1: optional name, reserved (none), type, data and size, in and out.
            RapiReply reply = Rep(0, 0);
            reply.Extra = ce::REG_SZ;
            // The size counts bytes with the NUL: "pda" is 4 units, so 8.
            reply.Extra2 = 8;
            reply.Data = Units(u"pda");
            // Version 1's words after the name, in groups: 0 for the reserved parameter; 1, 4, 0
            // for the type's place; 1, 522, 0 for the data's place; 1, 4, 1, 522 for the size,
            // which has a value on the way in too. Version 2 sends the buffer size alone.
            const Bytes request =
                v1 ? OptionalText(u"Name") + W({0, 1, 4, 0, 1, 522, 0, 1, 4, 1, 522})
                   : Text(v, u"Name") + W({522});
            // The version 1 answer gives the data's real length, 8, and not the 522 bytes offered,
            // then repeats it as the size parameter. Version 2 gives type, size and data once.
            const Bytes answer = v1 ? W({1, 4, 1, ce::REG_SZ, 1, 8, 1}) + Units(u"pda") +
                                          W({1, 4, 1, 8})
                                    : W({ce::REG_SZ, 8}) + Units(u"pda");
            rows.push_back({"query value", v, Req(RapiCall::RegQueryValue, u"Name", 0x1234, 522),
                            Frame(cmd(0x26, 0x37) + W({0x1234}) + request), reply,
                            Frame(head(0, 0) + answer)});
        }
        rows.push_back({"close key", v, Req(RapiCall::RegCloseKey, {}, 0x1234),
                        Frame(cmd(0x21, 0x32) + W({0x1234})), Rep(0, 0), Frame(head(0, 0))});
    }
    // Version 1's failure head: the whole call was refused.
    RapiReply failed;
    // A refused call has a head of its own: the word 1 and the result code. There is no last error
    // or value after it, so those fields stay at their defaults.
    failed.Failed = true;
    failed.HResult = 0x80004001;
    rows.push_back({"refused call", V::V1, Req(RapiCall::DeleteFile, u"\\f"),
                    Frame(W({0x1c}) + OptionalText(u"\\f")), failed, Frame(W({1, 0x80004001}))});
    return rows;
}

// GoogleTest finds this overload through the type's namespace and prints the row's name in a
// failure message, where it would otherwise dump the structure.
void PrintTo(const Fixture& f, std::ostream* os)
{
    *os << f.Name;
}

class RapiFixtureTest : public ::testing::TestWithParam<Fixture>
{
};

// Compares the whole frame, length word included, so a wrong length fails here even when the body
// is right.
TEST_P(RapiFixtureTest, RequestEncodesToTheFixture)
{
    const Fixture& f = GetParam();
    EXPECT_EQ(EncodeRequest(f.Version, f.Request), f.RequestBytes);
}

TEST_P(RapiFixtureTest, FixtureDecodesToTheRequest)
{
    const Fixture& f = GetParam();
    RapiRequest decoded;
    // Stops the test when decoding fails, since the comparisons below would then be made on a
    // request that isn't filled in.
    ASSERT_TRUE(
        DecodeRequest(f.Version, f.RequestBytes.data() + 4, f.RequestBytes.size() - 4, decoded));
    EXPECT_EQ(decoded.Call, f.Request.Call);
    EXPECT_EQ(decoded.Path, f.Request.Path);
    EXPECT_EQ(decoded.Path2, f.Request.Path2);
    EXPECT_EQ(decoded.Handle, f.Request.Handle);
    EXPECT_EQ(decoded.A, f.Request.A);
    EXPECT_EQ(decoded.Data, f.Request.Data);
    // Encoding the decoded request again covers what isn't compared above, such as B, C, D and
    // Times: a value lost in decoding would change the bytes.
    EXPECT_EQ(EncodeRequest(f.Version, decoded), f.RequestBytes);
}

TEST_P(RapiFixtureTest, ReplyEncodesToTheFixture)
{
    const Fixture& f = GetParam();
    // The request goes in with the reply because a reply doesn't name its call. The layout depends
    // on the call and, for some calls, on its flags.
    EXPECT_EQ(EncodeReply(f.Version, f.Request, f.Reply), f.ReplyBytes);
}

TEST_P(RapiFixtureTest, FixtureDecodesToTheReply)
{
    const Fixture& f = GetParam();
    RapiReply decoded;
    ASSERT_TRUE(DecodeReply(f.Version, f.Request, f.ReplyBytes.data() + 4, f.ReplyBytes.size() - 4,
                            decoded));
    EXPECT_EQ(decoded.Failed, f.Reply.Failed);
    EXPECT_EQ(decoded.HResult, f.Reply.HResult);
    EXPECT_EQ(decoded.LastError, f.Reply.LastError);
    EXPECT_EQ(decoded.Value, f.Reply.Value);
    EXPECT_EQ(decoded.Extra, f.Reply.Extra);
    EXPECT_EQ(decoded.Extra2, f.Reply.Extra2);
    EXPECT_EQ(decoded.Data, f.Reply.Data);
    // Only the number of records is compared here. Their contents, and the times, are checked by
    // encoding the reply again in the next step.
    EXPECT_EQ(decoded.Found.size(), f.Reply.Found.size());
    EXPECT_EQ(EncodeReply(f.Version, f.Request, decoded), f.ReplyBytes);
}

// Each common row exists in both versions under one name, so the prefix keeps the test names
// apart: "find close" becomes v1_find_close and v2_find_close. Only spaces are replaced, so a
// row's name may hold letters, digits and spaces, but no hyphen.
std::string RowName(const ::testing::TestParamInfo<Fixture>& info)
{
    std::string name = std::string(info.param.Version == V::V1 ? "v1_" : "v2_") + info.param.Name;
    for (char& c : name)
        if (c == ' ')
            c = '_';
    return name;
}

// A row added to the table runs through all four tests above, so it needs both byte forms filled
// in.
INSTANTIATE_TEST_SUITE_P(Calls, RapiFixtureTest, ::testing::ValuesIn(Fixtures()), RowName);

TEST(RapiProtocolTest, CallsWithoutAKnownFormatAreNotEncoded)
{
    // An empty result is how the encoder says that it can't send a request. A real frame has at
    // least its length word.
    EXPECT_TRUE(EncodeRequest(V::V2, Req(RapiCall::SetAttributes, u"\\x", 0, 0x20)).empty());
}

TEST(RapiProtocolTest, OverlongTextsAndPiecesAreNotEncoded)
{
    EXPECT_TRUE(
        EncodeRequest(V::V2, Req(RapiCall::DeleteFile, std::u16string(kMaxTextUnits + 1, u'a')))
            .empty());
    // One byte over the limit, so the test fails if the limit is moved or the comparison lets the
    // next size through.
    RapiRequest write = Req(RapiCall::WriteFile, {}, 9);
    write.Data.resize(kMaxPiece + 1);
    EXPECT_TRUE(EncodeRequest(V::V2, write).empty());
}

// Replies a broken or hostile device could send, each refused as a whole.
struct BadReply
{
    const char* Name;
    V Version;
    RapiRequest Request;
    // These bodies have no length word, so they go to the decoder whole, without the 4-byte step
    // the fixtures need.
    Bytes Body; // after the length word
};

std::vector<BadReply> BadReplies()
{
    const auto entry = Entry(u"a.txt", 0x20, 5);
    Bytes longName = W({0, 1}) + FindDataBytes(entry);
    // Fill the whole name field: no terminator inside the record.
    for (std::size_t i = longName.size() - 520; i < longName.size(); i += 2)
        longName[i] = 'a';
    // The announced size, 564, matches the bytes that follow. The record is therefore refused for
    // being over 560 and not for being cut short.
    Bytes oversizedFind = W({0, 1, 564}) + Bytes(564, 0);
    const uint32_t nameFlags = ce::FAF_NAME | ce::FAF_ATTRIBUTES;
    // Many limits come from the request. A read of 2 gets 3 bytes, a write of nothing reports 5,
    // and a buffer of 4 gets a value of 8. The long find-all name is 260 letters and a NUL, 261
    // units or 522 bytes. The huge count, 0x10000000, comes with one item, so a decoder mustn't
    // reserve memory by the count before checking it against the data.
    return {
        {"short head", V::V2, Req(RapiCall::DeleteFile, u"\\f"), W({0})},
        {"trailing bytes", V::V2, Req(RapiCall::DeleteFile, u"\\f"), W({0, 1, 0})},
        {"bad failure flag", V::V1, Req(RapiCall::DeleteFile, u"\\f"), W({7, 0, 1})},
        {"find data over 560 bytes", V::V2, Req(RapiCall::FindFirst, u"\\*"), oversizedFind},
        {"find name without end", V::V2, Req(RapiCall::FindFirst, u"\\*"), longName},
        {"read beyond what was asked", V::V2, Req(RapiCall::ReadFile, {}, 9, 2),
         W({0, 1, 3}) + Bytes{'a', 'b', 'c'}},
        {"read length beyond the data", V::V2, Req(RapiCall::ReadFile, {}, 9, 4096),
         W({0, 1, 100}) + Bytes{'a'}},
        {"wrote more than sent", V::V2, Req(RapiCall::WriteFile, {}, 9), W({0, 1, 5})},
        {"find-all name over 260 units", V::V2, Req(RapiCall::FindAll, u"\\*", 0, nameFlags),
         W({0, 0, 1, 2 * 261, 0x20}) + Units(std::u16string(260, u'a'))},
        {"find-all count beyond the data", V::V1, Req(RapiCall::FindAll, u"\\*", 0, nameFlags),
         W({0, 0x10000000, 4, 0x20}) + Units(u"abc")},
        {"find-all odd byte length", V::V2, Req(RapiCall::FindAll, u"\\*", 0, nameFlags),
         W({0, 0, 1, 7, 0x20}) + Units(u"abc")},
        {"value longer than the buffer", V::V2, Req(RapiCall::RegQueryValue, u"Name", 1, 4),
         W({0, 0, ce::REG_SZ, 8}) + Units(u"pda")},
        // The simulated device's answer to a request it cannot decode: the last error alone,
        // which no caller can take for success.
        {"version 2 refusal of an undecodable request", V::V2,
         Req(RapiCall::RegQueryValue, u"Name", 1, 4), W({120})},
        {"failed find record over 560 bytes", V::V2, Req(RapiCall::FindNext, {}, 7),
         W({18, 0, 564}) + Bytes(564, 0)},
        {"high word of the wrong size", V::V2, Req(RapiCall::GetFileSize, {}, 9, 1),
         W({0, 5, 1, 2, 1, 0})},
    };
}

void PrintTo(const BadReply& row, std::ostream* os)
{
    *os << row.Name;
}

class RapiBadReplyTest : public ::testing::TestWithParam<BadReply>
{
};

TEST_P(RapiBadReplyTest, IsRefused)
{
    const BadReply& row = GetParam();
    RapiReply reply;
    // The request matters here as well: the same bytes can be a good reply to another request,
    // such as a read with a larger size.
    EXPECT_FALSE(DecodeReply(row.Version, row.Request, row.Body.data(), row.Body.size(), reply));
}

INSTANTIATE_TEST_SUITE_P(Replies, RapiBadReplyTest, ::testing::ValuesIn(BadReplies()),
                         [](const ::testing::TestParamInfo<BadReply>& info) {
                             // Names in this table also hold hyphens, as in "find-all", so both
                             // characters are replaced. No version prefix is needed because each
                             // name occurs once.
                             std::string name = info.param.Name;
                             for (char& c : name)
                                 if (c == ' ' || c == '-')
                                     c = '_';
                             return name;
                         });

TEST(RapiProtocolTest, OversizedFramesAreRefusedBeforeReading)
{
    RapiReply reply;
    // One body, 8192 bytes longer than the largest piece, serves both directions.
    const Bytes body(kMaxPiece + 8192, 0);
    EXPECT_FALSE(DecodeReply(V::V2, Req(RapiCall::ReadFile, {}, 9, kMaxPiece), body.data(),
                             body.size(), reply));
    // Requests have a size limit too, since the device side decodes what the PC sends.
    RapiRequest request;
    EXPECT_FALSE(DecodeRequest(V::V2, body.data(), body.size(), request));
}

// The length is even, fits the data and ends on a NUL, so the inner NUL is the one thing wrong.
// Accepting it would let the text mean "a" to a reader that stops at the first NUL and something
// longer to one that trusts the length.
TEST(RapiProtocolTest, RequestTextsMustEndWhereTheirLengthSays)
{
    // Length of four units, but the NUL is in the middle.
    const Bytes body = W({0x2d, 8}) + Bytes{'a', 0, 0, 0, 'b', 0, 0, 0};
    RapiRequest request;
    EXPECT_FALSE(DecodeRequest(V::V2, body.data(), body.size(), request));
}

} // namespace
} // namespace tervane::rapi
