/*
 * Offers one DDE service on the bus and passes its clients' calls to a handler. Register claims
 * the name; from then on the Receiver feeds incoming calls to HandleCall, which checks sender and
 * signature, asks the handler and sends the reply. Data flows the other way through Advise, either
 * straight to the client or through a queue per item that moves on with each answer. Conversations
 * end by the client's call, by Disconnect or when the client leaves the bus, and each of these
 * goes through Forget. Handler calls may come back into this class, so entries are looked up again
 * after them where they are still needed.
 */
#include "platform/qt/dbus_dde_server.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <vector>

#include "platform/qt/bus_names.h"
#include "platform/qt/dbus_interface_xml.h"

namespace platform {

namespace {

QString ToQString(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Undoes ToQString: each Latin-1 character becomes one byte again, so item and topic names reach
// the handler in the single-byte form it uses for Advise.
std::string ToStd(const QString& text) {
    return text.toLatin1().toStdString();
}

}  // namespace

// Receives the calls on the server's object path. It is also the parent of pending answers, which
// therefore end with the server.
class DbusDdeServer::Receiver final : public QDBusVirtualObject {
  public:
    explicit Receiver(DbusDdeServer& server) : server_(server) {}
    QString introspect(const QString&) const override { return InterfaceElement(kDdeServerXml); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        return server_.HandleCall(message);
    }

  private:
    DbusDdeServer& server_;
};

DbusDdeServer::DbusDdeServer(QDBusConnection bus)
    : bus_(std::move(bus)), receiver_(std::make_unique<Receiver>(*this)) {}

DbusDdeServer::~DbusDdeServer() {
    Unregister();
}

// One service at a time: a second call fails until Unregister. The handler is not owned and has to
// live until then.
bool DbusDdeServer::Register(std::string_view service, DdeServerHandler& handler) {
    if (handler_ != nullptr || !bus_.isConnected()) return false;
    const auto name = DdeBusName(service);
    if (!name) return false;
    // The object comes before the name, so that a client which sees the name already finds
    // something to talk to.
    if (!bus_.registerVirtualObject(QLatin1String(kDdeServerPath), receiver_.get())) return false;
    busName_ = QString::fromStdString(*name);
    // Fails when another connection holds the name. The object is then taken back, so that a later
    // attempt starts afresh.
    if (!bus_.registerService(busName_)) {
        bus_.unregisterObject(QLatin1String(kDdeServerPath));
        busName_.clear();
        return false;
    }
    watcher_ = std::make_unique<QDBusServiceWatcher>(QString(), bus_,
                                                     QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceUnregistered,
                     [this](const QString& client) { ClientGone(client); });
    // Set last, since a handler that is not null is the mark of a complete registration;
    // HandleCall turns calls away without it.
    handler_ = &handler;
    return true;
}

// Clients are told while the name is still held and the handler still set, because Disconnect
// reports each end to the handler.
void DbusDdeServer::Unregister() {
    if (handler_ == nullptr) return;
    while (!conversations_.empty()) Disconnect(conversations_.begin()->first);
    bus_.unregisterService(busName_);
    bus_.unregisterObject(QLatin1String(kDdeServerPath));
    watcher_.reset();
    busName_.clear();
    handler_ = nullptr;
}

std::string DbusDdeServer::Topic(DdeConv conv) const {
    auto it = conversations_.find(conv);
    return it == conversations_.end() ? std::string() : it->second.topic;
}

// Sends nothing when the caller asked for no reply. Without `ok` the values are ignored and the
// client gets the "not processed" error.
void DbusDdeServer::Reply(const QDBusMessage& message, bool ok, const QList<QVariant>& values) {
    if (!message.isReplyRequired()) return;
    if (ok) {
        QDBusMessage reply = message.createReply();
        reply.setArguments(values);
        bus_.send(reply);
    } else {
        bus_.send(message.createErrorReply(QLatin1String(kDdeErrorNotProcessed),
                                           QStringLiteral("not processed")));
    }
}

// Answers the caller itself when there is no match, so after a nullptr the calling code must not
// reply again. The pointer is good only until the conversation is erased, which a handler call can
// bring about.
DbusDdeServer::Conversation* DbusDdeServer::Find(const QDBusMessage& message, DdeConv conv) {
    auto it = conversations_.find(conv);
    // A conversation belongs to the connection that opened it.
    if (it == conversations_.end() || it->second.client != message.service()) {
        if (message.isReplyRequired()) {
            bus_.send(message.createErrorReply(QLatin1String(kDdeErrorNoConversation),
                                               QStringLiteral("no such conversation")));
        }
        return nullptr;
    }
    return &it->second;
}

// Names and signatures are matched together, so a call with the wrong argument types falls through
// to false and Qt answers it with an error.
bool DbusDdeServer::HandleCall(const QDBusMessage& message) {
    if (message.interface() != QLatin1String(kDdeServerInterface) || handler_ == nullptr) {
        return false;
    }
    const QString member = message.member();
    const QString signature = message.signature();
    const QList<QVariant> args = message.arguments();

    if (member == QLatin1String("Connect") && signature == QLatin1String("so")) {
        const DdeConv conv = nextConv_++;
        // The handler is given the topic from this local copy, which outlasts the map entry if
        // OnConnect ends the conversation.
        Conversation conversation;
        conversation.client = message.service();
        conversation.clientPath = args.at(1).value<QDBusObjectPath>().path();
        conversation.topic = ToStd(args.at(0).toString());
        // Entered before the handler is asked, so that Topic already works for this number inside
        // OnConnect.
        conversations_[conv] = conversation;
        watcher_->addWatchedService(conversation.client);
        if (!handler_->OnConnect(conv, conversation.topic)) {
            // A refused conversation is dropped without OnDisconnect, as it never began for the
            // handler. Its number is not used again.
            Forget(conv);
            Reply(message, false);
            return true;
        }
        Reply(message, true, {QVariant::fromValue(conv)});
        return true;
    }

    const DdeConv conv = args.isEmpty() ? 0 : args.at(0).toUInt();
    if (member == QLatin1String("Disconnect") && signature == QLatin1String("u")) {
        if (Find(message, conv) == nullptr) return true;
        // Forgotten first, so the handler can no longer send on it from OnDisconnect.
        Forget(conv);
        handler_->OnDisconnect(conv);
        Reply(message, true);
        return true;
    }
    // These three signatures all have a conversation number and an item, which makes reading the
    // second argument below valid.
    const bool known = signature == QLatin1String("usb") || signature == QLatin1String("us") ||
                       signature == QLatin1String("usay");
    if (!known) return false;
    const QString item = args.at(1).toString();
    const std::string itemName = ToStd(item);

    if (member == QLatin1String("AdviseStart") && signature == QLatin1String("usb")) {
        if (Find(message, conv) == nullptr) return true;
        // The loop is entered only after the handler agrees. On a first start, an Advise from
        // inside OnAdviseStart therefore finds no loop and returns false.
        const bool ok = handler_->OnAdviseStart(conv, itemName);
        // The handler may have ended the conversation.
        auto it = conversations_.find(conv);
        if (ok && it != conversations_.end())
            it->second.loops[item.toUpper()].ack = args.at(2).toBool();
        Reply(message, ok && it != conversations_.end());
        return true;
    }
    if (member == QLatin1String("AdviseStop") && signature == QLatin1String("us")) {
        if (Conversation* conversation = Find(message, conv)) {
            // Blocks still waiting go with the loop. Stopping an item that has no loop counts as
            // success.
            conversation->loops.erase(item.toUpper());
            Reply(message, true);
        }
        return true;
    }
    if (member == QLatin1String("Poke") && signature == QLatin1String("usay")) {
        if (Find(message, conv) == nullptr) return true;
        const QByteArray bytes = args.at(2).toByteArray();
        // A view into `bytes`, valid only during OnPoke; the handler has to copy what it keeps.
        const std::span<const std::uint8_t> data(
            reinterpret_cast<const std::uint8_t*>(bytes.data()),
            static_cast<std::size_t>(bytes.size()));
        Reply(message, handler_->OnPoke(conv, itemName, data));
        return true;
    }
    if (member == QLatin1String("Request") && signature == QLatin1String("us")) {
        if (Find(message, conv) == nullptr) return true;
        const auto data = handler_->OnRequest(conv, itemName);
        // No value means refusal and gives an error; an empty value is a proper reply with no
        // bytes.
        if (!data) {
            Reply(message, false);
        } else {
            const QByteArray bytes(reinterpret_cast<const char*>(data->data()),
                                   static_cast<qsizetype>(data->size()));
            Reply(message, true, {QVariant(bytes)});
        }
        return true;
    }
    return false;
}

// True means sent or queued, not that the client has taken the data. False means that the
// conversation or a loop for this item does not exist.
bool DbusDdeServer::Advise(DdeConv conv, std::string_view item,
                           std::span<const std::uint8_t> data) {
    auto it = conversations_.find(conv);
    if (it == conversations_.end()) return false;
    const QString name = ToQString(item);
    // Loops are kept under the upper-case name, so "Temp" and "TEMP" are the same item.
    const QString key = name.toUpper();
    auto loop = it->second.loops.find(key);
    if (loop == it->second.loops.end()) return false;
    QByteArray bytes(reinterpret_cast<const char*>(data.data()),
                     static_cast<qsizetype>(data.size()));
    if (!loop->second.ack) {
        SendAdvise(conv, name, bytes, false);
        return true;
    }
    loop->second.name = name;
    loop->second.waiting.push_back(std::move(bytes));
    // Starts the queue when nothing is on its way. With blocks A, B and C in quick succession, A
    // is sent at once, B and C wait, A's answer releases B, and B's answer releases C.
    if (!loop->second.inFlight) Acknowledged(conv, key);
    return true;
}

void DbusDdeServer::SendAdvise(DdeConv conv, const QString& item, const QByteArray& data,
                               bool ack) {
    // at() throws for an unknown number; both callers have just found the conversation.
    const Conversation& conversation = conversations_.at(conv);
    QDBusMessage call = QDBusMessage::createMethodCall(conversation.client, conversation.clientPath,
                                                       QLatin1String(kDdeClientInterface),
                                                       QStringLiteral("AdviseData"));
    call << QVariant::fromValue(conv) << item << data;
    if (!ack) {
        bus_.send(call);
        return;
    }
    // Owned by the receiver, so that no answer arrives after the server is gone.
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), receiver_.get());
    const QString key = item.toUpper();
    // An error or time-out moves the queue on just like a proper answer, so a refused block is not
    // sent again and does not hold up the next.
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, receiver_.get(),
                     [this, conv, key](QDBusPendingCallWatcher* done) {
                         done->deleteLater();
                         Acknowledged(conv, key);
                     });
}

// Sends the next waiting block of an acknowledged loop, if any.
void DbusDdeServer::Acknowledged(DdeConv conv, const QString& key) {
    auto it = conversations_.find(conv);
    if (it == conversations_.end()) return;
    auto loop = it->second.loops.find(key);
    // An answer may arrive after the item was stopped; it is then ignored.
    if (loop == it->second.loops.end()) return;
    loop->second.inFlight = false;
    if (loop->second.waiting.empty()) return;
    // Copied, because pop_front destroys the element that front() refers to.
    const QByteArray next = loop->second.waiting.front();
    loop->second.waiting.pop_front();
    // Set before sending, so an Advise in the meantime only queues its block and the order is
    // kept.
    loop->second.inFlight = true;
    SendAdvise(conv, loop->second.name, next, true);
}

// Ends a conversation from the server's side. The client is told without waiting for its answer,
// and the message is built before Forget erases the entry it reads from.
void DbusDdeServer::Disconnect(DdeConv conv) {
    auto it = conversations_.find(conv);
    if (it == conversations_.end()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(it->second.client, it->second.clientPath,
                                                       QLatin1String(kDdeClientInterface),
                                                       QStringLiteral("Disconnected"));
    call << QVariant::fromValue(conv);
    bus_.send(call);
    Forget(conv);
    handler_->OnDisconnect(conv);
}

// Removes the entry without telling client or handler; callers do that where it is due.
void DbusDdeServer::Forget(DdeConv conv) {
    auto it = conversations_.find(conv);
    if (it == conversations_.end()) return;
    const QString client = it->second.client;
    conversations_.erase(it);
    for (const auto& [other, conversation] : conversations_) {
        // The client still has another conversation, so its watch has to stay.
        if (conversation.client == client) return;
    }
    if (watcher_) watcher_->removeWatchedService(client);
}

void DbusDdeServer::ClientGone(const QString& uniqueName) {
    std::vector<DdeConv> ended;
    for (const auto& [conv, conversation] : conversations_) {
        if (conversation.client == uniqueName) ended.push_back(conv);
    }
    // Works on the collected numbers, since Forget erases from the map and OnDisconnect may change
    // it too.
    for (DdeConv conv : ended) {
        Forget(conv);
        // OnDisconnect for an earlier conversation may have called Unregister, which clears the
        // handler.
        if (handler_ != nullptr) handler_->OnDisconnect(conv);
    }
}

}  // namespace platform
