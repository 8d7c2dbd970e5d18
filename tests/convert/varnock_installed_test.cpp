#include "convert_test_support.h"

#include "convert/register/converter_registration.h"
#include "engine/varnock_control.h"
#include "system/registry.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tervane::convert::test {
namespace {

using engine::IsVarnockInstalled;
using engine::kVarnockInstallDirValue;
using engine::kVarnockRegistryKey;
using system::Registry;
using system::RegistryResult;
using system::RegistryRoot;

class VarnockInstalled : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stops before any folder is made if the temporary one could not be created. With an empty
        // path, the two names below would be relative and the folders would appear in the working
        // directory.
        ASSERT_FALSE(m_temp.Path().empty());
        std::filesystem::create_directories(m_install);
        std::filesystem::create_directories(m_empty);
    }

    // A failed assertion here leaves only this helper, and the calling test goes on.
    void Record(const std::string& folder)
    {
        ASSERT_EQ(m_registry.WriteString(RegistryRoot::CurrentUser, kVarnockRegistryKey,
                                         kVarnockInstallDirValue, folder),
                  RegistryResult::Ok);
    }

    // One byte is enough because the installed check looks for the file and does not load it.
    void PutLibrary() { WriteBytes((m_install / "libtervane-convert.so").string(), "x"); }

    // Must stay the first member, as the initialisers below build on its path. Being destroyed
    // last, it removes the folder after the registry object is gone.
    TempFolder m_temp;
    std::filesystem::path m_install = m_temp.Path() / "install";
    std::filesystem::path m_empty = m_temp.Path() / "empty";
    Registry m_registry{(m_temp.Path() / "registry").string()};
};

TEST_F(VarnockInstalled, NeedsTheRecordedFolderToHoldTheLibrary)
{
    EXPECT_FALSE(IsVarnockInstalled(m_registry)) << "nothing recorded";
    Record(m_empty.string());
    EXPECT_FALSE(IsVarnockInstalled(m_registry)) << "folder without the library";
    PutLibrary();
    Record(m_install.string());
    EXPECT_TRUE(IsVarnockInstalled(m_registry));
    Record(m_install.string() + "/");
    EXPECT_TRUE(IsVarnockInstalled(m_registry)) << "a trailing separator changes nothing";
}

TEST_F(VarnockInstalled, RefusesARelativeFolder)
{
    PutLibrary();
    Record("install");
    std::string folder;
    // Asking for the folder itself has to fail. The installed check alone would prove little,
    // since a relative name is looked up from the working directory, where the library is not
    // expected.
    EXPECT_FALSE(engine::VarnockInstallDir(m_registry, folder));
    EXPECT_FALSE(IsVarnockInstalled(m_registry));
}

// The value is present but holds an integer, so finding the name is not enough.
TEST_F(VarnockInstalled, RefusesAValueOfTheWrongType)
{
    ASSERT_EQ(m_registry.WriteInteger(RegistryRoot::CurrentUser, kVarnockRegistryKey,
                                      kVarnockInstallDirValue, 1),
              RegistryResult::Ok);
    EXPECT_FALSE(IsVarnockInstalled(m_registry));
}

TEST_F(VarnockInstalled, RegisteringRecordsTheAbsoluteFolder)
{
    PutLibrary();
    std::string error;
    // The folder is passed as install/./ and must be stored in resolved form. The expected value
    // goes through weakly_canonical too, because the temporary path may contain symbolic links.
    ASSERT_TRUE(RegisterConverter(m_registry, (m_install / "." / "").string(), error)) << error;
    std::string folder;
    ASSERT_TRUE(engine::VarnockInstallDir(m_registry, folder));
    EXPECT_EQ(std::filesystem::path(folder), std::filesystem::weakly_canonical(m_install));
    EXPECT_TRUE(IsVarnockInstalled(m_registry));

    ASSERT_TRUE(UnregisterConverter(m_registry, error)) << error;
    EXPECT_FALSE(IsVarnockInstalled(m_registry));
    EXPECT_TRUE(UnregisterConverter(m_registry, error)) << "removing twice is fine";
}

TEST_F(VarnockInstalled, RegisteringRefusesAFolderWithoutTheLibrary)
{
    std::string error;
    EXPECT_FALSE(RegisterConverter(m_registry, m_empty.string(), error));
    EXPECT_NE(error.find("libtervane-convert.so"), std::string::npos);
    EXPECT_FALSE(RegisterConverter(m_registry, (m_temp.Path() / "missing").string(), error));
    // Checked after both refusals, so neither may have written the record before failing.
    EXPECT_FALSE(m_registry.ValueExists(RegistryRoot::CurrentUser, kVarnockRegistryKey,
                                        kVarnockInstallDirValue));
}

TEST_F(VarnockInstalled, TheToolRegistersTheBuildsOwnComponent)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the child process at this test's registry; it shares no memory with the test, so the
    // folder is the only link between them.
    environment.insert(QStringLiteral("TERVANE_REGISTRY_DIR"),
                       QString::fromStdString(m_registry.Directory()));
    tool.setProcessEnvironment(environment);
    // Started without arguments, so the tool has to work out the folder to record by itself.
    tool.start(QString::fromStdString((BinDir() / "tervane-convert-register").string()),
               QStringList());
    // Also false when the program cannot be started. It has to come first, as the exit code means
    // nothing until the process has ended.
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    std::string folder;
    ASSERT_TRUE(engine::VarnockInstallDir(m_registry, folder));
    EXPECT_EQ(std::filesystem::path(folder), std::filesystem::weakly_canonical(BinDir()));
    EXPECT_TRUE(IsVarnockInstalled(m_registry));

    engine::TVarnockControl control;
    EXPECT_TRUE(control.Load(engine::VarnockLibraryPath(folder))) << control.LoadError();
}

} // namespace
} // namespace tervane::convert::test
