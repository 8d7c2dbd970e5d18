// The character scrambler of older settings files. Only old stored passwords are read with it;
// nothing new is scrambled, because scrambling protects nothing.
#pragma once

#include <cstdint>
#include <string>

namespace tervane::system {

class TDsCode final
{
public:
    static constexpr uint32_t kDefaultKey = 12345;

    TDsCode() = default;

    uint32_t Key() const { return m_key; }
    void SetKey(uint32_t key) { m_key = key; }

    // Setting one word computes the other.
    const std::string& OrginWord() const { return m_orginWord; }
    void SetOrginWord(const std::string& plain);
    const std::string& CodeWord() const { return m_codeWord; }
    void SetCodeWord(const std::string& scrambled);

    std::string EncodeString(const std::string& plain) const;
    std::string DecodeString(const std::string& scrambled) const;
    char EncodeChar(char c, int position) const;
    char DecodeChar(char c, int position) const;

private:
    uint32_t m_key = kDefaultKey;
    std::string m_orginWord;
    std::string m_codeWord;
};

} // namespace tervane::system
