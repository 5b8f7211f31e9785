/*
 * Lets the user reorder the rows of a list with the mouse and hands the order back on OK. A press
 * notes a candidate row, a long enough move turns it into a drag, and the release lets
 * DropOrderRow decide on a plain copy of the rows. The list is rebuilt only after a real move, and
 * the caller's names stay as they were until OK.
 */
#include "lister/qt/drag_list_dialog.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <vector>

#include "lister/qt/dos_text.h"
#include "ui_VIEWCONTROLER.h"

namespace qim {

TExampleDragList::TExampleDragList(QWidget* parent)
    : QListWidget(parent), beep_([] { QApplication::beep(); }) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt's own drag and drop stays off because the three mouse handlers below do the moving.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

void TExampleDragList::mousePressEvent(QMouseEvent* event) {
    QListWidget::mousePressEvent(event);
    dragged_ = -1;
    moving_ = false;
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && CanDragOrderRow(index.row())) {
        dragged_ = index.row();
        pressedAt_ = event->position().toPoint();
    }
}

void TExampleDragList::mouseMoveEvent(QMouseEvent* event) {
    if (dragged_ < 0) {
        QListWidget::mouseMoveEvent(event);
        return;
    }
    // The distance is horizontal plus vertical: with a threshold of 10, a pointer 6 right and 4
    // down starts the drag. Once set, moving_ stays set even if the pointer returns.
    if (!moving_ && (event->position().toPoint() - pressedAt_).manhattanLength() >=
                        QApplication::startDragDistance()) {
        moving_ = true;
        viewport()->setCursor(Qt::DragCopyCursor);
    }
}

void TExampleDragList::mouseReleaseEvent(QMouseEvent* event) {
    const bool dropping = dragged_ >= 0 && moving_ && event->button() == Qt::LeftButton;
    // Drop reads dragged_, so the state is reset only after it.
    if (dropping) Drop(event->position().toPoint());
    if (moving_) viewport()->unsetCursor();
    dragged_ = -1;
    moving_ = false;
    if (!dropping) QListWidget::mouseReleaseEvent(event);
}

void TExampleDragList::Drop(const QPoint& point) {
    const QModelIndex index = indexAt(point);
    // A target of -1 means no row under the pointer; overList tells the empty space of the list
    // from a point outside it.
    const int target = index.isValid() ? index.row() : -1;
    const bool overList = viewport()->rect().contains(point);
    std::vector<std::string> rows;
    for (int row = 0; row < count(); ++row) rows.push_back(AnsiBytes(item(row)->text()));
    switch (DropOrderRow(rows, dragged_, target, overList)) {
        case DropResult::Refused:
            if (beep_) beep_();
            return;
        case DropResult::Unchanged:
            return;
        case DropResult::Moved:
            break;
    }
    clear();
    for (const std::string& row : rows) addItem(AnsiText(row));
    // With nine rows, a target of -1 selects row 8 and a target of 3 selects row 3.
    const int placed = target < 0 || target >= count() ? count() - 1 : target;
    setCurrentRow(placed);
}

TDragListDial::TDragListDial(QWidget* parent, OrderNames& names)
    : QDialog(parent), ui_(std::make_unique<Ui::VIEWCONTROLER>()), names_(names) {
    ui_->setupUi(this);
    for (const std::string& name : names) ui_->list104->addItem(AnsiText(name));
    connect(ui_->button1, &QPushButton::clicked, this, &TDragListDial::CmOk);
    connect(ui_->button2, &QPushButton::clicked, this, &TDragListDial::reject);
}

TDragListDial::~TDragListDial() = default;

TExampleDragList* TDragListDial::List() const {
    return ui_->list104;
}

void TDragListDial::CmOk() {
    for (int row = 0; row < ui_->list104->count() && row < kColumnCount; ++row)
        names_[static_cast<std::size_t>(row)] = AnsiBytes(ui_->list104->item(row)->text());
    accept();
}

}  // namespace qim
