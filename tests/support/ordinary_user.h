// Permission tests: root may write anyway, so as root a permission case runs its subject as an
// ordinary user in a child process, on the test's folder handed to that user.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tervane::test {

// True when check held. Run directly when the test is not root.
inline bool AsOrdinaryUser(const std::filesystem::path& folder, const std::function<bool()>& check)
{
    if (::geteuid() != 0)
        return check();
    constexpr uid_t kNobody = 65534;
    ::lchown(folder.c_str(), kNobody, kNobody);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        ::lchown(entry.path().c_str(), kNobody, kNobody);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const bool dropped = ::setgroups(0, nullptr) == 0 &&
                             ::setresgid(kNobody, kNobody, kNobody) == 0 &&
                             ::setresuid(kNobody, kNobody, kNobody) == 0;
        bool held = false;
        try {
            held = dropped && check();
        } catch (...) {
        }
        std::fflush(nullptr);
        ::_exit(held ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// One step of a check run in the child: says which step failed, since the child's own test
// assertions are not seen by the parent.
inline bool Held(bool ok, const char* step)
{
    if (!ok)
        std::fprintf(stderr, "did not hold: %s\n", step);
    return ok;
}

} // namespace tervane::test
