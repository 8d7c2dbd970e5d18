// The binding's failures on the command line: one line each on an error stream.
#pragma once

#include "device/rapi_func.h"

#include <iosfwd>

namespace tervane::device {

class StderrRapiNotifier final : public RapiNotifier
{
public:
    StderrRapiNotifier();
    explicit StderrRapiNotifier(std::ostream& stream);

    void ShowError(const std::string& text) override;
    void ShowPlain(const std::string& text) override;

private:
    std::ostream& m_stream;
};

} // namespace tervane::device
