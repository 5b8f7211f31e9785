/*
 * Runs the client side of DDE conversations as method calls on the bus. Outgoing transactions turn
 * string handles into text, address the server recorded for the conversation and, PokeNoWait and
 * Disconnect apart, wait for the reply, whose failure ends up in lastError_. Incoming calls arrive
 * at the Receiver, are matched to a conversation in HandleCall and reach the program through its
 * callback. Initialize has to succeed before handles or conversations can be made. As waiting runs
 * an event loop, callbacks can change the conversations and atoms in the middle of a transaction.
 */
#include "platform/qt/dbus_dde_client.h"

#include <QByteArray>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QTimer>
#include <vector>

#include "platform/qt/bus_names.h"
#include "platform/qt/dbus_interface_xml.h"

namespace platform {

namespace {

// DDE connects carry no time-out of their own; a server answers at once or not at all.
constexpr int kConnectTimeoutMs = 5000;

// Counts across the whole process, so that clients sharing one connection get different object
// paths: the first is /org/qim/DdeClient/C1, the second ends in C2.
std::uint32_t NextClientId() {
    static std::uint32_t next = 0;
    return ++next;
}

// Latin-1 maps each byte to exactly one character, so bytes above 0x7F pass through without any
// decoding that could fail.
QString ToQString(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// A call that waits for its reply while the event loop runs on. Qt's own blocking call in
// that mode can miss a reply that comes back before it starts to wait and then waits for
// ever; a watcher made on the pending call is told in every case.
QDBusMessage CallAndWait(QDBusConnection& bus, const QDBusMessage& call, int timeoutMs) {
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, timeoutMs));
    if (!watcher.isFinished()) {
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        if (!watcher.isFinished()) {
            // User input is held back until the loop ends, so the user cannot start another action
            // in the middle of this one; timers and bus traffic go on.
            loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
        }
    }
    return watcher.reply();
}

// Maps the bus error name to the DDE error the program sees. The first two names are the server's
// own answers, the next four come from the bus when a reply or the server is missing; any other
// name counts as BusFailure.
DdeError ErrorOf(const QDBusMessage& reply) {
    const QString name = reply.errorName();
    if (name == QLatin1String(kDdeErrorNotProcessed)) return DdeError::NotProcessed;
    if (name == QLatin1String(kDdeErrorNoConversation)) return DdeError::NoConversation;
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Timeout")) {
        return DdeError::Timeout;
    }
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
        return DdeError::ServerDied;
    }
    return DdeError::BusFailure;
}

}  // namespace

// Takes the calls that arrive on the client's object path and hands them to HandleCall. When that
// returns false, Qt answers the caller with an error. It also serves as the context object for
// watchers and timers, which ties their callbacks to the client's lifetime.
class DbusDdeClient::Receiver final : public QDBusVirtualObject {
  public:
    explicit Receiver(DbusDdeClient& client) : client_(client) {}
    QString introspect(const QString&) const override { return InterfaceElement(kDdeClientXml); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        return client_.HandleCall(message);
    }

  private:
    DbusDdeClient& client_;
};

DbusDdeClient::DbusDdeClient(QDBusConnection bus)
    : bus_(std::move(bus)),
      path_(QString::fromLatin1(kDdeClientPathPrefix) + QString::number(NextClientId())),
      receiver_(std::make_unique<Receiver>(*this)) {}

DbusDdeClient::~DbusDdeClient() {
    Uninitialize();
}

// Always returns false, so that a bool method can record the error and leave in one statement.
bool DbusDdeClient::Fail(DdeError error) {
    lastError_ = error;
    return false;
}

// A second call while initialized returns the same instance and ignores the new callback. On
// failure nothing is kept, so the call can be repeated.
DdeInstance DbusDdeClient::Initialize(DdeCallback callback) {
    if (instance_ != 0) return instance_;
    if (!bus_.isConnected() || !bus_.registerVirtualObject(path_, receiver_.get())) {
        Fail(DdeError::BusFailure);
        return 0;
    }
    // Reports connections that leave the bus. Connect adds the servers to watch, and
    // EndConversation takes them out again.
    watcher_ = std::make_unique<QDBusServiceWatcher>(QString(), bus_,
                                                     QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceUnregistered,
                     [this](const QString& name) { ServerGone(name); });
    callback_ = std::move(callback);
    // Numbering starts at 1, which leaves 0 free to mean "not initialized".
    static DdeInstance nextInstance = 0;
    instance_ = ++nextInstance;
    lastError_ = DdeError::None;
    return instance_;
}

// Conversations are ended first, while the watcher they are listed with still exists. Each
// Disconnect erases its entry, so the loop comes to an end, and the callback is not run for them.
// A second call does nothing.
void DbusDdeClient::Uninitialize() {
    if (instance_ == 0) return;
    while (!conversations_.empty()) Disconnect(conversations_.begin()->first);
    bus_.unregisterObject(path_);
    watcher_.reset();
    callback_ = nullptr;
    // All handles go, whatever their count. nextAtom_ and nextConv_ are not reset, so a handle
    // kept from before does not turn up again as a different string or conversation after a new
    // Initialize.
    atoms_.clear();
    instance_ = 0;
}

// Texts that differ only in case share one handle, and the first spelling stays. "Temp" followed
// by "TEMP" gives the same handle twice, with a count of 2 and the text "Temp"; it then takes two
// FreeStringHandle calls to remove it.
DdeString DbusDdeClient::CreateStringHandle(std::string_view text) {
    if (instance_ == 0) {
        Fail(DdeError::NotInitialized);
        return 0;
    }
    const DdeString existing = HandleOf(ToQString(text));
    if (existing != 0) {
        ++atoms_[existing].refs;
        return existing;
    }
    const DdeString handle = nextAtom_++;
    atoms_[handle] = Atom{std::string(text), 1};
    return handle;
}

// Unknown handles, 0 among them, are ignored.
void DbusDdeClient::FreeStringHandle(DdeString handle) {
    auto it = atoms_.find(handle);
    if (it != atoms_.end() && --it->second.refs <= 0) atoms_.erase(it);
}

// The pointer stays good only until the atom is erased, so it must not be held across a wait,
// during which the callback may free the handle.
const DbusDdeClient::Atom* DbusDdeClient::AtomOf(DdeString handle) const {
    auto it = atoms_.find(handle);
    return it == atoms_.end() ? nullptr : &it->second;
}

// Searches by text without regard to case. 0 means no match, since handles are numbered from 1.
DdeString DbusDdeClient::HandleOf(const QString& name) const {
    for (const auto& [handle, atom] : atoms_) {
        if (ToQString(atom.text).compare(name, Qt::CaseInsensitive) == 0) return handle;
    }
    return 0;
}

// Finds the server by the bus name derived from the service, asks it for the topic and records the
// conversation under a local number. Returns 0 with lastError_ set on failure.
DdeConv DbusDdeClient::Connect(DdeString service, DdeString topic) {
    if (instance_ == 0) {
        Fail(DdeError::NotInitialized);
        return 0;
    }
    const Atom* serviceAtom = AtomOf(service);
    const Atom* topicAtom = AtomOf(topic);
    if (serviceAtom == nullptr || topicAtom == nullptr) {
        Fail(DdeError::InvalidParameter);
        return 0;
    }
    const auto busName = DdeBusName(serviceAtom->text);
    if (!busName) {
        Fail(DdeError::InvalidParameter);
        return 0;
    }

    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromStdString(*busName), QLatin1String(kDdeServerPath),
        QLatin1String(kDdeServerInterface), QStringLiteral("Connect"));
    // The object path tells the server where to send AdviseData and Disconnected. Both texts are
    // copied into the message here, so the atoms are no longer needed once the wait begins.
    call << ToQString(topicAtom->text) << QVariant::fromValue(QDBusObjectPath(path_));
    const QDBusMessage reply = CallAndWait(bus_, call, kConnectTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
        reply.signature() != QLatin1String("u")) {
        // A reply that came but does not hold exactly one unsigned number is treated as a refused
        // conversation, not as a bus failure.
        Fail(reply.type() == QDBusMessage::ErrorMessage ? ErrorOf(reply)
                                                        : DdeError::NoConversation);
        // A server that is not there, or refuses the topic, gives no conversation.
        if (lastError_ == DdeError::ServerDied || lastError_ == DdeError::NotProcessed) {
            lastError_ = DdeError::NoConversation;
        }
        return 0;
    }
    // This is the unique name of the connection that answered, not the well-known name that was
    // called. Later calls stay with that one process even if another program takes over the
    // service name, and incoming calls can be checked against it.
    const QString server = reply.service();
    watcher_->addWatchedService(server);
    // The server may have left between its answer and the watch.
    if (!bus_.interface()->isServiceRegistered(server).value()) {
        Fail(DdeError::NoConversation);
        return 0;
    }
    const DdeConv conv = nextConv_++;
    // Two numberings meet here: the program uses the local one, the server its own. Local
    // conversation 3 may well be number 1 at its server.
    conversations_[conv] = Conversation{server, reply.arguments().at(0).toUInt()};
    return conv;
}

// Tells the server without waiting for an answer and forgets the conversation at once. The
// callback is not run, because the program itself asked for the end.
bool DbusDdeClient::Disconnect(DdeConv conv) {
    auto it = conversations_.find(conv);
    if (it == conversations_.end()) return Fail(DdeError::NoConversation);
    QDBusMessage call = QDBusMessage::createMethodCall(
        it->second.server, QLatin1String(kDdeServerPath), QLatin1String(kDdeServerInterface),
        QStringLiteral("Disconnect"));
    call << it->second.serverConv;
    bus_.send(call);
    EndConversation(conv, false);
    return true;
}

// Removes a conversation and, with `tell`, reports it to the program. An unknown number is
// ignored, so an end noticed twice is reported once.
void DbusDdeClient::EndConversation(DdeConv conv, bool tell) {
    auto it = conversations_.find(conv);
    if (it == conversations_.end()) return;
    // Copied, because erasing the entry destroys the string it holds.
    const QString server = it->second.server;
    conversations_.erase(it);
    bool serverStillUsed = false;
    for (const auto& [other, conversation] : conversations_) {
        if (conversation.server == server) serverStillUsed = true;
    }
    // One watch serves all conversations with the same server. With two of them open, ending the
    // first must leave it in place, or the loss of the server would go unnoticed by the second.
    if (!serverStillUsed && watcher_) watcher_->removeWatchedService(server);
    // Comes last, so the callback finds the conversation already gone and may open or close
    // others.
    if (tell && callback_) {
        DdeEvent event;
        event.kind = DdeEventKind::Disconnect;
        event.conv = conv;
        callback_(event);
    }
}

// The numbers are collected first, because EndConversation erases from the map and its callback
// may change it further; either could break a loop running over the map itself.
void DbusDdeClient::ServerGone(const QString& uniqueName) {
    std::vector<DdeConv> ended;
    for (const auto& [conv, conversation] : conversations_) {
        if (conversation.server == uniqueName) ended.push_back(conv);
    }
    for (DdeConv conv : ended) EndConversation(conv, true);
}

// Checks instance, conversation and item, in that order, and builds the call without sending it.
// Returns nullopt with lastError_ set when one of them is missing.
std::optional<QDBusMessage> DbusDdeClient::MakeCall(DdeConv conv, const char* method,
                                                    DdeString item, const QList<QVariant>& extra) {
    if (instance_ == 0) {
        Fail(DdeError::NotInitialized);
        return std::nullopt;
    }
    auto it = conversations_.find(conv);
    const Atom* itemAtom = AtomOf(item);
    if (it == conversations_.end()) {
        Fail(DdeError::NoConversation);
        return std::nullopt;
    }
    if (itemAtom == nullptr) {
        Fail(DdeError::InvalidParameter);
        return std::nullopt;
    }

    QDBusMessage call =
        QDBusMessage::createMethodCall(it->second.server, QLatin1String(kDdeServerPath),
                                       QLatin1String(kDdeServerInterface), QLatin1String(method));
    // The server's conversation number and the item lead the arguments, and `extra` completes the
    // signature the server compares: "us" for Request, "usb" for AdviseStart, "usay" for Poke.
    QList<QVariant> arguments{QVariant::fromValue(it->second.serverConv),
                              ToQString(itemAtom->text)};
    arguments.append(extra);
    call.setArguments(arguments);
    return call;
}

// Sends one call and waits for its outcome. The message is complete before the wait, so nothing is
// read from the conversation map afterwards.
std::optional<QDBusMessage> DbusDdeClient::Transact(DdeConv conv, const char* method,
                                                    DdeString item, const QList<QVariant>& extra,
                                                    int timeoutMs) {
    const std::optional<QDBusMessage> call = MakeCall(conv, method, item, extra);
    if (!call) return std::nullopt;
    // The conversation may end while we wait; only the reply counts then.
    const QDBusMessage reply = CallAndWait(bus_, *call, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        lastError_ = DdeError::None;
        return reply;
    }
    Failed(reply);
    return std::nullopt;
}

void DbusDdeClient::Failed(const QDBusMessage& reply) {
    Fail(ErrorOf(reply));
    if (!bus_.isConnected() && !errorReported_) {
        // The session bus itself is gone: tell the program once, from the event loop.
        errorReported_ = true;
        // The receiver as context drops the timer if the client is destroyed first. Going through
        // the event loop keeps the callback from running inside the transaction that failed.
        QTimer::singleShot(0, receiver_.get(), [this] {
            // Uninitialize may have cleared the callback between the failure and this moment.
            if (!callback_) return;
            DdeEvent event;
            event.kind = DdeEventKind::Error;
            event.error = DdeError::BusFailure;
            callback_(event);
        });
    }
}

// With `ackEach` the server holds back the next block of the item until the previous one has been
// answered.
bool DbusDdeClient::StartAdvise(DdeConv conv, DdeString item, bool ackEach, int timeoutMs) {
    return Transact(conv, "AdviseStart", item, {QVariant(ackEach)}, timeoutMs).has_value();
}

bool DbusDdeClient::Poke(DdeConv conv, DdeString item, std::span<const std::uint8_t> data,
                         int timeoutMs) {
    const QByteArray bytes(reinterpret_cast<const char*>(data.data()),
                           static_cast<qsizetype>(data.size()));
    return Transact(conv, "Poke", item, {QVariant(bytes)}, timeoutMs).has_value();
}

// True means only that the call was handed to the bus. A later refusal or time-out shows up in
// LastError alone, possibly after other calls have been made; a success leaves LastError as it is.
bool DbusDdeClient::PokeNoWait(DdeConv conv, DdeString item, std::span<const std::uint8_t> data,
                               int timeoutMs) {
    const QByteArray bytes(reinterpret_cast<const char*>(data.data()),
                           static_cast<qsizetype>(data.size()));
    const std::optional<QDBusMessage> call = MakeCall(conv, "Poke", item, {QVariant(bytes)});
    if (!call) return false;
    // Calls on one connection reach the server in the order they were sent.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(*call, timeoutMs), receiver_.get());
    // The watcher is a child of the receiver, so it goes with the client and the lambda cannot run
    // on a destroyed object.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, receiver_.get(), [this, watcher] {
        if (watcher->isError()) Failed(watcher->reply());
        watcher->deleteLater();
    });
    return true;
}

std::optional<std::vector<std::uint8_t>> DbusDdeClient::Request(DdeConv conv, DdeString item,
                                                                int timeoutMs) {
    const auto reply = Transact(conv, "Request", item, {}, timeoutMs);
    if (!reply) return std::nullopt;
    // Checked before the argument is read, since a reply without arguments would make at(0)
    // invalid. An empty byte array passes and gives an empty vector, which differs from the
    // nullopt of a failure.
    if (reply->signature() != QLatin1String("ay")) {
        Fail(DdeError::BusFailure);
        return std::nullopt;
    }
    const QByteArray bytes = reply->arguments().at(0).toByteArray();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Handles what servers send: new data for an item and the end of a conversation. True means the
// call was dealt with here, any reply included; false leaves the error answer to Qt.
bool DbusDdeClient::HandleCall(const QDBusMessage& message) {
    if (message.interface() != QLatin1String(kDdeClientInterface)) return false;
    const QString member = message.member();
    const QList<QVariant> args = message.arguments();
    const std::uint32_t serverConv = args.isEmpty() ? 0 : args.at(0).toUInt();

    // Only the server of a conversation speaks for it.
    DdeConv conv = 0;
    for (const auto& [local, conversation] : conversations_) {
        // Both parts are needed, because each server numbers its own conversations and two of them
        // may use the same number.
        if (conversation.server == message.service() && conversation.serverConv == serverConv) {
            conv = local;
        }
    }
    auto answer = [&](bool taken) {
        if (!message.isReplyRequired()) return;
        bus_.send(taken ? message.createReply()
                        : message.createErrorReply(QLatin1String(kDdeErrorNotProcessed),
                                                   QStringLiteral("not taken")));
    };

    // The signature test guarantees the three arguments that are read below.
    if (member == QLatin1String("AdviseData") && message.signature() == QLatin1String("usay")) {
        if (conv == 0 || !callback_) {
            answer(false);
            return true;
        }
        const QByteArray bytes = args.at(2).toByteArray();
        const DdeData data(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        DdeEvent event;
        event.kind = DdeEventKind::AdviseData;
        event.conv = conv;
        event.itemName = args.at(1).toString().toStdString();
        // Is 0 when the program holds no handle for this name; itemName carries the text in either
        // case.
        event.item = HandleOf(args.at(1).toString());
        // Points to a local object, so the callback has to copy what it wants to keep.
        event.data = &data;
        // The reply goes out only after the callback has returned. For an acknowledged loop this
        // is what lets the server send the next block.
        answer(callback_(event));
        return true;
    }
    if (member == QLatin1String("Disconnected") && message.signature() == QLatin1String("u")) {
        // Answered before the callback runs, so the server does not wait for the program, and also
        // when the conversation is already unknown here.
        answer(true);
        if (conv != 0) EndConversation(conv, true);
        return true;
    }
    return false;
}

}  // namespace platform
