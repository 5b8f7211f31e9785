#include "lister/qt/send_list_window.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>
#include <array>

#include "common/msg_counter.h"
#include "common/msg_files.h"
#include "lister/qt/lister_resources.h"
#include "lister/qt/message_list_model.h"
#include "lister/qt/pane_list_window.h"
#include "lister/qt/window_texts.h"

namespace qim {
namespace {

enum SendColumnIndex { kMsg, kDestination, kTitle, kSize, kAtBbs, kDate, kSendColumnCount };
// The send list shows its cells as the message list shows the same fields.
constexpr std::array<ColumnId, kSendColumnCount> kSendColumnIds = {COL_MSG,  COL_DEST, COL_TITLE,
                                                                   COL_SIZE, COL_BBS,  COL_DATE};

}  // namespace

SendListModel::SendListModel(QObject* parent) : QAbstractTableModel(parent) {}

bool SendListModel::Open() {
    const bool opened = index_.Open(SEND_INDEX_PATH) ||
                        (EnsureIndexFile(SEND_INDEX_PATH) && index_.Open(SEND_INDEX_PATH));
    EnsureMsgCounter(MSG_COUNTER_START_LISTER);
    beginResetModel();
    rows_ = opened ? static_cast<int>(index_.RecordCount()) : 0;
    endResetModel();
    return opened;
}

int SendListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int SendListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kSendColumnCount;
}

std::optional<INDEXREC> SendListModel::Record(int row) const {
    if (row < 0 || row >= rows_) return std::nullopt;
    return index_.ReadAt(IndexRecordOffset(static_cast<std::size_t>(rows_ - 1 - row)));
}

QVariant SendListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto record = Record(index.row());
    if (!record) return {};
    if (role == Qt::DecorationRole && index.column() == kMsg)
        return StatusImages().At(StatusImageIndex(record->Status));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (window_text::kSendColumns[index.column()].rightAligned
                                        ? Qt::AlignRight
                                        : Qt::AlignLeft));
    if (role != Qt::DisplayRole || index.column() >= kSendColumnCount) return {};
    return CellText(kSendColumnIds[static_cast<std::size_t>(index.column())], *record, false);
}

QVariant SendListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kSendColumnCount) return {};
    const window_text::SendColumn& column = window_text::kSendColumns[section];
    if (role == Qt::DisplayRole) return QString::fromUtf8(column.title);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (column.rightAligned ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

void SendListModel::Refresh() {
    const int count = index_.IsOpen() ? static_cast<int>(index_.RecordCount()) : 0;
    if (count != rows_) {
        beginResetModel();
        rows_ = count;
        endResetModel();
    } else if (rows_ > 0) {
        emit dataChanged(index(0, 0), index(rows_ - 1, kSendColumnCount - 1));
    }
}

SNDVIEW::SNDVIEW(QWidget* parent)
    : QWidget(parent), model_(new SendListModel(this)), list_(new QTableView(this)) {
    setObjectName(QStringLiteral("SNDVIEW"));
    model_->Open();
    list_->setObjectName(QStringLiteral("list500"));
    list_->setProperty("id", kControlId);
    list_->setFont(PaneFont(list_->font()));
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setShowGrid(false);
    list_->setWordWrap(false);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setIconSize(QSize(kStatusImageWidth, kStatusImageWidth));
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->verticalHeader()->setDefaultSectionSize(PaneRowHeight(list_->fontMetrics()));
    list_->horizontalHeader()->setHighlightSections(false);
    list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < kSendColumnCount; ++column)
        list_->horizontalHeader()->resizeSection(column, window_text::kSendColumns[column].width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
}

void SNDVIEW::RefreshMsg(std::int32_t) {
    model_->Refresh();
}

void SNDVIEW::Queue7PlusParts() {}

bool SNDVIEW::HandlesCommand(int) const {
    return false;
}

void SNDVIEW::Command(int) {}

}  // namespace qim
