#include "lister/qt/prepare4send_dialog.h"

#include <QCoreApplication>

#include "lister/qt/dos_text.h"
#include "ui_PREPARE4SEND.h"

namespace qim {

Prepare4SendDialog::Prepare4SendDialog()
    : QDialog(nullptr), ui_(std::make_unique<Ui::PREPARE4SEND>()) {
    ui_->setupUi(this);
    setModal(false);
}

Prepare4SendDialog::~Prepare4SendDialog() = default;

void Prepare4SendDialog::PaintNow() {
    if (!isVisible()) return;
    // Only this dialog's own posted events: nothing else may run in between.
    QCoreApplication::sendPostedEvents(this);
    repaint();
}

void Prepare4SendDialog::Open() {
    ui_->static103->clear();
    show();
    raise();
    PaintNow();
}

void Prepare4SendDialog::SetText(std::string_view text) {
    // File names and the run field are in the DOS character set.
    ui_->static103->setText(DosText(text));
    PaintNow();
}

void Prepare4SendDialog::Close() {
    hide();
}

QString Prepare4SendDialog::Text() const {
    return ui_->static103->text();
}

}  // namespace qim
