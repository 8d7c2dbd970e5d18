// TErShowForm: shows a job's error log. Created for one showing.
#pragma once

#include <QDialog>
#include <QString>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPoint;
class QPushButton;

namespace tervane::storage {
class IniFile;
}

namespace tervane::dialogs {

class TErShowForm final : public QDialog
{
    Q_OBJECT

public:
    // settings: where ErShowFormSize is kept (may be null); read here, written back by the
    // destructor.
    explicit TErShowForm(storage::IniFile* settings, QWidget* parent = nullptr);
    ~TErShowForm() override;

    // Loads the log of jobName; false (nothing loaded) when the file does not exist - the
    // caller reports message 1039 then.
    bool LoadLog(const std::string& jobName, const std::string& logPath);
    // Top-left corner at a screen point, pulled back inside the screen.
    void PlaceAt(const QPoint& at);

    QLabel* StatusLabel() const { return m_lbJobStatus; }
    QPlainTextEdit* Log() const { return m_mmLog; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowStatusText();

    storage::IniFile* m_settings;
    QString m_statusText;
    QLabel* m_lbJobStatus = nullptr;
    QPlainTextEdit* m_mmLog = nullptr;
    QPushButton* m_btClose = nullptr;
};

} // namespace tervane::dialogs
