/*
 * Reads the device name from its registry and falls back to a fixed label. GetDeviceName opens the
 * key, hands it to ReadName for the value and closes it again. Both stages retry on their own and
 * wait after each failure, so the caller can be blocked for a while.
 */
#include "device/device_name.h"

#include "common/sleeper.h"
#include "device/rapi_func.h"
#include "device/wide_text.h"

#include <algorithm>
#include <array>

namespace tervane::device {

namespace {

constexpr int kAttempts = 3;
// Each failure costs 500 + 20 = 520 ms, the last one included. Two failed opens, a good one and
// three failed reads add up to 5 * 520 = 2600 ms of waiting.
constexpr uint32_t kRetryWaitMs = 500;
constexpr uint32_t kRetryPauseMs = 20;
// 260 wide characters and the terminator.
constexpr std::size_t kNameUnits = 261;

void WaitAfterFailure(common::Sleeper& sleeper)
{
    sleeper.SleepMs(kRetryWaitMs);
    sleeper.SleepMs(kRetryPauseMs);
}

bool ReadName(TRapiFunc& rapi, ce::HKEY key, common::Sleeper& sleeper, std::string& name)
{
    std::array<char16_t, kNameUnits> buffer{};
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        buffer.fill(u'\0');
        ce::DWORD type = 0;
        // The call takes the capacity here and writes back the size used, so it has to be set
        // again for each attempt: 261 * 2 = 522 bytes.
        ce::DWORD bytes = static_cast<ce::DWORD>(buffer.size() * sizeof(char16_t));
        const ce::LONG result = rapi.CeRegQueryValueEx(
            key, u"Name", nullptr, &type, reinterpret_cast<ce::BYTE*>(buffer.data()), &bytes);
        if (result == ce::ERROR_SUCCESS) {
            // The value may or may not carry its terminator; never read past what was written.
            const std::size_t units = std::min<std::size_t>(bytes / sizeof(char16_t), kNameUnits);
            // "PDA" stored with its terminator is 8 bytes, so 4 units, and the search stops at 3;
            // without the terminator it is 3 units and the search ends at the same place.
            const auto end = std::find(buffer.begin(), buffer.begin() + units, u'\0');
            // A value that cannot be converted fails at once, since only failed registry calls are
            // retried.
            return Utf16ToUtf8(
                std::u16string_view(buffer.data(), static_cast<std::size_t>(end - buffer.begin())),
                name);
        }
        WaitAfterFailure(sleeper);
    }
    return false;
}

} // namespace

bool GetDeviceName(std::string& name, TRapiFunc& rapi, common::Sleeper& sleeper)
{
    // Set before any device call, so each return of false leaves the label in place.
    name = std::string(kUnknownDeviceName);

    // Created rather than opened, so that a device without the key is not an error here.
    ce::HKEY key = 0;
    bool opened = false;
    for (int attempt = 0; attempt < kAttempts && !opened; ++attempt) {
        ce::DWORD disposition = 0;
        opened =
            rapi.CeRegCreateKeyEx(ce::HKEY_LOCAL_MACHINE, u"\\Ident", 0, nullptr, 0, ce::KEY_READ,
                                  nullptr, &key, &disposition) == ce::ERROR_SUCCESS;
        if (!opened)
            WaitAfterFailure(sleeper);
    }
    if (!opened)
        return false;

    std::string read;
    const bool ok = ReadName(rapi, key, sleeper, read);
    // Closed before the result is looked at, so the key is released on both outcomes.
    rapi.CeRegCloseKey(key);
    if (!ok)
        return false;
    name = read;
    return true;
}

} // namespace tervane::device
