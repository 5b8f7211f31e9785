// The editor's screen font: read from [FONTS] of QIMEDIT.INI with its defaults, a
// fixed-pitch face standing in for a missing one, the font dialog, and the seven keys
// written after OK and after Cancel.
#include <QFontMetrics>
#include <QRawFont>
#include <optional>

#include "platform/profile.h"
#include "tests/editor_qt/editor_fixture.h"
#include "tests/support/scoped_env.h"

namespace {

using namespace qim;
using namespace qim::test;

// The lines of the settings file, in file order.
std::vector<std::string> IniLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

QFont ItalicMono() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(15);
    font.setItalic(true);
    return font;
}

using EditorFontTest = EditorTest;

TEST_F(EditorFontTest, WithoutSettingsTheDefaultFaceShowsThroughAFixedPitchStandIn) {
    const ScopedEnv env{{"LC_ALL", nullptr}, {"LC_CTYPE", nullptr}, {"LANG", "C.UTF-8"}};
    TEditorWindow& window = Start();
    const LogFont& font = window.EditorLogFont();
    EXPECT_EQ(font.height, 0);
    EXPECT_EQ(font.width, 0);
    EXPECT_EQ(font.charSet, OEM_CHARSET);
    EXPECT_EQ(font.faceName, "TERMINAL 737 (437G)");
    EXPECT_EQ(font.italic + font.underline + font.strikeOut, 0);
    // The face names 737 but is not installed: the station's OEM page.
    EXPECT_EQ(window.Bytes().Page(), platform::CodePage::Dos437);
    const QFontMetrics metrics(window.Editor()->font());
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')),
              metrics.horizontalAdvance(QLatin1Char('W')));
    // It draws the box lines and the Greek letters itself, so that the cells join up.
    const QRawFont raw = QRawFont::fromFont(window.Editor()->font());
    EXPECT_TRUE(raw.supportsCharacter(char32_t{0x256C}));
    EXPECT_TRUE(raw.supportsCharacter(char32_t{0x03C9}));
    EXPECT_FALSE(window.EditorFontChosen());
    EXPECT_FALSE(std::filesystem::exists(iniPath));  // reading writes nothing
}

TEST_F(EditorFontTest, TheSevenKeysAreWrittenInOrderAfterOkAndAfterCancel) {
    std::vector<std::optional<QFont>> asked;
    std::optional<QFont> answer = ItalicMono();
    platform::CommonDialogHooks hooks;
    hooks.screenFont = [&](const QFont* initial) {
        asked.push_back(initial != nullptr ? std::optional<QFont>(*initial) : std::nullopt);
        return answer;
    };
    platform::SetCommonDialogHooks(hooks);
    TEditorWindow& window = Start();
    window.Command(CM_FONTS);
    const std::vector<std::string> written = {
        "[FONTS]",  "HEIGHT=-15",  "WIDTH=0",     "SET=255", "NAME=DejaVu Sans Mono",
        "ITALIC=1", "STRIKEOUT=0", "UNDERLINE=0",
    };
    EXPECT_EQ(IniLines(iniPath), written);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].has_value());  // the first use opens on no font
    EXPECT_TRUE(window.EditorFontChosen());
    EXPECT_TRUE(window.Editor()->font().italic());
    EXPECT_EQ(window.Editor()->font().pixelSize(), 15);

    // A later use starts from the chosen font; Cancel writes the same keys again.
    answer = std::nullopt;
    window.Command(CM_FONTS);
    ASSERT_EQ(asked.size(), 2u);
    ASSERT_TRUE(asked[1].has_value());
    EXPECT_EQ(asked[1]->family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(IniLines(iniPath), written);

    // Read back at the next start.
    TEditorWindow& again = Start();
    EXPECT_EQ(again.EditorLogFont().italic, 1);
    EXPECT_TRUE(again.Editor()->font().italic());
}

TEST_F(EditorFontTest, CancelOnTheFirstUseWritesTheSettingsReadAtStart) {
    platform::CommonDialogHooks hooks;
    hooks.screenFont = [](const QFont*) { return std::optional<QFont>(); };
    platform::SetCommonDialogHooks(hooks);
    Start().Command(CM_FONTS);
    EXPECT_EQ(IniLines(iniPath),
              (std::vector<std::string>{"[FONTS]", "HEIGHT=0", "WIDTH=0", "SET=255",
                                        "NAME=TERMINAL 737 (437G)", "ITALIC=0", "STRIKEOUT=0",
                                        "UNDERLINE=0"}));
}

TEST_F(EditorFontTest, AChosenFaceKeepsTheStoredCharacterSetAndDrawsTheDosText) {
    const ScopedEnv env{{"LC_ALL", nullptr}, {"LC_CTYPE", nullptr}, {"LANG", "C.UTF-8"}};
    const std::string bytes = std::string(
        "\xC9\xCD\xBB Gr\x81\xE1"
        "e\r\n\x00\r\n\x0D|\x0A",
        17);
    PutFile(Path("msg.txt"), bytes);
    platform::CommonDialogHooks hooks;
    hooks.screenFont = [](const QFont*) { return std::optional<QFont>(ItalicMono()); };
    platform::SetCommonDialogHooks(hooks);
    TEditorWindow& window = Start({QString::fromStdString(Path("msg.txt"))});
    const QString shown = QStringLiteral("╔═╗ Grüße\n◌\n♪|◙\n");
    EXPECT_EQ(Shown(), shown);
    window.Command(CM_FONTS);
    EXPECT_EQ(window.EditorLogFont().faceName, "DejaVu Sans Mono");
    EXPECT_EQ(window.EditorLogFont().charSet, OEM_CHARSET);
    EXPECT_EQ(window.Bytes().Page(), platform::CodePage::Dos437);
    EXPECT_EQ(Shown(), shown);
    // The chosen face draws every byte of both OEM pages itself: no empty boxes.
    const QRawFont raw = QRawFont::fromFont(window.Editor()->font());
    for (const platform::CodePage page : {platform::CodePage::Dos437, platform::CodePage::Dos737}) {
        const ByteText text(page);
        for (int b = 0; b < 256; ++b) {
            const char16_t c = text.CharOf(static_cast<unsigned char>(b));
            if (c != u'\t') {
                EXPECT_TRUE(raw.supportsCharacter(char32_t{c}))
                    << "byte " << b << " page " << static_cast<int>(page);
            }
        }
    }
    EXPECT_EQ(IniLines(iniPath)[3], "SET=255");
    window.Command(platform::CM_FILESAVE);
    EXPECT_EQ(FileBytes(Path("msg.txt")), bytes);
    // Greek mail under a Greek locale, at the same face.
    {
        const ScopedEnv greek{{"LANG", kGreekLocale}};
        PutFile(Path("greek.txt"), "\x89\x98\xA2\x9E\xA3\xE2\xA8\x98");
        Start({QString::fromStdString(Path("greek.txt"))});
        EXPECT_EQ(Window().EditorLogFont().faceName, "DejaVu Sans Mono");
        EXPECT_EQ(Shown(), QStringLiteral("Καλημέρα"));
    }
}

TEST_F(EditorFontTest, AStoredAnsiFontShowsTheSameBytesInTheWindowsPage) {
    const std::string bytes = "\xC9\xCD\xBB caf\x82\r\n\xE9";
    PutFile(Path("msg.txt"), bytes);
    std::filesystem::create_directories(std::filesystem::path(iniPath).parent_path());
    platform::WritePrivateProfileString("FONTS", "SET", "0", iniPath);
    platform::WritePrivateProfileString("FONTS", "NAME", "DejaVu Sans Mono", iniPath);
    platform::CommonDialogHooks hooks;
    hooks.screenFont = [](const QFont*) { return std::optional<QFont>(ItalicMono()); };
    platform::SetCommonDialogHooks(hooks);
    TEditorWindow& window = Start({QString::fromStdString(Path("msg.txt"))});
    EXPECT_EQ(window.Bytes().Page(), platform::CodePage::Windows1252);
    EXPECT_EQ(Shown(), QStringLiteral("ÉÍ» caf‚\né"));
    // A face chosen in the dialog keeps the ANSI set as well.
    window.Command(CM_FONTS);
    EXPECT_EQ(window.EditorLogFont().charSet, ANSI_CHARSET);
    EXPECT_EQ(Shown(), QStringLiteral("ÉÍ» caf‚\né"));
    EXPECT_FALSE(window.Editor()->document()->isModified());
    window.Command(platform::CM_FILESAVE);
    EXPECT_EQ(FileBytes(Path("msg.txt")), bytes);
}

}  // namespace
