// Helpers shared by the simulator's tests: temporary folders, wide texts, host files.
#pragma once

#include <string>

namespace tervane::devsim::testing {

// A fresh folder under the system's temporary folder, removed (with everything in it, whatever
// its permissions) when the object goes.
class TempFolder final
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

std::u16string Wide(const std::string& utf8);
std::string Narrow(const char16_t* wide);

void WriteHostFile(const std::string& path, const std::string& content);
std::string ReadHostFile(const std::string& path);
bool HostExists(const std::string& path);

// Sets (or, with nullptr, removes) an environment variable until the object goes.
class ScopedEnv final
{
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    bool m_had = false;
    std::string m_old;
};

// The folder of the built programs and libraries (TERVANE_BIN_DIR, set by CTest).
std::string BinDir();

} // namespace tervane::devsim::testing
