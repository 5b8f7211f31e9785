// Tests on the session bus: one QCoreApplication for the whole test program, and a bus
// suffix of the program's own, so that tests running side by side on one private
// session bus never meet. Include once per test program.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>

#include "tests/support/qt_app_env.h"

namespace qim::test {

class QtTestEnvironment : public QtAppEnvironment<QCoreApplication> {
  public:
    QtTestEnvironment() : QtAppEnvironment("qimtest") {}
    void SetUp() override {
        const std::string suffix = "t" + std::to_string(::getpid());
        ::setenv("QIM_BUS_SUFFIX", suffix.c_str(), 1);
        QtAppEnvironment::SetUp();
    }
};

inline ::testing::Environment* const kQtTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

// Runs the event loop until `done` holds; false when it did not within the time.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// A connection of its own to the session bus, as another program would have.
inline QDBusConnection OwnConnection(const QString& name) {
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
}

// A call answered in this process: the event loop must run while it waits. (Qt's own
// blocking mode for this can miss a quick reply and wait for ever.)
inline QDBusMessage CallHere(QDBusConnection& bus, const QDBusMessage& call, int timeoutMs) {
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, timeoutMs));
    WaitFor([&] { return watcher.isFinished(); }, timeoutMs + 5000);
    return watcher.reply();
}

// Returns once the bus daemon has handled everything sent on `bus` so far.
inline void RoundTrip(QDBusConnection& bus) {
    bus.interface()->isServiceRegistered(bus.baseService());
}

// Lets every message in flight to these connections arrive and be handled, so that none
// is left behind in a connection that closes.
inline void Settle(std::initializer_list<QDBusConnection*> buses) {
    for (int round = 0; round < 3; ++round) {
        for (QDBusConnection* bus : buses) RoundTrip(*bus);
        QCoreApplication::processEvents();
    }
}

}  // namespace qim::test
