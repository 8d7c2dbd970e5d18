// DialogShots: opens each dialog over the demo device and job and saves what it shows as a PNG
// file in the output folder.
#pragma once

#include <QString>

#include <string>

class QWidget;

namespace tervane::device {
class TRapiFunc;
}
namespace tervane::engine {
class TVarnockControl;
}

namespace tervane::screenshots {

class SilentPrompts;

class DialogShots final
{
public:
    // varnock: the conversion component, or null (the Convert tab is then shown disabled).
    DialogShots(const QString& outputDir, device::TRapiFunc& rapi, SilentPrompts& prompts,
                engine::TVarnockControl* varnock);

    // Each returns how many pictures could not be saved.
    int JobEditor(const std::string& deviceFolder, const std::string& jobName);
    int DeviceFolders();
    int DetailView();
    int PauseQuestion();

private:
    bool Save(QWidget& widget, const QString& name) const;

    QString m_outputDir;
    device::TRapiFunc& m_rapi;
    SilentPrompts& m_prompts;
    engine::TVarnockControl* m_varnock;
};

} // namespace tervane::screenshots
