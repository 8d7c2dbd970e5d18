#include "login/tervane_login.h"

#include "login/login_command.h"
#include "login/su_session.h"

#include <string.h>

#include <string>

extern "C" __attribute__((visibility("default"))) int
CallCreateProcessWithLogonW(void* /*owner*/, const char16_t* commandLine, const char16_t* user,
                            const char16_t* password)
{
    using namespace tervane::login;
    SuRequest request;
    std::string command;
    const bool readable = Utf16ToUtf8(commandLine, command) && Utf16ToUtf8(user, request.User) &&
                          Utf16ToUtf8(password, request.Password);
    if (!readable) {
        if (!request.Password.empty())
            ::explicit_bzero(request.Password.data(), request.Password.size());
        return 0;
    }
    request.Words = SplitCommandLine(command);
    return RunAsUser(request) == SuOutcome::Started ? 1 : 0;
}
