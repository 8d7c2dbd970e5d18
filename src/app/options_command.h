// Tool > Option: the options dialog, what its answers change in the settings and the timers,
// and the auto-start registration behind it, written directly by an administrator or through
// the credentials dialog, with the dialog's values following a successful registration.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace tervane::system {
class Registry;
struct AutoStartOptions;
} // namespace tervane::system

namespace tervane::app {

class AdminRequestLauncher;
class MessageBoxes;
class RegistrationControl;
class RegistrationWatch;
class TOptionForm;
struct ProgramSettings;
struct WindowTimers;

// What the options ask of the window.
class OptionsHost
{
public:
    virtual void SetPeriodicCheck(bool on) = 0;
    virtual void RestartCountdownBase() = 0;
    virtual void PeriodicTimerTick() = 0;
    // The dialog's answers changed the settings: they are written at once, not only at the end.
    virtual void SettingsChanged() = 0;

protected:
    ~OptionsHost() = default;
};

struct OptionsCommandSetup
{
    QWidget* Window = nullptr;
    ProgramSettings* Settings = nullptr;
    WindowTimers* Timers = nullptr;
    MessageBoxes* Boxes = nullptr;
    system::Registry* Registry = nullptr;
    // The program the auto-start values start.
    std::string ProgramPath;
    // Whether the user may write the registration; the registry's answer when empty.
    std::function<bool()> IsAdmin;
    // Optional: without it a non-administrator cannot change the registration.
    AdminRequestLauncher* AdminRequest = nullptr;
    // Called once with the dialog when it is created (its Help button).
    std::function<void(TOptionForm&)> FormCreated;
};

class OptionsCommand final
{
public:
    OptionsCommand(OptionsHost& host, OptionsCommandSetup setup);
    ~OptionsCommand();

    void CreateForm();
    TOptionForm* Form() const { return m_form; }
    void Show();

    bool IsAdmin() const;
    // At start: the registry and the settings agree, or the registration is written again;
    // an administrator's start also tidies the conversion filter entries.
    void CheckRegistrationAtStart();
    // Writes the registration directly (administrator) or through the credentials dialog.
    void ApplyRegistration(const system::AutoStartOptions& wanted);
    // Registration result (wParam 1 success): the auto options follow the options dialog.
    void RegistrationResult(int wParam);
    // The dialog's place, once it has been shown, goes into the settings.
    void KeepFormPlace();

private:
    // Takes the accepted dialog's values.
    void Accept(bool admin);

    OptionsHost& m_host;
    OptionsCommandSetup m_setup;
    std::unique_ptr<RegistrationControl> m_registration;
    std::unique_ptr<RegistrationWatch> m_watch;
    TOptionForm* m_form = nullptr;
    bool m_formPlaced = false;
};

} // namespace tervane::app
