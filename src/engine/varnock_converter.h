// VarnockConverter: converts a file with a filter of the conversion component and tells a front
// end how it goes. A front end uses it to carry out the conversions a run hands over; the job's
// "control filter message" option keeps the filter's own messages quiet.
#pragma once

#include "engine/run_context.h"

#include <functional>
#include <string>

namespace tervane::engine {

class TVarnockControl;

// Text shown when the component call itself failed (rather than raising its error event).
inline constexpr const char* kConvertFileExceptionText = "VarnockControl:ConvertFile:Got Exeption";

// What a conversion reports; any may be empty.
struct VarnockConversionEvents
{
    std::function<void(const std::string& source, const std::string& dest)> Started;
    // Only changes of the percentage are passed on.
    std::function<void(int percent)> Progress;
    // The filter's error and loss descriptions; not called for quiet conversions. A failed call
    // of the component is reported through Error with code 0 even then.
    std::function<void(int code, const std::string& description)> Error;
    std::function<void(const std::string& description)> Loss;
    std::function<void(bool succeeded)> Finished;
};

class VarnockConverter final : public FileConverter
{
public:
    VarnockConverter(TVarnockControl& control, VarnockConversionEvents events);

    // The component replaces dst only when the conversion succeeded.
    bool Convert(const std::string& filterId, const std::string& src, const std::string& dst,
                 bool controlMessage) override;

    // Why the last conversion failed, quiet or not; empty after a success.
    const std::string& LastError() const { return m_lastError; }

private:
    bool Run(const std::string& filterId, const std::string& src, const std::string& dst,
             bool quiet);

    TVarnockControl& m_control;
    VarnockConversionEvents m_events;
    std::string m_lastError;
};

} // namespace tervane::engine
