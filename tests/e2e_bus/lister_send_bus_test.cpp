// Mail sent from the lister's windows reaches the simulated BBS: a message written in the
// compose dialog and a file sent as 7PLUS parts by the real converter, queued in the
// "Send List", uploaded by the forwarder, their rows following the forwarder's status
// letters. The lister hears the converter and the forwarder on the session bus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTest>

#include "common/window_messages.h"
#include "lister/qt/compose_dialog.h"
#include "lister/qt/lister_app.h"
#include "lister/qt/lister_resources.h"
#include "lister/qt/send_dialog.h"
#include "platform/process.h"
#include "platform/qt/dbus_message_bus.h"
#include "platform/qt/widgets/common_dialogs.h"
#include "platform/qt/widgets/dialog_controls.h"
#include "tests/support/next_dialog.h"
#include "tests/support/qt_app_env.h"

namespace {

// The windows need a QApplication; made before the bus tests' own environment runs, it
// serves the whole program.
::testing::Environment* const kWidgets =
    ::testing::AddGlobalTestEnvironment(new qim::test::QtAppEnvironment<QApplication>("qimtest"));

}  // namespace

#include "tests/e2e_bus/bus_station.h"

namespace {

using namespace qim;
using e2e::BusStation;

// Answers the lister's boxes in the user's place: Yes, and every box kept.
class ListerBoxes : public ListerDialogs {
  public:
    // Keeps the text alone, without its caption. The 7PLUS test expects this list to stay empty,
    // so a box put up along the way shows as a failure there instead of waiting for a user.
    void ShowMessage(std::string_view text, std::string_view, BoxIcon) override {
        shown.emplace_back(text);
    }
    bool AskYesNo(std::string_view, std::string_view, BoxIcon) override { return true; }
    void PlaySoundAndWait(std::string_view) override {}
    std::vector<std::string> shown;
};

// Stands still at 5 March 2002, 21:07:00: tm_year counts from 1900 (102 is 2002) and tm_mon from 0
// (2 is March). MidLine spells out the same moment, so the two must be changed together.
class FixedClock : public ListerClock {
  public:
    std::tm LocalNow() const override {
        std::tm now{};
        now.tm_year = 102;
        now.tm_mon = 2;
        now.tm_mday = 5;
        now.tm_hour = 21;
        now.tm_min = 7;
        return now;
    }
};

using qim::test::OnNextDialog;

template <typename T>
T* Control(const QWidget* dialog, int id) {
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // the id in the message tells which control was not found.
    T* control = platform::FindControl<T>(dialog, id);
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// The lister of the station: its windows, hearing the station's programs on the bus.
class Lister {
  public:
    explicit Lister(const std::string& folder)
        : settings(Program::Lister, folder + "/QIMBBS.INI"),
          connection(qim::test::OwnConnection("lister")),
          bus(connection),
          forwarderConnection(qim::test::OwnConnection("forwarder")),
          forwarderBus(forwarderConnection) {
        // The app gets the addresses of the boxes and the clock, so both must outlive it; that is
        // why the destructor resets it by hand before the members go.
        app = std::make_unique<TQIMWINBBS>(settings, bus, &dialogs, &clock);
        app->InitMainWindow(false);
        app->InitInstance();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app->Frame()));
        app->Desktop()->setActiveSubWindow(app->Desktop()->SendChild());
        qim::test::RoundTrip(connection);
    }
    ~Lister() {
        // The window and the app go first, while the bus they use is still connected. The two
        // names are those given to OwnConnection in the constructor, and both tests in this
        // program use them in turn.
        app->Frame()->close();
        app.reset();
        QDBusConnection::disconnectFromBus("lister");
        QDBusConnection::disconnectFromBus("forwarder");
    }

    SNDVIEW* View() const { return app->Desktop()->SendView(); }
    int Rows() const { return View()->Model()->rowCount(); }
    // The pictures are compared pixel by pixel as QImage, since QPixmap has no comparison of its
    // own. `image` is an index into StatusImages.
    bool ShowsImage(int row, int image) const {
        const QPixmap shown =
            View()->Model()->index(row, 0).data(Qt::DecorationRole).value<QPixmap>();
        return shown.toImage() == StatusImages().At(image).toImage();
    }
    // What the forwarder posted since the last call goes out on the bus, as the forwarder
    // program would post it.
    void Relay(qim::test::RecordingBus& from) {
        // A message number means something only on the bus that gave it out. The recorded one is
        // turned back into its name, 0xC002 being names[2], and that name is registered again on
        // forwarderBus to get the number to post with.
        for (; relayed_ < from.posts.size(); ++relayed_) {
            const auto& post = from.posts[relayed_];
            const std::string& name = from.names[post.message - 0xC000];
            forwarderBus.Post(forwarderBus.RegisterMessage(name), post.wParam, post.lParam);
        }
    }

    // Declaration order matters: each bus is built on the connection declared just above it.
    Settings settings;
    ListerBoxes dialogs;
    FixedClock clock;
    QDBusConnection connection;
    platform::DbusMessageBus bus;
    QDBusConnection forwarderConnection;
    platform::DbusMessageBus forwarderBus;
    std::unique_ptr<TQIMWINBBS> app;

  private:
    // Index of the first recorded post not yet sent on. It is never set back, so every call must
    // pass the same recorder, and its list may only grow.
    std::size_t relayed_ = 0;
};

// The lines expected ahead of a message's own text. For number 7 the MID reads QQ9ZZZ_7, while the
// BID looked up at the BBS has the parts the other way round, 7_QQ9ZZZ.
std::string MidLine(int number) {
    return "\r\n[QIMwin-95.10] MID QQ9ZZZ_" + std::to_string(number) +
           "   Posted at: Tue Mar 05 21:07:00 2002 \r\n\r\n";
}

TEST(ListerSendBusTest, AWrittenMessageIsUploadedAndItsRowFollowsTheForwarder) {
    BusStation s;
    // Declared after the station and therefore destroyed before it, as its settings file is in the
    // station's folder.
    Lister lister(s.dir.path());
    s.Start();
    // Must be set up before the command, which returns only when the dialog is done: the new row
    // is checked straight after it. Call and BBS are typed in small letters to show that they
    // arrive in capitals.
    OnNextDialog<WRITEMESSAGEDIALOG>([](WRITEMESSAGEDIALOG* dialog) {
        QTest::keyClicks(Control<QLineEdit>(dialog, 103), "qq1aa");
        QTest::keyClicks(Control<QLineEdit>(dialog, 104), "ww");
        QTest::keyClicks(Control<QLineEdit>(dialog, 105), "Hello from the lister");
        QTest::keyClicks(dialog->Body(), "First line");
        QTest::keyClick(dialog->Body(), Qt::Key_Return);
        dialog->Body()->insertPlainText(QString::fromUtf8("Gr\u00fc\u00dfe"));
        dialog->CmOk();
    });
    ASSERT_TRUE(lister.app->Frame()->Command(CM_WRITEMSG));
    ASSERT_EQ(lister.Rows(), 1);
    const std::int32_t number = lister.View()->Core().RowNumber(0);
    EXPECT_TRUE(lister.ShowsImage(0, 5));

    s.win->BbsReadNow(READNOW_RESCAN);
    // The letters must come in this order, C and then B, and the row is checked at each one. Relay
    // runs after each wait because the lister hears nothing of the station's recorded posts
    // otherwise, and WaitFor is needed as the bus delivers them later.
    for (const auto& [status, image] : {std::pair{"C", 7}, {"B", 6}}) {
        ASSERT_TRUE(s.Run([&] { return BusStation::Statuses(SEND_INDEX_PATH) == status; }))
            << BusStation::Statuses(SEND_INDEX_PATH);
        lister.Relay(s.bus);
        EXPECT_TRUE(qim::test::WaitFor([&] { return lister.ShowsImage(0, image); })) << status;
    }
    const simbbs::BbsMailbox held = BusStation::Mailbox();
    const simbbs::BbsMessage* got = BusStation::HeldByBid(held, std::to_string(number) + "_QQ9ZZZ");
    ASSERT_NE(got, nullptr);
    // The umlaut and the sharp s arrive as the DOS bytes 0x81 and 0xE1. The last "e" has a literal
    // of its own because it is a hex digit and would be read as part of \xE1.
    EXPECT_EQ(BusStation::BodyOf(*got), MidLine(number) +
                                            "First line\r\nGr\x81\xE1"
                                            "e");
    EXPECT_EQ(got->title, "Hello from the lister");
    EXPECT_EQ(got->to, "QQ1AA");
    EXPECT_EQ(got->atBbs, "WW");
    EXPECT_EQ(got->from, "QQ9ZZZ");
    ASSERT_TRUE(s.RunToIdle());
}

TEST(ListerSendBusTest, AFileSentAsSevenPlusReachesTheBbsInItsParts) {
    BusStation s;
    std::string data;
    // The i / 97 term shifts the pattern, so that it does not simply repeat every 256 bytes: at i
    // = 97 the sum is 3007 + 1 = 3008, which gives the byte 0xC0. The size has to be enough for
    // more than one part, as asserted below.
    for (int i = 0; i < 20000; ++i) data += static_cast<char>((i * 31 + i / 97) & 0xFF);
    std::ofstream(s.dir.path() + "/DATA.BIN", std::ios::binary) << data;
    Lister lister(s.dir.path());
    s.Start();
    // The converter is the real one, started as the station starts it.
    std::vector<platform::Spawn> spawned;
    // The program word, argv[0], is dropped and the built converter's path used instead; the other
    // words pass unchanged. The process is detached, so the command returns without waiting for
    // the conversion.
    platform::SetSpawner([&spawned](const platform::Spawn& spawn) {
        spawned.push_back(spawn);
        QStringList args;
        for (std::size_t i = 1; i < spawn.argv.size(); ++i)
            args << QString::fromStdString(spawn.argv[i]);
        return QProcess::startDetached(QStringLiteral(QIM7PLUS_EXE), args);
    });
    platform::CommonDialogHooks hooks;
    hooks.openFile = [&s](const platform::OpenFileRequest&) {
        return platform::OpenFileResult{QString::fromStdString(s.dir.path() + "/DATA.BIN"), 0};
    };
    platform::SetCommonDialogHooks(hooks);
    OnNextDialog<SENDMESSAGEDIALOG>([](SENDMESSAGEDIALOG* dialog) {
        EXPECT_TRUE(Control<QRadioButton>(dialog, 117)->isChecked());
        QTest::keyClicks(Control<QLineEdit>(dialog, 103), "all");
        QTest::keyClicks(Control<QLineEdit>(dialog, 104), "ww");
        Control<QRadioButton>(dialog, 115)->setChecked(true);
        Control<QRadioButton>(dialog, 118)->setChecked(true);
        dialog->CmOk();
    });
    ASSERT_TRUE(lister.app->Frame()->Command(CM_SENDFILE));
    // The file question and the converter's start both happen inside the command, so the hooks can
    // go now. They refer to local variables of this test and must not outlive it.
    platform::SetCommonDialogHooks({});
    platform::SetSpawner({});
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].argv.size(), 3u);
    EXPECT_EQ(spawned[0].argv.back(), "-#");

    // The converter's SEPTAWIN makes the lister queue the parts it listed.
    ASSERT_TRUE(qim::test::WaitFor([&] { return lister.Rows() > 0; }, 30000));
    std::vector<std::string> titles;
    for (const INDEXREC& record : test::SessionFixture::Records(SEND_INDEX_PATH))
        titles.push_back(FieldText(record.Title));
    const int parts = static_cast<int>(titles.size());
    ASSERT_GT(parts, 1);
    // Parts count from 1 and the vector from 0. The names must also stand in the index in part
    // order.
    for (int part = 1; part <= parts; ++part)
        EXPECT_EQ(titles[static_cast<std::size_t>(part - 1)],
                  SevenPlusPartName("DATA", part, parts));
    EXPECT_FALSE(platform::FileExists("msg.tmp"));
    EXPECT_FALSE(platform::FileExists("7plus.fls"));
    EXPECT_TRUE(lister.dialogs.shown.empty());

    s.win->BbsReadNow(READNOW_RESCAN);
    // One letter per part, so three parts need "BBB"; a single part still waiting or refused keeps
    // the condition false.
    ASSERT_TRUE(s.Run([&] {
        return BusStation::Statuses(SEND_INDEX_PATH) ==
               std::string(static_cast<std::size_t>(parts), 'B');
    })) << BusStation::Statuses(SEND_INDEX_PATH);
    const simbbs::BbsMailbox held = BusStation::Mailbox();
    for (const INDEXREC& record : test::SessionFixture::Records(SEND_INDEX_PATH)) {
        const simbbs::BbsMessage* got =
            BusStation::HeldByBid(held, std::to_string(record.Number) + "_QQ9ZZZ");
        ASSERT_NE(got, nullptr) << record.Number;
        EXPECT_EQ(got->title, FieldText(record.Title));
        EXPECT_EQ(got->to, "ALL");
        // A part's title is also the name of its file in the current folder, so the text the BBS
        // holds is compared with that file, behind the MID line with the record's own number.
        EXPECT_EQ(BusStation::BodyOf(*got),
                  MidLine(record.Number) + test::ReadWholeFile(FieldText(record.Title)));
    }
    ASSERT_TRUE(s.RunToIdle());
}

}  // namespace
