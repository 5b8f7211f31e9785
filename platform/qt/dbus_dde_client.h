// The DDE client on the session bus (docs/dbus/org.qim.Dde.Server.xml and
// org.qim.Dde.Client.xml). Needs a running QCoreApplication; everything happens on its
// thread. Synchronous transactions wait in a local event loop, so D-Bus traffic, timers
// and this client's own callback keep running while they wait; PokeNoWait does not wait.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <map>
#include <memory>
#include <string>

#include "platform/dde.h"

class QDBusMessage;
class QDBusServiceWatcher;

namespace platform {

class DbusDdeClient final : public DdeClient {
  public:
    explicit DbusDdeClient(QDBusConnection bus = QDBusConnection::sessionBus());
    ~DbusDdeClient() override;
    DbusDdeClient(const DbusDdeClient&) = delete;
    DbusDdeClient& operator=(const DbusDdeClient&) = delete;

    DdeInstance Initialize(DdeCallback callback) override;
    void Uninitialize() override;
    DdeInstance Instance() const override { return instance_; }
    DdeString CreateStringHandle(std::string_view text) override;
    void FreeStringHandle(DdeString handle) override;
    DdeConv Connect(DdeString service, DdeString topic) override;
    bool Disconnect(DdeConv conv) override;
    bool StartAdvise(DdeConv conv, DdeString item, bool ackEach, int timeoutMs) override;
    bool Poke(DdeConv conv, DdeString item, std::span<const std::uint8_t> data,
              int timeoutMs) override;
    std::optional<std::vector<std::uint8_t>> Request(DdeConv conv, DdeString item,
                                                     int timeoutMs) override;
    bool PokeNoWait(DdeConv conv, DdeString item, std::span<const std::uint8_t> data,
                    int timeoutMs) override;
    DdeError LastError() const override { return lastError_; }

    // The object path servers call back on.
    const QString& ObjectPath() const { return path_; }

  private:
    class Receiver;
    struct Conversation {
        QString server;  // unique bus name of the server that answered
        std::uint32_t serverConv = 0;
    };
    struct Atom {
        std::string text;
        int refs = 0;
    };

    bool HandleCall(const QDBusMessage& message);
    void ServerGone(const QString& uniqueName);
    void EndConversation(DdeConv conv, bool tell);
    std::optional<QDBusMessage> MakeCall(DdeConv conv, const char* method, DdeString item,
                                         const QList<QVariant>& extra);
    std::optional<QDBusMessage> Transact(DdeConv conv, const char* method, DdeString item,
                                         const QList<QVariant>& extra, int timeoutMs);
    // A failed reply: its error, and a lost bus told once.
    void Failed(const QDBusMessage& reply);
    bool Fail(DdeError error);
    const Atom* AtomOf(DdeString handle) const;
    DdeString HandleOf(const QString& name) const;

    QDBusConnection bus_;
    QString path_;
    std::unique_ptr<Receiver> receiver_;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
    DdeInstance instance_ = 0;
    DdeCallback callback_;
    DdeError lastError_ = DdeError::None;
    std::map<DdeString, Atom> atoms_;
    DdeString nextAtom_ = 1;
    std::map<DdeConv, Conversation> conversations_;
    DdeConv nextConv_ = 1;
    bool errorReported_ = false;
};

}  // namespace platform
