// SilentPrompts: nobody is there to answer while the pictures are taken, so every box is
// printed and closed with Cancel, and every picker is cancelled.
#pragma once

#include "dialogs/dialog_prompts.h"

namespace tervane::screenshots {

class SilentPrompts final : public dialogs::DialogPrompts
{
public:
    dialogs::PromptAnswer Message(QWidget* parent, const QString& caption, const QString& text,
                                  dialogs::PromptIcon icon,
                                  dialogs::PromptButtons buttons) override;
    bool PickPcFolder(QWidget* parent, const QString& caption, const QString& root,
                      const QString& preselect, QString& chosen) override;
    bool EditLine(QWidget* parent, const QString& caption, dialogs::OneLineMode mode,
                  QString& text) override;
    int AskFolderSide(QWidget* parent, bool deviceConnected) override;
    bool BrowseDevice(QWidget* parent, device::TRapiFunc& rapi, const std::string& root,
                      const std::string& initialPath, std::string& chosen) override;

    int MessageCount() const { return m_messages; }

private:
    int m_messages = 0;
};

} // namespace tervane::screenshots
