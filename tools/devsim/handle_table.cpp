/*
 * Maps numeric handles to shared objects under one mutex, which is held for the whole of an
 * operation. Callbacks given to Add and Any run under that lock, so calling back into the table
 * from one would lock the mutex twice.
 */
#include "devsim/handle_table.h"

namespace tervane::devsim {

uint64_t HandleTable::Add(std::shared_ptr<HandleObject> object,
                          const std::function<bool(const HandleObject&)>& refuse)
{
    std::lock_guard lock(m_mutex);
    if (refuse) {
        for (const auto& [handle, open] : m_objects) {
            if (refuse(*open))
                return 0;
        }
    }
    // Steps before use, so the first handle is 0x1004 and 0 stays free to mean a refusal.
    m_next += 4;
    m_objects.emplace(m_next, std::move(object));
    return m_next;
}

std::shared_ptr<HandleObject> HandleTable::Find(uint64_t handle) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(handle);
    return it == m_objects.end() ? nullptr : it->second;
}

bool HandleTable::Any(const std::function<bool(const HandleObject&)>& predicate) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& [handle, open] : m_objects) {
        if (predicate(*open))
            return true;
    }
    return false;
}

void HandleTable::KeepOnly(uint64_t generation)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_objects, [&](const auto& entry) {
        return entry.second->Generation() != generation;
    });
}

void HandleTable::Clear()
{
    std::lock_guard lock(m_mutex);
    m_objects.clear();
}

} // namespace tervane::devsim
