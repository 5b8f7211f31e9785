// QIMBBS, the lister of the packet-radio mail station.
#include <QApplication>

#include "common/settings.h"
#include "lister/qt/lister_app.h"
#include "platform/qt/dbus_message_bus.h"

int main(int argc, char** argv) {
    // The settings file is the one in the directory the program starts in.
    const qim::Settings settings = qim::ListerSettings();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QIMBBS"));
    platform::DbusMessageBus bus;
    qim::TQIMWINBBS lister(settings, bus);
    lister.InitMainWindow();
    lister.InitInstance();
    return QApplication::exec();
}
