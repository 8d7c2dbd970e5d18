// The connection manager's control-protocol parsers from any bytes: the new protocol's info
// block, the legacy info block and a device's password answer. Parsing never reads past the
// input, and what parses keeps its bounds (a device name of at most 31 units without control
// characters, at most six components).
#include "fuzz_support.h"
#include "fuzz_targets.h"

#include "wire/control_protocol.h"

#include <vector>

namespace tervane::fuzz {

namespace {

bool Printable(const std::u16string& name)
{
    for (char16_t c : name)
        if (c < 0x20)
            return false;
    return true;
}

} // namespace

int ControlParser(const uint8_t* data, size_t size)
{
    using namespace rapi;
    const std::vector<uint8_t> bytes(data, data + size);
    DeviceInfo info;
    if (ParseInfoBlock(bytes.data(), bytes.size(), info)) {
        Require(info.Name.size() <= control::kMaxDeviceNameUnits && Printable(info.Name),
                "the device name is short and printable");
        Require(info.Components <= 6, "at most six components");
        const std::vector<uint8_t> again = EncodeInfoBlock(info);
        DeviceInfo second;
        Require(ParseInfoBlock(again.data(), again.size(), second) && second.Name == info.Name &&
                    second.PasswordKey == info.PasswordKey,
                "an info block encodes to one that parses the same");
    }
    if (ParseLegacyInfo(bytes.data(), bytes.size(), info))
        Require(info.Name.size() <= control::kMaxDeviceNameUnits && Printable(info.Name),
                "the legacy device name is short and printable");
    std::u16string password;
    const uint32_t key = size > 0 ? data[0] : 0;
    if (DecodePassword(bytes.data(), bytes.size(), key, password)) {
        const std::vector<uint8_t> again = EncodePassword(password, key);
        std::u16string second;
        Require(DecodePassword(again.data() + 2, again.size() - 2, key, second) &&
                    second == password,
                "a password decodes as it was encoded");
    }
    return 0;
}

} // namespace tervane::fuzz
