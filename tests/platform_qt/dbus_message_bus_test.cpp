/*
 * Checks the D-Bus message bus with several connections inside one test program and then with
 * separate helper processes. A post leaves one bus and comes back through the event loop to the
 * handlers, which record the message number and both parameters for comparison. Registrations have
 * to reach the bus daemon before a post, so the tests make a round trip or wait for a ready line
 * first.
 */
#include "platform/qt/dbus_message_bus.h"

#include <QProcess>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/window_messages.h"
#include "platform/qt/bus_names.h"
#include "tests/platform_qt/qt_test_env.h"

namespace {

using qim::test::OwnConnection;
using qim::test::RoundTrip;
using qim::test::WaitFor;
using Heard = std::tuple<unsigned, std::uint32_t, std::int32_t>;

// The connection is declared before the bus because members are built in declaration order and the
// bus takes it. The handler captures this, so a Listener must stay at the address where it was
// built.
struct Listener {
    explicit Listener(const QString& name) : connection(OwnConnection(name)), bus(connection) {
        bus.SetHandler(
            [this](unsigned m, std::uint32_t w, std::int32_t l) { heard.emplace_back(m, w, l); });
    }
    QDBusConnection connection;
    platform::DbusMessageBus bus;
    std::vector<Heard> heard;
};

TEST(MessageBusTest, PostReachesEveryProgramThatRegisteredTheName) {
    Listener lister("lister"), forwarder("forwarder"), converter("converter");
    const unsigned update = forwarder.bus.RegisterMessage(qim::BBSLISTUPDATE);
    // The lower-case spelling must name the same message.
    const unsigned listed = lister.bus.RegisterMessage("bbslistupdate");
    lister.bus.RegisterMessage(qim::SEPTAWIN);
    converter.bus.RegisterMessage(qim::SEPTAWIN);
    EXPECT_NE(update, 0u);
    EXPECT_EQ(forwarder.bus.RegisterMessage(qim::BBSLISTUPDATE), update);
    // Without this a post could overtake another connection's registration and be lost to it.
    for (Listener* l : {&lister, &forwarder, &converter}) RoundTrip(l->connection);

    EXPECT_TRUE(forwarder.bus.Post(update, qim::LISTUPDATE_SEND, -7));
    ASSERT_TRUE(WaitFor([&] { return lister.heard.size() == 1 && forwarder.heard.size() == 1; }));
    EXPECT_EQ(lister.heard[0], Heard(listed, 3, -7));
    EXPECT_EQ(forwarder.heard[0], Heard(update, 3, -7));  // its own post too
    // The converter never registered the name, so it does not hear it.
    const unsigned septa = converter.bus.RegisterMessage(qim::SEPTAWIN);
    // The lister registered both names, so its count goes to 2, while the forwarder registered
    // only the first and stays at 1.
    converter.bus.Post(septa, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return converter.heard.size() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return lister.heard.size() == 2; }));
    EXPECT_EQ(forwarder.heard.size(), 1u);
    qim::test::Settle({&lister.connection, &forwarder.connection, &converter.connection});
    for (const char* name : {"lister", "forwarder", "converter"}) {
        QDBusConnection::disconnectFromBus(name);
    }
}

TEST(MessageBusTest, UnregisteredNumberCannotBePosted) {
    Listener alone("alone");
    EXPECT_FALSE(alone.bus.Post(0xC000, 0, 0));
    EXPECT_EQ(alone.bus.RegisterMessage(""), 0u);
    QDBusConnection::disconnectFromBus("alone");
}

TEST(MessageBusTest, AnotherStationDoesNotHear) {
    Listener here("here");
    const std::string own = platform::BusSuffix();
    ::setenv("QIM_BUS_SUFFIX", (own + "other").c_str(), 1);
    // Built while the changed suffix is in force. The variable is restored before any name is
    // registered, so the test relies on the suffix being read during construction.
    Listener there("there");
    ::setenv("QIM_BUS_SUFFIX", own.c_str(), 1);
    const unsigned hereNumber = here.bus.RegisterMessage(qim::BBSREADNOW);
    there.bus.RegisterMessage(qim::BBSREADNOW);
    RoundTrip(there.connection);
    here.bus.Post(hereNumber, qim::READNOW_RESCAN, 0);
    ASSERT_TRUE(WaitFor([&] { return here.heard.size() == 1; }));
    // The sender has its own copy by now, and a reply on the other connection comes after anything
    // the daemon sent there earlier, so an empty list means silence and not a late delivery.
    RoundTrip(there.connection);
    QCoreApplication::processEvents();
    EXPECT_TRUE(there.heard.empty());
    qim::test::Settle({&here.connection, &there.connection});
    QDBusConnection::disconnectFromBus("here");
    QDBusConnection::disconnectFromBus("there");
}

class Peer {
  public:
    explicit Peer(int posts) {
        process_.setProgram(QIM_BUS_PEER);
        process_.setArguments({QString::number(posts), "BBSLISTUPDATE", "YESQIMFWD"});
        process_.start();
    }
    ~Peer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    bool WaitReady() {
        return process_.waitForReadyRead(20000) && process_.readLine() == "READY\n";
    }
    // Needs WaitReady first, which takes the READY line out of the output. Waiting for the exit
    // also makes ExitCode meaningful.
    std::string Output() {
        process_.waitForFinished(20000);
        return process_.readAllStandardOutput().toStdString();
    }
    int ExitCode() const { return process_.exitCode(); }

  private:
    QProcess process_;
};

TEST(MessageBusTest, PostFromOneProcessReachesTwoOthers) {
    Peer second(2), third(2);
    ASSERT_TRUE(second.WaitReady());
    ASSERT_TRUE(third.WaitReady());
    platform::DbusMessageBus bus;
    const unsigned update = bus.RegisterMessage(qim::BBSLISTUPDATE);
    const unsigned yes = bus.RegisterMessage(qim::YESQIMFWD);
    const unsigned nobody = bus.RegisterMessage("NOBODYLISTENS");
    EXPECT_TRUE(bus.Post(nobody, 1, 1));  // lost without error
    EXPECT_TRUE(bus.Post(update, qim::LISTUPDATE_NEW, 1234));
    EXPECT_TRUE(bus.Post(yes, 0, 0));
    const std::string expected = "BBSLISTUPDATE 0 1234\nYESQIMFWD 0 0\n";
    EXPECT_EQ(second.Output(), expected);
    EXPECT_EQ(third.Output(), expected);
    EXPECT_EQ(second.ExitCode(), 0);
}

}  // namespace
