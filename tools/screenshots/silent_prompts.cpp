/*
 * Answers the dialogs' questions without a user and without blocking: messages are counted,
 * printed and cancelled, while the pickers return false and leave their output argument untouched.
 */
#include "screenshots/silent_prompts.h"

#include <cstdio>

namespace tervane::screenshots {

dialogs::PromptAnswer SilentPrompts::Message(QWidget*, const QString& caption,
                                             const QString& text, dialogs::PromptIcon,
                                             dialogs::PromptButtons)
{
    ++m_messages;
    std::fprintf(stderr, "[%s] %s\n", qPrintable(caption), qPrintable(text));
    return dialogs::PromptAnswer::Cancel;
}

bool SilentPrompts::PickPcFolder(QWidget*, const QString&, const QString&, const QString&,
                                 QString&)
{
    return false;
}

bool SilentPrompts::EditLine(QWidget*, const QString&, dialogs::OneLineMode, QString&)
{
    return false;
}

int SilentPrompts::AskFolderSide(QWidget*, bool)
{
    // The same answer is given whether or not a device is connected, as the flag is not looked at.
    return 0;
}

bool SilentPrompts::BrowseDevice(QWidget*, device::TRapiFunc&, const std::string&,
                                 const std::string&, std::string&)
{
    return false;
}

} // namespace tervane::screenshots
