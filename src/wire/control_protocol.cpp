/*
 * Turns a DeviceInfo into bytes and back in two layouts, masks and unmasks the password, and
 * converts text between UTF-16 and UTF-8. The newer block is read front to back, with a count
 * before each text; the legacy block has a fixed head holding offsets to texts behind it. Both
 * parsers reset the result first and stop at the first bad field, so after false the result may be
 * half filled and must not be used. The encoders check no limits, so a caller who wants a block to
 * read back must keep to the bounds the parsers apply.
 */
#include "wire/control_protocol.h"

#include "wire/wire_buffer.h"

namespace tervane::rapi {

namespace {

// A counted ASCII text of the info block. The count takes in the text's NUL; the platform is a
// list of such texts closed by one more NUL (the peer's info-block reader). The first text is
// kept. A count without a NUL (an older reading of the notes) reads too.
bool ReadCountedText(WireReader& in, uint32_t maxBytes, std::string& text)
{
    uint32_t length = 0;
    // The count comes from the peer, so it is bounded before it sizes a buffer. For "abc" in a
    // closed list the count is 5: five bytes are consumed and three are kept.
    if (!in.U32(length) || length > maxBytes)
        return false;
    std::vector<uint8_t> raw;
    if (!in.Bytes(length, raw))
        return false;
    text.clear();
    // Only bytes before the first NUL are checked and kept. The rest were consumed with the count,
    // so the reader already stands at the next field.
    for (uint8_t c : raw) {
        if (c == 0)
            break;
        if (c < 0x20 || c > 0x7e)
            return false;
        text.push_back(static_cast<char>(c));
    }
    return true;
}

// Refuses control characters, among them line breaks and a NUL inside the counted name. Unpaired
// surrogates pass here; Utf16ToUtf8 replaces them later.
bool PrintableName(const std::u16string& name)
{
    for (char16_t c : name)
        if (c < 0x20)
            return false;
    return true;
}

// A NUL-terminated UTF-16 text at offset inside the legacy block.
bool LegacyText(const uint8_t* data, std::size_t size, uint32_t offset, std::size_t maxUnits,
                std::u16string& text)
{
    text.clear();
    if (offset >= size)
        return false;
    // Both bytes of a unit must lie inside the block, and running out of bytes before a NUL is a
    // failure. With size 40 and offset 39 the loop never runs and the result is false.
    for (std::size_t at = offset; at + 1 < size; at += 2) {
        const auto unit = static_cast<char16_t>(data[at] | data[at + 1] << 8);
        if (unit == u'\0')
            return true;
        // Tested after the NUL check, so a text of exactly maxUnits units still passes when its
        // terminator follows.
        if (text.size() == maxUnits)
            return false;
        text.push_back(unit);
    }
    return false;
}

} // namespace

std::vector<uint8_t> EncodeInfoBlock(const DeviceInfo& info)
{
    WireWriter out;
    out.Bytes(info.Guid.data(), info.Guid.size());
    out.U32(info.OsMajor);
    out.U32(info.OsMinor);
    // The name's count is in UTF-16 units and leaves out the NUL, unlike the byte counts of the
    // two texts below. "PDA" gives 3, then three units and a zero unit.
    out.U32(static_cast<uint32_t>(info.Name.size()));
    out.Units(info.Name);
    out.U16(0);
    out.U32(info.Version);
    out.U32(info.CpuType);
    out.U32(info.Flags);
    out.U32(info.PartnerId);
    out.U32(info.DeviceId);
    // The platform: a list of one NUL-terminated text, closed by another NUL, all counted.
    out.U32(static_cast<uint32_t>(info.Platform.size() + 2));
    out.Bytes(info.Platform.data(), info.Platform.size());
    // The literal "\0" is two zero bytes long, the written one and its implicit terminator, so
    // taking 2 bytes stays inside it.
    out.Bytes("\0", 2);
    // The model: its NUL counted, then one more byte, which the peer's reader skips.
    out.U32(static_cast<uint32_t>(info.Model.size() + 1));
    out.Bytes(info.Model.data(), info.Model.size());
    out.Bytes("\0", 2);
    out.U32(info.Components);
    // Each component takes two words. DeviceInfo keeps only their number, so zeros are sent and
    // ParseInfoBlock skips them.
    for (uint32_t i = 0; i < info.Components; ++i) {
        out.U32(0);
        out.U32(0);
    }
    out.U32(info.PasswordKey);
    return out.Take();
}

bool ParseInfoBlock(const uint8_t* data, std::size_t size, DeviceInfo& info)
{
    info = {};
    if (size > control::kMaxInfoBlock)
        return false;
    WireReader in(data, size);
    uint32_t nameUnits = 0;
    uint16_t nul = 1;
    // The order of the tests matters: nameUnits is held to 31 before Units uses it as a length.
    // The zero unit after the name must be there although the count leaves it out.
    if (!in.Bytes(info.Guid.size(), info.Guid.data()) || !in.U32(info.OsMajor) ||
        !in.U32(info.OsMinor) || !in.U32(nameUnits) || nameUnits > control::kMaxDeviceNameUnits ||
        !in.Units(nameUnits, info.Name) || !in.U16(nul) || nul != 0 || !PrintableName(info.Name))
        return false;
    if (!in.U32(info.Version) || !in.U32(info.CpuType) || !in.U32(info.Flags) ||
        !in.U32(info.PartnerId) || !in.U32(info.DeviceId))
        return false;
    // The limit of 256 includes the counted NULs, so EncodeInfoBlock's output reads back with at
    // most 254 platform characters and 255 model characters.
    if (!ReadCountedText(in, 256, info.Platform) || !ReadCountedText(in, 256, info.Model) ||
        !in.Skip(1))
        return false;
    // Bounding the number first keeps the product small: at most 6 * 8 = 48 bytes are skipped, and
    // the multiplication cannot wrap.
    if (!in.U32(info.Components) || info.Components > 6 || !in.Skip(info.Components * 8))
        return false;
    // Anything after the password key is an optional extra we do not use.
    return in.U32(info.PasswordKey);
}

std::vector<uint8_t> EncodeLegacyInfo(const DeviceInfo& info)
{
    // The texts are gathered in their own writer first, because the fixed head, which goes out
    // before them, needs their offsets.
    WireWriter texts;
    auto put = [&](const std::u16string& text) {
        // 0x24 is the size of the fixed head written below, so offsets count from the start of the
        // block. The name lands at 0x24; if it is "PDA" it takes 8 bytes with its NUL, and the
        // platform starts at 0x2c. Adding a head field means changing this number, the total below
        // and the parser's positions.
        const auto offset = static_cast<uint32_t>(0x24 + texts.Size());
        texts.Units(text);
        texts.U16(0);
        return offset;
    };
    std::u16string platform(info.Platform.begin(), info.Platform.end());
    std::u16string model(info.Model.begin(), info.Model.end());
    const uint32_t nameAt = put(info.Name);
    const uint32_t platformAt = put(platform);
    const uint32_t modelAt = put(model);
    WireWriter out;
    out.U32(static_cast<uint32_t>(0x24 + texts.Size()));
    // This form has one byte for each version number and 16 bits for the CPU type, so higher bits
    // are dropped.
    const uint8_t os[4] = {static_cast<uint8_t>(info.OsMajor), static_cast<uint8_t>(info.OsMinor),
                           0, 0};
    out.Bytes(os, 4);
    out.U16(static_cast<uint16_t>(info.CpuType));
    out.U16(0);
    out.U32(0);
    out.U32(info.PartnerId);
    out.U32(0);
    out.U32(nameAt);
    out.U32(platformAt);
    out.U32(modelAt);
    out.Bytes(texts.Data().data(), texts.Size());
    return out.Take();
}

bool ParseLegacyInfo(const uint8_t* data, std::size_t size, DeviceInfo& info)
{
    // The legacy form has no Guid, Version, Flags, DeviceId, Components or PasswordKey. They stay
    // zero, so NeedsPassword is false for a legacy device's key.
    info = {};
    WireReader in(data, size);
    uint32_t declared = 0;
    // This check must come before the direct indexing below. At least 0x24 bytes means data[4] to
    // data[9] exist and 20 bytes remain after position 16, just enough for the five words read
    // there.
    if (!in.U32(declared) || declared < control::kLegacyMinInfo ||
        declared > control::kLegacyMaxInfo || declared != size)
        return false;
    info.OsMajor = data[4];
    info.OsMinor = data[5];
    info.CpuType = static_cast<uint32_t>(data[8] | data[9] << 8);
    WireReader fields(data + 16, size - 16);
    uint32_t skip = 0, nameAt = 0, platformAt = 0, modelAt = 0;
    if (!fields.U32(info.PartnerId) || !fields.U32(skip) || !fields.U32(nameAt) ||
        !fields.U32(platformAt) || !fields.U32(modelAt))
        return false;
    std::u16string platform, model;
    if (!LegacyText(data, size, nameAt, control::kMaxDeviceNameUnits, info.Name) ||
        !PrintableName(info.Name) || !LegacyText(data, size, platformAt, 256, platform) ||
        !LegacyText(data, size, modelAt, 256, model))
        return false;
    info.Platform = Utf16ToUtf8(platform);
    info.Model = Utf16ToUtf8(model);
    return true;
}

bool NeedsPassword(uint32_t key)
{
    // Any other key asks for a typed password, and its low byte becomes the mask in
    // EncodePassword.
    return key != 0 && key != control::kUnlockOnDevice;
}

std::vector<uint8_t> EncodePassword(const std::u16string& password, uint32_t key)
{
    // One buffer of the final size: no reallocation leaves a copy of the password behind.
    const std::size_t payload = (password.size() + 1) * 2;
    std::vector<uint8_t> storage;
    storage.reserve(2 + payload);
    WireWriter out(std::move(storage));
    // The length is in bytes and counts the NUL but not itself. Four characters give 10, in a
    // message of 12 bytes.
    out.U16(static_cast<uint16_t>(payload));
    // Multiplying by 0x0101 puts the key's low byte in both halves, so one 16-bit XOR masks both
    // bytes. Key 0x1234 gives 0x3434, and 'A' (0x0041) becomes 0x3475.
    const auto mask = static_cast<uint16_t>((key & 0xFF) * 0x0101);
    for (const char16_t unit : password)
        out.U16(static_cast<uint16_t>(unit ^ mask));
    out.U16(mask); // the NUL
    return out.Take();
}

bool DecodePassword(const uint8_t* data, std::size_t size, uint32_t key, std::u16string& password)
{
    password.clear();
    // At least the NUL must be there, and at most 64 units plus the NUL, which is 130 bytes. An
    // even size also makes the loop end exactly on the last unit.
    if (size % 2 != 0 || size < 2 || size > (control::kMaxPasswordUnits + 1) * 2)
        return false;
    for (std::size_t at = 0; at < size; at += 2) {
        const auto unit = static_cast<char16_t>((data[at] ^ static_cast<uint8_t>(key)) |
                                                (data[at + 1] ^ static_cast<uint8_t>(key)) << 8);
        // The last unit must unmask to NUL and is not stored. If it does not, the result is false
        // but password still holds the units before it.
        if (at + 2 == size)
            return unit == u'\0';
        password.push_back(unit);
    }
    return false;
}

std::string Utf16ToUtf8(const std::u16string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step of i keeps the low half from being read again as an unpaired one.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            // An unpaired half becomes the replacement character, so this direction has no failure
            // result, unlike Utf8ToUtf16.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // The lead byte takes the top bits and each following byte six more. 0xE9 becomes C3
            // A9.
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool Utf8ToUtf16(const std::string& text, std::u16string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        uint32_t c = 0;
        std::size_t extra = 0;
        // The lead byte's high bits tell how many bytes follow. A continuation byte in this place,
        // or 0xF8 and above, is refused.
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else {
            return false;
        }
        // The last byte of the sequence must exist before the loop reads it. In a 3-byte text, a
        // three-byte sequence starting at 1 needs index 3 and fails. Units converted earlier stay
        // in out.
        if (i + extra >= text.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = c << 6 | (next & 0x3F);
        }
        i += extra + 1;
        if (c >= 0x10000) {
            // The reverse of the joining in Utf16ToUtf8: 0x1F600 leaves 0xF600, whose upper bits
            // give D83D and lower ten bits DE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return true;
}

} // namespace tervane::rapi
