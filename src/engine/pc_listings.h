// The PC folders of one planning. Each is read once: the device pass keeps what it reads for the
// PC pass. With read-ahead, a thread of its own reads the PC tree in the order the device pass
// walks it, so that reading the PC side overlaps the device listings.
#pragma once

#include "engine/pc_listing.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tervane::engine {

class PcListings final
{
public:
    PcListings() = default;
    // Stops reading ahead (after the folder being read) and waits for it.
    ~PcListings();
    PcListings(const PcListings&) = delete;
    PcListings& operator=(const PcListings&) = delete;

    // Starts reading root and the folders below it ahead of the passes (once).
    void ReadAhead(const std::string& root);
    // The listing of folder: as read ahead (waiting while it is being read), as kept by an earlier
    // call, or read now. With keep it stays for a later call; else it is let go.
    std::shared_ptr<const PcFolderListing> Get(const std::string& folder, bool keep);

private:
    enum class State
    {
        Queued,  // waiting to be read ahead
        Reading, // being read, ahead or by a pass
        Kept,    // read; listing holds it
        Gone,    // read and let go: not to be read again
    };
    struct Slot
    {
        State Now = State::Queued;
        std::shared_ptr<const PcFolderListing> Listing;
    };

    void ReadAheadLoop();
    // Queues the folders of a listing that was just read (under the lock).
    void QueueFolders(const std::string& folder, const PcFolderListing& listing);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::unordered_map<std::string, Slot> m_slots;
    std::vector<std::string> m_queue; // the next folder to read ahead last
    int m_passReads = 0;              // reads by the passes, which may queue more folders
    bool m_readingAhead = false;
    bool m_stopping = false;
    std::thread m_reader;
};

} // namespace tervane::engine
