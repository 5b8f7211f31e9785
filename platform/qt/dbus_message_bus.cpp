/*
 * Turns message names into numbers that hold only inside this object and carries each post over
 * the bus by name, so two programs may number the same message differently. RegisterMessage comes
 * first: it subscribes to the signal and fills both maps. Post then goes from number to name
 * through names_, and Received goes back through numbers_ to call the handler.
 */
#include "platform/qt/dbus_message_bus.h"

#include <QDBusMessage>

#include "platform/qt/bus_names.h"

namespace platform {

DbusMessageBus::DbusMessageBus(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), path_(QString::fromStdString(StationPath())) {}

DbusMessageBus::~DbusMessageBus() {
    if (listening_) {
        bus_.disconnect(QString(), path_, QLatin1String(kStationInterface),
                        QLatin1String(kStationSignal), QStringLiteral("sui"), this,
                        SLOT(Received(QDBusMessage)));
    }
}

// Returns 0 on failure; real numbers start at 0xC000.
unsigned DbusMessageBus::RegisterMessage(std::string_view name) {
    if (!bus_.isConnected() || name.empty()) return 0;
    // Every post reaches every program, so one subscription hears all names.
    if (!listening_) {
        listening_ = bus_.connect(QString(), path_, QLatin1String(kStationInterface),
                                  QLatin1String(kStationSignal), QStringLiteral("sui"), this,
                                  SLOT(Received(QDBusMessage)));
        if (!listening_) return 0;
    }
    const QString text = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    const QString key = text.toUpper();
    // Registering "Ping" and then "PING" gives one number; names_ keeps "Ping", the spelling that
    // posts send.
    auto it = numbers_.find(key);
    if (it != numbers_.end()) return it->second;
    const unsigned number = next_++;
    numbers_[key] = number;
    names_[number] = text;
    return number;
}

bool DbusMessageBus::Post(unsigned message, std::uint32_t wParam, std::int32_t lParam) {
    auto it = names_.find(message);
    if (it == names_.end()) return false;
    QDBusMessage signal = QDBusMessage::createSignal(path_, QLatin1String(kStationInterface),
                                                     QLatin1String(kStationSignal));
    // The order and types must give the signature "sui" that the subscription asks for.
    signal << it->second << wParam << lParam;
    return bus_.send(signal);
}

void DbusMessageBus::Received(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (args.size() != 3 || !handler_) return;
    auto it = numbers_.find(args.at(0).toString().toUpper());
    if (it == numbers_.end()) return;
    handler_(it->second, args.at(1).toUInt(), args.at(2).toInt());
}

}  // namespace platform
