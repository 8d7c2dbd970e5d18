// Conversions on the command line: the conversion component called directly, when the user has
// it installed. Its messages go to standard error unless the job keeps them quiet.
#pragma once

#include "engine/run_context.h"
#include "engine/varnock_control.h"

#include <string>

namespace tervane::run {

class Terminal;

class CliConverter final : public engine::FileConverter
{
public:
    CliConverter(Terminal& terminal, std::string registryDir);
    ~CliConverter() override;

    bool Convert(const std::string& filterId, const std::string& src, const std::string& dst,
                 bool controlMessage) override;

private:
    bool EnsureReady();

    Terminal& m_terminal;
    std::string m_registryDir;
    engine::TVarnockControl m_control;
    bool m_tried = false;
    bool m_ready = false;
};

} // namespace tervane::run
