// The settings sheet "QIMBBS" on its real pages: the texts and controls of every page, each
// page's keys shown and written back, the restart boxes, the counter, the colours, the
// reader font and the Browse buttons; and on the desktop, what OK, Fonts Selection, Help
// and What's This do.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QWhatsThis>
#include <fstream>
#include <limits>

#include "common/msg_counter.h"
#include "common/qt/property_page.h"
#include "common/qt/screen_font.h"
#include "lister/qt/lister_app.h"
#include "lister/qt/pane_list_window.h"
#include "lister/qt/reader_font.h"
#include "lister/qt/reader_window.h"
#include "lister/qt/settings_pages.h"
#include "platform/profile.h"
#include "platform/qt/widgets/colorref.h"
#include "platform/qt/widgets/common_dialogs.h"
#include "platform/qt/widgets/dialog_controls.h"
#include "platform/qt/widgets/help_window.h"
#include "tests/lister_qt/lister_qt_fixture.h"

namespace qim::test {
namespace {

// 2147483647, the largest value a 32-bit signed message counter can hold. It is both the upper
// limit expected of the number edits and the boundary value put into the counter file.
constexpr int kMax = std::numeric_limits<int>::max();

// The values double as indexes: they go to SelectPage and into Pages(), so their order has to be
// the tab order, from kRWEditor at 0 to kListSet at 7. The enum is unscoped so that they convert
// to int without a cast in the tables below.
enum Page { kRWEditor, kHeaderFooter, kRead, kNotRead, kMid, kCalls, kList, kListSet };

// Compared as a whole with what the dialogs fixture recorded, so text, caption and icon must match
// exactly. An OK brings it once the Calls page has been shown, whether or not anything was edited.
const Box kCallsBox{"You Must Restart QIMBBS.EXE and QIMFWD.EXE for Calls Update.", "QIMBBS",
                    BoxIcon::None};
// The space after the exclamation mark is part of the expected text. Unlike the Calls box, this
// one comes only when the list kind chosen differs from the stored one.
const Box kListBox{"You Must Restart The Program for the New List! ", "QIMBBS", BoxIcon::None};

// Drives a real sheet through control ids while reading and writing the settings file behind its
// back. A test stores keys with Ini, calls Open, works the controls, presses OK or Cancel and then
// looks at the file. Keys have to be stored before Open, because a page takes its values when it
// is shown.
class SettingsSheetTest : public StationTest {
  protected:
    // The hooks are set through a free function and so outlast the test, while the lambdas in them
    // refer to locals of the test body. They are cleared here so that no later dialog calls into
    // variables that are gone.
    void TearDown() override {
        platform::SetCommonDialogHooks({});
        StationTest::TearDown();
    }
    // ASSERT_TRUE leaves only this helper: after a failed write the calling test is marked as
    // failed but goes on.
    void Ini(const char* section, const char* key, const std::string& value) {
        ASSERT_TRUE(platform::WritePrivateProfileString(section, key, value, settings.iniPath()));
    }
    // The default "<missing>" tells a key that is absent from one stored with an empty value,
    // which comes back as "". Several tests depend on that difference, for instance to show that a
    // plain OK added no key.
    std::string Ini(const char* section, const char* key) {
        return platform::GetPrivateProfileString(section, key, "<missing>", 300,
                                                 settings.iniPath());
    }
    // The sheet, shown on `page`.
    TPropertySheet& Open(int page = 0) {
        // The new sheet is built first and then replaces the old one, which is destroyed by the
        // assignment. A test may therefore call Open again and again, but control pointers taken
        // from the earlier sheet are dangling afterwards.
        sheet = MakeListerSheet(nullptr, settings, dialogs);
        sheet->Open();
        // The sheet opens on its first page before this selection, so page 0 gets its window, and
        // is applied by OK, even when another page is asked for. EXPECT is used because ASSERT
        // cannot return from a function that yields a value.
        EXPECT_TRUE(sheet->SelectPage(page));
        return *sheet;
    }
    // Null until the page has been shown for the first time, because page windows are made on
    // demand. Select a page before asking for its controls.
    QWidget* PageWindow(int page) {
        return sheet->Pages()[static_cast<std::size_t>(page)]->Window();
    }
    // Finds a control by the page it is on and its id, since the same id is used on several pages:
    // 104 is an edit on Read&Write Msg as well as on Read Msgs. A missing control is reported with
    // both numbers and the null pointer is still returned.
    template <typename T>
    T* Control(int page, int id) {
        T* control = platform::FindControl<T>(PageWindow(page), id);
        EXPECT_NE(control, nullptr) << page << "/" << id;
        return control;
    }
    QString EditText(int page, int id) { return Control<QLineEdit>(page, id)->text(); }
    // Sends key events one character at a time, so the edit treats the text as typed and can turn
    // it into capitals. Tests that need the text exactly as given call setText instead. Without
    // the clear, the keys would be added to the text already shown.
    void Type(int page, int id, const char* text) {
        QLineEdit* edit = Control<QLineEdit>(page, id);
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    // A QSpinBox pulls the value into its range: with a minimum of 1, setting 0 leaves 1 in the
    // box, and that is what OK then writes.
    void SetNumber(int page, int id, int value) {
        QSpinBox* box = Control<QSpinBox>(page, id);
        box->setValue(value);
    }
    // The counter file is the bare four bytes of the number in the machine's own byte order,
    // without any text. The temporary stream closes at the end of the statement, so the file is
    // complete before a page reads it.
    static void WriteCounter(std::int32_t value) {
        std::ofstream("SEND/QIMFWD.NUM", std::ios::binary)
            .write(reinterpret_cast<const char*>(&value), sizeof value);
    }

    // Stays alive after OK or Cancel until the next Open or the end of the test. As a member of
    // the derived fixture it is destroyed before the members of StationTest.
    std::unique_ptr<TPropertySheet> sheet;
};

TEST_F(SettingsSheetTest, EightPagesInTabOrderWithTheirTexts) {
    TPropertySheet& s = Open();
    EXPECT_EQ(s.windowTitle(), "QIMBBS");
    EXPECT_FALSE(s.ApplyButton()->isEnabled());
    // The captions are checked twice: as the page holds them and as the tab displays them. For the
    // first page these differ, "Read&Write Msg" against "Read&&Write Msg", because Qt takes a
    // single ampersand as the mark of a shortcut letter.
    auto* tabs = s.findChild<QTabWidget*>();
    ASSERT_EQ(tabs->count(), 8);
    const char* captions[] = {"Read&Write Msg", "Header/Footer", "Read Msgs", "Not Read",
                              "Send Num",       "Calls",         "List",      "List Attr"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(s.Pages()[static_cast<std::size_t>(i)]->Caption(), captions[i]);
        // The tab shows the ampersand instead of underlining the next letter.
        EXPECT_EQ(tabs->tabText(i), QString::fromLatin1(captions[i]).replace("&", "&&"));
    }
    struct Text {
        int page, id;
        const char* text;
    } texts[] = {
        {kRWEditor, 102,
         "Select The Programs For Read and Write Msgs. Be Carefull BBS Msgs Are Writen With MSDOS "
         "Character Set.So choose a suitablle Editor."},
        {kRWEditor, 103, "Read Editor"},
        {kRWEditor, 105, "Write Editor"},
        {kRWEditor, 107, "Browse"},
        {kRWEditor, 108, "Browse"},
        {kRWEditor, 109, "BuildIn ReadEditor"},
        {kRWEditor, 110, "Fonts"},
        {kRWEditor, 111, "Select The fonts for the BuildIn Editor. Recomended TERMINAL"},
        {kHeaderFooter, 102,
         "The Header File is Inserted in Every Msg you Send,in its Beggining. The Footer File is "
         "Appended at the end of each Msg you send. You Can include your Station Information "
         "etc."},
        {kHeaderFooter, 103, "Header File"},
        {kHeaderFooter, 104, "Footer File"},
        {kHeaderFooter, 107, "Browse"},
        {kHeaderFooter, 108, "Browse"},
        {kRead, 102,
         "When it receives the bbs list it checks each msg with the follow Criteria. If it finds a "
         "match downloads that message. Each item in each list must be separated from the other "
         "with a space ' ' or with a ','."},
        {kNotRead, 102,
         "When it receives the Bbs List and Finds a Msg for Download. Scans it with the Follow "
         "Criteria. If it Finds a Match Cancels the Download for that Msg. Usefull in case that "
         "Someone sends large msgs of no interest."},
        {kMid, 102,
         "Each Msg You Send has a Unique MID(NUMBER). If you attempt to send a message with a "
         "number that already has used in other message of your own then you must Change that "
         "number. This is the case when the BBS refuses to accept your message sending you "
         "\"FS='. Inrease that number by a value of 100 and resend the message."},
        {kMid, 104, "Send Msg Number (MID)"},
        {kCalls, 101, "MyCall :"},
        {kCalls, 102, "BbsCall :"},
        {kCalls, 110, "Connect Via A Node"},
        {kCalls, 112, "Via (Unproto)"},
        {kCalls, 103, "Digi"},
        {kCalls, 106,
         "If You Acces your Local BBS via digis then Enter The station for Unproto path(VIA) "
         "First. Then enter the digi Call. Last enter the commands to connect to BBS in the "
         "Connect script file"},
        {kCalls, 115, "Country Prefixes"},
        {kCalls, 116, "Separate Your Prefixes with \",\""},
        {kList, 102,
         "Active Msg Number is the number of Messages your BBS list will Keep. If the number is "
         "1200 and there are 2000 messages in your list older messages are deleted. If the "
         "message status is other than 'Killed' or 'Never Received' that message is kept in the "
         "list."},
        {kList, 104, "Active Msg Number"},
        {kList, 106, "Multimedia File SIze"},
        {kList, 107,
         "When You Send A Multimedia or a Bin File The file is Splited.This is the max Size for "
         "every splited file."},
        {kListSet, 102, "Win Manages The BBS List"},
        {kListSet, 103, "Program Manages the BBS List"},
        {kListSet, 104, "BBS List Colors"},
        {kListSet, 105, "MyCall"},
        {kListSet, 106, "MyCountry"},
        {kListSet, 107,
         "Select The Colors for your Personnal Msgs and for your country Msgs. This is valid only "
         "when the program manages the BBS List."},
        {kListSet, 109,
         "Select The \"Program Manages the BBS List\" for Special List Colors. If you encounter "
         "any problems with the display select the \"Win\" option."},
    };
    // Page 0 is already there from Open; the others get their windows only by being selected, and
    // the lookups below need all eight.
    for (int page = 1; page < 8; ++page) ASSERT_TRUE(s.SelectPage(page));
    for (const Text& t : texts) {
        // The table mixes labels, buttons, check boxes and group boxes, so the lookup accepts any
        // QWidget and the text is read as a Qt property rather than through a typed pointer.
        QWidget* control =
            platform::FindControlWidget(PageWindow(t.page), t.id, QWidget::staticMetaObject);
        ASSERT_NE(control, nullptr) << t.page << "/" << t.id;
        QString shown = control->property("text").toString();
        // A QGroupBox has no "text" property, so the first read gives an empty string and its
        // caption is taken from "title".
        if (shown.isEmpty()) shown = control->property("title").toString();
        EXPECT_EQ(shown, t.text) << t.page << "/" << t.id;
        // Only labels with more than 60 characters have to wrap. The hint about the TERMINAL font
        // has exactly 60 and so is not held to it, while the long explanations are.
        if (auto* label = qobject_cast<QLabel*>(control); label && shown.size() > 60) {
            EXPECT_TRUE(label->wordWrap()) << t.page << "/" << t.id;
        }
    }

    // The edits that turn what is typed into capitals, and those that do not.
    struct Style {
        int page, id;
        bool capitals;
    } styles[] = {
        {kRead, 104, true},      {kRead, 105, true},          {kRead, 106, true},
        {kRead, 107, false},     {kNotRead, 104, true},       {kNotRead, 105, true},
        {kNotRead, 106, true},   {kCalls, 104, true},         {kCalls, 105, true},
        {kCalls, 111, true},     {kCalls, 113, true},         {kCalls, 114, false},
        {kRWEditor, 104, false}, {kHeaderFooter, 105, false},
    };
    // A disabled edit takes no keystrokes, so the two edits that belong to the node connection are
    // made ready first. They are enabled by hand because setChecked emits no clicked signal, which
    // a page may be waiting for.
    Control<QCheckBox>(kCalls, 110)->setChecked(true);
    Control<QLineEdit>(kCalls, 111)->setEnabled(true);
    Control<QLineEdit>(kCalls, 113)->setEnabled(true);
    for (const Style& style : styles) {
        // One lower-case text serves every row: it comes back as "DL1ABC" where the edit makes
        // capitals and unchanged where it does not. File names and programs must keep their case,
        // as must the title list and the prefixes.
        Type(style.page, style.id, "dl1abc");
        EXPECT_EQ(EditText(style.page, style.id), style.capitals ? "DL1ABC" : "dl1abc")
            << style.page << "/" << style.id;
    }

    // Number edits: the up-down is the edit's own, digits only, up to 2^31-1.
    struct UpDown {
        int page, edit, upDown, minimum;
    } numbers[] = {{kMid, 105, 116, 0}, {kList, 105, 116, 0}, {kList, 108, 109, 1}};
    // One QSpinBox answers to two ids, that of the edit and that of its up-down, so both lookups
    // have to give the same pointer. On the Send Num page these are 105 and 116.
    for (const UpDown& n : numbers) {
        QSpinBox* box = Control<QSpinBox>(n.page, n.edit);
        EXPECT_EQ(box, Control<QSpinBox>(n.page, n.upDown));
        EXPECT_EQ(box->maximum(), kMax);
        EXPECT_EQ(box->minimum(), n.minimum);
        // With everything selected, the first key replaces the old number instead of extending it.
        // The "x" is refused by the box, which leaves 12.
        box->selectAll();
        QTest::keyClicks(box, "12x");
        EXPECT_EQ(box->cleanText(), "12");
    }
    s.PressCancel();
}

TEST_F(SettingsSheetTest, TabOrderFollowsTheControlTable) {
    Open(kRWEditor);
    QWidget* control = Control<QLineEdit>(kRWEditor, 104);
    std::vector<int> order;
    // Each round records the present control and then moves along the focus chain, skipping
    // widgets that take no focus, such as labels. The result shows both edits coming first, 104
    // and 106, then the two Browse buttons and then the font button.
    for (int i = 0; i < 5; ++i) {
        order.push_back(platform::ControlId(control));
        control = control->nextInFocusChain();
        while (control->focusPolicy() == Qt::NoFocus) control = control->nextInFocusChain();
    }
    EXPECT_EQ(order, (std::vector<int>{104, 106, 107, 108, 110}));
}

TEST_F(SettingsSheetTest, PagesNeverShownWriteNothing) {
    Ini("BBS", "ACTIVE", "20000");
    Ini("PACKET", "UNPROTOVIATRUE", "2");
    // The whole file is compared, not single keys, so a rewritten line, a changed order or an
    // added default would show up as well.
    const std::string before = Bytes("QIMBBS.INI");
    Open();
    sheet->PressCancel();
    EXPECT_EQ(Bytes("QIMBBS.INI"), before);

    // Only the page shown is applied: Read Msgs without READFROM shows and writes the default.
    Open(kRead);
    // Two windows exist although only kRead was asked for: the sheet starts on page 0. The
    // remaining six are still null, and that is why OK has nothing of theirs to write.
    for (int page : {kRWEditor, kRead}) EXPECT_NE(PageWindow(page), nullptr);
    for (int page : {kHeaderFooter, kNotRead, kMid, kCalls, kList, kListSet})
        EXPECT_EQ(PageWindow(page), nullptr) << page;
    EXPECT_EQ(EditText(kRead, 104), "QQ9ZZZ");
    sheet->PressOk();
    EXPECT_EQ(Ini("BBS", "READFROM"), "QQ9ZZZ");
    // OK applies the page as a whole, so a field nobody touched is written with its default too.
    EXPECT_EQ(Ini("BBS", "READTITLE"), "QQ9ZZZ");
    EXPECT_EQ(Ini("BBS", "READEDITOR"), "NOTEPAD.EXE");  // the first page was shown too
    // One key from each of several pages that were not shown. The keys stored at the start, ACTIVE
    // and UNPROTOVIATRUE, are checked separately for their old values.
    for (const char* key : {"NOTREADFROM", "HEADERFILESTART", "LISTKIND", "MID", "BBSCALL"})
        EXPECT_EQ(Ini("BBS", key), "<missing>") << key;
    EXPECT_EQ(Ini("BBS", "ACTIVE"), "20000");
    EXPECT_EQ(Ini("PACKET", "UNPROTOVIATRUE"), "2");
    // The Calls page was not applied, so its restart box does not come either.
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(SettingsSheetTest, TextPagesShowTheirKeysAndWriteThemBack) {
    struct Field {
        int page, id;
        const char* section;
        const char* key;
        const char* byDefault;
    } fields[] = {
        {kRWEditor, 104, "BBS", "READEDITOR", "NOTEPAD.EXE"},
        {kRWEditor, 106, "BBS", "WRITEEDITOR", "NOTEPAD.EXE"},
        {kHeaderFooter, 105, "BBS", "HEADERFILESTART", " "},
        {kHeaderFooter, 106, "BBS", "HEADERFILEEND", " "},
        {kRead, 104, "BBS", "READFROM", "QQ9ZZZ"},
        {kRead, 105, "BBS", "READTO", "QQ9ZZZ"},
        {kRead, 106, "BBS", "READBBS", "QQ9ZZZ"},
        {kRead, 107, "BBS", "READTITLE", "QQ9ZZZ"},
        {kNotRead, 104, "BBS", "NOTREADFROM", "QQ9ZZZ"},
        {kNotRead, 105, "BBS", "NOTREADTO", "QQ9ZZZ"},
        {kNotRead, 106, "BBS", "NOTREADBBS", "QQ9ZZZ"},
        {kCalls, 104, "PACKET", "MYCALL", "QQ9ZZZ-1"},
        {kCalls, 105, "BBS", "BBSCALL", "QQ9ZZZ-1"},
        {kCalls, 114, "BBS", "PREFIX", "DL,DK,DJ"},
    };
    // Builds a new sheet each time, so the edits are filled again from the file, and visits every
    // page so that OK applies all of them.
    const auto showAll = [&] {
        Open();
        for (int page = 1; page < 8; ++page) ASSERT_TRUE(sheet->SelectPage(page));
    };
    showAll();
    for (const Field& f : fields) EXPECT_EQ(EditText(f.page, f.id), f.byDefault) << f.key;
    // Cancel, because OK would store the defaults just checked; the second round has to start from
    // keys written by the test.
    sheet->PressCancel();

    // Each key gets a value made from its own name, such as "OLDREADFROM", so an edit filled from
    // a neighbouring key is noticed.
    for (const Field& f : fields) Ini(f.section, f.key, std::string("OLD") + f.key);
    showAll();
    for (const Field& f : fields) {
        EXPECT_EQ(EditText(f.page, f.id).toStdString(), std::string("OLD") + f.key);
        // setText avoids the conversion to capitals that typing would bring. The number tells the
        // edits of one page apart: edit 104 must end up in its key as "NEW104".
        Control<QLineEdit>(f.page, f.id)->setText(QStringLiteral("NEW%1").arg(f.id));
    }
    sheet->PressOk();
    for (const Field& f : fields)
        EXPECT_EQ(Ini(f.section, f.key), "NEW" + std::to_string(f.id)) << f.key;
}

// Settings hold bytes: a DOS editor's text, a file name in any character set. Every text
// field of the eight pages and the reader font's real dialog, opened and left with a
// plain OK, give the settings file back byte for byte.
TEST_F(SettingsSheetTest, APlainOkLeavesEveryByteOfTheSettingsFile) {
    // `stored` is the raw bytes in the file and `shown` the text expected in the edit. Bytes are
    // read as Windows-1252, so 0x94 shows as U+201D. Those without a character there, such as 0x81
    // or 0x9D, show as the control character of the same number. Every byte thus has its own
    // character and can be turned back. Some literals are split because the letters after \xE1
    // would otherwise be read as more hex digits.
    struct Field {
        int page, id;
        const char* section;
        const char* key;
        const char* stored;
        const char16_t* shown;
    } fields[] = {
        {kRWEditor, 104, "BBS", "READEDITOR", "ed\x94r -r", u"ed\u201Dr -r"},
        {kRWEditor, 106, "BBS", "WRITEEDITOR",
         "schr\x81\xE1"
         "ber",
         u"schr\u0081\u00E1ber"},
        {kHeaderFooter, 105, "BBS", "HEADERFILESTART", "hdr\xB0.txt", u"hdr\u00B0.txt"},
        {kHeaderFooter, 106, "BBS", "HEADERFILEEND", "f\xFC\xDF.txt", u"f\u00FC\u00DF.txt"},
        {kRead, 104, "BBS", "READFROM", "dl1abc \x8E\x99", u"dl1abc \u017D\u2122"},
        {kRead, 105, "BBS", "READTO", "sv1\xE1", u"sv1\u00E1"},
        {kRead, 106, "BBS", "READBBS", "\x9A\xE1,ww", u"\u0161\u00E1,ww"},
        {kRead, 107, "BBS", "READTITLE",
         "Gr\x81\xE1"
         "e",
         u"Gr\u0081\u00E1e"},
        {kNotRead, 104, "BBS", "NOTREADFROM", "q\x84\x94", u"q\u201E\u201D"},
        {kNotRead, 105, "BBS", "NOTREADTO", "x\xA0y", u"x\u00A0y"},
        {kNotRead, 106, "BBS", "NOTREADBBS", "\xFF\x80\x9D\x8D\x8F\x90",
         u"\u00FF\u20AC\u009D\u008D\u008F\u0090"},
        {kCalls, 104, "PACKET", "MYCALL", "sv1\xE1-1", u"sv1\u00E1-1"},
        {kCalls, 105, "BBS", "BBSCALL", "sv1bbs\x8F", u"sv1bbs\u008F"},
        {kCalls, 114, "BBS", "PREFIX", "SV,\xE1\xE2", u"SV,\u00E1\u00E2"},
        {kCalls, 111, "PACKET", "UNPROTOVIA", "via\x90", u"via\u0090"},
        {kCalls, 113, "PACKET", "DIGI", "digi\x8D", u"digi\u008D"},
    };
    struct ReaderFont {
        const char* block;  // [FREADER]
        bool italic;        // the style the dialog opens on
        bool bold;
        int pixels;  // the size it opens on; a stand-in is drawn 13 pixels high at least
    } fonts[] = {
        // Not installed: a stand-in draws it, and its first style is oblique.
        {"HEIGHT=8\r\nWIDTH=0\r\nSET=255\r\nNAME=TERMINAL GREEK 737 (437G)\r\nITALIC=0\r\n"
         "STRIKEOUT=0\r\nUNDERLINE=0\r\nBOLD=0\r\nESCAPEMENT=0\r\n",
         false, false, 13},
        {"HEIGHT=-17\r\nWIDTH=7\r\nSET=0\r\nNAME=DejaVu Serif\r\nITALIC=1\r\nSTRIKEOUT=0\r\n"
         "UNDERLINE=1\r\nBOLD=700\r\nESCAPEMENT=900\r\n",
         true, true, 17},
        {"HEIGHT=-16\r\nWIDTH=0\r\nSET=255\r\nNAME=DejaVu Sans Mono\r\nITALIC=0\r\nSTRIKEOUT=1\r\n"
         "UNDERLINE=0\r\nBOLD=700\r\nESCAPEMENT=0\r\n",
         false, true, 16},
    };
    for (const ReaderFont& font : fonts) {
        SCOPED_TRACE(font.block);
        std::string ini = "[BBS]\r\n";
        // Adds the table's rows for one section in table order. Keys of both sections are mixed in
        // the table, while the file needs each group under its own heading.
        const auto keys = [&](const char* section) {
            for (const Field& f : fields) {
                if (std::string_view(f.section) == section)
                    ini += std::string(f.key) + "=" + f.stored + "\r\n";
            }
        };
        keys("BBS");
        // UNPROTOVIATRUE=1 matters: only in that mode are the stored via and digi calls shown, and
        // two rows of the table check them. LISTKIND is given because OK on its page writes it
        // even when unchanged, which would otherwise add a line to the file.
        ini +=
            "ACTIVE=800\r\nMAXFILESENDSIZE=30000\r\nMYCALLCOLOR=255\r\n"
            "MYCOUNTRYCOLOR=8421376\r\nLISTKIND=1\r\n[PACKET]\r\nUNPROTOVIATRUE=1\r\n";
        keys("PACKET");
        ini += std::string("[FREADER]\r\n") + font.block;
        // Written directly and in binary mode, so the bytes above 0x7F and the CR LF line ends
        // reach the file exactly as they are compared later.
        std::ofstream("QIMBBS.INI", std::ios::binary) << ini;
        WriteCounter(41);

        Open();
        for (int page = 1; page < 8; ++page) ASSERT_TRUE(sheet->SelectPage(page));
        // Stored text is shown without change even in edits that make capitals: "dl1abc" in
        // READFROM stays in lower case, since only typing is converted.
        for (const Field& f : fields)
            EXPECT_EQ(EditText(f.page, f.id), QString::fromUtf16(f.shown)) << f.key;

        bool opened = false;
        // The handler has to be in place before the button is clicked, because the dialog is
        // opened and finished inside click(). `opened` is there to catch the case that no dialog
        // came, in which none of the checks in the handler would have run.
        OnNextDialog<QFontDialog>([&](QFontDialog* dialog) {
            const QFont current = dialog->currentFont();
            EXPECT_EQ(current.italic(), font.italic) << current.styleName().toStdString();
            EXPECT_EQ(current.weight() >= QFont::Bold, font.bold)
                << current.styleName().toStdString();
            // The file holds a height in pixels and the dialog offers points, so the expected size
            // is converted with the sheet's own resolution. The first font is stored with HEIGHT=8
            // but opens at the size for 13 pixels; the others open at their stored 17 and 16.
            EXPECT_EQ(current.pointSize(), HeightToPoints(font.pixels, sheet->logicalDpiY()));
            opened = true;
            dialog->accept();
        });
        Control<QPushButton>(kRWEditor, 110)->click();
        EXPECT_TRUE(opened);
        sheet->PressOk();
        // Covers two separate writes: the font dialog's own OK and then the OK of the sheet.
        // Neither may alter a byte, not even the stored HEIGHT=8 that was drawn larger, nor WIDTH
        // and ESCAPEMENT, which the dialog does not offer.
        EXPECT_EQ(Bytes("QIMBBS.INI"), ini);
        EXPECT_EQ(ReadMsgCounter(), 41);
    }
}

// What the user changes in the font dialog is written; what the dialog left as it
// opened keeps its stored value.
TEST_F(SettingsSheetTest, TheFontDialogWritesWhatTheUserChanged) {
    // Only part of the block is stored. NAME and SET are left out, so the face comes from the
    // defaults, and the checks at the end expect these to be written out by name.
    Ini("FREADER", "HEIGHT", "8");
    Ini("FREADER", "WIDTH", "4");
    Ini("FREADER", "ESCAPEMENT", "900");
    const QString standIn = FixedPitchStandIn();
    // The name of a bold style differs from family to family, so it is looked up from the face
    // that is really drawn. An empty name would select nothing and make the rest of the test
    // meaningless, hence the ASSERT.
    QFont boldStandIn(standIn);
    boldStandIn.setBold(true);
    const QString bold = platform::DrawnFontStyle(boldStandIn);
    ASSERT_FALSE(bold.isEmpty());
    Open(kRWEditor);
    OnNextDialog<QFontDialog>([&](QFontDialog* dialog) {
        QFont chosen = dialog->currentFont();
        chosen.setStyleName(bold);
        dialog->setCurrentFont(chosen);
        dialog->accept();
    });
    Control<QPushButton>(kRWEditor, 110)->click();
    // BOLD holds a weight, not a yes or no, so the expected number is the one the font database
    // gives for the chosen style.
    EXPECT_EQ(Ini("FREADER", "BOLD"), std::to_string(QFontDatabase::weight(standIn, bold)));
    EXPECT_EQ(Ini("FREADER", "ITALIC"), "0");
    // The dialog opened on a larger size than the stored 8, yet 8 remains: a size is written only
    // if it differs from the one the dialog opened with.
    EXPECT_EQ(Ini("FREADER", "HEIGHT"), "8");
    EXPECT_EQ(Ini("FREADER", "WIDTH"), "4");
    EXPECT_EQ(Ini("FREADER", "ESCAPEMENT"), "900");
    EXPECT_EQ(Ini("FREADER", "NAME"), "TERMINAL GREEK 737 (437G)");
    EXPECT_EQ(Ini("FREADER", "SET"), "255");
    sheet->PressCancel();
}

TEST_F(SettingsSheetTest, CallsAreWrittenAtMost29CharactersAndTheRestartBoxAlwaysComes) {
    Open(kCalls);
    sheet->PressOk();  // nothing changed
    // `shown` keeps growing through the test, so comparing the entire list proves that exactly one
    // box came. After the second OK it holds two.
    EXPECT_EQ(dialogs.shown, std::vector<Box>{kCallsBox});

    Open(kCalls);
    // The edit is given 40 characters and 29 of them are stored, which is the limit for a call.
    Control<QLineEdit>(kCalls, 104)->setText(QString(40, 'A'));
    sheet->PressOk();
    EXPECT_EQ(Ini("PACKET", "MYCALL"), std::string(29, 'A'));
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

TEST_F(SettingsSheetTest, CallsKeepAConnectViaDigipeatersUnlessTheBoxIsClicked) {
    enum Clicks { kNone, kOn, kOnOff };
    // The check box has two states but the stored mode has three values. Mode 1 shows as checked,
    // 0 and 2 as unchecked. Left alone, 2 stays 2; clicked on and off again it becomes 0, since
    // the user has now made a choice. Clicked on it becomes 1, and the via and digi edits, which
    // were shown empty, are stored empty over the old calls.
    struct Case {
        const char* stored;
        Clicks clicks;
        bool shownChecked;
        const char* mode;  // after OK
        const char* via;
        const char* digi;
    } cases[] = {
        {"1", kNone, true, "1", "DB0VIA", "DB0NODE"},
        {"2", kNone, false, "2", "OLDVIA", "OLDDIGI"},
        {"2", kOnOff, false, "0", "OLDVIA", "OLDDIGI"},
        {"2", kOn, false, "1", "", ""},
        {"0", kNone, false, "0", "OLDVIA", "OLDDIGI"},
        {"0", kOn, false, "1", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " clicks " + std::to_string(c.clicks));
        Ini("PACKET", "UNPROTOVIATRUE", c.stored);
        Ini("PACKET", "UNPROTOVIA", "OLDVIA");
        Ini("PACKET", "DIGI", "OLDDIGI");
        Open(kCalls);
        auto* viaNode = Control<QCheckBox>(kCalls, 110);
        EXPECT_EQ(viaNode->isChecked(), c.shownChecked);
        // The stored calls appear only in mode 1. In the other modes the edits are empty and
        // disabled, and the old values stay in the file unless the box ends up checked.
        EXPECT_EQ(EditText(kCalls, 111), c.shownChecked ? "OLDVIA" : "");
        EXPECT_EQ(EditText(kCalls, 113), c.shownChecked ? "OLDDIGI" : "");
        for (int id : {111, 113})
            EXPECT_EQ(Control<QLineEdit>(kCalls, id)->isEnabled(), c.shownChecked);
        for (int id : {112, 103})
            EXPECT_EQ(Control<QLabel>(kCalls, id)->isEnabled(), c.shownChecked);
        // Typed in lower case and expected as "DB0VIA" and "DB0NODE", since both edits make
        // capitals.
        if (c.shownChecked) {
            Type(kCalls, 111, "db0via");
            Type(kCalls, 113, "db0node");
        }
        if (c.clicks != kNone) {
            viaNode->click();
            // Every row with clicks starts unchecked, so the first click turns the box on, and the
            // edits and their labels have to come alive at once, before any OK.
            EXPECT_TRUE(Control<QLineEdit>(kCalls, 111)->isEnabled());
            EXPECT_TRUE(Control<QLabel>(kCalls, 103)->isEnabled());
        }
        if (c.clicks == kOnOff) viaNode->click();
        sheet->PressOk();
        EXPECT_EQ(Ini("PACKET", "UNPROTOVIATRUE"), c.mode);
        // For a row that expects "", the key has to exist with an empty value; an absent key would
        // give "<missing>" and fail.
        EXPECT_EQ(Ini("PACKET", "UNPROTOVIA"), c.via);
        EXPECT_EQ(Ini("PACKET", "DIGI"), c.digi);
    }
}

TEST_F(SettingsSheetTest, SendNumShowsTheCounterAndWritesOnlyAnEditedNumber) {
    WriteCounter(41);
    Open(kMid);
    EXPECT_EQ(Control<QSpinBox>(kMid, 105)->text(), "41");
    SetNumber(kMid, 105, 141);
    sheet->PressOk();
    EXPECT_EQ(Ini("BBS", "MID"), "141");
    // 141 is 0x8D, followed by three zero bytes in little-endian order. The length 4 is given
    // because the string would otherwise end at the first zero byte.
    EXPECT_EQ(Bytes("SEND/QIMFWD.NUM"), std::string("\x8D\x00\x00\x00", 4));
    EXPECT_EQ(NextMsgNumber(), 142);

    // A counter beyond any small range survives a plain OK, and MID is not touched.
    WriteCounter(12345);
    // MID and the counter are made to differ on purpose. If a plain OK wrote the number shown, MID
    // would change from 141 to 12345.
    Ini("BBS", "MID", "141");
    Open(kMid);
    EXPECT_EQ(Control<QSpinBox>(kMid, 105)->text(), "12345");
    sheet->PressOk();
    EXPECT_EQ(ReadMsgCounter(), 12345);
    EXPECT_EQ(Ini("BBS", "MID"), "141");

    WriteCounter(kMax);
    Open(kMid);
    EXPECT_EQ(Control<QSpinBox>(kMid, 105)->value(), kMax);
    sheet->PressCancel();
}

TEST_F(SettingsSheetTest, SendNumWithoutACounterIsEmptyAndMakesNone) {
    Open(kMid);
    QSpinBox* mid = Control<QSpinBox>(kMid, 105);
    // Without a counter file the box is blank instead of showing 0, which would look like a real
    // number. Trimming allows for a blank made of spaces.
    EXPECT_EQ(mid->text().trimmed(), "");
    sheet->PressOk();
    EXPECT_EQ(Ini("BBS", "MID"), "<missing>");

    Open(kMid);
    SetNumber(kMid, 105, 700);
    sheet->PressOk();
    EXPECT_EQ(Ini("BBS", "MID"), "700");  // the forwarder raises its counter to it
    // With no counter file an edited number goes to MID alone. When the file exists, as in the
    // test before, the same edit changes both.
    EXPECT_FALSE(std::filesystem::exists("SEND/QIMFWD.NUM"));
}

TEST_F(SettingsSheetTest, ListShowsStoredNumbersAndWritesOnlyEditedOnes) {
    Open(kList);
    EXPECT_EQ(Control<QSpinBox>(kList, 105)->value(), 800);
    EXPECT_EQ(Control<QSpinBox>(kList, 108)->value(), 30000);
    // The defaults 800 and 30000 are on display, but a number counts as edited only when it was
    // changed, so neither key is created.
    sheet->PressOk();
    EXPECT_EQ(Ini("BBS", "ACTIVE"), "<missing>");
    EXPECT_EQ(Ini("BBS", "MAXFILESENDSIZE"), "<missing>");

    Ini("BBS", "ACTIVE", "20000");
    Ini("BBS", "MAXFILESENDSIZE", "250000");
    Open(kList);
    EXPECT_EQ(Control<QSpinBox>(kList, 105)->value(), 20000);
    EXPECT_EQ(Control<QSpinBox>(kList, 108)->value(), 250000);
    sheet->PressOk();
    EXPECT_EQ(Ini("BBS", "ACTIVE"), "20000");
    EXPECT_EQ(Ini("BBS", "MAXFILESENDSIZE"), "250000");

    Open(kList);
    SetNumber(kList, 105, 1200);
    SetNumber(kList, 108, 0);  // a part size of 0 cannot divide a file
    sheet->PressOk();
    EXPECT_EQ(Ini("BBS", "ACTIVE"), "1200");
    EXPECT_EQ(Ini("BBS", "MAXFILESENDSIZE"), "1");

    // Values below the range are shown as they are, and kept by a plain OK.
    Ini("BBS", "ACTIVE", "-1");
    Ini("BBS", "MAXFILESENDSIZE", "0");
    Open(kList);
    // -1 lies under the minimum of 0 and the 0 below under the minimum of 1. A QSpinBox would
    // normally pull both into range, and then an untouched page would show, and might store,
    // something other than the file holds.
    EXPECT_EQ(Control<QSpinBox>(kList, 105)->value(), -1);
    EXPECT_EQ(Control<QSpinBox>(kList, 108)->value(), 0);
    sheet->PressOk();
    EXPECT_EQ(Ini("BBS", "ACTIVE"), "-1");
    EXPECT_EQ(Ini("BBS", "MAXFILESENDSIZE"), "0");
}

TEST_F(SettingsSheetTest, ListAttrColoursAndTheRestartBoxForANewListKind) {
    Ini("BBS", "MYCALLCOLOR", "255");
    Ini("BBS", "MYCOUNTRYCOLOR", "8421376");
    std::vector<QColor> opened;
    std::vector<platform::CustomColors*> tables;
    // The hook returns this variable by reference to the test, so changing it between clicks
    // decides what the next colour dialog answers: a colour for OK, nullopt for Cancel.
    std::optional<QColor> answer = QColor(0, 0, 255);
    platform::CommonDialogHooks hooks;
    hooks.color = [&](const QColor& initial, platform::CustomColors& custom) {
        opened.push_back(initial);
        // The address is kept, not the contents, because the test has to tell whether the two
        // buttons pass the same table or different ones.
        tables.push_back(&custom);
        custom[15] = qRgb(1, 2, 3);  // the user defines a custom colour
        return answer;
    };
    platform::SetCommonDialogHooks(hooks);

    Open(kListSet);
    EXPECT_TRUE(Control<QRadioButton>(kListSet, 102)->isChecked());
    Control<QPushButton>(kListSet, 105)->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QColor(255, 0, 0));  // a stored 255 opens on red
    answer = std::nullopt;                    // Cancel keeps the colour
    Control<QPushButton>(kListSet, 106)->click();
    // 8421376 is 0x808000. A stored colour has blue in the highest of its three bytes and red in
    // the lowest, so this is green 128 and blue 128 with no red.
    EXPECT_EQ(opened[1], platform::FromColorRef(8421376));
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_NE(tables[0], tables[1]);  // each button has its own custom colours
    EXPECT_EQ(*tables[0], MyCallCustomColors());
    sheet->PressOk();
    // Blue, QColor(0, 0, 255), is stored as 0xFF0000, or 16711680 in decimal, because blue is the
    // highest byte. Converting with Qt's own order would give 255, which means red here.
    EXPECT_EQ(Ini("BBS", "MYCALLCOLOR"), std::to_string(0xFF0000));
    EXPECT_EQ(Ini("BBS", "MYCOUNTRYCOLOR"), "8421376");
    EXPECT_EQ(Ini("BBS", "LISTKIND"), "0");
    EXPECT_TRUE(dialogs.shown.empty());  // a colour alone needs no restart

    // The custom colours outlive the sheet: greys first, then the user's.
    platform::CustomColors greys = platform::GreyCustomColors();
    greys[15] = qRgb(1, 2, 3);
    EXPECT_EQ(MyCallCustomColors(), greys);
    // The mask removes the alpha byte that a QRgb carries on top, leaving only the three colour
    // bytes to compare.
    EXPECT_EQ(MyCallCustomColors()[0] & 0xFFFFFFu, 0x010101u);
    EXPECT_EQ(MyCallCustomColors()[1] & 0xFFFFFFu, 0x101010u);

    Open(kListSet);
    Control<QRadioButton>(kListSet, 103)->click();
    sheet->PressOk();
    EXPECT_EQ(Ini("BBS", "LISTKIND"), "1");
    EXPECT_EQ(dialogs.shown, std::vector<Box>{kListBox});
    Open(kListSet);
    EXPECT_TRUE(Control<QRadioButton>(kListSet, 103)->isChecked());
    sheet->PressOk();
    // The new kind is now the stored one, so choosing it again asks for no restart and the list
    // still holds the single box from before.
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(SettingsSheetTest, TheFontIsWrittenOnItsOkEvenWhenTheSheetIsCancelled) {
    std::vector<QFont> opened;
    // Starts out empty, so the first click on the font button is a cancelled dialog.
    std::optional<QFont> answer;
    platform::CommonDialogHooks hooks;
    hooks.font = [&](const QFont& initial) {
        opened.push_back(initial);
        return answer;
    };
    platform::SetCommonDialogHooks(hooks);
    Open(kRWEditor);
    Control<QPushButton>(kRWEditor, 110)->click();  // cancelled
    ASSERT_EQ(opened.size(), 1u);
    // The stored face is not installed here: the dialog opens on the face that stands in,
    // at the size it is drawn.
    const QFontInfo drawn(ScreenFont(ReadReaderFont(settings)));
    EXPECT_EQ(opened[0].family(), FixedPitchStandIn());
    EXPECT_EQ(opened[0].pointSize(), HeightToPoints(drawn.pixelSize(), sheet->logicalDpiY()));
    // Nothing had been stored before, so the missing file proves that a cancelled font dialog
    // writes nothing at all.
    EXPECT_FALSE(std::filesystem::exists("QIMBBS.INI"));

    // OK on the stand-in, only a size changed: the DOS face and its character set stay.
    QFont larger = opened[0];
    larger.setPixelSize(20);
    answer = larger;
    Control<QPushButton>(kRWEditor, 110)->click();
    EXPECT_EQ(Ini("FREADER", "NAME"), "TERMINAL GREEK 737 (437G)");
    EXPECT_EQ(Ini("FREADER", "SET"), "255");
    EXPECT_EQ(Ini("FREADER", "HEIGHT"), "-20");
    // Starts the next part from an empty file, so that its full contents can be compared after a
    // different face has been chosen.
    std::filesystem::remove("QIMBBS.INI");

    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPixelSize(17);
    chosen.setBold(true);
    chosen.setItalic(true);
    chosen.setUnderline(true);
    answer = chosen;
    Control<QPushButton>(kRWEditor, 110)->click();
    // Cancel comes after the font dialog's OK and takes nothing back, because the dialog writes
    // its block at once and not with the pages. SET has gone to 0 here, since the user really did
    // pick another face.
    sheet->PressCancel();
    EXPECT_EQ(Bytes("QIMBBS.INI"),
              "[FREADER]\r\nHEIGHT=-17\r\nWIDTH=0\r\nSET=0\r\nNAME=DejaVu Serif\r\nITALIC=1\r\n"
              "STRIKEOUT=0\r\nUNDERLINE=1\r\nBOLD=700\r\nESCAPEMENT=0\r\n");
    Open(kRWEditor);
    Control<QPushButton>(kRWEditor, 110)->click();
    // Index 3 is the fourth opening in this test: the cancelled one, the larger size, the new face
    // and now this one.
    EXPECT_EQ(opened[3].family(), "DejaVu Serif");  // the next dialog starts from it
    EXPECT_EQ(opened[3].pointSize(), HeightToPoints(17, sheet->logicalDpiY()));
    EXPECT_TRUE(opened[3].italic());
}

TEST_F(SettingsSheetTest, BrowseFillsTheEditAndACancelKeepsIt) {
    // Each row ties a Browse button to the edit it fills and to the title of its file dialog. The
    // editor page uses the titles "Header" and "Footer" too.
    struct Button {
        int page, button, edit;
        const char* title;
    } buttons[] = {
        {kRWEditor, 107, 104, "Header"},
        {kRWEditor, 108, 106, "Footer"},
        {kHeaderFooter, 107, 105, "Header"},
        {kHeaderFooter, 108, 106, "Footer"},
    };
    Ini("BBS", "HEADERFILESTART", "HEAD.TXT");
    std::vector<platform::OpenFileRequest> requests;
    platform::OpenFileResult result;
    platform::CommonDialogHooks hooks;
    // `result` is read at the moment of the call, so each click below gets whatever was assigned
    // just before it, and every request is kept for the checks on titles and filters.
    hooks.openFile = [&](const platform::OpenFileRequest& request) {
        requests.push_back(request);
        return result;
    };
    platform::SetCommonDialogHooks(hooks);
    // Both pages are shown before the loop because it takes controls from each of them.
    Open(kHeaderFooter);
    ASSERT_TRUE(sheet->SelectPage(kRWEditor));
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.page * 1000 + b.button);
        const QString before = EditText(b.page, b.edit);
        result = {};  // cancelled
        Control<QPushButton>(b.page, b.button)->click();
        EXPECT_EQ(EditText(b.page, b.edit), before);
        // An empty path with an error code is a failure, whereas an empty path with code 0 is a
        // cancel. Both leave the edit alone, but only the failure brings a box.
        result = {QString(), 12290};  // failed
        Control<QPushButton>(b.page, b.button)->click();
        EXPECT_EQ(EditText(b.page, b.edit), before);
        result = {QStringLiteral("/station/%1.txt").arg(b.edit), 0};
        Control<QPushButton>(b.page, b.button)->click();
        EXPECT_EQ(EditText(b.page, b.edit), result.path);
        ASSERT_EQ(requests.size(), 3u);
        for (const platform::OpenFileRequest& request : requests) {
            EXPECT_EQ(request.title, b.title);
            EXPECT_EQ(request.filters,
                      QStringList({"Script Files (*.hdr)", "DOC Files (*.txt)", "All Files (*.*)",
                                   "Text Files (*.txt)", "YAM IniFiles (*.MCS)",
                                   "Welcome Files (*.wlc)"}));
            EXPECT_EQ(request.selectedFilter, 0);
        }
        requests.clear();
    }
    // One box for each of the four buttons, from its failed call; the cancelled and the successful
    // calls add none.
    ASSERT_EQ(platformBoxes.size(), 4u);
    EXPECT_EQ(platformBoxes[0].text, "GetOpenFileName returned Error #12290");
    EXPECT_EQ(platformBoxes[0].caption, "WARNING");
    // A cancelled Browse and OK keep the stored file.
    result = {};
    // At this point the edit holds "/station/105.txt" from the loop. The cancelled dialog leaves
    // it there and OK stores it in place of HEAD.TXT.
    Control<QPushButton>(kHeaderFooter, 107)->click();
    sheet->PressOk();
    EXPECT_EQ(Ini("BBS", "HEADERFILESTART"), "/station/105.txt");
}

// Runs the sheet from the real main window instead of building it directly, to see what the open
// list and reader do with the result. Each test begins with Start and works through menu commands,
// so the sheet is handled inside an OnNextDialog handler while the command is still running.
class SheetOnTheDesktopTest : public SettingsSheetTest {
  protected:
    std::unique_ptr<TQIMWINBBS> Start() {
        auto lister = std::make_unique<TQIMWINBBS>(settings, bus, &dialogs, &clock);
        // The main window has to exist before the instance is initialised and before its frame can
        // be waited for. Pending events are handled once more so that a test begins with a settled
        // desktop.
        lister->InitMainWindow(false);
        lister->InitInstance();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(lister->Frame()));
        QCoreApplication::processEvents();
        return lister;
    }
    // A fixture member, so it outlives the lister that each test holds as a local and that was
    // given this bus.
    DeliveringBus bus;
};

TEST_F(SheetOnTheDesktopTest, OkGivesTheListTheNewColoursAndTheReaderFace) {
    Ini("BBS", "LISTKIND", "1");
    WriteIndex("BBS/BBS.RCV", {Record(1), Record(2)});
    std::ofstream("BBS/2.MSG", std::ios::binary) << "Hello\r\n";
    auto lister = Start();
    TPaneListWindow* list = lister->Desktop()->BbsView()->List();
    ReaderWindow* reader = lister->Desktop()->BbsView()->Reader();
    const QString standIn = FixedPitchStandIn();
    EXPECT_EQ(list->RowFont().family(), standIn);
    EXPECT_EQ(list->RowFont().pointSize(), list->font().pointSize());
    list->SelectRow(0);  // number 2, newest first
    QCoreApplication::processEvents();
    EXPECT_EQ(reader->font().family(), standIn);
    // Moves away from the first row so that selecting it again later is a real change and makes
    // the reader show the message anew.
    list->SelectRow(1);

    platform::CommonDialogHooks hooks;
    hooks.color = [](const QColor&, platform::CustomColors&) {
        return std::optional<QColor>(QColor(0, 128, 0));
    };
    hooks.font = [](const QFont&) { return std::optional<QFont>(QFont("DejaVu Serif", 12)); };
    platform::SetCommonDialogHooks(hooks);
    bool driven = false;
    // Registered before the command, which returns only after the sheet has closed. The handler
    // uses the sheet it is passed, because the fixture's own `sheet` is empty in this test.
    OnNextDialog<TPropertySheet>([&](TPropertySheet* sheet) {
        auto* fonts = platform::FindControl<QPushButton>(sheet->Pages()[0]->Window(), 110);
        fonts->click();
        ASSERT_TRUE(sheet->SelectPage(kListSet));
        platform::FindControl<QPushButton>(sheet->Pages()[kListSet]->Window(), 106)->click();
        // Set only after both buttons were reached: a failed ASSERT in the handler leaves just the
        // lambda, and this flag then tells the test about it.
        driven = true;
        sheet->PressOk();
    });
    EXPECT_TRUE(lister->Frame()->Command(CM_PROPERTIES));
    EXPECT_TRUE(driven);
    // The list has taken the new colour and face by the time the command returns, without a
    // restart. Green 128 is stored as 0x008000, or 32768.
    EXPECT_EQ(list->Colours().myCountry, platform::ToColorRef(QColor(0, 128, 0)));
    EXPECT_EQ(list->RowFont().family(), "DejaVu Serif");
    list->SelectRow(0);  // the font is taken when a message is shown
    QCoreApplication::processEvents();
    EXPECT_EQ(reader->font().family(), "DejaVu Serif");

    // Fonts Selection changes the same font.
    hooks.font = [](const QFont&) { return std::optional<QFont>(QFont("DejaVu Sans", 11)); };
    platform::SetCommonDialogHooks(hooks);
    // This command leads to the font dialog without the sheet, so the key is stored and the list
    // changed with no OK on a sheet in between.
    EXPECT_TRUE(lister->Frame()->Command(CM_FONTSELECTION));
    EXPECT_EQ(Ini("FREADER", "NAME"), "DejaVu Sans");
    EXPECT_EQ(list->RowFont().family(), "DejaVu Sans");
    lister->Frame()->close();
}

TEST_F(SheetOnTheDesktopTest, CancelLeavesTheListAsItWas) {
    Ini("BBS", "LISTKIND", "1");
    auto lister = Start();
    TPaneListWindow* list = lister->Desktop()->BbsView()->List();
    platform::CommonDialogHooks hooks;
    hooks.color = [](const QColor&, platform::CustomColors&) {
        return std::optional<QColor>(QColor(0, 128, 0));
    };
    platform::SetCommonDialogHooks(hooks);
    OnNextDialog<TPropertySheet>([&](TPropertySheet* sheet) {
        EXPECT_TRUE(sheet->SelectPage(kListSet));
        platform::FindControl<QPushButton>(sheet->Pages()[kListSet]->Window(), 105)->click();
        sheet->PressCancel();
    });
    lister->Frame()->Command(CM_PROPERTIES);
    // 0 is the colour in use when no key is stored. The colour picked in the dialog was held by
    // the page only, unlike a font, and is dropped with Cancel.
    EXPECT_EQ(list->Colours().myCall, 0u);
    EXPECT_EQ(Ini("BBS", "MYCALLCOLOR"), "<missing>");
    lister->Frame()->close();
}

TEST_F(SheetOnTheDesktopTest, HelpTopicsAndWhatsThis) {
    auto lister = Start();
    EXPECT_TRUE(lister->Frame()->Command(CM_HELPTOPICS));
    platform::HelpWindow* help = lister->Desktop()->findChild<platform::HelpWindow*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->HelpFile().endsWith("QIMBBS.HLP"));
    EXPECT_EQ(help->windowTitle(), "QIMBBS Help");
    EXPECT_TRUE(help->Browser()->toPlainText().contains("Read&Write Msg"));
    EXPECT_TRUE(lister->Frame()->Command(CM_HELPTOPICS));
    // The second command brings back the window that is already there instead of making another
    // one.
    EXPECT_EQ(lister->Desktop()->findChildren<platform::HelpWindow*>().size(), 1);

    EXPECT_TRUE(lister->Frame()->Command(CM_WHATSTHIS));
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    // What's This mode belongs to the whole application, so it is ended here before it can swallow
    // clicks meant for something else.
    QWhatsThis::leaveWhatsThisMode();
    EXPECT_FALSE(lister->Desktop()->BbsView()->List()->whatsThis().isEmpty());
    EXPECT_FALSE(lister->Desktop()->BbsView()->Reader()->whatsThis().isEmpty());
    lister->Frame()->close();
}

}  // namespace
}  // namespace qim::test
