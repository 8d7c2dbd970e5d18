#include "engine/case_insensitive_set.h"

#include "common/device_case.h"
#include "common/text_utils.h"

#include <utility>

namespace tervane::engine {

namespace {

constexpr size_t kFirstSlots = 64;

} // namespace

uint64_t CaseInsensitiveSet::HashOf(std::string_view text)
{
    uint64_t hash = 1469598103934665603ULL; // FNV-1a over the folded bytes
    const auto add = [&hash](char c) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    };
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            // Beyond ASCII the device's folding decides; an ASCII text needs no copy.
            hash = 1469598103934665603ULL;
            for (const char folded : common::DeviceFoldCase(text))
                add(folded);
            return hash;
        }
        add(common::AsciiLowerChar(c));
    }
    return hash;
}

std::string_view CaseInsensitiveSet::TextOf(const Item& item) const
{
    return std::string_view(m_texts).substr(item.Offset, item.Length);
}

size_t CaseInsensitiveSet::SlotOf(std::string_view text, uint64_t hash) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = static_cast<size_t>(hash) & mask;; slot = (slot + 1) & mask) {
        const uint32_t index = m_slots[slot];
        if (index == 0)
            return slot;
        const Item& item = m_items[index - 1];
        if (item.Hash == hash && common::SameTextDeviceCase(TextOf(item), text))
            return slot;
    }
}

void CaseInsensitiveSet::Grow()
{
    std::vector<uint32_t> slots(m_slots.empty() ? kFirstSlots : m_slots.size() * 2, 0);
    const size_t mask = slots.size() - 1;
    // The items are already distinct, so the stored hashes suffice to place them again without
    // comparing texts.
    for (size_t i = 0; i < m_items.size(); ++i) {
        size_t slot = static_cast<size_t>(m_items[i].Hash) & mask;
        while (slots[slot] != 0)
            slot = (slot + 1) & mask;
        slots[slot] = static_cast<uint32_t>(i + 1);
    }
    m_slots = std::move(slots);
}

// With 64 slots, the 33rd item would need 66, so the table doubles to 128.
void CaseInsensitiveSet::Insert(std::string_view text)
{
    // At most half full, so that probes stay short.
    if ((m_items.size() + 1) * 2 > m_slots.size())
        Grow();
    const uint64_t hash = HashOf(text);
    const size_t slot = SlotOf(text, hash);
    if (m_slots[slot] != 0)
        return;
    m_items.push_back({m_texts.size(), text.size(), hash});
    m_texts.append(text);
    m_slots[slot] = static_cast<uint32_t>(m_items.size());
}

std::optional<std::string_view> CaseInsensitiveSet::Find(std::string_view text) const
{
    if (m_slots.empty())
        return std::nullopt;
    const uint32_t index = m_slots[SlotOf(text, HashOf(text))];
    if (index == 0)
        return std::nullopt;
    // The view points into m_texts, so a later Insert may invalidate it.
    return TextOf(m_items[index - 1]);
}

} // namespace tervane::engine
