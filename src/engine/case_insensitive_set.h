// A set of texts compared without regard to letter case as the device folds it, for look-ups
// by the hundred thousand: the texts are copied once into one buffer and found through an
// open-addressing table, so neither adding nor finding makes folded copies of ASCII texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tervane::engine {

class CaseInsensitiveSet final
{
public:
    // Adds text unless an equal text is there already (the first one stays).
    void Insert(std::string_view text);
    bool Contains(std::string_view text) const { return Find(text).has_value(); }
    // The text added first among those equal to text.
    std::optional<std::string_view> Find(std::string_view text) const;
    size_t Size() const { return m_items.size(); }

private:
    struct Item
    {
        size_t Offset = 0;
        size_t Length = 0;
        uint64_t Hash = 0;
    };

    static uint64_t HashOf(std::string_view text);
    std::string_view TextOf(const Item& item) const;
    // The slot holding text, or the empty slot where it would go.
    size_t SlotOf(std::string_view text, uint64_t hash) const;
    void Grow();

    std::string m_texts;
    std::vector<Item> m_items;
    std::vector<uint32_t> m_slots; // 0: empty, else the item's index + 1
};

} // namespace tervane::engine
