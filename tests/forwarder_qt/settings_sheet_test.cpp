// The settings sheet "QIMFWD": every page's controls from the keys and back, the Browse
// buttons, the colour buttons, FINDPORT, and what OK changes in the running forwarder.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include "common/qt/property_page.h"
#include "forwarder/qt/find_port.h"
#include "forwarder/qt/settings_pages.h"
#include "platform/profile.h"
#include "platform/qt/widgets/colorref.h"
#include "platform/qt/widgets/dialog_controls.h"
#include "tests/forwarder_qt/widgets_test_env.h"

namespace qim::test {
namespace {

// A test writes its keys, starts the program, opens the sheet on a page, changes controls, calls
// Ok and reads the keys back. Keys the program takes at its start must be written before
// f.Start().
class SettingsSheetTest : public ::testing::Test {
  protected:
    void Write(const char* section, const char* key, const std::string& value) {
        platform::WritePrivateProfileString(section, key, value, f.IniPath());
    }
    // The default "<missing>" tells a key that was never written from one written empty, a
    // difference the tests of unshown pages and of scripts depend on.
    std::string Read(const char* section, const char* key) {
        return platform::GetPrivateProfileString(section, key, "<missing>", 300, f.IniPath());
    }
    // The sheet, shown on page `index`.
    TPropertySheet& Open(int index) {
        // A second Open in the same test replaces the earlier sheet and destroys it, so control
        // pointers from before must not be used afterwards. The new sheet fills its pages from the
        // keys as they stand then.
        sheet = f.Client().MakePropertySheet();
        sheet->Open();
        EXPECT_TRUE(sheet->SelectPage(index));
        return *sheet;
    }
    // The page must have been shown, since its Window() is null until then. Opening the sheet
    // shows page 0 first, so after Open(3) the controls of pages 0 and 3 can be reached, but not
    // those of 1 and 2.
    template <typename T>
    T* Control(int page, int id) {
        return platform::FindControl<T>(sheet->Pages()[static_cast<std::size_t>(page)]->Window(),
                                        id);
    }
    // PressOk lets the pages apply themselves, and PropertiesApplied then has the client take up
    // the result. Tests that show the sheet without its modal command must make this second call
    // themselves.
    void Ok() {
        sheet->PressOk();
        f.Client().PropertiesApplied();
    }

    // Declared before the sheet, so that it is destroyed after it and the sheet never outlives the
    // program it came from.
    ProgramFixture f;
    std::unique_ptr<TPropertySheet> sheet;
};

// The sheet opens at the size of its largest page and keeps it as each page is first shown.
TEST_F(SettingsSheetTest, OpensAtItsLargestPagesSize) {
    f.Start();
    TPropertySheet& s = Open(0);
    // Layout changes normally wait for the event loop. Activating the layout at once makes the
    // size read next the settled one.
    s.layout()->activate();
    const QSize opened = s.size();
    for (int page = 1; page < 4; ++page) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(s.SelectPage(page));
        s.layout()->activate();
        EXPECT_EQ(s.size(), opened);
        const QWidget* window = s.Pages()[static_cast<std::size_t>(page)]->Window();
        // The parent is the space the sheet gives the page. If it were lower than the page's size
        // hint, the controls at the bottom would be squeezed or cut off.
        EXPECT_GE(window->parentWidget()->height(), window->sizeHint().height());
    }
}

TEST_F(SettingsSheetTest, SheetAndPages) {
    f.Start();
    TPropertySheet& s = Open(0);
    EXPECT_EQ(s.windowTitle(), "QIMFWD");
    QTabWidget* tabs = s.findChild<QTabWidget*>();
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), "Monitor");
    EXPECT_EQ(tabs->tabText(1), "Beacon");
    EXPECT_EQ(tabs->tabText(2), "Radio");
    EXPECT_EQ(tabs->tabText(3), "Scripts");
    EXPECT_FALSE(s.ApplyButton()->isEnabled());
    // Each row gives a page index, a control id and the exact text, with its & accelerator marks.
    // Ids repeat from page to page, so both numbers are needed to find a control.
    struct Text {
        int page, id;
        const char* text;
    } texts[] = {
        {0, 101, "MonitorKind"},
        {0, 102, "[&I]nformation Others"},
        {0, 103, "[&U]nproto Information"},
        {0, 104, "[&S]upervisory Frames"},
        {0, 105, "[&T]ransmit Mine"},
        {0, 106, "[&C]onnected While"},
        {0, 108, "MultiPort"},
        {0, 109, "Check This Box If you wish to have a separate Window for each RadioPort."},
        {0, 110, "MultiMonitor"},
        {0, 111, "Monitor Colors"},
        {0, 112, "Header"},
        {0, 113, "Mine"},
        {1, 101, "BeaconFile"},
        {1, 102, "The file Must be DOSTEXT File."},
        {1, 105, "Enter The Time Intervals in Minutes. A value of 0 Disables the Beacon."},
        {2, 107, "RadioPort"},
        {2, 108, "Select The RadioPort for Accessing Your Local BBS."},
        {2, 106, "Calls"},
        {2, 101, "MyCall :"},
        {2, 102, "BbsCall :"},
        {2, 117, "PacLen:"},
        {2, 115, "Connect and Unproto List Path"},
        {2, 120, "Connect Direct"},
        {2, 110, "Connect Using a Node (TheNet,NetRom etc)"},
        {2, 121, "Connect Via (FlexNet,Rose etc)"},
        {2, 112, "Via (Unproto)"},
        {2, 103, "Digi"},
        {2, 119, "Country Prefixes"},
        {2, 116, "Separate Your Prefixes with \",\""},
        {3, 101, "Connect File"},
        {3, 102, "When It Connects With Your BBS sends the commands in this File.(Password...)"},
        {3, 105, "Disconnect File"},
        {3, 106, "Before Disconnect sends this file Commands (KM..)"},
    };
    // The lookup below needs every page's window. Open has already made page 0, so the loop starts
    // at 1.
    for (int page = 1; page < 4; ++page) ASSERT_TRUE(s.SelectPage(page));
    for (const Text& t : texts) {
        // The table mixes labels, check boxes, radio buttons and group boxes, so the search
        // accepts any QWidget.
        QWidget* control = platform::FindControlWidget(
            s.Pages()[static_cast<std::size_t>(t.page)]->Window(), t.id, QWidget::staticMetaObject);
        ASSERT_NE(control, nullptr) << t.page << "/" << t.id;
        QString shown = control->property("text").toString();
        // A group box has no "text" property, which reads as an empty string, so its "title" is
        // taken instead.
        if (shown.isEmpty()) shown = control->property("title").toString();
        EXPECT_EQ(shown, t.text) << t.page << "/" << t.id;
    }
    EXPECT_EQ(Control<QPushButton>(1, 104)->text(), "Browse");
    // On this page the button and the group box share id 104, and only the type asked for tells
    // them apart. Looking the id up as a plain QWidget could return either.
    EXPECT_EQ(Control<QGroupBox>(1, 104)->title(), "Beacon Every");
    EXPECT_EQ(Control<QPushButton>(3, 104)->text(), "Browse");
    EXPECT_EQ(Control<QPushButton>(3, 108)->text(), "Browse");
    s.PressCancel();
}

TEST_F(SettingsSheetTest, MonitorPageBitsAndKeys) {
    // Stored as decimal text: 0x02 | 0x20 is written as "34".
    Write("PACKET", "MONITOR", std::to_string(0x02 | 0x20));
    f.Start();
    Open(0);
    // Each box shows the bit its label names, as the receiver reads it.
    EXPECT_TRUE(Control<QCheckBox>(0, 102)->isChecked());   // I 0x02
    EXPECT_FALSE(Control<QCheckBox>(0, 103)->isChecked());  // U 0x04
    EXPECT_FALSE(Control<QCheckBox>(0, 104)->isChecked());  // S 0x08
    EXPECT_TRUE(Control<QCheckBox>(0, 105)->isChecked());   // T 0x20
    EXPECT_FALSE(Control<QCheckBox>(0, 106)->isChecked());  // C 0x10
    EXPECT_FALSE(Control<QCheckBox>(0, 110)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(0, 107)->text(), "100");  // the page's own default

    Control<QCheckBox>(0, 102)->setChecked(false);
    Control<QCheckBox>(0, 103)->setChecked(true);
    Control<QCheckBox>(0, 104)->setChecked(true);
    Control<QCheckBox>(0, 106)->setChecked(true);
    Control<QLineEdit>(0, 107)->setText("800");
    Ok();
    const unsigned word = 0x04 | 0x08 | 0x10 | 0x20;
    EXPECT_EQ(f.Session().MonitorBits, word);  // the live word
    EXPECT_EQ(Read("PACKET", "MONITOR"), std::to_string(word));
    EXPECT_EQ(Read("PACKET", "MULTIMONITOR"), "0");
    EXPECT_EQ(Read("PACKET", "SCROLLBUFFER"), "800");
    // Colours are kept as decimal COLORREF numbers, with red in the low byte: 255 is pure red, and
    // 16711680, or 0xFF0000, is pure blue.
    EXPECT_EQ(Read("PACKET", "MYCALLCOLOR"), "255");
    EXPECT_EQ(Read("PACKET", "HEADERCOLOR"), "16711680");
    EXPECT_TRUE(f.host.boxes.empty());
}

TEST_F(SettingsSheetTest, ColourButtonsKeepTheirOwnColoursAndCustomTables) {
    f.Start();
    Open(0);
    std::vector<QColor> opened;
    std::vector<QRgb> firstCustom;
    platform::CommonDialogHooks hooks;
    // Stands in for the colour dialog. It gets the button's present colour and its custom table by
    // reference, so changes to the table remain after it returns. A returned colour means OK and
    // nullopt means Cancel.
    hooks.color = [&](const QColor& initial,
                      platform::CustomColors& custom) -> std::optional<QColor> {
        opened.push_back(initial);
        firstCustom.push_back(custom[1]);
        custom[15] = qRgb(1, 2, 3);  // defined by the user
        return QColor(0, 128, 0);
    };
    platform::SetCommonDialogHooks(hooks);
    Control<QPushButton>(0, 112)->click();
    hooks.color = [&](const QColor& initial,
                      platform::CustomColors& custom) -> std::optional<QColor> {
        opened.push_back(initial);
        firstCustom.push_back(custom[15]);
        return std::nullopt;  // Cancel keeps the old colour
    };
    platform::SetCommonDialogHooks(hooks);
    Control<QPushButton>(0, 113)->click();
    // The hooks capture local variables by reference, so they are taken out before the test ends
    // and those variables are gone.
    platform::SetCommonDialogHooks({});
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], platform::FromColorRef(16711680));  // each on its own colour
    EXPECT_EQ(opened[1], platform::FromColorRef(255));
    // The mask drops the alpha byte of the QRgb. Slot n starts as a grey of level 16 * n, so slot
    // 1 is 0x10 and slot 15 is 0xF0, but slot 0 holds 0x01 instead of 0.
    EXPECT_EQ(firstCustom[0] & 0xFFFFFF, 0x101010u);  // greys to start with
    // Header's hook changed slot 15 of its own table just before. Finding the original grey here
    // shows that the two buttons do not share one table.
    EXPECT_EQ(firstCustom[1] & 0xFFFFFF, 0xF0F0F0u);  // Mine's table, not Header's
    EXPECT_EQ(HeaderCustomColors()[15], qRgb(1, 2, 3));
    EXPECT_EQ(HeaderCustomColors()[0] & 0xFFFFFF, 0x010101u);
    Ok();
    // The green 128 sits in the middle byte, giving 0x008000, written as "32768".
    EXPECT_EQ(Read("PACKET", "HEADERCOLOR"), std::to_string(0x008000));
    EXPECT_EQ(Read("PACKET", "MYCALLCOLOR"), "255");
}

TEST_F(SettingsSheetTest, BeaconPageMinutesBrowseAndLiveUpdate) {
    // The key holds seconds and the page shows whole minutes, so 90 is shown as 1. OK then writes
    // 1 * 60, and the odd 30 seconds are lost even though nobody touched the field.
    Write("PACKET", "BEACONEVERY", "90");
    f.Start();
    Open(1);
    auto* minutes = Control<QSpinBox>(1, 106);
    // Ids 106 and 107 lead to one and the same widget, so a value set through either is seen
    // through both.
    EXPECT_EQ(minutes, Control<QSpinBox>(1, 107));  // the up-down sets the edit's number
    EXPECT_EQ(minutes->value(), 1);
    EXPECT_EQ(minutes->minimum(), 0);
    auto* upDown = Control<platform::UpDownEdit>(1, 107);
    ASSERT_NE(upDown, nullptr);
    EXPECT_EQ(upDown->ArrowMinimum(), 0);
    EXPECT_EQ(upDown->ArrowMaximum(), 10000);
    EXPECT_EQ(Control<QLineEdit>(1, 103)->text(), "BEACON.TXT");

    std::vector<QString> titles;
    platform::CommonDialogHooks hooks;
    hooks.openFile = [&](const platform::OpenFileRequest& request) {
        titles.push_back(request.title);
        EXPECT_EQ(request.filters, QStringList({"Script Files (*.SCR)", "DOC Files (*.DOC)",
                                                "All Files (*.*)", "Text Files (*.txt)"}));
        // A result with no file name and no error code means the user cancelled.
        return platform::OpenFileResult{};  // cancelled
    };
    platform::SetCommonDialogHooks(hooks);
    Control<QPushButton>(1, 104)->click();
    EXPECT_EQ(Control<QLineEdit>(1, 103)->text(), "BEACON.TXT");  // left as it was
    hooks.openFile = [&](const platform::OpenFileRequest&) {
        return platform::OpenFileResult{QStringLiteral("/station/NEW.TXT"), 0};
    };
    platform::SetCommonDialogHooks(hooks);
    Control<QPushButton>(1, 104)->click();
    platform::SetCommonDialogHooks({});
    // Browse was clicked twice, but only the first hook records titles, so one entry is right.
    EXPECT_EQ(titles, std::vector<QString>{"Beacon File"});
    EXPECT_EQ(Control<QLineEdit>(1, 103)->text(), "/station/NEW.TXT");

    // Moves the clock away from the start time, so that NextBeacon can match only if it is counted
    // from the moment the settings are applied.
    f.clock.now += 500;
    Ok();
    EXPECT_EQ(Read("PACKET", "BEACONEVERY"), "60");
    EXPECT_EQ(Read("PACKET", "BTEXTFILE"), "/station/NEW.TXT");
    EXPECT_EQ(f.Session().BeaconEvery, 60);
    // The next beacon is due 10 seconds after the change and does not wait for a whole new period.
    EXPECT_EQ(f.Session().NextBeacon, f.clock.now + 10);
    EXPECT_EQ(f.Session().BeaconFile, "/station/NEW.TXT");
}

// The up-down's range limits its arrows only: a longer period may be typed.
TEST_F(SettingsSheetTest, BeaconPeriodTakesAnyNumberTheEditHolds) {
    f.Start();
    Open(1);
    auto* minutes = Control<platform::UpDownEdit>(1, 106);
    ASSERT_NE(minutes, nullptr);
    minutes->setValue(10000);
    minutes->stepBy(1);
    EXPECT_EQ(minutes->value(), 10000);  // the arrows stop at 10000
    minutes->setValue(0);
    minutes->stepBy(-1);
    EXPECT_EQ(minutes->value(), 0);
    // Selecting everything makes the insert replace the old number. interpretText commits it at
    // once, as leaving the field would, so value() is up to date on return.
    auto type = [&](const char* text) {
        auto* edit = minutes->findChild<QLineEdit*>();
        edit->selectAll();
        edit->insert(text);
        minutes->interpretText();
    };
    type("20000");
    EXPECT_EQ(minutes->value(), 20000);
    // One step down from 20000 would be 19999, still above the arrows' limit, so the result is
    // pulled to 10000.
    minutes->stepBy(-1);
    EXPECT_EQ(minutes->value(), 10000);  // an arrow brings it into the arrows' range
    // 35791394 * 60 is 2147483640, only 7 below the int32 maximum of 2147483647. One more minute
    // would overflow.
    type("35791394");                    // the most whose seconds an int32 holds
    EXPECT_EQ(minutes->value(), 35791394);
    Ok();
    EXPECT_EQ(Read("PACKET", "BEACONEVERY"), "2147483640");
    EXPECT_EQ(f.Session().BeaconEvery, 2147483640);
}

TEST_F(SettingsSheetTest, BeaconZeroSwitchesTheBeaconOff) {
    f.Start();
    // With a beacon text in place, silence can come only from the period of 0 and not from a
    // missing file. Binary mode keeps the line ending exactly as written.
    std::FILE* beacon = std::fopen("BEACON.TXT", "wb");
    std::fputs("QQ9ZZZ mail station\r\n", beacon);
    std::fclose(beacon);
    Open(1);
    Control<QSpinBox>(1, 106)->setValue(0);
    Ok();
    EXPECT_EQ(Read("PACKET", "BEACONEVERY"), "0");
    EXPECT_EQ(f.Session().BeaconEvery, 0);
    const std::size_t before = f.dde.pokes.size();
    // 20 seconds is past the 10 after which a changed period first sends. Both ways to a beacon
    // are then tried, the timer and the direct command.
    f.clock.now += 20;
    f.Client().TimerTick();
    f.Session().CmBeaconTx();
    EXPECT_EQ(f.dde.pokes.size(), before);  // nothing went on the air
}

TEST_F(SettingsSheetTest, BrowseFailureIsReported) {
    f.Start();
    Open(3);
    platform::CommonDialogHooks hooks;
    hooks.openFile = [](const platform::OpenFileRequest&) {
        // No file name together with a code other than 0 is a failure. The code must appear in the
        // message, and the field must keep its text.
        return platform::OpenFileResult{QString(), 12290};
    };
    platform::SetCommonDialogHooks(hooks);
    Control<QPushButton>(3, 104)->click();
    platform::SetCommonDialogHooks({});
    ASSERT_EQ(Seen().platformBoxes.size(), 1u);
    EXPECT_EQ(Seen().platformBoxes[0],
              (Box{"GetOpenFileName returned Error #12290", "WARNING", BoxIcon::Stop}));
    EXPECT_EQ(Control<QLineEdit>(3, 103)->text(), "(NOTHING)");
}

TEST_F(SettingsSheetTest, RadioPageFromKeysAndBack) {
    f.dde.portReply = "2;PORT A;PORT B";
    // The key is a zero-based index into the port names, so "1" selects PORT B.
    Write("PACKET", "PORT", "1");
    // The number picks the radio button: 0 is direct (120), 1 is through a node (110) and 2 is via
    // digipeaters (121).
    Write("PACKET", "UNPROTOVIATRUE", "2");
    Write("PACKET", "UNPROTOVIA", "QQ1DIG QQ2DIG");
    Write("PACKET", "DIGI", "QQ9NOD");
    Write("PACKET", "MYCALL", "QQ9ABC-2");
    f.Start();
    Open(2);
    auto* ports = Control<QComboBox>(2, 109);
    ASSERT_EQ(ports->count(), 2);
    EXPECT_EQ(ports->itemText(1), "PORT B");
    EXPECT_EQ(ports->currentIndex(), 1);
    EXPECT_EQ(Control<QLineEdit>(2, 104)->text(), "QQ9ABC-2");
    EXPECT_EQ(Control<QLineEdit>(2, 105)->text(), "QQ9ZZZ-1");
    EXPECT_EQ(Control<QLineEdit>(2, 118)->text(), "230");
    EXPECT_TRUE(Control<QRadioButton>(2, 121)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(2, 111)->text(), "QQ1DIG QQ2DIG");
    EXPECT_EQ(Control<QLineEdit>(2, 113)->text(), "QQ9NOD");
    EXPECT_TRUE(Control<QLineEdit>(2, 111)->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(2, 114)->text(), "DL,DK,DJ");

    // The calls are upper-cased as they are typed.
    QLineEdit* bbs = Control<QLineEdit>(2, 105);
    bbs->clear();
    bbs->setFocus();
    // setText would not go through key handling, so the call is sent as one key press for each
    // character. sendEvent delivers at once, and the text can be checked straight after the loop.
    for (QChar c : QStringLiteral("qq9bbs-1")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(bbs, &press);
    }
    EXPECT_EQ(bbs->text(), "QQ9BBS-1");

    // Back to a direct connect: the path fields are disabled and keep their stored keys.
    Control<QRadioButton>(2, 120)->click();
    EXPECT_FALSE(Control<QLineEdit>(2, 111)->isEnabled());
    EXPECT_FALSE(Control<QLabel>(2, 103)->isEnabled());
    ports->setCurrentIndex(0);
    Control<QLineEdit>(2, 114)->setText("QQ,QR");
    Ok();
    EXPECT_EQ(Read("PACKET", "PORT"), "0");
    EXPECT_EQ(Read("BBS", "BBSCALL"), "QQ9BBS-1");
    EXPECT_EQ(Read("PACKET", "UNPROTOVIATRUE"), "0");
    // Choosing a direct connect changes only the mode key. The disabled path fields are written
    // back with their texts, so the paths are there when the mode is chosen again.
    EXPECT_EQ(Read("PACKET", "UNPROTOVIA"), "QQ1DIG QQ2DIG");
    EXPECT_EQ(Read("PACKET", "DIGI"), "QQ9NOD");
    EXPECT_EQ(Read("BBS", "PREFIX"), "QQ,QR");
    // Idle: the forwarder takes the new port, BBS call and connect path at once.
    EXPECT_EQ(f.Session().Port, 0);
    EXPECT_EQ(f.Session().BbsCall, "QQ9BBS-1");
    EXPECT_EQ(f.Session().ConnectMode, 0);
    EXPECT_TRUE(f.host.boxes.empty());
}

TEST_F(SettingsSheetTest, RadioPageWithoutEngine) {
    // Set before Start, so that the program comes up without any port names.
    f.dde.engineRunning = false;
    f.Start();
    f.host.boxes.clear();
    Open(2);
    auto* ports = Control<QComboBox>(2, 109);
    ASSERT_EQ(ports->count(), 1);
    // The notice is an ordinary list entry and the only one, so it counts as index 0 and OK stores
    // "0" as the port.
    EXPECT_EQ(ports->itemText(0), "No Server Connection !");
    EXPECT_TRUE(Control<QRadioButton>(2, 120)->isChecked());
    EXPECT_TRUE(Control<QLineEdit>(2, 111)->text().isEmpty());
    Ok();
    EXPECT_EQ(Read("PACKET", "PORT"), "0");

    FINDPORT picker(&f.Frame(), f.Session().PortNames, f.Session().PortCount, 0);
    ASSERT_EQ(picker.List()->count(), 1);
    EXPECT_EQ(picker.List()->item(0)->text(), "No Server Connection !");
}

TEST_F(SettingsSheetTest, RadioPageWarnsWhileASessionRunsAndGoesOn) {
    f.dde.portReply = "2;PORT A;PORT B";
    f.Start();
    Open(2);
    // The state is set by hand after the sheet is open, so the warning has to depend on the state
    // at the time of OK.
    f.Session().State = FWD_STATE_SESSION;
    Control<QLineEdit>(2, 105)->setText("QQ7NEW");
    Control<QComboBox>(2, 109)->setCurrentIndex(1);
    Control<QRadioButton>(2, 110)->click();
    Control<QLineEdit>(2, 113)->setText("QQ7NOD");
    Ok();
    ASSERT_EQ(f.host.boxes.size(), 1u);
    EXPECT_EQ(f.host.boxes[0],
              (Box{"The Changes Of Calls Will Not Take Place\nWhile You are Connected with BBS",
                   "QIMFWD Mailrun", BoxIcon::None}));
    EXPECT_EQ(Read("BBS", "BBSCALL"), "QQ7NEW");  // written all the same
    EXPECT_EQ(Read("PACKET", "UNPROTOVIATRUE"), "1");
    EXPECT_EQ(Read("PACKET", "DIGI"), "QQ7NOD");
    // The keys and the running session now differ on purpose: the session keeps the call and port
    // it is connected with.
    EXPECT_EQ(f.Session().BbsCall, "QQ9ZZZ-1");  // and act later
    EXPECT_EQ(f.Session().Port, 0);
    // Puts the session back to idle, so that the fixture is not taken down in the middle of a
    // session.
    f.Session().State = FWD_STATE_IDLE;
}

TEST_F(SettingsSheetTest, ScriptsPageNothing) {
    Write("SCRIPT", "SCRIPTCONNECT", "  CONNECT.SCR");
    Write("SCRIPT", "SCRIPTDCONNECT", "BYE.SCR");
    f.Start();
    Open(3);
    EXPECT_EQ(Control<QLineEdit>(3, 103)->text(), "(NOTHING)");  // begins with blanks
    EXPECT_EQ(Control<QLineEdit>(3, 107)->text(), "BYE.SCR");
    std::vector<QString> titles;
    platform::CommonDialogHooks hooks;
    hooks.openFile = [&](const platform::OpenFileRequest& request) {
        titles.push_back(request.title);
        // One hook serves both buttons and tells them apart by the dialog title. "Script Start"
        // gets an empty name with error 0, a cancel, so only the second field changes.
        return platform::OpenFileResult{
            request.title == "Script End" ? QString("/s/END.SCR") : QString(), 0};
    };
    platform::SetCommonDialogHooks(hooks);
    Control<QPushButton>(3, 104)->click();
    Control<QPushButton>(3, 108)->click();
    platform::SetCommonDialogHooks({});
    EXPECT_EQ(titles, (std::vector<QString>{"Script Start", "Script End"}));
    EXPECT_EQ(Control<QLineEdit>(3, 107)->text(), "/s/END.SCR");
    Ok();
    // The field's placeholder is never stored as a file name. It becomes an empty value, which the
    // page shows as the placeholder again when it is next opened.
    EXPECT_EQ(Read("SCRIPT", "SCRIPTCONNECT"), "");  // "(NOTHING)" is written empty
    EXPECT_EQ(Read("SCRIPT", "SCRIPTDCONNECT"), "/s/END.SCR");

    Open(3);
    EXPECT_EQ(Control<QLineEdit>(3, 103)->text(), "(NOTHING)");  // an empty value
    // The placeholder is matched with its exact case, so this text is stored as it stands.
    Control<QLineEdit>(3, 103)->setText("(nothing)");            // another case is a file name
    Ok();
    EXPECT_EQ(Read("SCRIPT", "SCRIPTCONNECT"), "(nothing)");
}

TEST_F(SettingsSheetTest, PagesNeverShownWriteNothingAndCancelWritesNothing) {
    f.Start();
    Open(0);
    sheet->PressCancel();
    EXPECT_EQ(Read("PACKET", "SCROLLBUFFER"), "<missing>");
    Open(0);
    Ok();
    EXPECT_EQ(Read("PACKET", "SCROLLBUFFER"), "100");  // the Monitor page is always applied
    // Pages 1 to 3 were not shown in either sheet, so their keys are still absent and no defaults
    // have been written for them.
    EXPECT_EQ(Read("PACKET", "BEACONEVERY"), "<missing>");
    EXPECT_EQ(Read("PACKET", "PORT"), "<missing>");
    EXPECT_EQ(Read("SCRIPT", "SCRIPTCONNECT"), "<missing>");
}

TEST_F(SettingsSheetTest, MultiMonitorChangeAsksForARestart) {
    f.Start();
    Open(0);
    // The box is switched twice so that its final state equals the opening one. The restart notice
    // must follow from a real difference, not from the clicks.
    Control<QCheckBox>(0, 110)->setChecked(true);
    Control<QCheckBox>(0, 110)->setChecked(false);
    Ok();
    EXPECT_TRUE(f.host.boxes.empty());  // on and off again: no box
    Open(0);
    Control<QCheckBox>(0, 110)->setChecked(true);
    Ok();
    ASSERT_EQ(f.host.boxes.size(), 1u);
    EXPECT_EQ(f.host.boxes[0], (Box{"You Must Restart The Program\nFor MultiMonitor !",
                                    "QIMFWD Mailrun", BoxIcon::None}));
}

TEST_F(SettingsSheetTest, PropertiesCommandRunsTheSheetModally) {
    f.Start();
    // Queued before the command below, which blocks while the sheet is open. The lambda finds the
    // sheet as the active modal widget, because the test has no pointer to it.
    QTimer::singleShot(0, [] {
        auto* active = qobject_cast<TPropertySheet*>(QApplication::activeModalWidget());
        ASSERT_NE(active, nullptr);
        // Page 1 has no window until it is selected, so this must come before its control is
        // looked up.
        active->SelectPage(1);
        platform::FindControl<QSpinBox>(active->Pages()[1]->Window(), 106)->setValue(5);
        active->OkButton()->click();
    });
    f.Frame().Command(1204);
    // 5 minutes are stored as 300 seconds. The live value follows without the fixture's Ok, so the
    // command itself has the client take up the new settings.
    EXPECT_EQ(Read("PACKET", "BEACONEVERY"), "300");
    EXPECT_EQ(f.Session().BeaconEvery, 300);
}

TEST_F(SettingsSheetTest, FindPortPicksALine) {
    f.dde.portReply = "3;PORT A;PORT B;PORT C";
    f.Start();
    const auto& s = f.Session();
    // The last argument is the row selected at the start.
    FINDPORT picker(&f.Frame(), s.PortNames, s.PortCount, 2);
    EXPECT_EQ(picker.windowTitle(), "RadioPort Selection");
    EXPECT_EQ(platform::FindControl<QGroupBox>(&picker, 101)->title(), "Select RadioPort");
    EXPECT_EQ(platform::FindControl<QPushButton>(&picker, 9)->text(), "Help");
    EXPECT_EQ(picker.List()->currentRow(), 2);
    QTimer::singleShot(0, [&] {
        picker.List()->setCurrentRow(1);
        // If Help closed the picker, Execute would end with row 1 never confirmed by the OK button
        // clicked next.
        platform::FindControl<QPushButton>(&picker, 9)->click();  // Help does nothing
        platform::FindControl<QPushButton>(&picker, 1)->click();
    });
    // The result is the index of the chosen row, here 1, and not a dialog code.
    EXPECT_EQ(picker.Execute(), 1);
    // Row 1 is still selected from the first run, so FINDPORT_NONE must come from the Cancel
    // button and not from an empty selection.
    QTimer::singleShot(0, [&] { platform::FindControl<QPushButton>(&picker, 2)->click(); });
    EXPECT_EQ(picker.Execute(), FINDPORT_NONE);
    picker.List()->clearSelection();
    picker.List()->setCurrentRow(-1);
    QTimer::singleShot(0, [&] { platform::FindControl<QPushButton>(&picker, 1)->click(); });
    EXPECT_EQ(picker.Execute(), FINDPORT_NONE);  // no line selected
}

// Escape or the close box give no choice, and MHeard then asks the engine for nothing.
TEST_F(SettingsSheetTest, FindPortClosedWithoutAChoice) {
    f.dde.portReply = "2;PORT A;PORT B";
    f.Start();
    const std::function<void(QDialog*)> closings[] = {
        [](QDialog* picker) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(picker, &escape);
        },
        [](QDialog* picker) { picker->close(); },
    };
    for (const auto& close : closings) {
        // Emptied for each way of closing, so that what Start or the round before sent is not
        // counted.
        f.dde.pokes.clear();
        bool closed = false;
        QTimer::singleShot(0, [&] {
            auto* picker = qobject_cast<FINDPORT*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            // A row is selected first, so there is a choice that closing the picker has to throw
            // away.
            picker->List()->setCurrentRow(1);
            close(picker);
            closed = true;
        });
        f.Client().Command(CM_MHEARD);
        // A failed ASSERT in the lambda leaves only the lambda. This flag shows that the picker
        // did appear and was closed, without which an empty record list would prove nothing.
        EXPECT_TRUE(closed);
        EXPECT_TRUE(f.dde.Records().empty());
    }
    FINDPORT picker(&f.Frame(), f.Session().PortNames, f.Session().PortCount, 0);
    QTimer::singleShot(0, [&] { picker.close(); });
    EXPECT_EQ(picker.Execute(), FINDPORT_NONE);
}

}  // namespace
}  // namespace qim::test
