/*
 * Shows the send queue as a table and turns commands, menu choices and dropped files into calls on
 * the core SendList. SNDVIEW owns that core and is also its host: the core calls back through the
 * private overrides for dialogs, questions, the wait cursor, program starts and binary sends. Row
 * changes go from the core to SendListModel, which stores no rows and asks the core for each cell
 * the table wants. A chosen or dropped file passes through SendFile into the core, and the parts
 * of a binary file come back to the same core through QueueMsg.
 */
#include "lister/qt/send_list_window.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <array>

#include "common/dialog_texts.h"
#include "common/window_messages.h"
#include "lister/file_split.h"
#include "lister/qt/bbs_view_window.h"
#include "lister/qt/compose_dialog.h"
#include "lister/qt/dos_text.h"
#include "lister/qt/kill_dialog.h"
#include "lister/qt/lister_resources.h"
#include "lister/qt/message_list_model.h"
#include "lister/qt/pane_list_window.h"
#include "lister/qt/prepare4send_dialog.h"
#include "lister/qt/prepare_dialog.h"
#include "lister/qt/send_dialog.h"
#include "lister/qt/window_texts.h"
#include "lister/send_texts.h"
#include "platform/process.h"
#include "platform/qt/widgets/common_dialogs.h"
#include "platform/qt/widgets/menu_resource.h"

namespace qim {
namespace {

constexpr int kContextMenu = 90;

// The order is the column order on screen. The values index both kSendColumnIds and
// window_text::kSendColumns, so a new column needs its place in all three, with kSendColumnCount
// kept last.
enum SendColumnIndex { kMsg, kDestination, kTitle, kSize, kAtBbs, kDate, kSendColumnCount };
// The send list shows its cells as the message list shows the same fields.
constexpr std::array<ColumnId, kSendColumnCount> kSendColumnIds = {COL_MSG,  COL_DEST, COL_TITLE,
                                                                   COL_SIZE, COL_BBS,  COL_DATE};

// Shared by cells and headings, so that a column's title lines up with its contents.
QVariant Alignment(int column) {
    return QVariant::fromValue(
        Qt::AlignVCenter |
        (window_text::kSendColumns[column].rightAligned ? Qt::AlignRight : Qt::AlignLeft));
}

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Keeps only a reference to the core's list; the row count and the cells are read from it on every
// request.
SendListModel::SendListModel(SendList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {}

// A valid parent asks for the children of a cell, and a flat table has none.
int SendListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : list_.RowCount();
}

int SendListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kSendColumnCount;
}

// The message column takes its image and text straight from the list, without reading the record
// here. The other columns read the row's record for each displayed cell: column 4 looks up COL_BBS
// in kSendColumnIds and formats that field.
QVariant SendListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= list_.RowCount() || index.column() >= kSendColumnCount)
        return {};
    const int row = index.row();
    if (index.column() == kMsg) {
        if (role == Qt::DecorationRole) return StatusImages().At(list_.RowImage(row));
        if (role == Qt::DisplayRole) return QString::fromStdString(list_.RowText(row));
    }
    if (role == Qt::TextAlignmentRole) return Alignment(index.column());
    // The message column's text and image have returned above, so it gets here only for roles that
    // have no value.
    if (role != Qt::DisplayRole || index.column() == kMsg) return {};
    const auto record = list_.ReadRecord(row);
    // A record that cannot be read leaves its cells blank, while the row itself stays.
    if (!record) return {};
    return CellText(kSendColumnIds[static_cast<std::size_t>(index.column())], *record, false);
}

QVariant SendListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kSendColumnCount) return {};
    if (role == Qt::DisplayRole) return Utf8(window_text::kSendColumns[section].title);
    if (role == Qt::TextAlignmentRole) return Alignment(section);
    return {};
}

// Reports the whole row, columns 0 to 5, because a change may touch the status image as well as
// the record's fields.
void SendListModel::RowChanged(int row) {
    emit dataChanged(index(row, 0), index(row, kSendColumnCount - 1));
}

// The core receives *prepare_ and *this, so prepare_ must stay declared before core_: members are
// built in the order of declaration, whatever the order written here.
SNDVIEW::SNDVIEW(const ListerHosts& hosts, ListerShell& shell, QWidget* parent)
    : QWidget(parent),
      shell_(shell),
      settings_(hosts.settings),
      dialogs_(hosts.dialogs),
      clock_(hosts.clock),
      prepare_(std::make_unique<PrepareMsgDialog>()),
      core_({hosts.settings, hosts.dialogs, *prepare_, hosts.clock, *this}) {
    setObjectName(QStringLiteral("SNDVIEW"));
    setAcceptDrops(true);
    model_ = new SendListModel(core_, this);
    // The model is attached before the list opens, so that any row change reported while opening
    // has a receiver.
    core_.SetView(model_);
    core_.Open();

    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("list500"));
    list_->setProperty("id", kControlId);
    list_->setFont(PaneFont(list_->font()));
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setShowGrid(false);
    list_->setWordWrap(false);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setFrameShadow(QFrame::Sunken);
    list_->setIconSize(QSize(kStatusImageWidth, kStatusImageWidth));
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row heights are fixed, all taken from the pane font set above; setting that font later would
    // need this height computed again.
    list_->verticalHeader()->setDefaultSectionSize(PaneRowHeight(list_->fontMetrics()));
    list_->horizontalHeader()->setHighlightSections(false);
    list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < kSendColumnCount; ++column)
        list_->horizontalHeader()->resizeSection(column, window_text::kSendColumns[column].width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);

    // Without the menu resource contextMenu_ stays null and a right click does nothing. Chosen
    // items go through Command like commands from elsewhere.
    if (const platform::MenuResource* menu = ListerScript().Menu(kContextMenu))
        contextMenu_ = platform::BuildPopupMenu(
            *menu, [this](int id) { Command(id); }, this);
}

SNDVIEW::~SNDVIEW() {
    // Detaching the model first keeps row changes during Close away from it.
    core_.SetView(nullptr);
    core_.Close();
}

void SNDVIEW::RefreshMsg(std::int32_t number) {
    core_.RefreshMsg(number);
}

void SNDVIEW::Queue7PlusParts() {
    core_.Queue7PlusParts();
}

std::optional<std::int32_t> SNDVIEW::QueueMsg(std::string_view textPath, const OUTHEADER& header) {
    return core_.QueueMsg(textPath, header);
}

void SNDVIEW::SendFile(const QString& path) {
    core_.SendFile(path.toStdString());
}

// Must name the same ids as the switch in Command: an id listed only here would be claimed and
// then do nothing.
bool SNDVIEW::HandlesCommand(int id) const {
    return id == CM_WRITEMSG || id == CM_SENDFILE || id == CM_READMSG || id == CM_KILLMSG;
}

void SNDVIEW::Command(int id) {
    switch (id) {
        case CM_WRITEMSG:
            CmWriteMsg();
            break;
        case CM_SENDFILE:
            CmSendFile();
            break;
        case CM_READMSG:
            CmReadMsg();
            break;
        case CM_KILLMSG:
            CmKillMsg();
            break;
        default:
            break;
    }
}

// The selection model promises no order of rows, so the lowest is searched for: rows 7, 3 and 5
// give 3. With no selection the -1 is handed on to the core as it is by CmReadMsg and CmKillMsg.
int SNDVIEW::FirstSelected() const {
    int first = -1;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows())
        if (first < 0 || index.row() < first) first = index.row();
    return first;
}

void SNDVIEW::CmWriteMsg() {
    core_.CmWriteMsg();
}

// There are three outcomes: a path is sent, an empty path with an error shows a warning with its
// number, and an empty path with error 0 ends silently.
void SNDVIEW::CmSendFile() {
    platform::OpenFileRequest request;
    request.filters = {QStringLiteral("Text Files (*.txt)"), QStringLiteral("Doc Files (*.doc)"),
                       QStringLiteral("WRITE Files (*.wri)"), QStringLiteral("All Files (*.*)")};
    const platform::OpenFileResult chosen = platform::GetOpenFileName(this, request);
    if (!chosen.path.isEmpty()) {
        SendFile(chosen.path);
    } else if (chosen.error != 0) {
        dialogs_.ShowMessage(std::string(dialog_text::kOpenFileError) + std::to_string(chosen.error),
                             send_text::kCaptionWarning, BoxIcon::Stop);
    }
}

void SNDVIEW::CmReadMsg() {
    core_.CmReadMsg(FirstSelected());
}

void SNDVIEW::CmKillMsg() {
    core_.CmKillMsg(FirstSelected());
}

void SNDVIEW::contextMenuEvent(QContextMenuEvent* event) {
    if (contextMenu_ != nullptr) contextMenu_->popup(event->globalPos());
}

// One local file among the dragged items is enough to accept the drag; without acceptance Qt
// delivers no drop. The other items are sorted out in dropEvent.
void SNDVIEW::dragEnterEvent(QDragEnterEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            return;
        }
    }
}

void SNDVIEW::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    // The dialogs come after the drop has ended, so the source is not kept waiting.
    const bool idle = dropped_.isEmpty();
    // Whether the queue was empty is noted before this append. A queue that still holds files
    // already has a SendDropped waiting or running, whose loop also takes the new ones, so no
    // second timer is started.
    dropped_ << files;
    if (idle) QTimer::singleShot(0, this, &SNDVIEW::SendDropped);
}

// Each file leaves the queue before its dialog opens, so it cannot be sent twice, and files added
// meanwhile are reached by the same loop.
void SNDVIEW::SendDropped() {
    while (!dropped_.isEmpty()) SendFile(dropped_.takeFirst());
}

// The dialog works on the caller's header and kind by reference; the result tells only whether it
// was accepted.
bool SNDVIEW::RunSendDialog(std::string_view path, OUTHEADER& header, SendKind& kind) {
    SENDMESSAGEDIALOG dialog(this, path, header, kind);
    return dialog.exec() == QDialog::Accepted;
}

bool SNDVIEW::RunComposeDialog(std::string& draftPath, OUTHEADER& header) {
    WRITEMESSAGEDIALOG dialog(this, draftPath, header, false);
    return dialog.exec() == QDialog::Accepted;
}

// Icons other than Stop and Information show as a warning. Closing the box with Escape counts as
// Cancel and gives false.
bool SNDVIEW::AskOkCancel(std::string_view text, std::string_view caption, BoxIcon icon) {
    QMessageBox box(icon == BoxIcon::Stop          ? QMessageBox::Critical
                    : icon == BoxIcon::Information ? QMessageBox::Information
                                                   : QMessageBox::Warning,
                    AnsiText(caption), AnsiText(text), QMessageBox::Ok | QMessageBox::Cancel, this);
    return box.exec() == QMessageBox::Ok;
}

int SNDVIEW::AskKill(std::string_view question) {
    return KillDialogQuestion(this).AskKill(question, 1);
}

void SNDVIEW::Beep() {
    QApplication::beep();
}

// Qt stacks override cursors, so each call with true needs exactly one with false, or the wait
// cursor stays.
void SNDVIEW::SetWaitCursor(bool on) {
    if (on)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void SNDVIEW::PostReadNow() {
    shell_.PostReadNow(READNOW_RESCAN);
}

bool SNDVIEW::StartProgram(const std::string& program, const std::vector<std::string>& args) {
    return platform::StartProgram(program, args);
}

// The core calls this as its host, and the splitting calls back into that core: the function in
// the context queues each part through QueueMsg. The box and the context live only for this call.
bool SNDVIEW::SendBinaryFile(std::string_view path, OUTHEADER& header) {
    Prepare4SendDialog box;
    const SplitContext context{{settings_, *prepare_, dialogs_, clock_},
                               box,
                               [this](std::string_view textPath, const OUTHEADER& part) {
                                   return core_.QueueMsg(textPath, part);
                               }};
    // The qualified name is needed, as the plain one would find this member instead of the
    // splitting function.
    return qim::SendBinaryFile(path, header, context);
}

}  // namespace qim
