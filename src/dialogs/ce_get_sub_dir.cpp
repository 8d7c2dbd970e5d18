/*
 * Asks the device for all sub-folders in a single call, copies their names into the owner's vector
 * and emits Listed on each way out. A stop request is only noticed between names, so it cannot
 * interrupt the device call itself.
 */
#include "dialogs/ce_get_sub_dir.h"

#include "device/rapi_func.h"
#include "device/wide_text.h"

namespace tervane::dialogs {

TCeGetSubDir::TCeGetSubDir(device::TRapiFunc& rapi, std::string path,
                           std::vector<std::string>& result, QObject* parent)
    : QThread(parent), m_rapi(rapi), m_path(std::move(path)), m_result(result)
{
}

TCeGetSubDir::~TCeGetSubDir()
{
    // The thread uses this object's members, so it must have ended before they are destroyed.
    RequestStop();
    wait();
}

void TCeGetSubDir::run()
{
    m_result.clear();
    m_success = 0;
    if (!m_rapi.Connected()) {
        Q_EMIT Listed(0);
        return;
    }
    std::string pattern = m_path;
    if (pattern.empty() || pattern.back() != '\\')
        pattern += '\\';
    pattern += "*.*";
    std::u16string wide;
    ce::DWORD count = 0;
    ce::CE_FIND_DATA* found = nullptr;
    if (device::ToWidePath(pattern, wide) &&
        m_rapi.CeFindAllFiles(wide.c_str(), ce::FAF_FOLDERS_ONLY | ce::FAF_NAME, &count,
                              &found) != 0 &&
        found != nullptr) {
        for (ce::DWORD i = 0; i < count; ++i) {
            std::string name;
            if (device::FromWideBuffer(found[i].cFileName, name) && !name.empty() &&
                name != "." && name != "..")
                m_result.push_back(name);
            if (m_stop)
                break;
        }
        // Placed after the loop so that a stopped listing also releases the array the library
        // returned.
        m_rapi.CeRapiFreeBuffer(found);
    }
    m_success = m_stop ? 0 : 1;
    Q_EMIT Listed(m_success);
}

} // namespace tervane::dialogs
