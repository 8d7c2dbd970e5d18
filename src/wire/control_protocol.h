// The device link's control connection: the words both sides exchange, the device's info
// block in the new and the legacy form, and the password answer. Parsing bounds every length
// the device gives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tervane::rapi {

namespace control {
// New protocol (the device connects to port 990).
inline constexpr uint32_t kDeviceHello = 0;
inline constexpr uint32_t kPcHello = 3;
inline constexpr uint32_t kDeviceReady = 6;
inline constexpr uint32_t kPcAskInfo[] = {7, 8, 4, 5};
inline constexpr uint32_t kDeviceInfo = 4;
inline constexpr uint32_t kPcSession = 5; // followed by 4 and the session id
inline constexpr uint32_t kPing = 1;
inline constexpr uint32_t kPong = 2;
// Legacy protocol (the device connects to port 5679).
inline constexpr uint32_t kLegacyPing = 0x12345678;
inline constexpr uint32_t kLegacyMinInfo = 0x24;
inline constexpr uint32_t kLegacyMaxInfo = 511;
// A password key asking the user to unlock on the device itself.
inline constexpr uint32_t kUnlockOnDevice = 0xFFFFFFFF;
inline constexpr uint32_t kMaxInfoBlock = 4096;
inline constexpr std::size_t kMaxDeviceNameUnits = 31;
inline constexpr std::size_t kMaxPasswordUnits = 64;
} // namespace control

struct DeviceInfo
{
    std::array<uint8_t, 16> Guid{};
    uint32_t OsMajor = 0;
    uint32_t OsMinor = 0;
    std::u16string Name;
    uint32_t Version = 0;
    uint32_t CpuType = 0;
    uint32_t Flags = 0;
    uint32_t PartnerId = 0;
    uint32_t DeviceId = 0;
    std::string Platform;
    std::string Model;
    uint32_t Components = 0;
    uint32_t PasswordKey = 0;
};

// The new protocol's info block (what follows the "4, length" words).
std::vector<uint8_t> EncodeInfoBlock(const DeviceInfo& info);
bool ParseInfoBlock(const uint8_t* data, std::size_t size, DeviceInfo& info);

// The legacy info block: size is the first word, which is also part of the block.
std::vector<uint8_t> EncodeLegacyInfo(const DeviceInfo& info);
bool ParseLegacyInfo(const uint8_t* data, std::size_t size, DeviceInfo& info);

// Whether a key asks for a password typed on the PC.
bool NeedsPassword(uint32_t key);
// A 16-bit byte length, then the UTF-16LE password with its NUL, every byte XORed with the
// key's low byte.
std::vector<uint8_t> EncodePassword(const std::u16string& password, uint32_t key);
// The device's side: the payload after the length word.
bool DecodePassword(const uint8_t* data, std::size_t size, uint32_t key, std::u16string& password);

std::string Utf16ToUtf8(const std::u16string& text);
bool Utf8ToUtf16(const std::string& text, std::u16string& out);

} // namespace tervane::rapi
