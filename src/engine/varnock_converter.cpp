/*
 * Carries out a conversion through a shared TVarnockControl and reports it to a front end. Convert
 * puts Started and Finished around Run, which installs handlers for the one call and removes them
 * afterwards. The reason for a failure is kept in m_lastError, also for quiet conversions.
 */
#include "engine/varnock_converter.h"

#include "engine/varnock_control.h"

#include <exception>
#include <utility>

namespace tervane::engine {

VarnockConverter::VarnockConverter(TVarnockControl& control, VarnockConversionEvents events)
    : m_control(control), m_events(std::move(events))
{
}

bool VarnockConverter::Convert(const std::string& filterId, const std::string& src,
                               const std::string& dst, bool controlMessage)
{
    m_lastError.clear();
    if (m_events.Started) {
        m_events.Started(src, dst);
    }
    const bool succeeded = Run(filterId, src, dst, controlMessage);
    if (m_events.Finished) {
        m_events.Finished(succeeded);
    }
    return succeeded;
}

bool VarnockConverter::Run(const std::string& filterId, const std::string& src,
                           const std::string& dst, bool quiet)
{
    if (!m_control.IsLoaded()) {
        m_lastError = "The conversion component is not loaded.";
        if (m_events.Error) {
            m_events.Error(0, m_lastError);
        }
        return false;
    }

    // Below the range 0 to 100, so the first percentage is passed on even when it is 0.
    int lastPercent = -1;
    VarnockHandlers handlers;
    handlers.OnConvertProgress = [&](int percent, bool&) {
        if (percent != lastPercent && m_events.Progress) {
            m_events.Progress(percent);
        }
        lastPercent = percent;
    };
    handlers.OnConvertError = [&](int code, const std::string& description) {
        // Stored before the test for quiet, so LastError can explain a failure that was not shown.
        m_lastError = description;
        if (!quiet && m_events.Error) {
            m_events.Error(code, description);
        }
    };
    handlers.OnConvertLoss = [&](const std::string& description) {
        if (!quiet && m_events.Loss) {
            m_events.Loss(description);
        }
    };
    m_control.SetHandlers(std::move(handlers));

    bool succeeded = false;
    bool raised = false;
    try {
        // Exceptions from the front end's own Progress, Error and Loss functions also arrive here,
        // because the control rethrows them after the component returns.
        succeeded = m_control.ConvertFile(filterId, src, dst);
    } catch (const std::exception& error) {
        raised = true;
        m_lastError = std::string(kConvertFileExceptionText) + ": " + error.what();
    } catch (...) {
        raised = true;
        m_lastError = kConvertFileExceptionText;
    }
    // The handlers refer to this call's locals.
    m_control.SetHandlers({});
    if (raised) {
        succeeded = false;
        if (m_events.Error) {
            m_events.Error(0, kConvertFileExceptionText);
        }
    } else if (!succeeded && m_lastError.empty()) {
        // Covers a component that fails without an error event, or with an empty description.
        m_lastError = "The conversion failed.";
    }
    return succeeded;
}

} // namespace tervane::engine
