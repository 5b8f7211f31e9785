/*
 * Shows a folder record in a form and reports through the dialog's result which button ended it.
 * "Edit This" and "New Folder" copy the edits into the caller's record before closing, while
 * delete and cancel close without touching it. The caller must therefore look at the result before
 * using the record.
 */
#include "lister/qt/folders_dialog.h"

#include <QCheckBox>
#include <QPushButton>

#include "lister/folder_tree.h"
#include "lister/qt/dos_text.h"
#include "platform/qt/widgets/dialog_controls.h"
#include "ui_FOLDERS.h"

namespace qim {

// A form may lack some of the boxes; those are skipped.
void ShowStatusMask(QWidget* dialog, std::int32_t mask) {
    for (const StatusBox& box : kStatusBoxes)
        if (auto* check = platform::FindControl<QCheckBox>(dialog, box.id))
            check->setChecked((mask & box.bit) != 0);
}

// The mask is built from zero, so a bit without a box on the form is lost when a record is shown
// and read back. Ticking 116 and 118 gives FOLDER_MASK_RECEIVED | FOLDER_MASK_READ.
std::int32_t ReadStatusMask(const QWidget* dialog) {
    std::int32_t mask = 0;
    for (const StatusBox& box : kStatusBoxes)
        if (const auto* check = platform::FindControl<QCheckBox>(dialog, box.id);
            check && check->isChecked())
            mask |= box.bit;
    return mask;
}

// The record is held by reference and must outlive the dialog.
FOLDERSDIAL::FOLDERSDIAL(QWidget* parent, FOLDERREC& record, bool fill)
    : QDialog(parent), ui_(std::make_unique<Ui::FOLDERS>()), record_(record) {
    ui_->setupUi(this);
    platform::ApplyEditStyles(this);
    if (fill) {
        ui_->edit104->setText(AnsiText(record.Name));
        ui_->edit105->setText(AnsiText(record.SourceWords));
        ui_->edit106->setText(AnsiText(record.DestWords));
        ui_->edit107->setText(AnsiText(record.AtBbsWords));
        ui_->edit108->setText(AnsiText(record.TitleWords));
        ui_->edit109->setText(AnsiText(record.Date));
        ShowStatusMask(this, record.StatusMask);
    }
    connect(ui_->button1, &QPushButton::clicked, this, &FOLDERSDIAL::CmOk);
    connect(ui_->button101, &QPushButton::clicked, this, &FOLDERSDIAL::CmNewFolder);
    connect(ui_->button102, &QPushButton::clicked, this, &FOLDERSDIAL::CmDeleteFolder);
    connect(ui_->button2, &QPushButton::clicked, this, &FOLDERSDIAL::reject);
}

FOLDERSDIAL::~FOLDERSDIAL() = default;

// Escape also arrives here, so it ends with FOLDERS_CANCEL instead of Qt's plain rejected code.
void FOLDERSDIAL::reject() {
    done(FOLDERS_CANCEL);
}

void FOLDERSDIAL::ReadBack() {
    record_.Name = AnsiBytes(ui_->edit104->text());
    record_.SourceWords = AnsiBytes(ui_->edit105->text());
    record_.DestWords = AnsiBytes(ui_->edit106->text());
    record_.AtBbsWords = AnsiBytes(ui_->edit107->text());
    record_.TitleWords = AnsiBytes(ui_->edit108->text());
    record_.Date = AnsiBytes(ui_->edit109->text());
    record_.StatusMask = ReadStatusMask(this);
}

void FOLDERSDIAL::CmOk() {
    ReadBack();
    done(FOLDERS_EDIT_THIS);
}

void FOLDERSDIAL::CmNewFolder() {
    ReadBack();
    done(FOLDERS_NEW_FOLDER);
}

void FOLDERSDIAL::CmDeleteFolder() {
    done(FOLDERS_DELETE_FOLDER);
}

}  // namespace qim
