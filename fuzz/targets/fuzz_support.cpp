/*
 * Gives the fuzz targets one scratch folder per process, small file helpers and the check that
 * aborts on a broken property. The first call to ScratchFolder makes the folder and registers its
 * removal for a normal exit; abort skips that step.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace tervane::fuzz {

namespace {

void RemoveScratch()
{
    std::error_code error;
    std::filesystem::remove_all(ScratchFolder(), error);
}

std::string MakeScratch()
{
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    // A TMPDIR set by the user takes precedence over /dev/shm.
    if (std::getenv("TMPDIR") == nullptr && ::access("/dev/shm", W_OK) == 0)
        base = "/dev/shm";
    std::string pattern = (base / "tervane-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("tervane fuzz: no scratch folder");
        std::abort();
    }
    return pattern;
}

} // namespace

const std::string& ScratchFolder()
{
    static const std::string folder = MakeScratch();
    // Registered after the string is built, so the removal runs before the string is destroyed and
    // can still read it.
    static const int cleanUp = std::atexit(RemoveScratch);
    (void)cleanUp;
    return folder;
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void RemoveFile(const std::string& path)
{
    ::unlink(path.c_str());
}

void Require(bool holds, const char* property)
{
    if (holds)
        return;
    std::fprintf(stderr, "broken property: %s\n", property);
    std::abort();
}

} // namespace tervane::fuzz
