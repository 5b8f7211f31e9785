/*
 * Checks how a file name leads to a MIME type, the type to a desktop entry, and the entry to a
 * program name. The fixture points the four XDG variables at a small desktop built in a temporary
 * folder, so the lookups do not depend on what the machine has installed. The last two tests need
 * no such desktop: one asks about types directly, the other catches the start of the opener with a
 * spawner hook.
 */
#include "platform/desktop_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Creates the missing parent folders first, since opening an ofstream does not make them.
void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

// A desktop of its own: user and system data and configuration under the test folder.
class DesktopFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string root = dir_.path();
        for (const char* name :
             {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
            // The value is copied into saved_ before setenv runs, because the pointer from getenv
            // may not stay valid after the variable is changed.
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        ::setenv("XDG_DATA_HOME", (root + "/home/share").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (root + "/usr/share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/home/config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root + "/etc/xdg").c_str(), 1);
        // A line reads weight, type, pattern and optional flags. The weight of 55 lets *.tar.gz
        // beat *.gz for x.tar.gz, and the cs flag makes *.C match in that case only.
        Write(root + "/usr/share/mime/globs2",
              "# generated\n"
              "50:text/plain:*.txt\n"
              "50:image/jpeg:*.jpg\n"
              "50:image/jpeg:*.jpeg\n"
              "50:application/x-shellscript:*.sh\n"
              "50:application/x-ms-dos-executable:*.exe\n"
              "50:application/gzip:*.gz\n"
              "55:application/x-compressed-tar:*.tar.gz\n"
              "50:text/x-c++src:*.C:cs\n"
              "50:text/x-csrc:*.c\n"
              "50:text/x-readme:README\n");
        Write(root + "/usr/share/applications/viewer.desktop",
              "[Desktop Entry]\nName=Viewer\nExec=/usr/bin/pictureview --new %U\n");
        // The folder name contains a space, so cutting Exec at the first blank would give a wrong
        // program; the quotes have to be honoured.
        Write(root + "/usr/share/applications/editor.desktop",
              "[Desktop Entry]\nExec=\"/opt/My Editor/medit\" %F\n");
        Write(root + "/usr/share/applications/archiver.desktop", "[Desktop Entry]\nExec=arc %f\n");
        // The first entry for gzip has no desktop file and must be skipped. The text/plain line
        // would give "arc" if the cache were asked before the user's list.
        Write(root + "/usr/share/applications/mimeinfo.cache",
              "[MIME Cache]\napplication/gzip=missing.desktop;archiver.desktop;\n"
              "text/plain=archiver.desktop;\n");
        // The user's choice wins over the system's list and over the cache.
        Write(root + "/home/config/mimeapps.list",
              "[Added Associations]\nimage/jpeg=editor.desktop;\n"
              "[Default Applications]\nimage/jpeg=viewer.desktop\n"
              "text/plain=gone.desktop;editor.desktop;\n");
        // Names another program for JPEG than the user's list does, so a wrong order of precedence
        // shows up as "arc" instead of "pictureview".
        Write(root + "/etc/xdg/mimeapps.list",
              "[Default Applications]\nimage/jpeg=archiver.desktop\n");
    }
    // The environment belongs to the whole process, so later tests would otherwise look into the
    // deleted folder.
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    qim::test::TempDir dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DesktopFiles, TypeByName) {
    // photo.JPG matches *.jpg because case is ignored by default. prog.C fits both *.C and *.c,
    // and the case-sensitive pattern wins. A name that no pattern fits gives an empty type, not an
    // error.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"photo.JPG", "image/jpeg"},
        {"dir/a.jpeg", "image/jpeg"},
        {"x.tar.gz", "application/x-compressed-tar"},  // the heavier pattern
        {"x.gz", "application/gzip"},
        {"prog.c", "text/x-csrc"},
        {"prog.C", "text/x-c++src"},  // case counts for this pattern
        {"README", "text/x-readme"},
        {"run.sh", "application/x-shellscript"},
        {"data.bin", ""},
        {"", ""},
    };
    for (const auto& [name, type] : cases) EXPECT_EQ(platform::MimeTypeForName(name), type) << name;
}

TEST_F(DesktopFiles, DefaultApplicationOfAType) {
    // For notes.txt the user's list names gone.desktop, which is not installed, then
    // editor.desktop, whose command /opt/My Editor/medit is cut to "medit". run.sh has a type but
    // no program for it, data.bin not even a type; both give no value.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"photo.jpg", "pictureview"},  // user's default; Exec folder and fields dropped
        {"notes.txt", "medit"},        // first installed of the list; quoted Exec
        {"x.gz", "arc"},               // from the cache, skipping a missing entry
        {"run.sh", std::nullopt},
        {"data.bin", std::nullopt},
    };
    for (const auto& [name, program] : cases)
        EXPECT_EQ(platform::DefaultApplicationFor(name), program) << name;
    EXPECT_EQ(platform::DefaultDesktopEntry("image/jpeg"), "viewer.desktop");
    EXPECT_FALSE(platform::DefaultDesktopEntry("").has_value());
}

TEST(DesktopFilesTypes, RunnableTypes) {
    // The last name in mixed case shows that types are compared without regard to case.
    for (const char* type :
         {"application/x-executable", "application/x-shellscript", "application/x-desktop",
          "application/x-ms-dos-executable", "application/vnd.appimage", "Application/X-Sharedlib"})
        EXPECT_TRUE(platform::IsRunnableMimeType(type)) << type;
    for (const char* type : {"", "text/plain", "image/jpeg", "application/zip"})
        EXPECT_FALSE(platform::IsRunnableMimeType(type)) << type;
}

TEST(DesktopFilesOpen, OpensThroughTheDesktopOpener) {
    std::vector<platform::Spawn> spawned;
    // The hook takes the place of the real start, so no program is opened on the machine running
    // the tests. Its return value is what the caller sees as the outcome.
    platform::SetSpawner([&](const platform::Spawn& spawn) {
        spawned.push_back(spawn);
        return true;
    });
    EXPECT_TRUE(platform::OpenWithDefault("/station/BBS/FILES/a b.jpg"));
    // The hook refers to a local vector, so it has to be removed before the test returns.
    platform::SetSpawner({});
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].argv,
              (std::vector<std::string>{"xdg-open", "/station/BBS/FILES/a b.jpg"}));
}

}  // namespace
