// The login library's one entry point: starts a command line as another user. Texts are
// UTF-16; the owner window handle is accepted for the caller's convenience and not used.
// Returns 1 when the account accepted the password and the command was started, else 0.
// The password is handed to su on a pseudo-terminal only: it never appears in an argument
// list, the environment or any output.
#pragma once

extern "C" {

int CallCreateProcessWithLogonW(void* owner, const char16_t* commandLine, const char16_t* user,
                                const char16_t* password);

using CallCreateProcessWithLogonWFn = int (*)(void* owner, const char16_t* commandLine,
                                              const char16_t* user, const char16_t* password);
}
