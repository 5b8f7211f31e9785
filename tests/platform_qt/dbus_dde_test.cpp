/*
 * Checks DDE conversations carried over D-Bus: the mapping of service names to bus names, then the
 * server and client classes talking to each other over two connections in one process. The
 * fixture's Handler answers as the service and records what reaches it, while OnEvent records what
 * reaches the client. Replies and events move only while an event loop runs, so the tests wait
 * with WaitFor, or inside a synchronous call. Some tests speak raw D-Bus messages or use a silent
 * server, to reach cases the two classes would not produce together.
 */
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QTimer>
#include <map>
#include <string>
#include <vector>

#include "platform/qt/bus_names.h"
#include "platform/qt/dbus_dde_client.h"
#include "platform/qt/dbus_dde_server.h"
#include "tests/platform_qt/qt_test_env.h"

namespace {

using platform::DdeConv;
using platform::DdeError;
using platform::DdeEvent;
using platform::DdeEventKind;
using qim::test::OwnConnection;
using qim::test::WaitFor;
using Bytes = std::vector<std::uint8_t>;

Bytes B(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

TEST(BusNamesTest, ServiceNamesMapByOneRule) {
    struct Case {
        const char* service;
        const char* suffix;
        const char* name;
    };
    // Characters other than ASCII letters and digits become an underscore and two hex digits, so a
    // space turns into _20. The underscore itself becomes _5F, which keeps two different names
    // from mapping to one. A digit is escaped only at the start of an element, where D-Bus names
    // do not allow it: 9lives gives _39lives.
    const Case cases[] = {
        {"QQ9ZZZ Packet Engine Server", "", "org.qim.Dde.QQ9ZZZ_20Packet_20Engine_20Server"},
        {"QQ9ZZZ Packet Engine Server", "t42", "org.qim.Dde.QQ9ZZZ_20Packet_20Engine_20Server.t42"},
        {"9lives", "", "org.qim.Dde._39lives"},
        {"a_b.c", "7", "org.qim.Dde.a_5Fb_2Ec._37"},
        {"\xE4", "", "org.qim.Dde._E4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::DdeBusName(c.service, c.suffix), std::optional<std::string>(c.name));
    }
    EXPECT_FALSE(platform::DdeBusName("", ""));
    // The prefix "org.qim.Dde." has 12 characters, so 243 more reach the D-Bus limit of 255 and
    // 244 exceed it.
    EXPECT_TRUE(platform::DdeBusName(std::string(243, 'x'), ""));
    EXPECT_FALSE(platform::DdeBusName(std::string(244, 'x'), ""));
    EXPECT_EQ(platform::StationPath(""), "/org/qim/Station");
    // Elements of an object path may begin with a digit, so the 1 stays as it is and only the
    // hyphen is escaped.
    EXPECT_EQ(platform::StationPath("1-x"), "/org/qim/Station/1_2Dx");
}

TEST(BusNamesTest, SuffixComesFromTheEnvironment) {
    // The process id in the suffix keeps test programs running side by side from claiming the same
    // bus names.
    EXPECT_EQ(platform::BusSuffix(), "t" + std::to_string(::getpid()));
    EXPECT_EQ(platform::DdeBusName("S"), "org.qim.Dde.S.t" + std::to_string(::getpid()));
}

// A service that records what its clients do and answers as told.
class Handler : public platform::DdeServerHandler {
  public:
    std::vector<std::string> topics = {"HUMAN", "DATA"};
    std::vector<std::pair<DdeConv, std::string>> connects;
    std::vector<DdeConv> disconnects;
    std::vector<std::string> advises;
    std::vector<std::pair<std::string, Bytes>> pokes;
    bool refusePokes = false;
    // Called after the poke is recorded and before it is answered, which lets a test act while the
    // client is still waiting.
    std::function<void(DdeConv)> duringPoke;

    // Only accepted conversations are recorded, so the position in connects is the order of
    // successful connects; ServerConv depends on that.
    bool OnConnect(DdeConv conv, std::string_view topic) override {
        for (const auto& known : topics) {
            if (known == topic) {
                connects.emplace_back(conv, std::string(topic));
                return true;
            }
        }
        return false;
    }
    void OnDisconnect(DdeConv conv) override { disconnects.push_back(conv); }
    bool OnAdviseStart(DdeConv, std::string_view item) override {
        advises.emplace_back(item);
        return item != "NOSUCH";
    }
    // The bytes are copied because the span only refers to data owned by the caller. The poke is
    // recorded even when it is then refused.
    bool OnPoke(DdeConv conv, std::string_view item, std::span<const std::uint8_t> data) override {
        pokes.emplace_back(std::string(item), Bytes(data.begin(), data.end()));
        if (duringPoke) duringPoke(conv);
        return !refusePokes;
    }
    // Any item but PORTS gives no value, which the client sees as NotProcessed.
    std::optional<Bytes> OnRequest(DdeConv, std::string_view item) override {
        if (item == "PORTS") return B("2;A;B");
        return std::nullopt;
    }
};

// Joins one server and one client, each on its own bus connection, so that what they exchange
// really passes through the bus. The members fill up as events arrive, and the tests compare them
// afterwards.
class DdeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Qt keeps connections by name for the whole process, so a running number gives every test
        // fresh ones.
        static int n = 0;
        const QString id = QString::number(++n);
        serverBus_ = std::make_unique<QDBusConnection>(OwnConnection("server" + id));
        clientBus_ = std::make_unique<QDBusConnection>(OwnConnection("client" + id));
        server = std::make_unique<platform::DbusDdeServer>(*serverBus_);
        client = std::make_unique<platform::DbusDdeClient>(*clientBus_);
        ASSERT_TRUE(server->Register("Test Service", handler));
        // Has to come before the string handles below, since CreateStringHandle returns 0 on a
        // client that is not initialized.
        ASSERT_NE(client->Initialize([this](const DdeEvent& e) { return OnEvent(e); }), 0u);
        service = client->CreateStringHandle("Test Service");
        human = client->CreateStringHandle("HUMAN");
        data = client->CreateStringHandle("DATA");
        item = client->CreateStringHandle("MONDATA");
    }
    // The client goes first, and what it still sends is allowed to settle while the server exists.
    // The connections are closed last because both objects work on them.
    void TearDown() override {
        client.reset();
        Settle();
        server.reset();
        Settle();
        QDBusConnection::disconnectFromBus(serverBus_->name());
        QDBusConnection::disconnectFromBus(clientBus_->name());
    }
    void Settle() { qim::test::Settle({serverBus_.get(), clientBus_.get()}); }
    // Receives every event of the client. Data is fetched in two steps, the size first and then
    // the bytes into a buffer of that size.
    bool OnEvent(const DdeEvent& event) {
        events.push_back(event.kind);
        if (event.kind == DdeEventKind::AdviseData) {
            Bytes bytes(event.data->Size());
            event.data->GetData(bytes);
            received.emplace_back(event.itemName, bytes);
            EXPECT_EQ(event.item, item);  // the handle of the name, whatever its case
        } else if (event.kind == DdeEventKind::Disconnect) {
            ended.push_back(event.conv);
        }
        // This answer tells the client whether the data was taken; tests set take to false to
        // refuse it.
        return take;
    }
    // Gives the server's handle for the i-th accepted conversation, counted from 0. The two sides
    // number conversations separately, so a client handle must not be passed to the server. With
    // no such conversation, at() throws.
    DdeConv ServerConv(std::size_t i) const { return handler.connects.at(i).first; }
    // From here on the server advises "meanwhile" while it handles a poke, and a timer
    // due at once sets `timerFired` as soon as the event loop runs.
    void BusyDuringPokes() {
        // The advise reaches the client only if the test has started an advise loop on MONDATA
        // beforehand.
        handler.duringPoke = [this](DdeConv serverConv) {
            server->Advise(serverConv, "MONDATA", B("meanwhile"));
        };
        QTimer::singleShot(0, &timerScope, [this] { timerFired = true; });
    }
    bool timerFired = false;
    QObject timerScope;  // a timer still due when the test ends goes with it

    std::unique_ptr<QDBusConnection> serverBus_;
    std::unique_ptr<QDBusConnection> clientBus_;
    Handler handler;
    std::unique_ptr<platform::DbusDdeServer> server;
    std::unique_ptr<platform::DbusDdeClient> client;
    // The handles are valid for this client only and are filled in by SetUp.
    platform::DdeString service = 0, human = 0, data = 0, item = 0;
    std::vector<DdeEventKind> events;
    std::vector<std::pair<std::string, Bytes>> received;
    std::vector<DdeConv> ended;
    bool take = true;
};

TEST_F(DdeTest, ConversationCarriesPokesRequestsAndAdvise) {
    const DdeConv conv = client->Connect(service, human);
    ASSERT_NE(conv, 0u);
    EXPECT_EQ(server->Topic(ServerConv(0)), "HUMAN");
    EXPECT_TRUE(client->StartAdvise(conv, item, false, 1000));
    EXPECT_TRUE(client->Poke(conv, item, B("rec\0"), 1000));
    ASSERT_EQ(handler.pokes.size(), 1u);
    EXPECT_EQ(handler.pokes[0], (std::pair<std::string, Bytes>{"MONDATA", B("rec\0")}));
    EXPECT_EQ(client->Request(conv, client->CreateStringHandle("PORTS"), 1000), B("2;A;B"));

    for (const char* text : {"one", "two", "three"}) {
        // The item is written in lower case here and still finds the loop started for MONDATA.
        EXPECT_TRUE(server->Advise(ServerConv(0), "mondata", B(text)));
    }
    ASSERT_TRUE(WaitFor([&] { return received.size() == 3; }));
    EXPECT_EQ(received[0].second, B("one"));
    EXPECT_EQ(received[2].second, B("three"));
    // No loop was started for INFODATA, so the server has nobody to send to and says so.
    EXPECT_FALSE(server->Advise(ServerConv(0), "INFODATA", B("no loop")));
}

TEST_F(DdeTest, RefusalsAndMissingPartners) {
    // The service exists but its handler refuses the topic; two lines below no such service is on
    // the bus. The client reports the same error for both.
    EXPECT_EQ(client->Connect(service, client->CreateStringHandle("NOTOPIC")), 0u);
    EXPECT_EQ(client->LastError(), DdeError::NoConversation);
    EXPECT_EQ(client->Connect(client->CreateStringHandle("Nobody Here"), human), 0u);
    EXPECT_EQ(client->LastError(), DdeError::NoConversation);

    const DdeConv conv = client->Connect(service, human);
    ASSERT_NE(conv, 0u);
    EXPECT_FALSE(client->StartAdvise(conv, client->CreateStringHandle("NOSUCH"), false, 1000));
    EXPECT_EQ(client->LastError(), DdeError::NotProcessed);
    handler.refusePokes = true;
    EXPECT_FALSE(client->Poke(conv, item, B("x"), 1000));
    EXPECT_EQ(client->LastError(), DdeError::NotProcessed);
    // The item is MONDATA, for which the handler has no answer.
    EXPECT_FALSE(client->Request(conv, item, 1000));
    EXPECT_EQ(client->LastError(), DdeError::NotProcessed);

    // Transactions on no conversation fail without touching the bus.
    EXPECT_FALSE(client->Poke(0, item, B("x"), 1000));
    EXPECT_EQ(client->LastError(), DdeError::NoConversation);
    EXPECT_FALSE(client->StartAdvise(0, item, false, 1000));
    EXPECT_FALSE(client->Request(0, item, 1000));
}

TEST_F(DdeTest, AcknowledgedLoopDeliversEveryBlockInOrder) {
    const DdeConv conv = client->Connect(service, data);
    // The third argument asks for an acknowledged loop, in which a block is answered before the
    // next one follows.
    ASSERT_TRUE(client->StartAdvise(conv, item, true, 1000));
    take = false;  // not taken is still an answer; the next block follows
    // All twenty are handed over before the event loop runs, so the server has to hold them back
    // and keep their order.
    for (int i = 0; i < 20; ++i) server->Advise(ServerConv(0), "MONDATA", B(std::to_string(i)));
    ASSERT_TRUE(WaitFor([&] { return received.size() == 20; }));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(received[i].second, B(std::to_string(i)));
}

TEST_F(DdeTest, CallbackRunsWhileAPokeWaits) {
    const DdeConv conv = client->Connect(service, human);
    ASSERT_TRUE(client->StartAdvise(conv, item, false, 1000));
    // Called after StartAdvise, because the block sent during the poke needs the loop to exist.
    BusyDuringPokes();
    std::size_t seenInPoke = 0;
    ASSERT_TRUE(client->Poke(conv, item, B("x"), 1000));
    // Nothing runs between the return of Poke and this line, so a block counted here was delivered
    // while Poke was waiting.
    seenInPoke = received.size();
    EXPECT_EQ(seenInPoke, 1u);
    EXPECT_TRUE(timerFired);
}

// A poke sent without waiting: nothing runs during the call, the pokes reach the server
// in order behind and before the synchronous calls, and a refusal shows up later.
TEST_F(DdeTest, PokeWithoutWaiting) {
    const DdeConv conv = client->Connect(service, human);
    ASSERT_TRUE(client->StartAdvise(conv, item, false, 1000));
    BusyDuringPokes();
    for (const char* text : {"1", "2", "3"})
        EXPECT_TRUE(client->PokeNoWait(conv, item, B(text), 1000));
    // The event loop has not run since the pokes were sent. The server lives in this same thread,
    // so it cannot have seen them either, as the third check shows.
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(timerFired);
    EXPECT_TRUE(handler.pokes.empty());
    // The waiting poke goes out behind the three others, so its answer means that all four have
    // been handled.
    ASSERT_TRUE(client->Poke(conv, item, B("4"), 1000));
    ASSERT_EQ(handler.pokes.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(handler.pokes[i].second, B(std::to_string(i + 1)));
    // Each of the four pokes made the server advise once, which gives four blocks.
    ASSERT_TRUE(WaitFor([&] { return received.size() == 4; }));

    handler.duringPoke = nullptr;
    handler.refusePokes = true;
    // True only says that the poke was sent. The refusal arrives later and then shows up in
    // LastError.
    EXPECT_TRUE(client->PokeNoWait(conv, item, B("x"), 1000));
    EXPECT_EQ(client->LastError(), DdeError::None);
    ASSERT_TRUE(WaitFor([&] { return client->LastError() == DdeError::NotProcessed; }));
    EXPECT_FALSE(client->PokeNoWait(0, item, B("x"), 1000));
    EXPECT_EQ(client->LastError(), DdeError::NoConversation);
    // Four accepted pokes and the refused one; the poke on conversation 0 never reached the
    // server.
    EXPECT_EQ(handler.pokes.size(), 5u);
}

TEST_F(DdeTest, ServerEndsOneConversationOrAll) {
    const DdeConv first = client->Connect(service, human);
    const DdeConv second = client->Connect(service, data);
    ASSERT_NE(second, 0u);
    // Index 0 is the conversation on HUMAN, which is the client's first.
    server->Disconnect(ServerConv(0));
    ASSERT_TRUE(WaitFor([&] { return ended.size() == 1; }));
    EXPECT_EQ(ended[0], first);
    // An ended conversation is known to the client as gone, so the poke fails with NoConversation
    // rather than running into its time-out.
    EXPECT_FALSE(client->Poke(first, item, B("x"), 1000));
    EXPECT_EQ(client->LastError(), DdeError::NoConversation);
    // Ends what is still open, so just one more event may follow for the second conversation.
    server->Unregister();
    ASSERT_TRUE(WaitFor([&] { return ended.size() == 2; }));
    EXPECT_EQ(ended[1], second);
}

TEST_F(DdeTest, ClientEndingTellsTheServer) {
    client->Connect(service, human);
    const DdeConv conv = client->Connect(service, data);
    client->Disconnect(conv);
    ASSERT_TRUE(WaitFor([&] { return handler.disconnects.size() == 1; }));
    // Index 1 is the second connect; the conversation opened first stays open.
    EXPECT_EQ(handler.disconnects[0], ServerConv(1));
    // A client that ends a conversation itself gets no Disconnect event for it.
    EXPECT_TRUE(ended.empty());
}

TEST_F(DdeTest, ClientLeavingTheBusEndsItsConversations) {
    {
        QDBusConnection gone = OwnConnection("gone");
        // Connects with a bare message instead of the client class, so nothing sends a Disconnect
        // when the connection closes. The server has to notice that the caller's bus name is gone.
        QDBusMessage call = QDBusMessage::createMethodCall(
            serverBus_->baseService(), "/org/qim/Dde", "org.qim.Dde.Server", "Connect");
        call << QString("HUMAN") << QVariant::fromValue(QDBusObjectPath("/x"));
        ASSERT_EQ(qim::test::CallHere(gone, call, 1000).type(), QDBusMessage::ReplyMessage);
        QDBusConnection::disconnectFromBus("gone");
    }
    ASSERT_TRUE(WaitFor([&] { return handler.disconnects.size() == 1; }));
    EXPECT_EQ(handler.disconnects[0], ServerConv(0));
}

TEST_F(DdeTest, OnlyTheServerMayFeedAConversation) {
    const DdeConv conv = client->Connect(service, human);
    ASSERT_TRUE(client->StartAdvise(conv, item, false, 1000));
    QDBusConnection intruder = OwnConnection("intruder");
    // The message is correct in every field, conversation number included, so that only its sender
    // can be the reason for refusing it.
    QDBusMessage fake = QDBusMessage::createMethodCall(
        clientBus_->baseService(), client->ObjectPath(), "org.qim.Dde.Client", "AdviseData");
    fake << QVariant::fromValue(ServerConv(0)) << QString("MONDATA") << QByteArray("forged");
    const QDBusMessage answer = qim::test::CallHere(intruder, fake, 1000);
    EXPECT_EQ(answer.errorName(), "org.qim.Dde.Error.NotProcessed");
    QDBusMessage end = QDBusMessage::createMethodCall(
        clientBus_->baseService(), client->ObjectPath(), "org.qim.Dde.Client", "Disconnected");
    end << QVariant::fromValue(ServerConv(0));
    // The answer is not looked at; the check that ended is empty, further down, shows that the
    // message had no effect.
    qim::test::CallHere(intruder, end, 1000);
    // And the other way round: nobody but the client speaks for its conversation.
    QDBusMessage poke = QDBusMessage::createMethodCall(serverBus_->baseService(), "/org/qim/Dde",
                                                       "org.qim.Dde.Server", "Poke");
    poke << QVariant::fromValue(ServerConv(0)) << QString("MONDATA") << QByteArray("forged");
    EXPECT_EQ(qim::test::CallHere(intruder, poke, 1000).errorName(),
              "org.qim.Dde.Error.NoConversation");
    QDBusConnection::disconnectFromBus("intruder");

    // Sent after the forged messages: its arrival shows that the conversation survived them, and
    // the exact comparison below that no forged block was taken.
    server->Advise(ServerConv(0), "MONDATA", B("real"));
    ASSERT_TRUE(WaitFor([&] { return !received.empty(); }));
    EXPECT_EQ(received, (std::vector<std::pair<std::string, Bytes>>{{"MONDATA", B("real")}}));
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(handler.pokes.empty());
}

TEST_F(DdeTest, ServerIntrospectsAsDocumented) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(serverBus_->baseService(), "/org/qim/Dde",
                                       "org.freedesktop.DBus.Introspectable", "Introspect");
    // The call comes from the client's connection, so the description is read over the bus as
    // another program would read it.
    const QDBusMessage reply = qim::test::CallHere(*clientBus_, call, 1000);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    const QString xml = reply.arguments().at(0).toString();
    EXPECT_TRUE(xml.contains("<interface name=\"org.qim.Dde.Server\">"));
    for (const char* method :
         {"Connect", "Disconnect", "AdviseStart", "AdviseStop", "Poke", "Request"}) {
        EXPECT_TRUE(xml.contains(QString("<method name=\"%1\">").arg(method))) << method;
    }
}

// A server that takes a call and never answers it.
class SilentObject : public QDBusVirtualObject {
  public:
    QString introspect(const QString&) const override { return {}; }
    // Returning true marks the message as handled, so Qt sends no error reply and the caller is
    // left waiting. Connect alone is answered, with conversation number 1, because a client needs
    // a conversation before it can time out on one.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        if (message.member() == "Connect") {
            QDBusConnection(bus).send(message.createReply(QVariant::fromValue(1u)));
        }
        return true;
    }
};

TEST(DdeTimeoutTest, TransactionGivesUpAfterItsTimeOut) {
    QDBusConnection serverBus = OwnConnection("silent");
    SilentObject silent;
    ASSERT_TRUE(serverBus.registerVirtualObject("/org/qim/Dde", &silent));
    ASSERT_TRUE(
        serverBus.registerService(QString::fromStdString(*platform::DdeBusName("Silent Service"))));
    platform::DbusDdeClient client(OwnConnection("waiting"));
    ASSERT_NE(client.Initialize([](const DdeEvent&) { return true; }), 0u);
    const DdeConv conv =
        client.Connect(client.CreateStringHandle("Silent Service"), client.CreateStringHandle("T"));
    ASSERT_NE(conv, 0u);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // Ticks every 10 ms during a wait of 300 ms, which leaves ample room for the check that at
    // least one tick came through.
    timer.start(10);
    EXPECT_FALSE(client.Poke(conv, client.CreateStringHandle("I"), B("x"), 300));
    EXPECT_EQ(client.LastError(), DdeError::Timeout);
    EXPECT_GT(ticks, 0);  // the program's timer kept running while the poke waited
    client.Uninitialize();
    // Asking for a connection by a name already in use returns the existing one. The client was
    // given a temporary, so this is how the test gets hold of it to settle both sides.
    QDBusConnection waiting = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "waiting");
    qim::test::Settle({&serverBus, &waiting});
    QDBusConnection::disconnectFromBus("silent");
    QDBusConnection::disconnectFromBus("waiting");
}

TEST(DdeServerGoneTest, ServerLeavingTheBusEndsEveryConversation) {
    auto serverBus = std::make_unique<QDBusConnection>(OwnConnection("leaving"));
    SilentObject silent;
    ASSERT_TRUE(serverBus->registerVirtualObject("/org/qim/Dde", &silent));
    ASSERT_TRUE(serverBus->registerService(
        QString::fromStdString(*platform::DdeBusName("Leaving Service"))));
    platform::DbusDdeClient client(OwnConnection("staying"));
    std::vector<DdeConv> ended;
    // The silent server sends no data, so any event other than Disconnect is an error here.
    ASSERT_NE(client.Initialize([&](const DdeEvent& event) {
        EXPECT_EQ(event.kind, DdeEventKind::Disconnect);
        ended.push_back(event.conv);
        return true;
    }),
              0u);
    const auto name = client.CreateStringHandle("Leaving Service");
    // The silent object answers both connects with the number 1, so the client has to tell its two
    // conversations apart by handles of its own.
    const DdeConv first = client.Connect(name, client.CreateStringHandle("A"));
    const DdeConv second = client.Connect(name, client.CreateStringHandle("B"));
    ASSERT_NE(second, 0u);
    // The test's own reference is dropped first, because Qt keeps a connection open until its last
    // reference is gone, even after disconnectFromBus.
    serverBus.reset();
    QDBusConnection::disconnectFromBus("leaving");
    ASSERT_TRUE(WaitFor([&] { return ended.size() == 2; }));
    // The ends are reported in the order in which the conversations were opened.
    EXPECT_EQ(ended, (std::vector<DdeConv>{first, second}));
    EXPECT_FALSE(client.Poke(first, name, B("x"), 1000));
    EXPECT_EQ(client.LastError(), DdeError::NoConversation);
    client.Uninitialize();
    QDBusConnection::disconnectFromBus("staying");
}

TEST(DdeStringsTest, EqualNamesShareOneHandle) {
    platform::DbusDdeClient client(OwnConnection("strings"));
    // Before Initialize there is no handle to be had, only 0 and an error.
    EXPECT_EQ(client.CreateStringHandle("X"), 0u);
    EXPECT_EQ(client.LastError(), DdeError::NotInitialized);
    ASSERT_NE(client.Initialize([](const DdeEvent&) { return true; }), 0u);
    const auto a = client.CreateStringHandle("Mondata");
    EXPECT_EQ(client.CreateStringHandle("MONDATA"), a);
    EXPECT_NE(client.CreateStringHandle("INFODATA"), a);
    // The name was created twice, in two spellings, so this takes away one of two references and
    // the handle stays the same for the next request.
    client.FreeStringHandle(a);
    EXPECT_EQ(client.CreateStringHandle("mondata"), a);  // one reference was left
    client.Uninitialize();
    EXPECT_EQ(client.Instance(), 0u);
    QDBusConnection::disconnectFromBus("strings");
}

}  // namespace
