#include "run/cli_converter.h"

#include "run/terminal.h"
#include "system/registry.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace tervane::run {

CliConverter::CliConverter(Terminal& terminal, std::string registryDir)
    : m_terminal(terminal), m_registryDir(std::move(registryDir))
{
}

CliConverter::~CliConverter()
{
    if (m_ready)
        m_control.FilterUnint();
}

bool CliConverter::EnsureReady()
{
    if (m_tried)
        return m_ready;
    m_tried = true;
    const system::Registry registry(m_registryDir);
    std::string installDir;
    if (!engine::VarnockInstallDir(registry, installDir) || !engine::IsVarnockInstalled(registry)) {
        m_terminal.WriteError("Error: the conversion component is not installed");
        return false;
    }
    if (!m_control.Load(engine::VarnockLibraryPath(installDir))) {
        m_terminal.WriteError("Error: " + m_control.LoadError());
        return false;
    }
    m_ready = m_control.FilterInit(nullptr);
    if (!m_ready)
        m_terminal.WriteError("Error: Convert Filter Init");
    return m_ready;
}

bool CliConverter::Convert(const std::string& filterId, const std::string& src,
                           const std::string& dst, bool controlMessage)
{
    if (!EnsureReady())
        return false;
    engine::VarnockHandlers handlers;
    if (!controlMessage) {
        handlers.OnConvertError = [this](int, const std::string& description) {
            m_terminal.WriteError("Error: " + description);
        };
        handlers.OnConvertLoss = [this](const std::string& description) {
            m_terminal.WriteError("Information: " + description);
        };
    }
    if (m_terminal.Interactive()) {
        const std::string name = std::filesystem::path(src).filename().string();
        handlers.OnConvertProgress = [this, name](int percent, bool&) {
            m_terminal.ShowLive("Converting " + name + " " + std::to_string(percent) + "%");
        };
    }
    m_control.SetHandlers(std::move(handlers));
    std::error_code error;
    std::filesystem::remove(dst, error);
    bool converted = false;
    try {
        converted = m_control.ConvertFile(filterId, src, dst);
    } catch (const std::exception&) {
        m_terminal.WriteError("Error: VarnockControl:ConvertFile:Got Exeption");
    }
    if (m_terminal.Interactive())
        m_terminal.ShowLive("");
    return converted;
}

} // namespace tervane::run
