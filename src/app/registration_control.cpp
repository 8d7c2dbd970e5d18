/*
 * Links the settings' auto options to the registry through one AutoStartRegistration, which does
 * the comparing and writing, while BoxNotifier turns its errors into message boxes. At start the
 * registry wins: a disagreement changes the settings, not the registry. Registering and the later
 * re-reading leave the settings alone, so the caller has to update them. The filter tidying works
 * on the registry directly and shares nothing else with the rest.
 */
#include "app/registration_control.h"

#include "app/message_boxes.h"
#include "app/message_text.h"
#include "app/program_settings.h"
#include "system/registry.h"

#include <vector>

namespace tervane::app {

namespace {

constexpr int kMsgDisagreement = 1074;

} // namespace

class RegistrationControl::BoxNotifier final : public system::RegistrationNotifier
{
public:
    BoxNotifier(MessageBoxes& boxes, QWidget* owner) : m_boxes(boxes), m_owner(owner) {}
    void ShowError(const std::string& text) override
    {
        m_boxes.Show(m_owner, ErrorCaption(), ToQ(text), BoxIcon::Error, BoxButtons::Ok);
    }

private:
    MessageBoxes& m_boxes;
    QWidget* m_owner;
};

RegistrationControl::RegistrationControl(system::Registry& registry, std::string programPath,
                                         MessageBoxes& boxes, QWidget* owner,
                                         std::function<bool()> isAdmin)
    : m_registry(registry), m_boxes(boxes), m_owner(owner),
      m_notifier(std::make_unique<BoxNotifier>(boxes, owner))
{
    // The registration is given the notifier by reference, so the notifier is made first. The
    // member order in the class also destroys it last.
    m_registration = std::make_unique<system::AutoStartRegistration>(
        registry, std::move(programPath), *m_notifier, std::move(isAdmin));
}

// Defined here because unique_ptr needs the complete BoxNotifier to delete it, and the header only
// declares that class.
RegistrationControl::~RegistrationControl() = default;

bool RegistrationControl::IsAdmin() const
{
    return m_registration->IsAdmin();
}

// The registry's values replace all three options at once. With a wait of 30 in the settings and 0
// registered, WaitSec becomes 0 and AutoStartWait false, both before the box is shown.
bool RegistrationControl::CheckAtStart(ProgramSettings& settings)
{
    const system::AutoStartOptions current{settings.AutoStart, settings.AutoEnd,
                                           settings.WaitSec};
    // Without the connection software's keys nothing can be registered; settings that ask for
    // nothing then agree with it (this platform has no such software installed by default).
    if (!current.AutoStart && !current.AutoEnd &&
        !m_registry.KeyExists(system::RegistryRoot::LocalMachine, system::kAutoStartOnConnectKey) &&
        !m_registry.KeyExists(system::RegistryRoot::LocalMachine,
                              system::kAutoStartOnDisconnectKey))
        return true;
    const system::RegistrationCheck check = m_registration->Check(current);
    if (check.Agrees)
        return true;
    settings.AutoStart = check.Registered.AutoStart;
    settings.AutoEnd = check.Registered.AutoEnd;
    settings.WaitSec = check.Registered.WaitSec;
    // The wait check goes with the seconds, or the options dialog would differ from them.
    settings.AutoStartWait = settings.WaitSec != 0;
    m_boxes.Show(m_owner, ErrorCaption(), Msg(kMsgDisagreement), BoxIcon::Error, BoxButtons::Ok);
    return false;
}

bool RegistrationControl::Register(const system::AutoStartOptions& wanted)
{
    return m_registration->AutoRegister(wanted);
}

// Uses only the verdict of the check; the shortcut for absent keys in CheckAtStart does not apply
// here.
bool RegistrationControl::RegistryHolds(const system::AutoStartOptions& wanted) const
{
    return m_registration->Check(wanted).Agrees;
}

void RegistrationControl::CleanFilterEntries()
{
    using system::RegistryRoot;
    std::vector<std::string> names;
    if (m_registry.SubKeyNames(RegistryRoot::LocalMachine, kFiltersKey, names) !=
        system::RegistryResult::Ok)
        return;
    for (const std::string& name : names) {
        // The empty test must come first, as front() on an empty string is undefined. A name such
        // as .abc goes on, one without the leading dot is passed over.
        if (name.empty() || name.front() != '.')
            continue;
        const std::string key = std::string(kFiltersKey) + "\\" + name + "\\InstalledFilters";
        if (!m_registry.KeyExists(RegistryRoot::LocalMachine, key))
            return;
        if (m_registry.ValueExists(RegistryRoot::LocalMachine, key, ""))
            m_registry.DeleteValue(RegistryRoot::LocalMachine, key, "");
    }
}

} // namespace tervane::app
