// Asks the connection manager for a session the way the wire library does and says what came
// back: "session" (an answer with a socket), "status N" (an answer without one) or "refused"
// (the manager closed the connection). The tests run it as another user.
#include "wire/link_state.h"
#include "wire/socket_io.h"

#include <iostream>

int main(int argc, char** argv)
{
    using namespace tervane::rapi;
    if (argc != 2)
        return 2;
    UniqueFd socket = ConnectUnix(argv[1], 2000);
    if (!socket.Valid()) {
        std::cout << "unreachable\n";
        return 0;
    }
    if (WriteU32s(socket.Get(), {broker::kAskSession}, 2000) != IoResult::Ok) {
        std::cout << "refused\n";
        return 0;
    }
    uint8_t answer[12] = {};
    int fd = -1;
    if (ReceiveWithFd(socket.Get(), answer, sizeof answer, fd, 5000) != IoResult::Ok) {
        std::cout << "refused\n";
        return 0;
    }
    UniqueFd session(fd);
    if (session.Valid())
        std::cout << "session\n";
    else
        std::cout << "status " << static_cast<int>(answer[0]) << '\n';
    return 0;
}
