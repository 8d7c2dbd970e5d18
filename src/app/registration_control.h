// The auto-start registration as the main window sees it: the comparison with the settings at
// start (message 1074 on disagreement), writing the values, and tidying the desktop connection
// software's conversion filter entries.
#pragma once

#include "system/autostart.h"

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace tervane::system {
class Registry;
}

namespace tervane::app {

class MessageBoxes;
struct ProgramSettings;

inline constexpr const char* kFiltersKey = "\\SOFTWARE\\Microsoft\\Windows CE Services\\Filters";

class RegistrationControl final
{
public:
    // owner: the window that owns the error boxes. isAdmin: the registry's answer when empty.
    RegistrationControl(system::Registry& registry, std::string programPath, MessageBoxes& boxes,
                        QWidget* owner, std::function<bool()> isAdmin);
    ~RegistrationControl();

    bool IsAdmin() const;

    // Compares the settings' auto options with the registry. On disagreement the settings take
    // what the registry implies, message 1074 is shown and false returned.
    bool CheckAtStart(ProgramSettings& settings);

    // Writes or removes both values; errors are shown in "Error" boxes.
    bool Register(const system::AutoStartOptions& wanted);

    // The registry holds what wanted asks for (read again, nothing shown).
    bool RegistryHolds(const system::AutoStartOptions& wanted) const;

    // Removes the default value of "InstalledFilters" under every file-extension key of the
    // conversion filters; stops at the first key it cannot open.
    void CleanFilterEntries();

private:
    class BoxNotifier;

    system::Registry& m_registry;
    MessageBoxes& m_boxes;
    QWidget* m_owner;
    std::unique_ptr<BoxNotifier> m_notifier;
    std::unique_ptr<system::AutoStartRegistration> m_registration;
};

} // namespace tervane::app
