// Registered messages on the session bus (docs/dbus/org.qim.Station.xml): a post is one
// broadcast signal carrying the name and both parameters; every program of the station
// hears it and hands the names it registered to its handler, in its event loop. Needs a
// running QCoreApplication.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <map>

#include "platform/message_bus.h"

class QDBusMessage;

namespace platform {

class DbusMessageBus final : public QObject, public MessageBus {
    Q_OBJECT

  public:
    explicit DbusMessageBus(QDBusConnection bus = QDBusConnection::sessionBus(),
                            QObject* parent = nullptr);
    ~DbusMessageBus() override;

    unsigned RegisterMessage(std::string_view name) override;
    bool Post(unsigned message, std::uint32_t wParam, std::int32_t lParam) override;
    void SetHandler(Handler handler) override { handler_ = std::move(handler); }

  private slots:
    void Received(const QDBusMessage& message);

  private:
    QDBusConnection bus_;
    QString path_;
    bool listening_ = false;
    std::map<QString, unsigned> numbers_;  // by upper-case name
    std::map<unsigned, QString> names_;
    unsigned next_ = 0xC000;
    Handler handler_;
};

}  // namespace platform
