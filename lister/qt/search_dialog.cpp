/*
 * Collects search criteria into the caller's record, which it holds by reference and which must
 * outlive the dialog. The record is written only on OK; Cancel leaves it as it was.
 */
#include "lister/qt/search_dialog.h"

#include <QPushButton>

#include "lister/qt/dos_text.h"
#include "lister/qt/folders_dialog.h"
#include "platform/qt/widgets/dialog_controls.h"
#include "ui_SEARCHDIAL.h"

namespace qim {

SEARCHDIAL::SEARCHDIAL(QWidget* parent, FOLDERREC& criteria, bool preset)
    : QDialog(parent), ui_(std::make_unique<Ui::SEARCHDIAL>()), criteria_(criteria) {
    ui_->setupUi(this);
    platform::ApplyEditStyles(this);
    if (preset) {
        ui_->edit105->setText(AnsiText(criteria.SourceWords));
        ui_->edit106->setText(AnsiText(criteria.DestWords));
        ui_->edit107->setText(AnsiText(criteria.AtBbsWords));
    }
    connect(ui_->button1, &QPushButton::clicked, this, &SEARCHDIAL::CmOk);
    connect(ui_->button2, &QPushButton::clicked, this, &SEARCHDIAL::reject);
}

SEARCHDIAL::~SEARCHDIAL() = default;

// Escape and closing the window come through here as well, so they too end with SEARCH_CANCEL
// instead of QDialog's own 0.
void SEARCHDIAL::reject() {
    done(SEARCH_CANCEL);
}

void SEARCHDIAL::CmOk() {
    criteria_.SourceWords = AnsiBytes(ui_->edit105->text());
    criteria_.DestWords = AnsiBytes(ui_->edit106->text());
    criteria_.AtBbsWords = AnsiBytes(ui_->edit107->text());
    criteria_.TitleWords = AnsiBytes(ui_->edit108->text());
    criteria_.StatusMask = ReadStatusMask(this);
    // A date left in the record from earlier use does not survive OK.
    criteria_.Date.clear();
    done(SEARCH_OK);
}

}  // namespace qim
