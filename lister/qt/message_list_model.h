// The rows of the message list as an item model over the core's list: a cell is worked
// out from the row's record when the view asks for it, so the model holds nothing per row.
// Columns are by position (0 = leftmost); the column table says which column stands where.
#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <optional>

#include "common/index_record.h"
#include "lister/bbs_view.h"

namespace qim {

class ImageList;

class MessageListModel final : public QAbstractTableModel {
    Q_OBJECT

  public:
    MessageListModel(BbsView& view, const ImageList& images, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The row's record as the index file holds it now.
    std::optional<INDEXREC> Record(int row) const;
    // The offset of the row's record in the index, and the row showing a record (-1).
    std::int64_t Offset(int row) const;
    int RowOfOffset(std::int64_t offset) const;
    // The column shown at that position.
    std::optional<ColumnId> ColumnAtPosition(int position) const;
    const ImageList& Images() const { return images_; }
    // Whether the lister draws the rows itself ([BBS] LISTKIND 1).
    bool OwnerDrawn() const { return view_.OwnerDrawn(); }

    // The core changed its rows (fill, filter, sort, new records): the views start afresh.
    void RowsReplaced();
    // The core changed one row's record or image.
    void RowChanged(int row);
    // The core changed the records or images of any rows.
    void AllRowsChanged();
    // The columns took new positions.
    void ColumnsReplaced();

  private:
    BbsView& view_;
    const ImageList& images_;
};

// The text a cell shows, converted for the screen (the title from the DOS character set).
QString CellText(ColumnId column, const INDEXREC& record, bool ownerDrawn);

}  // namespace qim
