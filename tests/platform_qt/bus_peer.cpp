// Another program of the station for the message-bus tests: registers the names given
// on its command line, says READY, prints every post it hears as "NAME wParam lParam"
// and ends after the number of posts given first, or after 20 s.
#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/qt/dbus_message_bus.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) return 2;
    int remaining = std::atoi(argv[1]);
    platform::DbusMessageBus bus;
    std::map<unsigned, std::string> names;
    for (int i = 2; i < argc; ++i) {
        const unsigned number = bus.RegisterMessage(argv[i]);
        if (number == 0) return 1;
        names[number] = argv[i];
    }
    bus.SetHandler([&](unsigned message, std::uint32_t wParam, std::int32_t lParam) {
        std::printf("%s %u %d\n", names[message].c_str(), wParam, lParam);
        std::fflush(stdout);
        if (--remaining <= 0) app.quit();
    });
    // A round trip to the bus daemon makes sure the subscription stands before READY.
    QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QDBusConnection::sessionBus().baseService());
    std::printf("READY\n");
    std::fflush(stdout);
    QTimer::singleShot(20000, &app, [&app] { app.exit(3); });
    return app.exec();
}
