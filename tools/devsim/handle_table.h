// The handles the library gives out: open files, find listings and registry keys. Handle
// values are never reused, so a handle from before a disconnect or a restart stays invalid.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace tervane::devsim {

class HandleObject
{
public:
    explicit HandleObject(uint64_t generation) : m_generation(generation) {}
    virtual ~HandleObject() = default;
    uint64_t Generation() const { return m_generation; }

private:
    uint64_t m_generation;
};

class HandleTable final
{
public:
    // Adds object unless refuse returns true for one of the objects already open (checked and
    // added under one lock). Returns 0 when refused.
    uint64_t Add(std::shared_ptr<HandleObject> object,
                 const std::function<bool(const HandleObject&)>& refuse = nullptr);

    template <class T>
    std::shared_ptr<T> Get(uint64_t handle) const
    {
        return std::dynamic_pointer_cast<T>(Find(handle));
    }
    // Removes the handle when it is of type T; returns it (null when unknown or of another type).
    template <class T>
    std::shared_ptr<T> Take(uint64_t handle)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(handle);
        if (it == m_objects.end())
            return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(it->second);
        if (typed)
            m_objects.erase(it);
        return typed;
    }

    bool Any(const std::function<bool(const HandleObject&)>& predicate) const;
    // Drops every handle not of the given generation.
    void KeepOnly(uint64_t generation);
    void Clear();

private:
    std::shared_ptr<HandleObject> Find(uint64_t handle) const;

    mutable std::mutex m_mutex;
    std::unordered_map<uint64_t, std::shared_ptr<HandleObject>> m_objects;
    uint64_t m_next = 0x1000;
};

} // namespace tervane::devsim
