// Every dialog of the layer, built with services that are never called, by name: for the tests
// that walk all of them.
#pragma once

#include "dialogs/detail_view_form.h"
#include "dialogs/er_show_form.h"
#include "dialogs/folder_sel_form.h"
#include "dialogs/job_form.h"
#include "dialogs/one_line_edit_form.h"
#include "dialogs/pause_form.h"
#include "dialogs/progress_form.h"
#include "dialogs/request_admin_form.h"
#include "dialogs/select_form.h"
#include "dialogs/wait_form.h"
#include "engine/run_observer.h"
#include "engine/varnock_control.h"
#include "fake_prompts.h"
#include "quiet_device.h"

#include <QStringList>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

namespace tervane::dialogs::test {

// Builds a dialog from its name, with services that do as little as possible. MakeDialog picks the
// constructor for the name and takes its arguments from a DialogServices that the caller owns and
// must keep alive longer than the dialog. kDialogs holds the names that MakeDialog knows, so a
// test can loop over it; the two have to be kept in step by hand.
class MapSettings final : public system::PlainSettings
{
public:
    // An entry that was never written reads as an empty string, so it can't be told from one
    // stored empty.
    std::string ReadRaw(const std::string& section, const std::string& ident) const override
    {
        // The line break keeps the two parts apart: without it, section "ab" with ident "c" and
        // section "a" with ident "bc" would share the key "abc".
        const auto found = m_values.find(section + '\n' + ident);
        return found == m_values.end() ? std::string() : found->second;
    }
    void WriteRaw(const std::string& section, const std::string& ident,
                  const std::string& value) override
    {
        m_values[section + '\n' + ident] = value;
    }

private:
    std::map<std::string, std::string> m_values;
};

class NoKeyring final : public system::SecretStore
{
public:
    // Reports failure right away, before returning, so a dialog gets its answer without an event
    // loop. Here done must be callable, while WriteSecret also accepts an empty one.
    void ReadSecret(const std::string&, ReadDone done) override { done(false, {}); }
    void WriteSecret(const std::string&, const std::string&, WriteDone done) override
    {
        if (done)
            done(false);
    }
};

class NoLogin final : public LoginLauncher
{
public:
    // Claims the call was made but starts no process.
    LoginCall Call(void*, const QString&, const QString&, const QString&) override
    {
        return LoginCall::Made;
    }
};

class NoBoxes final : public RequestAdminBoxes
{
public:
    // Opens nothing, so no modal box can hold up a test.
    void ShowError(QWidget*, const QString&) override {}
};

// What the dialogs need to be built; nothing here is ever called.
struct DialogServices
{
    FakePrompts prompts;
    QuietDevice device;
    engine::PauseAnswer pauseAnswer;
    engine::TVarnockControl conversion; // never loaded
    MapSettings settings;
    NoKeyring secrets;
    // Held as a pointer to the interface, which is the form handed on to the credentials dialog.
    std::shared_ptr<LoginLauncher> login = std::make_shared<NoLogin>();
    NoBoxes boxes;
};

// The name must match exactly, including case. The result is owned by the caller and is not shown
// yet.
inline std::unique_ptr<QWidget> MakeDialog(const QString& name, DialogServices& services)
{
    // The job editor gets the device by address and a null last argument; the folder browser below
    // gets the same device by reference.
    if (name == u"job editor")
        return std::make_unique<TJobForm>(services.prompts, &services.device.rapi, nullptr);
    if (name == u"device folder browser")
        return std::make_unique<TFolderSelForm>(services.device.rapi, services.prompts);
    if (name == u"wait window")
        return std::make_unique<TWaitForm>();
    if (name == u"side question")
        return std::make_unique<TSelectForm>(true);
    if (name == u"one-line edit")
        return std::make_unique<TOneLineEditForm>(services.prompts, QStringLiteral("Target File"),
                                                  OneLineMode::File, QString());
    if (name == u"detail view")
        return std::make_unique<TDetailViewForm>();
    // Asks about a job "Photos" with the value 3, and has the shared pauseAnswer to work with.
    if (name == u"pause question")
        return std::make_unique<TPauseForm>("Photos", 3, services.pauseAnswer, nullptr);
    if (name == u"conversion progress")
        return std::make_unique<TProgressForm>(services.conversion, services.prompts);
    if (name == u"error log viewer")
        return std::make_unique<TErShowForm>(nullptr);
    if (name == u"administrator credentials")
        return std::make_unique<TRequestAdminForm>(
            RequestAdminServices{services.settings, services.secrets, services.login,
                                 services.boxes, QStringLiteral("/opt/tervane/bin/tervane")});
    // An unknown name gives null instead of an error, so callers check for it; that also catches a
    // name added to kDialogs without a branch here.
    return nullptr;
}

// Being an inline variable, it is one list however many sources include the header. A new dialog
// needs both an entry here and a branch in MakeDialog.
inline const QStringList kDialogs = {
    QStringLiteral("job editor"),       QStringLiteral("device folder browser"),
    QStringLiteral("wait window"),      QStringLiteral("side question"),
    QStringLiteral("one-line edit"),    QStringLiteral("detail view"),
    QStringLiteral("pause question"),   QStringLiteral("conversion progress"),
    QStringLiteral("error log viewer"), QStringLiteral("administrator credentials"),
};

} // namespace tervane::dialogs::test
