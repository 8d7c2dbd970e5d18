/*
 * Writes both kinds of message to a stream held by reference, so a stream passed in must outlive
 * the notifier; std::endl flushes each message at once.
 */
#include "device/stderr_rapi_notifier.h"

#include <iostream>

namespace tervane::device {

StderrRapiNotifier::StderrRapiNotifier() : m_stream(std::cerr) {}

StderrRapiNotifier::StderrRapiNotifier(std::ostream& stream) : m_stream(stream) {}

void StderrRapiNotifier::ShowError(const std::string& text)
{
    m_stream << "Error: " << text << std::endl;
}

void StderrRapiNotifier::ShowPlain(const std::string& text)
{
    m_stream << text << std::endl;
}

} // namespace tervane::device
