/*
 * Asks for confirmation before a kill and turns the pressed button into a result code. Each button
 * ends the dialog through done(), and Run passes on the codes for OK and "Kill All" and reduces
 * the rest to cancel. KillDialogQuestion builds a fresh dialog for each question.
 */
#include "lister/qt/kill_dialog.h"

#include <QPushButton>
#include <QStyle>

#include "lister/qt/dos_text.h"
#include "ui_KILLMSG.h"

namespace qim {

KILLDIAL::KILLDIAL(QWidget* parent, std::string_view question, int selectedCount)
    : QDialog(parent), ui_(std::make_unique<Ui::KILLMSG>()), selectedCount_(selectedCount) {
    ui_->setupUi(this);
    SetupWindow(question);
    connect(ui_->button1, &QPushButton::clicked, this, [this] { done(KILL_OK); });
    connect(ui_->button2, &QPushButton::clicked, this, [this] { done(KILL_CANCEL); });
    connect(ui_->button103, &QPushButton::clicked, this, &KILLDIAL::CmKillAll);
}

KILLDIAL::~KILLDIAL() = default;

void KILLDIAL::SetupWindow(std::string_view question) {
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    ui_->icon102->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(size, size));
    ui_->static104->setText(AnsiText(question));
    // Only a count of exactly 1 disables the button.
    ui_->button103->setEnabled(selectedCount_ != 1);
}

int KILLDIAL::Run() {
    const int result = exec();
    // Closing the window must never count as consent, so an unexpected result becomes KILL_CANCEL.
    return result == KILL_OK || result == KILL_ALL ? result : KILL_CANCEL;
}

QString KILLDIAL::Question() const {
    return ui_->static104->text();
}

bool KILLDIAL::KillAllEnabled() const {
    return ui_->button103->isEnabled();
}

void KILLDIAL::CmKillAll() {
    done(KILL_ALL);
}

int KillDialogQuestion::AskKill(std::string_view question, int selectedCount) {
    KILLDIAL dialog(parent_, question, selectedCount);
    return dialog.Run();
}

}  // namespace qim
