/*
 * Runs PrepareOutgoingMsg against the real progress dialog and checks what a user would see while
 * it works. The preparation is one blocking call, so a wrapper passes each progress call on to the
 * dialog and notes its state straight afterwards; the tests read these notes once the call has
 * returned. The fixture leaves the message counter at 41, which makes 42 the number a successful
 * run takes.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <filesystem>
#include <fstream>

#include "common/msg_counter.h"
#include "common/record_bytes.h"
#include "lister/outgoing_message.h"
#include "lister/qt/prepare_dialog.h"
#include "tests/lister_qt/lister_qt_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace qim;

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
  public:
    int paints = 0;
    // Only counts: the event goes on to the base class, which does not consume it, so the widget
    // still paints.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Passes every call to the real dialog and notes what it showed after each.
class WatchedDialog : public PrepareProgress {
  public:
    // Finds the bar by its object name, which the dialog must have given it by the end of its
    // constructor. The filter sits on the bar and not on the dialog, so only the bar's own
    // repaints count.
    WatchedDialog() {
        dialog.findChild<QProgressBar*>("progress101")->installEventFilter(&counter);
    }
    void Open() override {
        dialog.Open();
        Note();
    }
    void SetDetails(std::string_view lines) override {
        dialog.SetDetails(lines);
        Note();
    }
    void SetStep(std::string_view step) override {
        dialog.SetStep(step);
        Note();
    }
    void SetPosition(int percent) override {
        dialog.SetPosition(percent);
        Note();
    }
    void Close() override {
        dialog.Close();
        Note();
    }
    // Runs after the forwarded call, and adds one entry to each list, so index i means the same
    // call in all three. The paint count is a running total, not the paints of one call.
    void Note() {
        visible.push_back(dialog.isVisible());
        steps.push_back(dialog.Step().toStdString());
        paints.push_back(counter.paints);
    }

    PrepareMsgDialog dialog;
    PaintCounter counter;
    std::vector<bool> visible;
    std::vector<std::string> steps;
    std::vector<int> paints;  // of the progress bar, after each call
};

class PrepareDialogTest : public qim::test::StationTest {
  protected:
    void SetUp() override {
        StationTest::SetUp();
        ASSERT_TRUE(EnsureMsgCounter(10));
        // Overwrites the counter's starting value, so the expected file name does not depend on
        // it.
        ASSERT_TRUE(WriteMsgCounter(41));
        std::ofstream("TEXT.TXT", std::ios::binary) << "Hello\r\nWorld\r\n";
        // Lower case on purpose: the first test expects the destination and BBS in capitals in the
        // dialog.
        SetField(header.To, "ab1cd");
        SetField(header.AtBbs, "ww");
        SetField(header.Title, "Caf\x82 news");  // DOS 437: e acute
        SetField(header.From, "qq9zzz");
        header.Type = 'P';
    }
    bool Prepare() {
        return PrepareOutgoingMsg("TEXT.TXT", header, {settings, watched, dialogs, clock});
    }

    WatchedDialog watched;
    OUTHEADER header;
};

TEST_F(PrepareDialogTest, TheDialogShowsEachStepAndGoesAtTheEnd) {
    ASSERT_TRUE(Prepare());
    EXPECT_TRUE(fs::exists("SEND/42.OUT"));
    PrepareMsgDialog& dialog = watched.dialog;
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Prepare Message");
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.Details().toStdString(), "Destination:AB1CD\nBBS:WW\nTitle:Caf\u00e9 news");
    EXPECT_EQ(dialog.Step().toStdString(), "Build The TX Msg File");
    EXPECT_EQ(dialog.Position(), 100);
    EXPECT_EQ(dialog.findChild<QProgressBar*>("progress101")->maximum(), 100);
    EXPECT_TRUE(dialog.findChild<QLabel*>("static201")->alignment() & Qt::AlignHCenter);
    // Shown from the first call to the last, hidden after it.
    ASSERT_GE(watched.visible.size(), 3u);
    EXPECT_TRUE(
        std::all_of(watched.visible.begin(), watched.visible.end() - 1, [](bool v) { return v; }));
    EXPECT_FALSE(watched.visible.back());
    // An intermediate step that later text has replaced by the time Prepare returns, so only the
    // notes can show it.
    EXPECT_NE(std::find(watched.steps.begin(), watched.steps.end(), "Compress Msg"),
              watched.steps.end());
}

// The preparation does not return to the event loop until it ends: the dialog paints
// itself as it comes up and at every change, not only afterwards.
TEST_F(PrepareDialogTest, TheDialogPaintsWhileThePreparationRuns) {
    ASSERT_TRUE(Prepare());
    ASSERT_GE(watched.paints.size(), 3u);
    EXPECT_GE(watched.paints.front(), 1);  // on Open
    // Stops before the last entry, which belongs to Close and needs no paint; with five entries, i
    // runs from 1 to 3.
    for (std::size_t i = 1; i + 1 < watched.paints.size(); ++i) {
        EXPECT_GT(watched.paints[i], watched.paints[i - 1]) << "call " << i;
    }
}

// A destination that starts with a blank is refused even though a call follows it. The refusal
// uses up no number: the counter stays at 41 and no 42.OUT appears.
TEST_F(PrepareDialogTest, ABlankDestinationClosesTheDialogAtOnce) {
    SetField(header.To, " AB1CD");
    EXPECT_FALSE(Prepare());
    EXPECT_FALSE(watched.dialog.isVisible());
    EXPECT_EQ(ReadMsgCounter(), 41);
    EXPECT_FALSE(fs::exists("SEND/42.OUT"));
    EXPECT_EQ(watched.dialog.Details().toStdString(), "             ");
}

}  // namespace
