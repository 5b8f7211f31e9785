/*
 * Checks how file names and leading bytes become MIME types, how a type leads to a default
 * program, and when a file counts as viewable. The fixture points the four XDG variables at a
 * temporary folder and fills it with patterns, desktop entries and association lists, so lookups
 * do not depend on the machine's own desktop. Tests about content, derivation or viewability add
 * further MIME data before their first lookup. The last test needs none of this: it records the
 * start of the opener through a replaced spawner, then narrows PATH to reach the failing outcomes.
 */
#include "platform/desktop_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <tuple>

#include "platform/process.h"
#include "tests/support/mime_data.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Creates the parent folders first because ofstream does not, and replaces a file that already
// exists. Binary mode and std::string keep zero bytes and CRLF as given, which the magic data and
// the disguised files rely on.
void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A desktop of its own: user and system data and configuration under the test folder.
class DesktopFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string root = dir_.path();
        for (const char* name :
             {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
            // The value is copied into a std::string at once, since the pointer from getenv may
            // not survive the setenv calls below.
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        ::setenv("XDG_DATA_HOME", (root + "/home/share").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (root + "/usr/share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/home/config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root + "/etc/xdg").c_str(), 1);
        // The weight in front settles overlaps: "x.tar.gz" fits both *.gz at 50 and *.tar.gz at
        // 55, so 55 wins. Patterns without the cs flag ignore case, which is how "photo.JPG" meets
        // *.jpg.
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
        // The space inside the quotes matters: splitting Exec at blanks would give "/opt/My"
        // instead of a path ending in "medit".
        Write(root + "/usr/share/applications/editor.desktop",
              "[Desktop Entry]\nExec=\"/opt/My Editor/medit\" %F\n");
        Write(root + "/usr/share/applications/archiver.desktop", "[Desktop Entry]\nExec=arc %f\n");
        // missing.desktop is never written, so the lookup for application/gzip has to go on to the
        // second entry. The text/plain line is a decoy: "arc" for notes.txt would mean the cache
        // was asked before the user's list.
        Write(root + "/usr/share/applications/mimeinfo.cache",
              "[MIME Cache]\napplication/gzip=missing.desktop;archiver.desktop;\n"
              "text/plain=archiver.desktop;\n");
        // The user's choice wins over the system's list and over the cache.
        Write(root + "/home/config/mimeapps.list",
              "[Added Associations]\nimage/jpeg=editor.desktop;\n"
              "[Default Applications]\nimage/jpeg=viewer.desktop\n"
              "text/plain=gone.desktop;editor.desktop;\n");
        // A third candidate for image/jpeg. A result of "arc" would mean the system's list won,
        // and "medit" that an added association was taken for a default.
        Write(root + "/etc/xdg/mimeapps.list",
              "[Default Applications]\nimage/jpeg=archiver.desktop\n");
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            // A variable that was unset before must be unset again; setting it to an empty string
            // would leave a different environment for later tests.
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
    // An empty type means that no pattern fits, which also covers an empty name.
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
    // The two nullopt cases end at different steps: "run.sh" has a type but no application listed
    // for it, while "data.bin" has no type at all. "x.gz" runs the whole way: application/gzip,
    // then archiver.desktop, then "arc" from its Exec line.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"photo.jpg", "pictureview"},  // user's default; Exec folder and fields dropped
        {"notes.txt", "medit"},        // first installed of the list; quoted Exec
        {"x.gz", "arc"},               // from the cache, skipping a missing entry
        {"run.sh", std::nullopt},
        {"data.bin", std::nullopt},
    };
    for (const auto& [name, program] : cases)
        EXPECT_EQ(platform::DefaultApplicationFor(name), program) << name;
    // This call stops one step earlier and gives the entry's file name, not the program in its
    // Exec line.
    EXPECT_EQ(platform::DefaultDesktopEntry("image/jpeg"), "viewer.desktop");
    EXPECT_FALSE(platform::DefaultDesktopEntry("").has_value());
}

TEST_F(DesktopFiles, TypeByContent) {
    qim::test::WriteMimeData(dir_.path() + "/home/share/mime");
    // A zero byte inside a plain literal would end the text when it is converted to std::string,
    // so it is joined in as a string of length one.
    const std::string nul(1, '\0');
    // "\x7f" and "ELF" are separate literals because E is a hex digit and would otherwise be read
    // as part of the escape.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\xff\xd8\xff\xe0" + nul + "\x10JFIF", "image/jpeg"},
        {"junk before %PDF-1.4", "application/pdf"},  // found within its range
        {"PK\x03\x04rest", "application/zip"},
        {"#!/bin/sh\necho hi\n", "application/x-shellscript"},
        {"#! /usr/bin/env python3\n", "text/x-python"},
        {"\x7f"
         "ELF\x02\x01\x01",
         "application/x-executable"},  // a nested rule
        {"\x7f"
         "ELF\x03",
         ""},  // the nested rule fails, so the section does
        {"MZ\x90", "application/x-ms-dos-executable"},  // heavier than application/x-executable
        {"<HTML><body>", "text/html"},
        {"\xff", ""},  // shorter than every value
        {"Plain words\r\n", ""},
        {"", ""},
    };
    for (const auto& [head, type] : cases)
        EXPECT_EQ(platform::MimeTypeForContent(head), type) << head;

    // Masks, words stored big-endian and a file it cannot read all the way.
    Write(dir_.path() + "/usr/share/mime/magic",
          qim::test::MagicFile({{"70:application/x-masked", {{0, 1, "\x40", "\xf0", 0, 0}}},
                                {"70:application/x-word", {{0, 0, "\x12\x34", "", 2, 0}}}}) +
              "[70:application/x-broken]\n>zz\n[60:application/x-after]\n>0=" + nul + "\x02ok\n");
    // The rule looks at offset 1 under the mask 0xf0: 0x4f & 0xf0 is 0x40, the value asked for.
    // Content lookups already ran above, so this also needs the newly written magic file to be
    // noticed.
    EXPECT_EQ(platform::MimeTypeForContent("A\x4f"), "application/x-masked");
    // The rule stores 12 34 as one two-byte word; a little-endian host holds that word as 34 12,
    // which is the content given here.
    EXPECT_EQ(platform::MimeTypeForContent("\x34\x12"), "application/x-word");
    // ">zz" is no valid rule, yet the section after it must still be read.
    EXPECT_EQ(platform::MimeTypeForContent("ok"), "application/x-after");
}

TEST_F(DesktopFiles, TypesDeriveAndAliasesResolve) {
    qim::test::WriteMimeData(dir_.path() + "/usr/share/mime");
    // A type that is its own parent: the walk up the parents has to end and answer false for
    // text/plain. It goes into the user's folder, so the system's data stays in place and both
    // must be read together.
    Write(dir_.path() + "/home/share/mime/subclasses", "application/x-loop application/x-loop\n");
    // The first type is asked to derive from the second, so order matters. A type counts as
    // derived from itself, whatever the case of its letters, as the last row shows.
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {"application/x-compressed-tar", "application/gzip", true},
        {"application/x-compressed-tar", "application/x-gzip", true},  // an alias
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.document",
         "application/zip", true},
        {"image/svg+xml", "text/plain", true},  // through application/xml
        {"text/x-python3", "application/x-executable", true},
        {"text/x-csrc", "text/plain", true},  // every text type
        {"application/zip", "application/x-java-archive", false},
        {"text/plain", "text/csv", false},
        {"application/x-loop", "text/plain", false},
        {"Image/JPEG", "image/jpeg", true},
    };
    for (const auto& [type, ancestor, derives] : cases)
        EXPECT_EQ(platform::IsMimeSubclassOf(type, ancestor), derives) << type << " " << ancestor;
    EXPECT_EQ(platform::CanonicalMimeType("Application/X-Gzip"), "application/gzip");
}

TEST_F(DesktopFiles, ViewableFamilies) {
    qim::test::WriteMimeData(dir_.path() + "/usr/share/mime");
    // A parent can rule a type out: text/x-python3 is text but also derives from
    // application/x-executable. Aliases are accepted like their target, and an empty type is
    // refused.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"text/plain", true},
        {"text/csv", true},
        {"text/x-python3", false},  // text, and runs
        {"application/x-shellscript", false},
        {"text/html", false},  // a browser runs its scripts
        {"text/x-csrc", false},
        {"image/jpeg", true},
        {"image/svg+xml", false},
        {"audio/mpeg", true},
        {"audio/x-mpegurl", false},  // a playlist is text underneath
        {"video/mp4", true},
        {"application/pdf", true},
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", true},
        {"application/vnd.oasis.opendocument.text", true},
        {"application/vnd.ms-word.document.macroEnabled.12", false},
        {"application/zip", true},
        {"application/x-gzip", true},
        {"application/x-java-archive", false},
        {"application/x-ms-shortcut", false},
        {"application/x-desktop", false},
        {"application/x-ms-dos-executable", false},
        {"application/x-executable", false},
        {"application/vnd.debian.binary-package", false},
        {"application/x-iso9660-appimage", false},
        {"application/octet-stream", false},
        {"", false},
    };
    for (const auto& [type, viewable] : cases)
        EXPECT_EQ(platform::IsViewableMimeType(type), viewable) << type;
}

TEST_F(DesktopFiles, AFileIsViewableWhenNameAndContentAgree) {
    qim::test::WriteMimeData(dir_.path() + "/usr/share/mime");
    const std::string files = dir_.path() + "/files/";
    const std::string nul(1, '\0');
    // Content may be more general than the name: the docx bytes only say zip, but docx derives
    // from zip, so they agree and the name's type is returned. For "holiday.jpg" the same bytes
    // contradict the name. "pic.jpg.jar" is judged by its last suffix, and "noname" is refused
    // although its content is text.
    const std::vector<std::tuple<std::string, std::string, std::optional<std::string>>> cases = {
        {"notes.txt",
         "Gr\x81\xE1"
         "e\r\n\x1a",
         "text/plain"},  // DOS text, its end mark
        {"table.csv", "a,b\n1,2\n", "text/csv"},
        {"pic.jpg", "\xff\xd8\xff\xe0", "image/jpeg"},
        {"raw.jpg", "\x01\x02\x03", "image/jpeg"},  // no magic: binary agrees
        {"doc.pdf", "%PDF-1.4\n", "application/pdf"},
        {"letter.docx", "PK\x03\x04",
         "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"backup.tar.gz", "\x1f\x8b\x08", "application/x-compressed-tar"},
        {"pack.zip", "PK\x03\x04", "application/zip"},
        {"tool.jar", "PK\x03\x04", std::nullopt},
        {"pic.jpg.jar", "\xff\xd8\xff", std::nullopt},
        {"holiday.jpg", "PK\x03\x04", std::nullopt},  // a zip (or a jar) in disguise
        {"readme.txt",
         "\x7f"
         "ELF\x02",
         std::nullopt},  // a program in disguise
        {"readme2.txt", "#!/bin/sh\nrm -rf ~\n", std::nullopt},
        {"page.txt", "<html><script>", std::nullopt},
        {"data.txt", "ab" + nul + "cd", std::nullopt},  // binary under a text name
        {"run.sh", "#!/bin/sh\n", std::nullopt},
        {"tool.py", "print()\n", std::nullopt},
        {"menu.desktop", "[Desktop Entry]\n", std::nullopt},
        {"setup.exe", "MZ", std::nullopt},
        {"link.lnk", "L" + nul + nul + nul + "\x01\x14\x02" + nul, std::nullopt},
        {"pic.svg", "<svg/>", std::nullopt},
        {"list.m3u", "http://example/\n", std::nullopt},
        {"noname", "text\n", std::nullopt},
    };
    for (const auto& [name, bytes, type] : cases) {
        // Files made by ofstream get no exec bits, so a refusal in this loop comes from name or
        // content, not from the mode.
        Write(files + name, bytes);
        EXPECT_EQ(platform::ViewableFileType(files + name), type) << name;
    }

    // Only a plain file without exec bits: no link, no folder, no FIFO.
    fs::permissions(files + "notes.txt", fs::perms::owner_exec, fs::perm_options::add);
    // The same file was accepted in the loop, so only the added exec bit can explain the refusal.
    EXPECT_FALSE(platform::ViewableFileType(files + "notes.txt"));
    fs::create_symlink(files + "table.csv", files + "link.csv");
    // The target is viewable itself; the link is refused for being a link.
    EXPECT_FALSE(platform::ViewableFileType(files + "link.csv"));
    fs::create_directory(files + "folder.txt");
    EXPECT_FALSE(platform::ViewableFileType(files + "folder.txt"));
    // Asserted because without the FIFO the next check would pass merely for a missing file.
    // Nothing writes to it, so a blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo((files + "pipe.txt").c_str(), 0644), 0);
    EXPECT_FALSE(platform::ViewableFileType(files + "pipe.txt"));
    EXPECT_FALSE(platform::ViewableFileType(files + "missing.txt"));
}

TEST(DesktopFilesOpen, OpensThroughTheDesktopOpenerAndTellsAMissingOne) {
    qim::test::TempDir dir;
    std::vector<platform::Spawn> spawned;
    platform::SetSpawner([&](const platform::Spawn& spawn) {
        spawned.push_back(spawn);
        return true;
    });
    EXPECT_EQ(platform::OpenWithDefault("/station/BBS/FILES/a b.jpg"),
              platform::OpenResult::Opened);
    // An empty spawner brings back the system's own start, which the second half needs, and drops
    // the lambda that refers to the local vector.
    platform::SetSpawner({});
    ASSERT_EQ(spawned.size(), 1u);
    // The path with a blank stays one argument, with no quoting added.
    EXPECT_EQ(spawned[0].argv,
              (std::vector<std::string>{"xdg-open", "/station/BBS/FILES/a b.jpg"}));

    // The system's own start: without xdg-open in PATH, and with one that cannot start.
    const std::string bin = dir.path() + "/bin";
    fs::create_directories(bin);
    // PATH holds only this still empty folder, so an xdg-open installed on the machine is neither
    // found nor started.
    const qim::test::ScopedEnv path({{"PATH", bin.c_str()}});
    EXPECT_EQ(platform::OpenWithDefault("a.jpg"), platform::OpenResult::NoOpener);
    Write(bin + "/xdg-open", "not a program");
    // The exec bit lets the PATH search find the file, but its text is no program format, so the
    // result is NotStarted instead of NoOpener.
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    EXPECT_EQ(platform::OpenWithDefault("a.jpg"), platform::OpenResult::NotStarted);
}

}  // namespace
