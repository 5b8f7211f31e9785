/*
 * Asks how and to whom a file is sent, and writes the answers straight into the caller's header
 * and kind. Both are held by reference and must outlive the dialog; they change only in CmOk, so a
 * cancelled dialog leaves them alone.
 */
#include "lister/qt/send_dialog.h"

#include <QPushButton>

#include "lister/compose_draft.h"
#include "lister/qt/dos_text.h"
#include "platform/qt/widgets/dialog_controls.h"
#include "ui_SENDMESGDIAL.h"

namespace qim {

SENDMESSAGEDIALOG::SENDMESSAGEDIALOG(QWidget* parent, std::string_view path, OUTHEADER& header,
                                     SendKind& kind)
    : QDialog(parent), ui_(std::make_unique<Ui::SENDMESGDIAL>()), header_(header), kind_(kind) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("SENDMESSAGEDIALOG"));
    platform::ApplyEditStyles(this);
    ui_->static113->setText(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
    (kind == SEND_KIND_BINARY ? ui_->radio117 : ui_->radio116)->setChecked(true);
    connect(ui_->button1, &QPushButton::clicked, this, &SENDMESSAGEDIALOG::CmOk);
    connect(ui_->button2, &QPushButton::clicked, this, &QDialog::reject);
}

SENDMESSAGEDIALOG::~SENDMESSAGEDIALOG() = default;

void SENDMESSAGEDIALOG::CmOk() {
    // With none of the three buttons set, the kind keeps the value it came with.
    if (ui_->radio116->isChecked())
        kind_ = SEND_KIND_TEXT;
    else if (ui_->radio117->isChecked())
        kind_ = SEND_KIND_BINARY;
    else if (ui_->radio118->isChecked())
        kind_ = SEND_KIND_7PLUS;
    ComposeFields fields;
    fields.to = AnsiBytes(ui_->edit103->text());
    fields.atBbs = AnsiBytes(ui_->edit104->text());
    fields.title = AnsiBytes(ui_->edit105->text());
    // The message is a bulletin only when radio115 is set and radio114 is not; with neither set it
    // is private.
    fields.isPrivate = ui_->radio114->isChecked() || !ui_->radio115->isChecked();
    FillComposeHeader(fields, header_);
    accept();
}

}  // namespace qim
