// The font settings block, the font table, the tool-bar face and size boxes and Fonts
// Selection.
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>

#include "common/qt/font_block.h"
#include "common/qt/screen_font.h"
#include "forwarder/qt/fwd_fonts.h"
#include "forwarder/qt/tterm.h"
#include "platform/profile.h"
#include "tests/forwarder_qt/widgets_test_env.h"
#include "tests/support/scoped_env.h"

namespace qim::test {
namespace {

// The keys of a section in the order the file holds them.
std::vector<std::string> KeysInFile(const std::string& path) {
    // Reads the raw text instead of going through the profile functions, which look up one key at
    // a time and would not show the order.
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<std::string> keys;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        // Section lines have no equals sign (index -1) and blank lines neither, so both drop out.
        // Sections are not told apart: the file must hold only the one of interest.
        if (equals > 0) keys.push_back(line.left(equals).trimmed().toStdString());
    }
    return keys;
}

TEST(FontBlockTest, WrittenInOrderAndReadBack) {
    TempDir dir;
    const std::string ini = dir.path() + "/QIMBBS.INI";
    LogFont font;
    // Height, width, face and weight differ from the station's defaults, so a key that was not
    // written would come back as its default and fail the comparison.
    font.height = -16;
    font.width = -8;
    font.charSet = OEM_CHARSET;
    font.faceName = "DejaVu Sans Mono";
    font.italic = 1;
    font.strikeOut = 0;
    font.underline = 1;
    font.weight = 700;
    font.escapement = 900;
    WriteFontSettings(ini, font, "FONTS");
    EXPECT_EQ(KeysInFile(ini),
              (std::vector<std::string>{"HEIGHT", "WIDTH", "SET", "NAME", "ITALIC", "STRIKEOUT",
                                        "UNDERLINE", "BOLD", "ESCAPEMENT"}));
    // The character set is stored as a decimal number.
    EXPECT_EQ(platform::GetPrivateProfileString("FONTS", "SET", "", 10, ini), "255");
    EXPECT_EQ(ReadFontSettings(ini, "FONTS", StationFontDefaults()), font);
}

TEST(FontBlockTest, DefaultsAndLimits) {
    TempDir dir;
    const std::string ini = dir.path() + "/QIMBBS.INI";
    // There is no file yet, so each value comes from the defaults passed in.
    const LogFont station = ReadFontSettings(ini, "FONTS", StationFontDefaults());
    EXPECT_EQ(station.height, 8);
    EXPECT_EQ(station.width, 0);
    EXPECT_EQ(station.charSet, OEM_CHARSET);
    EXPECT_EQ(station.faceName, "TERMINAL GREEK 737 (437G)");
    EXPECT_EQ(station.weight, 0);

    // One character more than the station's block keeps: it is cut to 30 there, while the editor's
    // block below returns all 31.
    const std::string face31(31, 'F');
    platform::WritePrivateProfileString("FONTS", "NAME", face31, ini);
    // 511 is 0x1FF, and its low byte is 255.
    platform::WritePrivateProfileString("FONTS", "SET", "511", ini);  // low byte kept
    const LogFont cut = ReadFontSettings(ini, "FONTS", StationFontDefaults());
    EXPECT_EQ(cut.faceName, std::string(30, 'F'));
    EXPECT_EQ(cut.charSet, 255);

    // The editor's block has neither BOLD nor ESCAPEMENT.
    const std::string editorIni = dir.path() + "/QIMEDIT.INI";
    LogFont editor;
    editor.faceName = face31;
    editor.weight = 700;
    editor.escapement = 450;
    // The last argument leaves out BOLD and ESCAPEMENT. The 700 and 450 set above are therefore
    // lost, and the defaults of 0 come back.
    WriteFontSettings(editorIni, editor, "FONTS", false);
    const LogFont back = ReadFontSettings(editorIni, "FONTS", EditorFontDefaults());
    EXPECT_EQ(back.faceName, face31);
    EXPECT_EQ(back.weight, 0);
    EXPECT_EQ(back.escapement, 0);
    EXPECT_EQ(ReadFontSettings(dir.path() + "/none.ini", "FONTS", EditorFontDefaults()).faceName,
              "TERMINAL 737 (437G)");
}

TEST(ScreenFontTest, PointsAndCharacterSets) {
    // Points are pixels x 72 / dpi, rounded, whatever the sign: 11 x 72 / 96 = 8.25 gives 8. The
    // way back gives a negative height, 8 x 96 / 72 = 10.67, so -11.
    EXPECT_EQ(HeightToPoints(-11, 96), 8);
    EXPECT_EQ(HeightToPoints(72, 96), 54);
    EXPECT_EQ(HeightToPoints(8, 96), 6);
    EXPECT_EQ(PointsToHeight(8, 96), -11);
    // The set is judged from the face's name alone; this face need not be installed.
    EXPECT_EQ(CharSetOfFace("TERMINAL GREEK 737 (437G)"), OEM_CHARSET);
    EXPECT_EQ(CharSetOfFace("DejaVu Sans Mono"), ANSI_CHARSET);

    // A face that is not installed names no page: its stand-in draws the station's.
    LogFont oem;
    oem.charSet = OEM_CHARSET;
    const std::pair<const char*, platform::CodePage> locales[] = {
        {"C", platform::CodePage::Dos437}, {kGreekLocale, platform::CodePage::Dos737}};
    for (const auto& [locale, page] : locales) {
        const ScopedEnv env{{"LC_ALL", locale}};
        for (const char* face :
             {"TERMINAL GREEK 737 (437G)", "Px437 IBM VGA", "Terminal 850", "DejaVu Sans Mono"}) {
            // With the OEM set, the page follows the locale for each of these names, even for one
            // with 850 in it.
            oem.faceName = face;
            EXPECT_EQ(ScreenCodePage(oem), page) << face << " " << locale;
        }
    }
    // The ANSI set has a fixed page, so the locale no longer matters.
    oem.charSet = ANSI_CHARSET;
    EXPECT_EQ(ScreenCodePage(oem), platform::CodePage::Windows1252);

    // The station's default face is not installed: a fixed face stands in, readable.
    LogFont missing;
    missing.height = 8;
    missing.faceName = "TERMINAL GREEK 737 (437G)";
    bool substituted = false;
    // The flag tells the caller that another face is drawn than the one asked for.
    const QFont shown = ScreenFont(missing, &substituted);
    EXPECT_TRUE(substituted);
    EXPECT_TRUE(QFontInfo(shown).fixedPitch());
    EXPECT_GE(shown.pixelSize(), kSubstituteMinPixels);
    // Of the faces known to be good, the first installed stands in.
    if (IsFontInstalled("DejaVu Sans Mono")) {
        EXPECT_EQ(QFontInfo(shown).family(), "DejaVu Sans Mono");
    }
}

TEST(FontTableTest, AcquireReleaseAndFind) {
    // The count and the table are shared by the whole process, so a user left over from another
    // test would spoil the numbers below.
    ASSERT_EQ(FontTableReferences(), 0);
    AcquireFontTable();
    AcquireFontTable();
    EXPECT_EQ(FontTableReferences(), 2);
    // This refers to the shared table itself, so it must not be read once the last release has
    // emptied it; the checks after the releases call FontTable again.
    const auto& table = FontTable();
    ASSERT_FALSE(table.empty());
    EXPECT_LE(table.size(), static_cast<std::size_t>(FONTTABLE_MAX));
    const QStringList families = QFontDatabase::families();
    for (std::size_t i = 0; i < table.size(); ++i) {  // the database's faces in its order
        // Names are cut to LF_FACESIZE - 1 characters, which leaves room for the closing zero of a
        // LOGFONT name.
        EXPECT_EQ(table[i].faceName,
                  families.value(static_cast<qsizetype>(i)).left(LF_FACESIZE - 1).toStdString());
    }
    // No match gives 0, the same as a match on the first entry, so the result alone does not tell
    // whether the face was found.
    EXPECT_EQ(FindFontEntry("no such face at all"), 0);
    // Three letters of the last face may fit earlier ones too, which is why the result is checked
    // for being the first match instead of the last entry.
    const std::string prefix = table.back().faceName.substr(0, 3);
    const int found = FindFontEntry(prefix);
    EXPECT_EQ(table[static_cast<std::size_t>(found)].faceName.compare(0, 3, prefix), 0);
    for (int i = 0; i < found; ++i) {  // the first of them in table order
        EXPECT_NE(table[static_cast<std::size_t>(i)].faceName.compare(0, 3, prefix), 0);
    }
    LogFont log;
    EXPECT_TRUE(GetLogFont(log, table.front()));
    EXPECT_EQ(log.faceName, table.front().faceName);
    ReleaseFontTable();
    // One of the two users is left, so the table has to stay.
    EXPECT_FALSE(FontTable().empty());
    ReleaseFontTable();
    EXPECT_TRUE(FontTable().empty());
    ReleaseFontTable();  // without an acquisition: nothing
    EXPECT_EQ(FontTableReferences(), 0);
}

TEST(FontCombosTest, SelectByPrefixLooksAfterTheFirstItemThenWraps) {
    // The last argument turns sorting off: sizes have to keep the order of FontSizes, because as
    // text "10" would come before "8".
    TComboBoxAsGadget box(CM_FONTSIZE, 50, 200, false);
    for (const char* size : FontSizes()) box.AddString(size);
    // Index 3 is the size 8 itself; the search starts after item 0 and comes back to that one
    // last.
    EXPECT_EQ(box.SelectByPrefix("8"), 3);
    EXPECT_EQ(box.SelectedText(), "8");
    // A failed search clears the selection instead of leaving the previous one.
    EXPECT_EQ(box.SelectByPrefix("54"), -1);  // no selection
    EXPECT_TRUE(box.SelectedText().isEmpty());
    EXPECT_EQ(box.SelectByPrefix("5"), 0);   // only the first item matches: found last
    // A prefix is enough, so "2" stops at "20", the first item after the start that begins with
    // it.
    EXPECT_EQ(box.SelectByPrefix("2"), 11);  // "20" after the first item
    TComboBoxAsGadget sorted(CM_FONTNAME, 180, 150, true);
    // Sorting ignores case; by character codes "alpha" would come last.
    for (const char* face : {"Mono", "alpha", "Beta"}) sorted.AddString(face);
    EXPECT_EQ(sorted.itemText(0), "alpha");
    EXPECT_EQ(sorted.itemText(1), "Beta");
    EXPECT_EQ(sorted.itemText(2), "Mono");
}

TEST(FontCommandsTest, ToolBarBoxesFilledAndTheyChangeEveryPane) {
    ProgramFixture f;
    f.dde.portReply = "2;PORT A;PORT B";
    // Two ports with this setting give a pane for each, so the change can be checked on more than
    // one.
    platform::WritePrivateProfileString("PACKET", "MULTIMONITOR", "1", f.IniPath());
    const int dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    // Written before Start, since the program takes its font settings as it starts.
    platform::WritePrivateProfileString("FONTS", "HEIGHT", std::to_string(PointsToHeight(8, dpi)),
                                        f.IniPath());
    f.Start();
    TComboBoxAsGadget* faces = f.Frame().FontNameCombo();
    TComboBoxAsGadget* sizes = f.Frame().FontSizeCombo();
    EXPECT_EQ(faces->count(), static_cast<int>(FontTable().size()));
    EXPECT_EQ(sizes->count(), 19);
    // The default face is not installed: the boxes show the stand-in the panes draw, at
    // its least size rather than the stored 8 points.
    const QFontInfo drawn(f.Client().PaneList().front()->font());
    EXPECT_EQ(drawn.pixelSize(), kSubstituteMinPixels);
    EXPECT_EQ(faces->SelectedText(), drawn.family());
    // The pixel size drawn is turned into points at the screen's dpi, so the expected number
    // follows the display the test runs on.
    EXPECT_EQ(sizes->SelectedText(), QString::number(HeightToPoints(kSubstituteMinPixels, dpi)));

    const QString face = FixedPitchStandIn();  // an installed fixed face of the ANSI set
    const int mono = faces->findText(face);
    ASSERT_GE(mono, 0);
    faces->setCurrentIndex(mono);
    sizes->setCurrentIndex(sizes->findText("12"));
    // One command applies both boxes: the face and the size 12 set just above.
    f.Frame().Command(CM_FONTNAME);
    const LogFont& chosen = f.Client().PaneLogFont();
    EXPECT_EQ(chosen.faceName, face.toStdString());
    EXPECT_EQ(chosen.weight, 300);
    EXPECT_EQ(chosen.italic + chosen.underline + chosen.strikeOut, 0);
    // At 96 dpi, 12 points give a height of -16 and thus a width of -8.
    EXPECT_EQ(chosen.height, PointsToHeight(12, dpi));
    EXPECT_EQ(chosen.width, chosen.height / 2);
    for (TTerm* pane : f.Client().PaneList()) {
        EXPECT_EQ(pane->font().family(), face);
        EXPECT_EQ(pane->DecodePage(), platform::CodePage::Windows1252);
    }
    // An ANSI face: received text is converted, and that stays for the next start; the
    // face itself does not.
    EXPECT_TRUE(f.Session().OemToAnsi);
    EXPECT_EQ(f.Ini().Number(Key::PacketOemAnsi), 1);
    // Nothing under NAME means that a choice from the tool bar lasts for this run only, unlike one
    // made in the dialog.
    EXPECT_EQ(platform::GetPrivateProfileString("FONTS", "NAME", "none", 40, f.IniPath()), "none");
}

// With the stored defaults (a face not installed, 8 pixels of cell height) the boxes and the
// font dialog show what is drawn, and choosing a face keeps the readable size.
TEST(FontCommandsTest, BoxesAndDialogStartFromTheDrawnFont) {
    ProgramFixture f;
    f.Start();
    const int dpi = f.Client().PaneDpiY();
    const QFontInfo drawn(f.Client().PaneFont());
    const int points = HeightToPoints(kSubstituteMinPixels, dpi);
    EXPECT_EQ(drawn.pixelSize(), kSubstituteMinPixels);
    EXPECT_EQ(f.Frame().FontNameCombo()->SelectedText(), drawn.family());
    EXPECT_EQ(f.Frame().FontSizeCombo()->SelectedText(), QString::number(points));

    QFont asked;
    platform::CommonDialogHooks hooks;
    // Takes the place of the font dialog: it notes the font offered and returns nothing, which
    // counts as Cancel.
    hooks.font = [&](const QFont& initial) -> std::optional<QFont> {
        asked = initial;
        return std::nullopt;
    };
    platform::SetCommonDialogHooks(hooks);
    f.Frame().Command(CM_FONTS);
    // The hooks belong to the process and this one refers to a local variable, so it must be gone
    // before the test returns.
    platform::SetCommonDialogHooks({});
    EXPECT_EQ(asked.family(), drawn.family());
    EXPECT_EQ(asked.pointSize(), points);

    TComboBoxAsGadget* faces = f.Frame().FontNameCombo();
    faces->setCurrentIndex(faces->findText("DejaVu Sans Mono"));
    f.Frame().Command(CM_FONTNAME);
    // Only the face was changed. The size comes from the size box, which shows the drawn points,
    // so the small stored height does not come back.
    EXPECT_EQ(f.Client().PaneLogFont().height, PointsToHeight(points, dpi));
    EXPECT_EQ(f.Frame().FontSizeCombo()->SelectedText(), QString::number(points));
}

TEST(FontCommandsTest, FontSelectionIsKeptForTheNextStart) {
    ProgramFixture f;
    f.Start();
    const QString face = FixedPitchStandIn();
    QFont asked;
    platform::CommonDialogHooks hooks;
    hooks.font = [&](const QFont& initial) -> std::optional<QFont> {
        asked = initial;
        QFont dos(face);
        // A size set in pixels is stored as a negative height, here -15.
        dos.setPixelSize(15);
        dos.setItalic(true);
        return dos;
    };
    platform::SetCommonDialogHooks(hooks);
    f.Frame().Command(CM_FONTS);
    platform::SetCommonDialogHooks({});
    // The stored weight of 0 reaches the dialog as normal weight.
    EXPECT_EQ(asked.weight(), QFont::Normal);
    // Read back from the file straight after the command: the selection is saved at once, not at
    // exit.
    const LogFont stored = ReadFontSettings(f.IniPath(), "FONTS", StationFontDefaults());
    EXPECT_EQ(stored.faceName, face.toStdString());
    EXPECT_EQ(stored.height, -15);
    EXPECT_EQ(stored.italic, 1);
    EXPECT_EQ(stored.charSet, ANSI_CHARSET);
    // The face box follows a choice made in the dialog.
    EXPECT_EQ(f.Frame().FontNameCombo()->SelectedText(), face);
    EXPECT_EQ(f.Client().PaneList().front()->font().pixelSize(), 15);

    // Cancel changes nothing.
    hooks.font = [](const QFont&) -> std::optional<QFont> { return std::nullopt; };
    platform::SetCommonDialogHooks(hooks);
    f.Frame().Command(CM_FONTS);
    platform::SetCommonDialogHooks({});
    EXPECT_EQ(f.Client().PaneList().front()->font().pixelSize(), 15);
}

TEST(FontCommandsTest, EnableZeroLeavesTheBoxesEmptyAndBuildsNoTable) {
    ProgramFixture f;
    platform::WritePrivateProfileString("FONTS", "ENABLE", "0", f.IniPath());
    f.Start();
    EXPECT_EQ(f.Frame().FontNameCombo()->count(), 0);
    EXPECT_EQ(f.Frame().FontSizeCombo()->count(), 0);
    // The table is not even acquired, so there is no user to release later.
    EXPECT_EQ(FontTableReferences(), 0);
    f.Frame().Command(CM_FONTNAME);  // nothing to read: nothing changes
    EXPECT_EQ(f.Client().PaneLogFont().faceName, "TERMINAL GREEK 737 (437G)");
}

TEST(FontCommandsTest, MultiMonitorWithoutPortsUsesTheScreen) {
    ProgramFixture f;
    // Without the engine no ports are reported, and with a pane per port that means no panes at
    // all.
    f.dde.engineRunning = false;
    platform::WritePrivateProfileString("PACKET", "MULTIMONITOR", "1", f.IniPath());
    f.Start();
    EXPECT_TRUE(f.Client().PaneList().empty());
    // There is no pane to ask for its dpi, so the screen's is used.
    EXPECT_EQ(f.Client().PaneDpiY(),
              static_cast<int>(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
    f.Frame().FontSizeCombo()->setCurrentIndex(4);
    f.Frame().Command(CM_FONTSIZE);  // no pane to give the font to, and no crash
    // Printing and the heard list would also need a pane or a port; with neither they have to
    // return quietly.
    f.Frame().Command(CM_PRINT);
    f.Frame().Command(CM_MHEARD);
}

}  // namespace
}  // namespace qim::test
