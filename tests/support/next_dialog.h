// Drives the next modal dialog from inside the event loop that shows it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <functional>
#include <memory>

namespace qim::test {

// Runs `drive` on the next modal dialog of type D once it shows; a dialog that never
// comes fails the test and the loop gives up.
template <typename D>
void OnNextDialog(std::function<void(D*)> drive) {
    auto* poll = new QTimer;
    auto deadline = std::make_shared<QDeadlineTimer>(10000);
    QObject::connect(poll, &QTimer::timeout, [poll, deadline, drive] {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            drive(dialog);
        } else if (deadline->hasExpired()) {
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "no dialog came";
        }
    });
    poll->start(0);
}

}  // namespace qim::test
