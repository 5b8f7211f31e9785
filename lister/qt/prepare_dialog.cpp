#include "lister/qt/prepare_dialog.h"

#include <QCoreApplication>

#include "lister/qt/dos_text.h"
#include "ui_PREPAREMSG.h"

namespace qim {

PrepareMsgDialog::PrepareMsgDialog() : QDialog(nullptr), ui_(std::make_unique<Ui::PREPAREMSG>()) {
    ui_->setupUi(this);
    setModal(false);
}

PrepareMsgDialog::~PrepareMsgDialog() = default;

void PrepareMsgDialog::PaintNow() {
    if (!isVisible()) return;
    // Only this dialog's own posted events: nothing else may run in between.
    QCoreApplication::sendPostedEvents(this);
    // The window system's word that the new window is on screen waits in the event loop
    // until the preparation ends, and until then every paint would be dropped: the
    // dialog counts as on screen from its showing, as a window shown and updated at once
    // did. A window not yet mapped drops the picture; the next change paints it again.
    setAttribute(Qt::WA_Mapped);
    repaint();
}

void PrepareMsgDialog::Open() {
    ui_->static200->clear();
    ui_->static201->clear();
    ui_->progress101->setValue(0);
    show();
    raise();
    PaintNow();
}

void PrepareMsgDialog::SetDetails(std::string_view lines) {
    // The destination, @BBS and title are in the DOS character set by now.
    ui_->static200->setText(DosText(lines));
    PaintNow();
}

void PrepareMsgDialog::SetStep(std::string_view step) {
    ui_->static201->setText(AnsiText(step));
    PaintNow();
}

void PrepareMsgDialog::SetPosition(int percent) {
    ui_->progress101->setValue(percent);
    PaintNow();
}

void PrepareMsgDialog::Close() {
    hide();
}

QString PrepareMsgDialog::Details() const {
    return ui_->static200->text();
}

QString PrepareMsgDialog::Step() const {
    return ui_->static201->text();
}

int PrepareMsgDialog::Position() const {
    return ui_->progress101->value();
}

}  // namespace qim
