// TProgressForm: converts one file through the conversion component while showing its progress.
// One instance lives from start to end when the component is installed.
#pragma once

#include "engine/run_observer.h"

#include <QWidget>

#include <string>

class QLabel;
class QProgressBar;

namespace tervane::engine {
class TVarnockControl;
}

namespace tervane::dialogs {

class DialogPrompts;

class TProgressForm final : public QWidget
{
    Q_OBJECT

public:
    // control must be loaded; the form installs its event handlers on it.
    TProgressForm(engine::TVarnockControl& control, DialogPrompts& prompts,
                  QWidget* mainWindow = nullptr);
    ~TProgressForm() override; // ends the component (FilterUnint) when Init succeeded

    // Starts the component. On failure shows message 1108 in an error box and returns false;
    // the program then ends.
    bool Init();

    // Converts sourcePath into destPath with the filter; quiet keeps the filter's messages
    // back. Returns whether it succeeded.
    bool Convert(const std::string& sourcePath, const std::string& destPath,
                 const std::string& filterId, bool quietMessages);
    // The run's hand-off: converts, then sets Succeeded and Done.
    void Convert(engine::ConversionHandOff& handOff);

    bool Succeeded() const { return m_succeeded; }
    int GaugePercent() const;
    QString SourceText() const;
    QString DestText() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    engine::TVarnockControl& m_control;
    DialogPrompts& m_prompts;
    QWidget* m_mainWindow;
    QLabel* m_lbSourceFile = nullptr;
    QLabel* m_lbDestFile = nullptr;
    QProgressBar* m_gauge = nullptr;
    bool m_initialised = false;
    bool m_converting = false;
    bool m_firstDone = false;
    bool m_succeeded = false;
    bool m_quietMessages = false;
};

} // namespace tervane::dialogs
