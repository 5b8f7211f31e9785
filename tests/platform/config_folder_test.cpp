/*
 * Checks where a user's settings file is placed: under an absolute XDG_CONFIG_HOME, otherwise
 * under .config in HOME. Asking for the path also creates the folder, so the tests look at the
 * disk as well as at the returned string.
 */
#include "platform/config_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Sets a variable for one scope and puts the former state back, unsetting it if it was not set
// before. The name is kept as a pointer, so it must outlive the object, as a literal does.
class EnvironmentValue {
  public:
    EnvironmentValue(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvironmentValue() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ConfigFolderTest, TheQimFolderOfTheUsersConfigurationIsMadeForTheOwnerOnly) {
    qim::test::TempDir dir;
    {
        EnvironmentValue xdg("XDG_CONFIG_HOME", dir.path() + "/cfg");
        EXPECT_EQ(platform::UserConfigFile("QIMEDIT.INI"), dir.path() + "/cfg/qim/QIMEDIT.INI");
        // The mask leaves only the permission bits for the comparison.
        EXPECT_EQ(fs::status(dir.path() + "/cfg/qim").permissions() & fs::perms::all,
                  fs::perms::owner_all);
    }
    // A relative XDG_CONFIG_HOME does not count: the home folder's .config is used.
    EnvironmentValue xdg("XDG_CONFIG_HOME", "relative");
    EnvironmentValue home("HOME", dir.path());
    EXPECT_EQ(platform::UserConfigFile("QIMEDIT.INI"), dir.path() + "/.config/qim/QIMEDIT.INI");
    EXPECT_TRUE(fs::is_directory(dir.path() + "/.config/qim"));
    // The rejected relative value must not leave a folder in the working directory either.
    EXPECT_FALSE(fs::exists("relative"));
}

}  // namespace
