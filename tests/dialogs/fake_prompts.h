// Answers the dialogs' message boxes and pickers from queues the test fills, and records what
// was asked.
#pragma once

#include "dialogs/dialog_prompts.h"

#include <QString>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tervane::dialogs::test {

// Replaces the modal prompts with calls that return at once. Each prompt takes the front entry of
// its answer queue, or a default when the queue is empty, and all but AskFolderSide first record
// what was asked. Tests fill the queues before the action and read the records after it, in call
// order.
struct ShownMessage
{
    QString Caption;
    QString Text;
    PromptIcon Icon = PromptIcon::None;
};

struct AskedLine
{
    QString Caption;
    OneLineMode Mode = OneLineMode::File;
    QString Prefill;
};

struct AskedDevice
{
    std::string Root;
    std::string InitialPath;
};

class FakePrompts final : public DialogPrompts
{
public:
    // With no answer queued the reply is Ok, so a confirmation counts as given unless a test
    // queues something else. The buttons offered are not recorded.
    PromptAnswer Message(QWidget*, const QString& caption, const QString& text, PromptIcon icon,
                         PromptButtons) override
    {
        messages.push_back({caption, text, icon});
        return Next(messageAnswers, PromptAnswer::Ok);
    }

    // Records only the root. On a cancel, chosen keeps the value it came with.
    bool PickPcFolder(QWidget*, const QString&, const QString& root, const QString&,
                      QString& chosen) override
    {
        pcRoots.push_back(root);
        return TakeText(pcFolders, chosen);
    }

    bool EditLine(QWidget*, const QString& caption, OneLineMode mode, QString& text) override
    {
        // Recorded before TakeText, because the same variable carries the prefill in and the
        // answer out.
        lines.push_back({caption, mode, text});
        return TakeText(lineAnswers, text);
    }

    int AskFolderSide(QWidget*, bool) override { return Next(sides, 0); }

    bool BrowseDevice(QWidget*, device::TRapiFunc&, const std::string& root,
                      const std::string& initialPath, std::string& chosen) override
    {
        devices.push_back({root, initialPath});
        // The fallback is spelled out as an empty optional, since Next deduces T from both
        // arguments and a bare nullopt would not match.
        const std::optional<std::string> answer =
            Next(deviceFolders, std::optional<std::string>());
        // Like the text pickers, a cancel leaves the caller's value alone.
        if (answer)
            chosen = *answer;
        return answer.has_value();
    }

    std::vector<ShownMessage> messages;
    std::vector<AskedLine> lines;
    std::vector<QString> pcRoots;
    std::vector<AskedDevice> devices;

    std::deque<PromptAnswer> messageAnswers;        // default OK
    std::deque<std::optional<QString>> pcFolders;   // nullopt cancels; empty queue cancels
    std::deque<std::optional<QString>> lineAnswers; // the same
    std::deque<int> sides;                          // empty queue: no answer
    std::deque<std::optional<std::string>> deviceFolders;

private:
    // Reads the text in place: copying an optional<QString> out trips GCC's -O2 flow analysis.
    static bool TakeText(std::deque<std::optional<QString>>& queue, QString& text)
    {
        if (queue.empty())
            return false;
        // Everything is read from the entry before pop_front destroys it. A queued nullopt is used
        // up as well, so it cancels exactly one prompt.
        const bool given = queue.front().has_value();
        if (given)
            text = *queue.front();
        queue.pop_front();
        return given;
    }
    // Takes the front value out of the queue, so each queued answer serves one call; after the
    // last one the fallback applies again.
    template <typename T> static T Next(std::deque<T>& queue, T fallback)
    {
        if (queue.empty())
            return fallback;
        T value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
};

} // namespace tervane::dialogs::test
