/*
 * Forwards the events of a conversion to the caller's callbacks and skips those that are not set.
 * The table is copied on construction, so the caller's struct need not outlive this object.
 */
#include "convert/conversion_events.h"

namespace tervane::convert {

ConversionEvents::ConversionEvents(const engine::VarnockEvents* events)
{
    if (events != nullptr) {
        m_events = *events;
    }
}

void ConversionEvents::Begin()
{
    if (m_events.OnBiginConversion != nullptr) {
        m_events.OnBiginConversion(m_events.Context);
    }
}

bool ConversionEvents::Progress(int32_t percent)
{
    // Starts at zero, so the conversion goes on when there is no callback or it leaves the flag
    // alone. Any other value cancels.
    int32_t cancel = 0;
    if (m_events.OnConvertProgress != nullptr) {
        m_events.OnConvertProgress(m_events.Context, percent, &cancel);
    }
    return cancel == 0;
}

void ConversionEvents::Error(int32_t code, const std::string& description)
{
    if (m_events.OnConvertError != nullptr) {
        m_events.OnConvertError(m_events.Context, code, description.c_str());
    }
}

void ConversionEvents::Loss(const std::string& description)
{
    if (m_events.OnConvertLoss != nullptr) {
        m_events.OnConvertLoss(m_events.Context, description.c_str());
    }
}

} // namespace tervane::convert
