// TPaneListWindow: the message list of the "BBS List" window (control 502), a table view
// over MessageListModel. With [BBS] LISTKIND 1 the lister draws the rows itself: the
// status image, the number and the columns, the own-call and own-country marks in their
// colours.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QStyledItemDelegate>
#include <QTableView>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "lister/column_table.h"
#include "lister/message_list.h"

namespace qim {

class MessageListModel;

// The face the list and tree panes draw in: the desktop's, at the 8 points the column
// widths were measured for.
QFont PaneFont(const QFont& base);
// A list row: room for a status image or a line of text, whichever is taller.
int PaneRowHeight(const QFontMetrics& metrics);

// The colours of an owner-drawn row: text background, text, fill and frame.
struct RowColours {
    QColor background;
    QColor text;
    QColor fill;
    QColor frame;
};
RowColours RowColoursFor(bool selected, char mark, const ListColours& colours,
                         const QPalette& palette);

class OwnerDrawDelegate final : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit OwnerDrawDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    void SetColours(const ListColours& colours) { colours_ = colours; }
    const ListColours& Colours() const { return colours_; }
    // The font of the rows' text; the view's until set.
    void SetFont(const QFont& font) { font_ = font; }
    const std::optional<QFont>& Font() const { return font_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    ListColours colours_;
    std::optional<QFont> font_;
};

class TPaneListWindow final : public QTableView {
    Q_OBJECT

  public:
    inline static constexpr int kControlId = 502;
    // Most rows a command takes from the selection.
    inline static constexpr int kSelectionMax = 190;

    TPaneListWindow(MessageListModel* model, bool ownerDrawn, QWidget* parent = nullptr);

    MessageListModel* ListModel() const { return model_; }
    bool OwnerDrawn() const { return delegate_ != nullptr; }

    // [BBS] MYCALLCOLOR and MYCOUNTRYCOLOR, taken at construction and after the settings
    // sheet; the rows repaint.
    void SetColours(const ListColours& colours);
    ListColours Colours() const;
    // The font an owner-drawn list draws its rows' text in (the reader's face).
    void SetRowFont(const QFont& font);
    // What the rows are drawn in: that font, else the list's own.
    QFont RowFont() const;

    // The selected rows in ascending order, at most `max`.
    std::vector<int> GetSelection(int max = kSelectionMax) const;
    // Selects one row and makes it current.
    void SelectRow(int row);

    // The selected records, the current one and the column widths, kept across a change
    // of the core's rows.
    struct Kept {
        std::vector<std::int64_t> selected;  // record offsets
        std::int64_t current = -1;
        std::array<int, kColumnCount> widths{};
    };
    Kept KeepSelection() const;
    // After the core changed its rows: the view starts afresh with the kept records
    // selected again.
    void RestoreSelection(const Kept& kept);

    // Runs a change of the core's rows, keeping the selection.
    template <typename Change>
    void ChangeRows(Change&& change) {
        const Kept kept = KeepSelection();
        change();
        RestoreSelection(kept);
    }

    // Column widths and titles from the column table; the widths shown, by position.
    void ApplyColumns(const ColumnTable& columns);
    std::array<int, kColumnCount> WidthsByPosition() const;

  signals:
    // Enter on the list (the list's NM_RETURN); a double click is doubleClicked.
    void ReturnPressed();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    MessageListModel* model_;
    OwnerDrawDelegate* delegate_ = nullptr;
};

}  // namespace qim
