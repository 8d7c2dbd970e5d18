#include "engine/pc_listings.h"

#include "common/path_names.h"

#include <system_error>

namespace tervane::engine {

PcListings::~PcListings()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_reader.joinable())
        m_reader.join();
}

void PcListings::ReadAhead(const std::string& root)
{
    std::lock_guard lock(m_mutex);
    if (m_readingAhead)
        return;
    m_readingAhead = true;
    if (m_slots.emplace(root, Slot{}).second)
        m_queue.push_back(root);
    try {
        m_reader = std::thread([this] { ReadAheadLoop(); });
    } catch (const std::system_error&) {
        // No thread to spare: the passes read every folder themselves.
        m_readingAhead = false;
        m_queue.clear();
    }
}

void PcListings::QueueFolders(const std::string& folder, const PcFolderListing& listing)
{
    if (!m_readingAhead)
        return;
    const std::vector<const PcEntry*> folders = listing.FoldersInCaseOrder();
    // Last in, first out: the first folder the device pass descends into is read next.
    for (auto at = folders.rbegin(); at != folders.rend(); ++at) {
        std::string path = common::JoinPcPath(folder, (*at)->Name);
        if (m_slots.emplace(path, Slot{}).second)
            m_queue.push_back(std::move(path));
    }
    m_changed.notify_all();
}

void PcListings::ReadAheadLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A pass reading a folder may still queue the folders below it.
        m_changed.wait(lock, [&] { return m_stopping || !m_queue.empty() || m_passReads == 0; });
        if (m_stopping || m_queue.empty())
            return;
        const std::string folder = std::move(m_queue.back());
        m_queue.pop_back();
        if (m_slots[folder].Now != State::Queued)
            continue; // a pass took it meanwhile
        m_slots[folder].Now = State::Reading;
        lock.unlock();
        std::shared_ptr<const PcFolderListing> listing;
        try {
            listing = std::make_shared<const PcFolderListing>(folder);
        } catch (...) {
            // Out of memory, most likely: the passes read what they need themselves.
            lock.lock();
            m_slots[folder].Now = State::Queued;
            m_changed.notify_all();
            return;
        }
        lock.lock();
        Slot& slot = m_slots[folder];
        slot.Now = State::Kept;
        slot.Listing = listing;
        QueueFolders(folder, *listing);
        m_changed.notify_all();
    }
}

std::shared_ptr<const PcFolderListing> PcListings::Get(const std::string& folder, bool keep)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] {
        const auto found = m_slots.find(folder);
        return found == m_slots.end() || found->second.Now != State::Reading;
    });
    auto found = m_slots.find(folder);
    if (found != m_slots.end() && found->second.Now == State::Kept) {
        std::shared_ptr<const PcFolderListing> listing = found->second.Listing;
        if (!keep) {
            found->second.Now = State::Gone;
            found->second.Listing.reset();
        }
        return listing;
    }
    // Not read yet (or let go): read it here, so that the pass does not wait for the reader.
    m_slots[folder].Now = State::Reading;
    ++m_passReads;
    lock.unlock();
    auto listing = std::make_shared<const PcFolderListing>(folder);
    lock.lock();
    --m_passReads;
    Slot& slot = m_slots[folder];
    slot.Now = keep ? State::Kept : State::Gone;
    if (keep)
        slot.Listing = listing;
    QueueFolders(folder, *listing);
    m_changed.notify_all();
    return listing;
}

} // namespace tervane::engine
