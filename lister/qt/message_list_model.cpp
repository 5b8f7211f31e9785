/*
 * Presents the core's message list to Qt views as a flat table. A cell request turns its position
 * into a column, fetches the row's text or record from the list and formats it. The notification
 * methods change no data themselves: they tell the views what to fetch again, so they are called
 * after the list has changed. Record offsets identify a message where row numbers may shift.
 */
#include "lister/qt/message_list_model.h"

#include "lister/qt/dos_text.h"
#include "lister/qt/lister_resources.h"

namespace qim {

QString CellText(ColumnId column, const INDEXREC& record, bool ownerDrawn) {
    const std::string text = ColumnText(column, record, ownerDrawn);
    return column == COL_TITLE ? DosText(text) : AnsiText(text);
}

MessageListModel::MessageListModel(BbsView& view, const ImageList& images, QObject* parent)
    : QAbstractTableModel(parent), view_(view), images_(images) {}

// A valid parent means a cell, and cells of a flat table have no children.
int MessageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : view_.List().RowCount();
}

int MessageListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

std::optional<INDEXREC> MessageListModel::Record(int row) const {
    const MessageList& list = view_.List();
    if (row < 0 || row >= list.RowCount()) return std::nullopt;
    return list.ReadRecord(list.ItemOffset(row));
}

std::int64_t MessageListModel::Offset(int row) const {
    const MessageList& list = view_.List();
    return row >= 0 && row < list.RowCount() ? list.ItemOffset(row) : -1;
}

// Scans from the top and reads the offset of each row, so looking up many records this way costs a
// full pass for each.
int MessageListModel::RowOfOffset(std::int64_t offset) const {
    const MessageList& list = view_.List();
    for (int row = 0; row < list.RowCount(); ++row)
        if (list.ItemOffset(row) == offset) return row;
    return -1;
}

std::optional<ColumnId> MessageListModel::ColumnAtPosition(int position) const {
    return view_.Columns().ColumnAt(position);
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row();
    const MessageList& list = view_.List();
    // An index made before the list shrank can still count as valid, so its row is checked against
    // the present count.
    if (row >= list.RowCount()) return {};
    const auto column = ColumnAtPosition(index.column());
    if (!column) return {};
    switch (role) {
        case Qt::DisplayRole: {
            // The row's own text needs no read of the record.
            if (*column == COL_MSG && !OwnerDrawn())
                return QString::fromStdString(list.RowText(row));
            const auto record = Record(row);
            // A row whose record can't be had shows an empty cell.
            return record ? CellText(*column, *record, OwnerDrawn()) : QString();
        }
        case Qt::DecorationRole:
            // The status image belongs to the leftmost position, whichever column stands there.
            if (index.column() != 0) return {};
            return images_.At(list.RowImage(row));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(
                Qt::AlignVCenter | (Column(*column).rightAligned ? Qt::AlignRight : Qt::AlignLeft));
        default:
            return {};
    }
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    const auto column = ColumnAtPosition(section);
    if (!column) return {};
    if (role == Qt::DisplayRole) return QString::fromUtf8(Column(*column).title);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (Column(*column).rightAligned ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

// A reset drops the views' selection and current item. TPaneListWindow::RestoreSelection calls
// this and then puts both back by record offset.
void MessageListModel::RowsReplaced() {
    // The core has already changed its rows; nothing reads the model between the change and
    // this call, so the reset may follow it.
    beginResetModel();
    endResetModel();
}

// The whole row is announced, since one record feeds the cells at all positions.
void MessageListModel::RowChanged(int row) {
    if (row < 0 || row >= rowCount()) return;
    emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

void MessageListModel::AllRowsChanged() {
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
}

// Only the meaning of the positions changes, not the number of rows or columns, so titles and
// cells are refetched without a reset and the selection survives.
void MessageListModel::ColumnsReplaced() {
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
}

}  // namespace qim
