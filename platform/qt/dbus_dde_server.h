// The server side of DDE on the session bus (docs/dbus/org.qim.Dde.Server.xml): offers
// one service under its well-known name and hands its clients' transactions to a
// handler. Needs a running QCoreApplication; everything happens on its thread.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/dde.h"

class QDBusMessage;
class QDBusServiceWatcher;

namespace platform {

class DbusDdeServer final : public DdeServer {
  public:
    explicit DbusDdeServer(QDBusConnection bus = QDBusConnection::sessionBus());
    ~DbusDdeServer() override;
    DbusDdeServer(const DbusDdeServer&) = delete;
    DbusDdeServer& operator=(const DbusDdeServer&) = delete;

    bool Register(std::string_view service, DdeServerHandler& handler) override;
    void Unregister() override;
    bool Advise(DdeConv conv, std::string_view item, std::span<const std::uint8_t> data) override;
    void Disconnect(DdeConv conv) override;
    std::string Topic(DdeConv conv) const override;

  private:
    class Receiver;
    struct Loop {
        bool ack = false;
        bool inFlight = false;
        QString name;  // as the server last gave it
        std::deque<QByteArray> waiting;
    };
    struct Conversation {
        QString client;  // unique bus name
        QString clientPath;
        std::string topic;
        std::map<QString, Loop> loops;  // by upper-case item name
    };

    bool HandleCall(const QDBusMessage& message);
    void Reply(const QDBusMessage& message, bool ok, const QList<QVariant>& values = {});
    Conversation* Find(const QDBusMessage& message, DdeConv conv);
    void SendAdvise(DdeConv conv, const QString& item, const QByteArray& data, bool ack);
    void Acknowledged(DdeConv conv, const QString& item);
    void ClientGone(const QString& uniqueName);
    void Forget(DdeConv conv);

    QDBusConnection bus_;
    std::unique_ptr<Receiver> receiver_;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
    DdeServerHandler* handler_ = nullptr;
    QString busName_;
    std::map<DdeConv, Conversation> conversations_;
    DdeConv nextConv_ = 1;
};

}  // namespace platform
