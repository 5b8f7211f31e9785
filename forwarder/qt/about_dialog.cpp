/*
 * Shows the about box until OK is clicked or its single-shot timer runs out, whichever comes
 * first. Both paths meet in CloseWindow, whose done() also deletes the dialog because of
 * WA_DeleteOnClose, so a plain pointer to it dangles afterwards.
 */
#include "forwarder/qt/about_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "platform/qt/widgets/dialog_controls.h"
#include "resources/forwarder/ui_ABOUT.h"

namespace qim {

ABOUTDIAL::ABOUTDIAL(QWidget* parent, int delayMs) : QDialog(parent), delayMs_(delayMs) {
    Ui::AboutDialog().setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    if (auto* name = platform::FindControl<QLabel>(this, 101)) {
        QFont big = name->font();
        big.setPointSize(big.pointSize() + 6);
        big.setBold(true);
        name->setFont(big);
    }
    auto* ok = platform::FindControl<QPushButton>(this, 1);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &ABOUTDIAL::CloseWindow);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ABOUTDIAL::CloseWindow);
    timer_.start(delayMs_);
}

void ABOUTDIAL::CloseWindow() {
    // Stopped first, so that no timeout can close the dialog a second time.
    timer_.stop();
    done(1);
}

}  // namespace qim
