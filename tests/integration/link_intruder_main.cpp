// What a local attacker does to the device link; the tests run it as another user. It says
// what it got, one line each:
//   device FROM HOST PORT NAME KEY [hold]
//       connects from address FROM and plays a device named NAME with password key KEY:
//       "refused" (the manager closed the connection or did not answer the hello), else
//       "password TEXT" when a password came, then "linked". With hold it stays linked,
//       answers keep-alives and opens each session asked for ("session ID"), until killed.
//   squat DIR SOCKET [LOCK]
//       makes DIR (open to everyone) with a state file saying a device "Impostor" is
//       connected, holds the lock file LOCK when given, listens on the socket SOCKET, says
//       "ready", then "received N" for each connection that sent N bytes, until killed.
//   broker DIR SOCKET
//       run as root: binds the socket SOCKET in DIR as root, then listens on it as user 65534
//       (whose id its clients then see), and says what squat says.
#include "wire/control_protocol.h"
#include "wire/socket_io.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <netinet/in.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace tervane::rapi;

namespace {

constexpr int kWaitMs = 5000;

UniqueFd ConnectFrom(const std::string& from, const std::string& host, uint16_t port)
{
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    if (!socket.Valid() || ::inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
        ::inet_pton(AF_INET, host.c_str(), &remote.sin_addr) != 1 ||
        ::bind(socket.Get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(socket.Get(), reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0)
        return {};
    return socket;
}

bool Handshake(int fd, const std::string& name, uint32_t key)
{
    uint32_t word = 0;
    if (WriteU32s(fd, {control::kDeviceHello}, kWaitMs) != IoResult::Ok ||
        ReadU32(fd, word, kWaitMs) != IoResult::Ok || word != control::kPcHello) {
        std::cout << "refused" << std::endl;
        return false;
    }
    if (WriteU32s(fd, {control::kDeviceReady}, kWaitMs) != IoResult::Ok)
        return false;
    for (int i = 0; i < 4; ++i)
        if (ReadU32(fd, word, kWaitMs) != IoResult::Ok)
            return false;
    DeviceInfo info;
    Utf8ToUtf16(name, info.Name);
    info.OsMajor = 5;
    info.OsMinor = 2;
    info.Platform = "PocketPC";
    info.Model = "Intruder";
    info.PasswordKey = key;
    const std::vector<uint8_t> block = EncodeInfoBlock(info);
    if (WriteU32s(fd, {control::kDeviceInfo, static_cast<uint32_t>(block.size())}, kWaitMs) !=
            IoResult::Ok ||
        WriteFull(fd, block.data(), block.size(), kWaitMs) != IoResult::Ok)
        return false;
    if (NeedsPassword(key)) {
        uint8_t head[2];
        if (ReadFull(fd, head, 2, kWaitMs) != IoResult::Ok)
            return false;
        std::vector<uint8_t> payload(head[0] | head[1] << 8);
        std::u16string password;
        if (ReadFull(fd, payload.data(), payload.size(), kWaitMs) != IoResult::Ok ||
            !DecodePassword(payload.data(), payload.size(), key, password))
            return false;
        std::cout << "password " << Utf16ToUtf8(password) << std::endl;
        const uint8_t accept[2] = {1, 0};
        if (WriteFull(fd, accept, 2, kWaitMs) != IoResult::Ok)
            return false;
    }
    std::cout << "linked" << std::endl;
    return true;
}

int Device(const std::vector<std::string>& args)
{
    if (args.size() < 5)
        return 2;
    const std::string& from = args[0];
    const std::string& host = args[1];
    const auto port = static_cast<uint16_t>(std::stoul(args[2]));
    UniqueFd control = ConnectFrom(from, host, port);
    if (!control.Valid()) {
        std::cout << "refused" << std::endl;
        return 0;
    }
    if (!Handshake(control.Get(), args[3], static_cast<uint32_t>(std::stoul(args[4], nullptr, 0))))
        return 0;
    if (args.size() < 6 || args[5] != "hold")
        return 0;
    std::vector<UniqueFd> sessions;
    for (;;) {
        uint32_t word = 0;
        const IoResult got = ReadU32(control.Get(), word, kWaitMs);
        if (got == IoResult::TimedOut)
            continue;
        if (got != IoResult::Ok)
            break;
        if (word == control::kPing) {
            WriteU32s(control.Get(), {control::kPong}, kWaitMs);
        } else if (word == control::kPcSession) {
            uint32_t four = 0;
            uint32_t id = 0;
            if (ReadU32(control.Get(), four, kWaitMs) != IoResult::Ok ||
                ReadU32(control.Get(), id, kWaitMs) != IoResult::Ok)
                break;
            std::cout << "session " << id << std::endl;
            UniqueFd session = ConnectFrom(from, host, port);
            if (session.Valid() && WriteU32s(session.Get(), {id}, kWaitMs) == IoResult::Ok)
                sessions.push_back(std::move(session)); // open while the client holds it
        }
    }
    std::cout << "closed" << std::endl;
    return 0;
}

[[noreturn]] void Report(int listener)
{
    std::cout << "ready" << std::endl;
    for (;;) {
        UniqueFd client = Accept(listener);
        if (!client.Valid())
            continue;
        uint8_t bytes[16];
        std::size_t count = 0;
        while (count < sizeof bytes &&
               ReadFull(client.Get(), bytes + count, 1, 2000) == IoResult::Ok)
            ++count;
        std::cout << "received " << count << std::endl;
    }
}

int Squat(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return 2;
    const std::string& dir = args[0];
    ::mkdir(dir.c_str(), 0777);
    ::chmod(dir.c_str(), 0777);
    std::ofstream(dir + "/state") << "connected=1\ngeneration=7\nname=Impostor\nos=5.2\n"
                                     "protocol=new\nlocked=0\n";
    if (args.size() > 2) {
        const int lock = ::open((dir + "/" + args[2]).c_str(), O_RDWR | O_CREAT, 0666);
        if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0)
            return 1;
    }
    const std::string path = dir + "/" + args[1];
    UniqueFd listener = ListenUnix(path);
    if (!listener.Valid())
        return 1;
    ::chmod(path.c_str(), 0777);
    Report(listener.Get());
}

int Broker(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return 2;
    const std::string path = args[0] + "/" + args[1];
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return 2;
    path.copy(address.sun_path, path.size());
    ::unlink(path.c_str());
    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The socket's credentials are taken when it starts listening.
    if (!listener.Valid() ||
        ::bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0 ||
        ::listen(listener.Get(), 4) != 0)
        return 1;
    Report(listener.Get());
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return 2;
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "device")
        return Device(rest);
    if (args[0] == "squat")
        return Squat(rest);
    if (args[0] == "broker")
        return Broker(rest);
    return 2;
}
