// Pictures of the lister's windows with a populated index, for a person to look at:
// "BBS List" in both list kinds, the Folders, search, column-order and kill dialogs and
// the box of a file split into parts. They go to
// $QIM_SCREENSHOT_DIR, else to qimbbs-screens in the system's temp folder.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/record_bytes.h"
#include "lister/file_split.h"
#include "lister/lister_texts.h"
#include "lister/qt/compose_dialog.h"
#include "lister/qt/drag_list_dialog.h"
#include "lister/qt/folders_dialog.h"
#include "lister/qt/kill_dialog.h"
#include "lister/qt/lister_app.h"
#include "lister/qt/pane_list_window.h"
#include "lister/qt/pane_tree_window.h"
#include "lister/qt/prepare4send_dialog.h"
#include "lister/qt/search_dialog.h"
#include "lister/qt/send_dialog.h"
#include "lister/qt/send_list_window.h"
#include "tests/lister_qt/lister_qt_fixture.h"
#include "tests/support/screenshot.h"

namespace {

namespace fs = std::filesystem;
using namespace qim;

using qim::test::SaveScreenshot;
using qim::test::ShotFolder;

// Grabs the widget into ShotFolder() as name.png, replacing a picture of an earlier run with the
// same name. Only the file's size is checked, not what it shows: a file of 1000 bytes or less
// fails, and a missing one makes file_size throw, which gtest also counts as a failure.
void Save(QWidget* widget, const std::string& name) {
    const fs::path path = ShotFolder() / (name + ".png");
    SaveScreenshot(widget, path);
    EXPECT_GT(fs::file_size(path), 1000u) << path;
}

class ListerScreenshotTest : public qim::test::StationTest {
  protected:
    // The base goes first because it creates the station folders; the index and the message text
    // below are then written into BBS by relative path. A test that starts a lister finds them on
    // disk already.
    void SetUp() override {
        StationTest::SetUp();
        struct Header {
            const char* from;
            const char* to;
            const char* at;
            const char* title;
            char status;
            char mark;
        };
        const Header headers[] = {
            {"DL1ABC", "ALL", "WW", "New 7PLUS release for Linux", 'N', ' '},
            {"QQ9ZZZ", "QQ9ZZZ", "EU", "Re: antenna for 70 cm", 'R', '*'},
            {"DK2XY", "PACKET", "DL", "Node map of the region", 'G', '#'},
            {"F5ABC", "DX", "WW", "DX cluster spots 14 MHz", ' ', ' '},
            {"G4XYZ", "KEPS", "WW", "Orbital elements week 9", 'C', ' '},
            {"DJ7QQ", "SALE", "DL", "TNC and handheld for sale", 'K', '#'},
            {"OE1WWW", "ALL", "EU", "Contest calendar March", 'M', ' '},
            {"DL1ABC", "QIM", "DL", "QIM mail station tips", 'F', '#'},
            {"ON4AA", "HELP", "EU", "Help with the FBB forward", 'E', ' '},
            {"SM5XX", "WX", "WW", "Weather: storm warning North Sea", 'N', ' '},
            {"DK2XY", "QQ9ZZZ", "DL", "Your question about 7PLUS", 'N', '*'},
            {"I2ABC", "ALL", "WW", "Packet radio news, issue 12", 'R', ' '},
        };
        std::vector<INDEXREC> records;
        // Three rounds over the twelve headers give the numbers 4101 to 4136. Number 4135 is
        // offset 34, that is round 2, header 10: the question about 7PLUS from DK2XY. The .MSG
        // file written below must keep matching it if headers are added or moved.
        int number = 4101;
        for (int round = 0; round < 3; ++round)
            for (const Header& h : headers) {
                INDEXREC r;
                r.Number = number++;
                // The std::string makes this a comparison of text; two const char pointers would
                // compare addresses. Messages to QQ9ZZZ become 'P', the rest 'B'.
                r.Kind = h.to == std::string("QQ9ZZZ") ? 'P' : 'B';
                r.Status = h.status;
                r.Mark = h.mark;
                SetField(r.From, h.from);
                SetField(r.To, h.to);
                SetField(r.AtBbs, h.at);
                SetField(r.Title, h.title);
                // The number has already moved on by one here: record 4101 computes with 4102, so
                // 151774 % 6000 is 1774 and the size 2174. Sizes stay between 400 and 6399 and are
                // the same on each run, which keeps pictures comparable.
                r.Size = 400 + (number * 37) % 6000;
                // The rounds give 21:10, 21:22 and 21:34. A fourth would still fit with 21:46, a
                // sixth would pass minute 59.
                SetField(r.RcvDate, "21:" + std::to_string(10 + round * 12) + " 05MAR02");
                SetField(r.Date, "020304");
                records.push_back(r);
            }
        qim::test::WriteIndex("BBS/BBS.RCV", records);
        // Binary mode keeps the CR LF pairs as written on any platform. The stream is a temporary,
        // so the file is closed and complete at the end of this statement.
        std::ofstream("BBS/4135.MSG", std::ios::binary)
            << "R:020305/2107Z @:DB0ABC.#BAY.DEU.EU\r\nR:020305/2101Z @:DB0XYZ.#NRW.DEU.EU\r\n"
               "From: DK2XY\r\nTo  : QQ9ZZZ\r\n\r\nHello,\r\n\r\nthe 7PLUS files arrive in parts; "
               "the "
               "converter joins them\r\nonce every part is in.\r\n\r\n73 de DK2XY\r\n";
        // Colours are stored as decimal text with red in the lowest byte: 255 is pure red, and
        // 8421376 is 0x808000, half blue and half green.
        Write(Key::BbsMyCallColor, "255");
        Write(Key::BbsMyCountryColor, "8421376");  // teal
    }

    // Starts a whole lister on the station's files, shows the BBS list with a message selected,
    // and saves the frame. Settings a picture depends on must be written before the call, since
    // the lister is built in here. The function has to return void for the ASSERT, which on
    // failure leaves this helper and not the calling test.
    void ShootList(const char* name) {
        TQIMWINBBS lister(settings, bus, &dialogs, &clock);
        lister.InitMainWindow(false);
        lister.InitInstance();
        lister.Frame()->resize(1180, 760);
        lister.Desktop()->BbsChild()->showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(lister.Frame()));
        BBSVIEW* view = lister.Desktop()->BbsView();
        view->Tree()->setCurrentItem(view->Tree()->ItemOf(0));
        // Numbers running down from 4136 put 4135 in row 1, the message that has a text file.
        view->List()->SelectRow(1);
        // Lets pending repaints and posted events run, so that the picture shows the selection
        // just made.
        QCoreApplication::processEvents();
        Save(lister.Frame(), name);
        lister.Frame()->close();
    }

    // A fixture member, so it outlives the lister a test creates as a local and hands it to.
    qim::test::DeliveringBus bus;
};

// The list kind is not written, so this picture shows what the settings yield without it.
TEST_F(ListerScreenshotTest, BbsListDrawnByTheControl) {
    ShootList("bbs_list_kind0");
}

TEST_F(ListerScreenshotTest, BbsListDrawnByTheLister) {
    Write(Key::BbsListKind, "1");
    ShootList("bbs_list_kind1");
}

// Uses a bare view in place of a lister, just to get real folder, search and column data for the
// dialogs. They are opened with show(), not exec(), so the test goes on without anybody to close
// them.
TEST_F(ListerScreenshotTest, Dialogs) {
    BBSVIEW view(Hosts(), nullptr, [] { return true; });
    FOLDERREC folder = view.Core().Tree().ReadFolder(2);
    FOLDERSDIAL folders(nullptr, folder, true);
    folders.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&folders));
    Save(&folders, "folders_dialog");

    SearchStart start = view.Core().SearchCriteria({0});
    SEARCHDIAL search(nullptr, start.criteria, start.preset);
    search.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&search));
    Save(&search, "search_dialog");

    TDragListDial::OrderNames names = view.Core().Columns().OrderSlots();
    TDragListDial columns(nullptr, names);
    columns.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&columns));
    Save(&columns, "column_dialog");

    KILLDIAL kill(nullptr, lister_text::KillQuestion(4135), 3);
    kill.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&kill));
    Save(&kill, "kill_dialog");

    Prepare4SendDialog parts;
    parts.Open();
    // The text is set before the wait and the grab, or the picture would show the box without its
    // progress line.
    parts.SetText(SplitProgressText(2, 3, "photo.jpg", "picture", 20145, 50000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parts));
    Save(&parts, "prepare4send_box");
    parts.Close();
}

}  // namespace

// Stands after the unnamed namespace has closed; the fixture, Save and the using-directives stay
// visible to the end of the file.
TEST_F(ListerScreenshotTest, ComposeDialog) {
    std::string draft = "SEND\\11.TXT";
    OUTHEADER header;
    WRITEMESSAGEDIALOG compose(nullptr, draft, header, false);
    compose.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&compose));
    Save(&compose, "compose_new");

    // The quoted text must exist before the reply dialog is built on it. The stream takes a path
    // with '/', while the dialog is given the DOS form with a backslash.
    std::ofstream("SEND/DK2XY.TXT", std::ios::binary)
        << ">Hello,\r\n>\r\n>the 7PLUS files arrive in parts; the converter joins them\r\n"
           ">once every part is in.\r\n>\r\n>73 de DK2XY\r\n";
    std::string reply = "SEND\\DK2XY.TXT";
    SetField(header.To, "DK2XY");
    SetField(header.AtBbs, "DB0ABC.#BAY.DEU.EU");
    SetField(header.Title, "RE:Your question about 7PLUS");
    WRITEMESSAGEDIALOG answer(nullptr, reply, header, true);
    answer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&answer));
    Save(&answer, "compose_reply");
}

TEST_F(ListerScreenshotTest, SendDialogAndSendList) {
    OUTHEADER header;
    SendKind kind = SEND_KIND_BINARY;
    SENDMESSAGEDIALOG send(nullptr, "/home/op/photos/antenna.jpg", header, kind);
    send.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&send));
    Save(&send, "send_dialog");

    const struct {
        const char* to;
        const char* at;
        const char* title;
        char status;
    } queued[] = {
        {"ALL", "WW", "Club meeting on Friday", 'B'},
        {"DK2XY", "DB0ABC", "RE:Your question about 7PLUS", 'B'},
        {"ALL", "EU", "ANTENNA.P01", 'B'},
        {"ALL", "EU", "ANTENNA.P02", 'B'},
        {"ALL", "EU", "ANTENNA.P03", 'E'},
        {"QQ1AA", "QQ9BBS", "QIM#logbook.adi", 'K'},
        {"SALE", "DL", "Handheld for sale", 'C'},
        {"ALL", "WW", "Beacon times this week", 'A'},
        {"F5ABC", "F6ZZZ", "RE:DX cluster spots 14 MHz", 'A'},
        {"WX", "EU", "Storm report from the coast", 'A'},
        {"QQ2BB", "QQ9BBS", "Schedule for the 70 cm net", 'K'},
        {"ALL", "WW", "New node on the hill", 'A'},
    };
    std::vector<INDEXREC> records;
    int number = 11;
    for (const auto& q : queued) {
        INDEXREC r;
        r.Number = number++;
        r.Kind = 'B';
        r.Status = q.status;
        r.Mark = ' ';
        SetField(r.To, q.to);
        // Right-aligns the route in six characters and cuts longer ones: "WW" becomes four blanks
        // and WW, "DB0ABC" stays whole. With the terminating zero that takes seven of the eight
        // bytes.
        char route[8];
        std::snprintf(route, sizeof route, "%6.6s", q.at);
        SetField(r.AtBbs, route);
        SetField(r.From, "QQ9ZZZ");
        SetField(r.Title, q.title);
        r.Size = 300 + (number * 137) % 4000;
        // The number is already one ahead: record 11 computes with 12 and gets 02:10. Hours stay
        // within 00 to 09 and minutes within 10 to 15, so the time is valid for any number.
        SetField(r.RcvDate, "0" + std::to_string(number % 10) + ":1" + std::to_string(number % 6) +
                                " 05MAR24");
        SetField(r.Date, "######");
        records.push_back(r);
    }
    qim::test::WriteIndex("SEND/BBS.SND", records);
    TQIMWINBBS lister(settings, bus, &dialogs, &clock);
    lister.InitMainWindow(false);
    lister.InitInstance();
    lister.Frame()->resize(1000, 640);
    lister.Desktop()->SendChild()->showMaximized();
    // The BBS window shares this desktop, so the send list is made the active one before the
    // picture.
    lister.Desktop()->setActiveSubWindow(lister.Desktop()->SendChild());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(lister.Frame()));
    // The send list has its highest number on top, so of 11 to 22 this selects 20, the storm
    // report.
    lister.Desktop()->SendView()->List()->selectRow(2);
    QCoreApplication::processEvents();
    Save(lister.Frame(), "send_list");
    lister.Frame()->close();
}
