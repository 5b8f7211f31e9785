/*
 * Drives a ListerShell with numbered frame messages from a fake bus and checks the ShellEvent each
 * one gives back. The fixture makes the folders, writes an index of three records, registers the
 * message names and then attaches a filled message list and a fake send list. An update test
 * appends to the index file first and posts afterwards, since new rows come from the file and not
 * from the message. The last test stands apart: it writes window states to the settings and reads
 * them back.
 */
#include "lister/lister_shell.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/station_setup.h"
#include "common/window_messages.h"
#include "platform/profile.h"
#include "tests/lister/lister_fakes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace qim;
using qim::test::Record;
using Kind = ShellEvent::Kind;

class FakeSendList : public SendListHooks {
  public:
    void RefreshMsg(std::int32_t number) override { refreshed.push_back(number); }
    void Queue7PlusParts() override { ++queued; }
    std::vector<std::int32_t> refreshed;
    int queued = 0;
};

class ListerShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(CreateStationFolders(kListerFolders));
        qim::test::WriteIndex("BBS/BBS.RCV", {Record(101), Record(102), Record(103)});
        shell.RegisterFrameMessages();
        shell.SetupDesktop();
        ASSERT_TRUE(list.Open());
        list.FillList();
        shell.SetBbsList(&list);
        shell.SetSendList(&sendList);
    }

    ShellEvent Post(std::string_view name, std::uint32_t wParam, std::int32_t lParam) {
        return shell.OnMessage(bus.Number(name), wParam, lParam);
    }

    // Members are destroyed in reverse order: the shell goes first, while the bus, the list and
    // the send list it was given still exist, and the folder goes last.
    qim::test::TempDir dir;
    qim::test::FakeBus bus;
    qim::test::FakeStatus status;
    qim::test::FakeDialogs dialogs;
    MessageList list{status, dialogs};
    FakeSendList sendList;
    ListerShell shell{bus};
};

TEST_F(ListerShellTest, StartMakesTheFoldersAndAsksForTheForwarderOnce) {
    for (const char* folder : {"BBS", "HTML", "SEND", "BBS/FILES"})
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    // Both setup calls of the fixture have run by now and together posted a single question.
    EXPECT_EQ(bus.posts, (std::vector<qim::test::FakeBus::Posted>{{"ISQIMFWDACTIVE", 0, 0}}));
    EXPECT_FALSE(shell.ForwarderSeen());
    EXPECT_TRUE(shell.PostReadNow(READNOW_RESCAN));
    EXPECT_EQ(bus.posts.back(), (qim::test::FakeBus::Posted{"BBSREADNOW", 0, 0}));
}

TEST_F(ListerShellTest, ListUpdateCases) {
    qim::test::AppendIndex("BBS/BBS.RCV", {Record(104), Record(105), Record(106)});
    // The message carries no count. The 3 comes from the records found in the index, so the second
    // post, with nothing appended, gives None.
    ShellEvent event = Post(BBSLISTUPDATE, LISTUPDATE_NEW, 0);
    EXPECT_EQ(event.kind, Kind::RowsAdded);
    EXPECT_EQ(event.count, 3);
    EXPECT_EQ(list.RowCount(), 6);
    EXPECT_EQ(Post(BBSLISTUPDATE, LISTUPDATE_NEW, 0).kind, Kind::None);
    EXPECT_EQ(list.RowCount(), 6);

    // An unknown kind of update is ignored, even with a number that has a row.
    EXPECT_EQ(Post(BBSLISTUPDATE, 2, 104).kind, Kind::None);
    EXPECT_EQ(list.RowCount(), 6);

    event = Post(BBSLISTUPDATE, LISTUPDATE_MSG, 104);
    EXPECT_EQ(event.kind, Kind::RowChanged);
    // Rows run newest first: 106 is row 0, 105 is row 1, 104 is row 2.
    EXPECT_EQ(event.row, 2);
    EXPECT_EQ(Post(BBSLISTUPDATE, LISTUPDATE_MSG, 999).kind, Kind::None);

    event = Post(BBSLISTUPDATE, LISTUPDATE_SEND, 42);
    EXPECT_EQ(event.kind, Kind::SendRowChanged);
    EXPECT_EQ(sendList.refreshed, (std::vector<std::int32_t>{42}));

    EXPECT_EQ(Post(SEPTAWIN, 0, 0).kind, Kind::SeptaWin);
    EXPECT_EQ(sendList.queued, 1);
}

TEST_F(ListerShellTest, NoRowsAreAddedWhileAFilterIsShown) {
    list.SetFilterShown(true);
    qim::test::AppendIndex("BBS/BBS.RCV", {Record(104)});
    EXPECT_EQ(Post(BBSLISTUPDATE, LISTUPDATE_NEW, 104).kind, Kind::None);
    EXPECT_EQ(list.RowCount(), 3);
}

TEST_F(ListerShellTest, AnAnswerOrAnyListUpdateShowsAForwarder) {
    EXPECT_EQ(Post(YESQIMFWD, 0, 0).kind, Kind::ForwarderAnswered);
    EXPECT_TRUE(shell.ForwarderAnswered());
    EXPECT_TRUE(shell.ForwarderSeen());

    ListerShell other(bus);
    other.RegisterFrameMessages();
    EXPECT_EQ(other.OnMessage(bus.Number(BBSREADNOW), 0, 0).kind, Kind::None);
    EXPECT_FALSE(other.ForwarderSeen());
    // Code 7 is no known update and this shell has no lists attached, yet the message alone shows
    // that a forwarder runs. It does not count as an answer.
    other.OnMessage(bus.Number(BBSLISTUPDATE), 7, 0);
    EXPECT_FALSE(other.ForwarderAnswered());
    EXPECT_TRUE(other.ForwarderSeen());
}

TEST(ShowStates, DefaultsAndRoundTrip) {
    qim::test::TempDir dir;
    const Settings settings = qim::test::TestSettings();
    const ShowStates fresh = ReadShowStates(settings);
    EXPECT_EQ(fresh.main, 1);
    EXPECT_EQ(fresh.sendList, 1);
    EXPECT_EQ(fresh.bbsList, 1);
    EXPECT_TRUE(fresh.bbsListActive);
    // The values read back below differ from the defaults, so a write without effect would show.
    ASSERT_TRUE(WriteShowStates(settings, {1, 2, 3, false}));
    EXPECT_EQ(platform::GetPrivateProfileString("WINDOWBBS", "ACTIVE", "", 10, settings.iniPath()),
              "0");
    const ShowStates back = ReadShowStates(settings);
    EXPECT_EQ(back.sendList, 2);
    EXPECT_EQ(back.bbsList, 3);
    EXPECT_FALSE(back.bbsListActive);
}

}  // namespace
