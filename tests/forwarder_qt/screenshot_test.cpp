// Pictures of the windows a user sees: the main window with its panes, the settings
// sheet's four pages, FINDPORT and the about box. They go to $QIM_SCREENSHOT_DIR when set
// (for a person to look at), else into the test's folder; the test checks each was made.
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPixmap>

#include "common/qt/property_page.h"
#include "forwarder/qt/about_dialog.h"
#include "forwarder/qt/find_port.h"
#include "forwarder/qt/tterm.h"
#include "platform/profile.h"
#include "tests/forwarder_qt/widgets_test_env.h"
#include "tests/support/screenshot.h"

namespace qim::test {
namespace {

// A value in the variable wins over the test's own folder. mkpath makes missing parents too and
// accepts a folder that is already there, so both tests can write to the same one.
QString ShotDir(const TempDir& dir) {
    const char* wanted = std::getenv("QIM_SCREENSHOT_DIR");
    const QString path = wanted != nullptr ? QString::fromLocal8Bit(wanted)
                                           : QString::fromStdString(dir.path() + "/shots");
    QDir().mkpath(path);
    return path;
}

// Takes the name without its extension. It settles first, so callers can change text or size right
// before the call.
void Shoot(QWidget* widget, const QString& dir, const QString& name) {
    Settle();
    SaveScreenshot(widget, (dir + QLatin1Char('/') + name + QStringLiteral(".png")).toStdString());
}

TEST(ScreenshotTest, MainWindowSheetPagesPortPickerAndAbout) {
    ProgramFixture f;
    // The count comes first, then that many names, parted by semicolons. It has to be in place
    // before Start, which asks for the ports.
    f.dde.portReply = "2;PORT A (144.800);PORT B (432.675)";
    f.Start();
    const QString dir = ShotDir(f.dir);
    auto& s = f.Session();
    TTerm* pane = f.Client().PaneList().front();
    pane->AddText("01:Fm QQ9BBS To FBB Ctl UI^ pid=F0 [12:00:01]\r");
    pane->AddText("12345 B   2150 ALL   @WW     QQ7ABC 0101 Antenna test report\r");
    pane->AddText("01:Fm QQ9ZZZ To QQ9BBS-1 Ctl I00^ pid=F0 [12:00:05]\r");
    pane->AddText("[QIM-95.14-$]\r");
    pane->AddText("01:Fm QQ9BBS-1 To QQ9ZZZ Ctl I00 pid=F0 [12:00:06]\r");
    pane->AddText(":> Welcome to the BBS\r");
    pane->AddText("Port1>QQ7ABC    Mon Jan  6 10:00:00 2025  Mon Jan  6 12:00:00 2025\r");
    // A hex escape takes in every hex digit after it. Here a space, a t or a backslash follows
    // each one, so each stays a single byte.
    pane->AddText(std::string("Greek: \x80\x81\x82 437: \x82t\x82\r"));
    f.Client().SetStatusText("BBS:Read 12345 Antenna test report");
    f.Frame().resize(900, 560);
    Shoot(&f.Frame(), dir, QStringLiteral("main_window"));

    std::unique_ptr<TPropertySheet> sheet = f.Client().MakePropertySheet();
    sheet->Open();
    // In page order: the same index selects the page and names its picture.
    const char* names[] = {"page_monitor", "page_beacon", "page_radio", "page_scripts"};
    for (int i = 0; i < 4; ++i) {
        // Stops here on failure, or the previous page would be saved under this page's name.
        ASSERT_TRUE(sheet->SelectPage(i));
        Shoot(sheet.get(), dir, QString::fromLatin1(names[i]));
    }
    sheet->PressCancel();

    // Declared after the fixture, the picker is destroyed before the frame it is given. show
    // returns at once, so the picture can be taken while it is open.
    FINDPORT picker(&f.Frame(), s.PortNames, s.PortCount, 1);
    picker.show();
    Shoot(&picker, dir, QStringLiteral("findport"));
    picker.CmCancel();

    f.Client().CmAbout();
    ASSERT_NE(f.Client().About(), nullptr);
    Shoot(f.Client().About(), dir, QStringLiteral("about"));
}

TEST(ScreenshotTest, PanePerPortTiled) {
    ProgramFixture f;
    f.dde.portReply = "2;PORT A (144.800);PORT B (432.675)";
    // Written before Start, because the panes are made during the start.
    platform::WritePrivateProfileString("PACKET", "MULTIMONITOR", "1", f.IniPath());
    f.Start();
    const QString dir = ShotDir(f.dir);
    // One call can carry several lines, each ended by its own CR.
    f.Client().PaneList()[0]->AddText("01:Fm QQ9BBS To FBB Ctl UI^ pid=F0\r12346 P 800 QQ9ZZZ\r");
    f.Client().PaneList()[1]->AddText("01:Fm QQ7ABC To CQ Ctl UI^ pid=F0\rHello from port B\r");
    f.Frame().resize(900, 560);
    Settle();
    f.Frame().Command(24362);
    Shoot(&f.Frame(), dir, QStringLiteral("main_window_per_port"));
}

}  // namespace
}  // namespace qim::test
