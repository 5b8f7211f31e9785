/*
 * Shows the message list as a table and keeps the user's place in it while the rows underneath
 * change. In owner-drawn mode a delegate paints the cells from freshly read records; otherwise the
 * stock delegate draws what the model's data() returns. Around a change of rows, KeepSelection
 * must run before and RestoreSelection after, because the selection is carried over by record
 * offset, not by row number. Colours and row font live in the owner-draw delegate, so a plain list
 * ignores them.
 */
#include "lister/qt/pane_list_window.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <unordered_map>

#include "lister/qt/lister_resources.h"
#include "lister/qt/message_list_model.h"
#include "platform/qt/widgets/colorref.h"

namespace qim {
namespace {

// The list control draws no focus rectangle on its rows.
class ListRowDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }
};

}  // namespace

// The status image is 18 pixels, so a font 13 pixels high gives a row of 20 and one 18 pixels high
// gives 22.
int PaneRowHeight(const QFontMetrics& metrics) {
    return std::max(kStatusImageWidth + 2, metrics.height() + 4);
}

QFont PaneFont(const QFont& base) {
    constexpr int kPanePoints = 8;
    QFont font = base;
    font.setPointSize(kPanePoints);
    return font;
}

// Selection wins over the mark: a selected row takes the highlight colours even if it is an
// own-call message. The Active colour group is used throughout, so a row looks the same whether or
// not the pane has the focus.
RowColours RowColoursFor(bool selected, char mark, const ListColours& colours,
                         const QPalette& palette) {
    if (selected) {
        const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
        return {highlight, palette.color(QPalette::Active, QPalette::HighlightedText), highlight,
                highlight};
    }
    const QColor window = palette.color(QPalette::Active, QPalette::Base);
    QColor text = palette.color(QPalette::Active, QPalette::Text);
    switch (RowInkFor(mark)) {
        case RowInk::MyCall:
            text = platform::FromColorRef(colours.myCall);
            break;
        case RowInk::MyCountry:
            text = platform::FromColorRef(colours.myCountry);
            break;
        case RowInk::WindowText:
            break;
    }
    return {window, text, window, window};
}

// Paints one cell from the record instead of from data(). With another kind of model the stock
// painting takes over, as there is no record to read.
void OwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const auto* model = qobject_cast<const MessageListModel*>(index.model());
    if (model == nullptr) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Every paint reads the record afresh: the forwarder changes status letters at any time.
    const auto record = model->Record(index.row());
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const RowColours colours =
        RowColoursFor(selected, record ? record->Mark : MSG_MARK_NONE, colours_, option.palette);
    painter->save();
    // The fill comes before the check of the record, so a row without one is still painted as an
    // empty, coloured row.
    painter->fillRect(option.rect, colours.fill);
    const auto column = model->ColumnAtPosition(index.column());
    if (record && column) {
        QRect textRect = option.rect.adjusted(2, 0, -2, 0);
        if (index.column() == 0) {
            const QPixmap image = model->Images().At(StatusImageIndex(record->Status));
            const QRect imageRect(option.rect.topLeft(),
                                  QSize(kStatusImageWidth, kStatusImageWidth));
            // The intersection keeps the background inside the cell when the column is narrower
            // than the image.
            painter->fillRect(imageRect & option.rect, colours.background);
            if (!image.isNull()) painter->drawPixmap(imageRect.topLeft(), image);
            // Text in the first position starts 20 pixels in: 18 for the image and 2 of gap. The
            // gap is kept even when there is no image, so the texts line up.
            textRect = option.rect.adjusted(kStatusImageWidth + 2, 0, -2, 0);
        }
        const QString text = CellText(*column, *record, true);
        const Qt::Alignment alignment =
            Qt::AlignVCenter | (Column(*column).rightAligned ? Qt::AlignRight : Qt::AlignLeft);
        const QFont font = font_.value_or(option.font);
        painter->setFont(font);
        painter->setPen(colours.text);
        // The text is shortened with the metrics of the font it is drawn in, which may differ from
        // the view's font; other metrics would cut too early or too late.
        painter->drawText(textRect, static_cast<int>(Qt::TextSingleLine | alignment),
                          QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width()));
    }
    painter->restore();
}

QSize OwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    return {size.width(), PaneRowHeight(option.fontMetrics)};
}

TPaneListWindow::TPaneListWindow(MessageListModel* model, bool ownerDrawn, QWidget* parent)
    : QTableView(parent), model_(model) {
    setObjectName(QStringLiteral("list502"));
    setProperty("id", kControlId);
    // The font must be set before the row height is worked out below from fontMetrics().
    setFont(PaneFont(font()));
    setModel(model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setCornerButtonEnabled(false);
    setIconSize(QSize(kStatusImageWidth, kStatusImageWidth));
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(PaneRowHeight(fontMetrics()));
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setMinimumSectionSize(1);
    // The selection stays visible while another pane has the focus.
    QPalette colours = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    setPalette(colours);
    // delegate_ is set only for an owner-drawn list and stays null otherwise. OwnerDrawn() and the
    // colour and font methods test it, so it also serves as the mode flag. The view is the parent
    // of either delegate and deletes it, because setItemDelegate takes no ownership.
    if (ownerDrawn) {
        delegate_ = new OwnerDrawDelegate(this);
        setItemDelegate(delegate_);
    } else {
        setItemDelegate(new ListRowDelegate(this));
    }
}

// Both Enter keys end here, whatever modifiers are held, and don't reach QTableView, so its own
// handling of them does not run as well.
void TPaneListWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit ReturnPressed();
        return;
    }
    QTableView::keyPressEvent(event);
}

// The delegate has no link to the screen, so the viewport is told to repaint.
void TPaneListWindow::SetColours(const ListColours& colours) {
    if (delegate_ != nullptr) delegate_->SetColours(colours);
    viewport()->update();
}

void TPaneListWindow::SetRowFont(const QFont& font) {
    if (delegate_ == nullptr) return;
    delegate_->SetFont(font);
    viewport()->update();
}

QFont TPaneListWindow::RowFont() const {
    return delegate_ != nullptr ? delegate_->Font().value_or(font()) : font();
}

ListColours TPaneListWindow::Colours() const {
    return delegate_ != nullptr ? delegate_->Colours() : ListColours{};
}

// Qt returns the rows in no promised order, so they are sorted before the cut, which then keeps
// the topmost ones: rows 7, 2 and 5 with a max of 2 give 2 and 5. The max must not be negative, as
// it becomes an unsigned size.
std::vector<int> TPaneListWindow::GetSelection(int max) const {
    std::vector<int> rows;
    if (selectionModel() == nullptr) return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    if (static_cast<int>(rows.size()) > max) rows.resize(static_cast<std::size_t>(max));
    return rows;
}

void TPaneListWindow::SelectRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    selectionModel()->setCurrentIndex(
        model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The model announces the new order first, then each position takes the width of the column now
// standing there. A negative width counts as 0, and a position without a column keeps its width.
void TPaneListWindow::ApplyColumns(const ColumnTable& columns) {
    model_->ColumnsReplaced();
    for (int position = 0; position < kColumnCount; ++position)
        if (const auto id = columns.ColumnAt(position))
            horizontalHeader()->resizeSection(position, std::max(0, columns.Width(*id)));
}

std::array<int, kColumnCount> TPaneListWindow::WidthsByPosition() const {
    std::array<int, kColumnCount> widths{};
    for (int position = 0; position < kColumnCount; ++position)
        widths[static_cast<std::size_t>(position)] = horizontalHeader()->sectionSize(position);
    return widths;
}

// Must run while the list still holds the old rows, since the offsets are looked up through it.
TPaneListWindow::Kept TPaneListWindow::KeepSelection() const {
    Kept kept;
    kept.widths = WidthsByPosition();
    // The row count is passed as the limit; the default of 190 would lose part of a larger
    // selection.
    for (int row : GetSelection(model_->rowCount())) kept.selected.push_back(model_->Offset(row));
    if (const QModelIndex current = currentIndex(); current.isValid())
        kept.current = model_->Offset(current.row());
    return kept;
}

// Resets the views, then finds the kept records at their new rows. Records that have left the list
// are dropped from the selection without notice.
void TPaneListWindow::RestoreSelection(const Kept& kept) {
    model_->RowsReplaced();
    for (int position = 0; position < kColumnCount; ++position)
        horizontalHeader()->resizeSection(position,
                                          kept.widths[static_cast<std::size_t>(position)]);
    // The widths are put back before this return, so they are kept even when nothing was selected.
    if (kept.selected.empty() && kept.current < 0) return;
    std::unordered_map<std::int64_t, int> rowOf;
    rowOf.reserve(static_cast<std::size_t>(model_->rowCount()));
    // One pass builds the offset-to-row map, which spares a RowOfOffset scan for each kept record.
    for (int row = 0; row < model_->rowCount(); ++row) rowOf.emplace(model_->Offset(row), row);
    std::vector<int> rows;
    for (std::int64_t offset : kept.selected)
        if (const auto found = rowOf.find(offset); found != rowOf.end())
            rows.push_back(found->second);
    std::sort(rows.begin(), rows.end());
    QItemSelection selection;
    // Neighbouring rows are joined into one range: rows 3, 4, 5 and 9 become 3 to 5 and 9 to 9.
    // This keeps the selection small when thousands of rows are selected.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
        selection.select(model_->index(rows[i], 0), model_->index(rows[j], kColumnCount - 1));
        i = j + 1;
    }
    // NoUpdate moves the current item without selecting it, so a current row that was not selected
    // stays that way.
    if (const auto found = rowOf.find(kept.current); found != rowOf.end())
        selectionModel()->setCurrentIndex(model_->index(found->second, 0),
                                          QItemSelectionModel::NoUpdate);
    // One call applies all the ranges, so listeners hear of one selection change and not one for
    // each range.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

}  // namespace qim
