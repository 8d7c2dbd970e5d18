// The simulated device's side of the wire: every failed call carries the last error a device
// gives, and a request it cannot decode is answered so that no caller takes it for success.
#include "devsim/rapi_server.h"
#include "simulator_fixture.h"
#include "wire/socket_io.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace tervane::devsim::testing {
namespace {

using rapi::RapiCall;
using rapi::RapiRequest;
using rapi::RapiVersion;

struct ErrorCase
{
    const char* Name;
    RapiCall Call;
    std::string Path;
    std::string Path2;
    uint32_t LastError;
};

void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.Name;
}

class ServedErrorTest : public SimulatorTest, public ::testing::WithParamInterface<ErrorCase>
{
};

TEST_P(ServedErrorTest, FailedCallCarriesTheDevicesLastError)
{
    ::mkdir(Host("docs").c_str(), 0755);
    ::mkdir(Host("docs/full").c_str(), 0755);
    std::ofstream(Host("docs/full/a.txt")) << "a";
    std::ofstream(Host("docs/b.txt")) << "b";
    const ErrorCase& c = GetParam();
    std::atomic<uint32_t> counter{0};
    RapiServer server(m_sim, WireFaults{}, counter, RapiVersion::V2);
    RapiRequest request;
    request.Call = c.Call;
    request.Path = Wide(c.Path);
    request.Path2 = Wide(c.Path2);
    request.C = ce::OPEN_EXISTING;
    request.A = ce::GENERIC_READ;
    const rapi::RapiReply reply = server.Execute(request);
    EXPECT_EQ(reply.LastError, c.LastError);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ServedErrorTest,
    ::testing::Values(
        ErrorCase{"OpenMissing", RapiCall::CreateFile, "\\docs\\none.txt", "", 2},
        ErrorCase{"AttributesOfMissing", RapiCall::GetAttributes, "\\docs\\none.txt", "", 2},
        ErrorCase{"AttributesBelowMissingFolder", RapiCall::GetAttributes, "\\none\\x.txt", "", 3},
        ErrorCase{"DeleteMissing", RapiCall::DeleteFile, "\\docs\\none.txt", "", 2},
        ErrorCase{"MakeExistingFolder", RapiCall::CreateDirectory, "\\docs\\full", "", 183},
        ErrorCase{"RemoveFullFolder", RapiCall::RemoveDirectory, "\\docs\\full", "", 145},
        ErrorCase{"RemoveMissingFolder", RapiCall::RemoveDirectory, "\\docs\\none", "", 2},
        ErrorCase{"MoveMissing", RapiCall::MoveFile, "\\docs\\none.txt", "\\docs\\c.txt", 2},
        ErrorCase{"MoveOntoExisting", RapiCall::MoveFile, "\\docs\\b.txt", "\\docs\\full", 183},
        ErrorCase{"FindInMissingFolder", RapiCall::FindFirst, "\\none\\*", "", 3},
        ErrorCase{"ListMissingFolder", RapiCall::FindAll, "\\none\\*", "", 3}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.Name; });

// One request that does not decode, answered by a server on a socket pair: the reply.
std::vector<uint8_t> AnswerTo(DeviceSimulator& simulator, RapiVersion version,
                              const std::vector<uint8_t>& frame)
{
    int fds[2] = {-1, -1};
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    std::atomic<uint32_t> counter{0};
    std::atomic<bool> stop{false};
    RapiServer server(simulator, WireFaults{}, counter, version);
    std::thread serving([&] { server.Serve(fds[1], stop); });
    EXPECT_EQ(rapi::WriteFull(fds[0], frame.data(), frame.size(), 2000), rapi::IoResult::Ok);
    uint32_t length = 0;
    std::vector<uint8_t> body;
    if (rapi::ReadU32(fds[0], length, 2000) == rapi::IoResult::Ok && length < 64) {
        body.resize(length);
        rapi::ReadFull(fds[0], body.data(), length, 2000);
    }
    ::close(fds[0]); // the server sees the end of the connection and returns
    serving.join();
    ::close(fds[1]);
    return body;
}

TEST_F(SimulatorTest, UndecodableRequestIsAnsweredAsAFailureInBothVersions)
{
    // An unknown command number (CeRegEnumValue in version 2), then a known call with a
    // trailing word the peer never writes.
    const std::vector<uint8_t> unknown = {8, 0, 0, 0, 0x34, 0, 0, 0, 0, 1, 0, 0};
    const std::vector<uint8_t> trailing = {8, 0, 0, 0, 0x43, 0, 0, 0, 0x14, 1, 0, 0};
    for (const auto& frame : {unknown, trailing}) {
        // Version 2: the last error alone; a reader finds no return value to take for success.
        EXPECT_EQ(AnswerTo(m_sim, RapiVersion::V2, frame), (std::vector<uint8_t>{120, 0, 0, 0}));
    }
    // Version 1: the failure head.
    const std::vector<uint8_t> v1 = {4, 0, 0, 0, 0x44, 0, 0, 0};
    EXPECT_EQ(AnswerTo(m_sim, RapiVersion::V1, v1),
              (std::vector<uint8_t>{1, 0, 0, 0, 0x01, 0x40, 0x00, 0x80}));
}

} // namespace
} // namespace tervane::devsim::testing
