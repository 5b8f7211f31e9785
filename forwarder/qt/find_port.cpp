/*
 * Lets the user pick a radio port from a modal list. Execute returns what done() was given: the
 * chosen row, counted from 0, or FINDPORT_NONE for every way out without a choice.
 */
#include "forwarder/qt/find_port.h"

#include <QListWidget>
#include <QPushButton>

#include "platform/codepage.h"
#include "platform/qt/widgets/dialog_controls.h"
#include "resources/forwarder/ui_FINDPORT.h"

namespace qim {

// A count of 0 or less still gives one line, names[0]; a count above kMaxPorts is cut to it, which
// keeps the index inside the array.
QStringList PortListLines(const std::array<std::string, kMaxPorts>& names, int count) {
    QStringList lines;
    const int shown = count <= 0 ? 1 : std::min(count, kMaxPorts);
    for (int i = 0; i < shown; ++i) {
        lines << QString::fromStdString(
            platform::ToUtf8(names[static_cast<std::size_t>(i)], platform::OemCodePage()));
    }
    return lines;
}

FINDPORT::FINDPORT(QWidget* parent, const std::array<std::string, kMaxPorts>& names, int count,
                   int current)
    : QDialog(parent) {
    Ui::FindPortDialog().setupUi(this);
    list_ = platform::FindControl<QListWidget>(this, 109);
    list_->addItems(PortListLines(names, count));
    if (current >= 0 && current < list_->count()) list_->setCurrentRow(current);
    connect(platform::FindControl<QPushButton>(this, 1), &QPushButton::clicked, this,
            &FINDPORT::CmOk);
    connect(platform::FindControl<QPushButton>(this, 2), &QPushButton::clicked, this,
            &FINDPORT::CmCancel);
    platform::FindControl<QPushButton>(this, 1)->setDefault(true);
}

int FINDPORT::Execute() {
    return exec();
}

void FINDPORT::CmOk() {
    const int row = list_->currentRow();
    // A list can have a current row with nothing selected, so both are checked.
    done(row < 0 || list_->selectedItems().isEmpty() ? FINDPORT_NONE : row);
}

void FINDPORT::CmCancel() {
    done(FINDPORT_NONE);
}

// Escape and the window's close button end here. QDialog's own reject() would return 0, which the
// caller would read as the first port.
void FINDPORT::reject() {
    done(FINDPORT_NONE);
}

}  // namespace qim
