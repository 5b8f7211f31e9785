/*
 * Puts the folder tree, message list and reader around one core object and keeps them in step with
 * it. Menu choices and double clicks arrive in Command or a slot and end either in
 * MessageCommands, which gets the selected row numbers, or in the core inside the list's
 * ChangeRows. MessageCommands reaches back to dialogs and the send list through CommandHost. Row
 * changes from outside must be bracketed by BeforeListUpdate and AfterListUpdate, which share
 * kept_. CleanupWindow reads the final split and column widths, so it has to run while the panes
 * still exist.
 */
#include "lister/qt/bbs_view_window.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>

#include "lister/qt/compose_dialog.h"
#include "lister/qt/drag_list_dialog.h"
#include "lister/qt/lister_resources.h"
#include "lister/qt/message_list_model.h"
#include "lister/qt/pane_tree_window.h"
#include "lister/qt/reader_font.h"
#include "lister/qt/reader_window.h"
#include "lister/qt/search_dialog.h"
#include "lister/qt/send_list_window.h"
#include "lister/send_queue.h"
#include "platform/dos_path.h"
#include "platform/process.h"
#include "platform/qt/widgets/common_dialogs.h"
#include "platform/qt/widgets/menu_resource.h"

namespace qim {
namespace {

constexpr int kContextMenu = 91;

// The wait cursor for as long as it lives.
class WaitCursor {
  public:
    // Qt stacks override cursors, so each set needs exactly one restore. That is why the class
    // cannot be copied: a copy would restore once too often.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// The windows' side of the message commands.
class BBSVIEW::CommandHost final : public MessageCommandHost {
  public:
    // The copy of ListerHosts still holds references, so the objects behind it must outlive the
    // view. The view is only stored here, because it is still being constructed when this runs.
    CommandHost(BBSVIEW& view, const ListerHosts& hosts) : view_(view), hosts_(hosts) {}

    // An empty path means that no target was chosen. The dialog's error value then travels with
    // the nullopt, so the caller can tell a failure from a plain cancel.
    MoveTarget AskMoveTarget() override {
        platform::OpenFileRequest request;
        request.filters = {QStringLiteral("All Files (*.*)"), QStringLiteral("Text Files (*.txt)")};
        const platform::OpenFileResult result =
            platform::GetSaveFileName(&view_, request, QString());
        if (result.path.isEmpty()) return {std::nullopt, result.error};
        return {QFile::encodeName(result.path).toStdString(), 0};
    }

    // Both arguments are handed on by reference, and `true` marks a reply, which makes the dialog
    // load the draft file into its editor. Any way out other than acceptance returns false.
    bool EditReply(std::string& draftPath, OUTHEADER& header) override {
        WRITEMESSAGEDIALOG dialog(&view_, draftPath, header, true);
        return dialog.exec() == QDialog::Accepted;
    }

    void PostReadNow(std::uint32_t wParam) override {
        if (view_.links_.postReadNow) view_.links_.postReadNow(wParam);
    }

    std::optional<std::int32_t> QueueMsg(std::string_view textPath,
                                         const OUTHEADER& header) override {
        const auto queued = QueueMsgFiles(textPath, header, hosts_.clock);
        if (!queued) return std::nullopt;
        // The window is looked up on each call because the user may have closed or reopened it
        // since the last one. The message is queued either way; an open window merely gets told
        // its number.
        if (SNDVIEW* send = view_.SendList()) send->RefreshMsg(queued->number);
        return queued->number;
    }

  private:
    BBSVIEW& view_;
    ListerHosts hosts_;
};

// The QPointer turns null when the window is destroyed, so the link then reports no send list. The
// second link stays empty, which makes PostReadNow do nothing for a view built this way.
BBSVIEW::BBSVIEW(const ListerHosts& hosts, SNDVIEW* sendList, std::function<bool()> forwarderRuns,
                 QWidget* parent)
    : BBSVIEW(hosts,
              {std::move(forwarderRuns),
               {},
               [kept = QPointer<SNDVIEW>(sendList)] { return kept.data(); }},
              parent) {}

BBSVIEW::BBSVIEW(const ListerHosts& hosts, BbsViewLinks links, QWidget* parent)
    : ShareSplitter(Qt::Horizontal, kTreeShareDefault, parent),
      settings_(hosts.settings),
      core_(hosts.settings, hosts.status, hosts.dialogs, hosts.clock),
      links_(std::move(links)),
      commandHost_(std::make_unique<CommandHost>(*this, hosts)),
      killQuestion_(std::make_unique<KillDialogQuestion>(this)),
      prepareBox_(std::make_unique<PrepareMsgDialog>()),
      partsBox_(std::make_unique<Prepare4SendDialog>()) {
    setObjectName(QStringLiteral("BBSVIEW"));
    reader_ = new ReaderWindow;
    tree_ = new TPaneTreeWindow(core_.Tree(), hosts.dialogs);
    core_.Setup();
    // Built in the body, after the core's Setup and after the boxes it refers to. It is also
    // declared after them in the class, so it is destroyed first and never outlives a reference it
    // holds.
    commands_ = std::make_unique<MessageCommands>(
        core_.List(), CommandHosts{hosts.settings, hosts.dialogs, *killQuestion_, *commandHost_,
                                   *prepareBox_, *partsBox_, hosts.clock});
    model_ = new MessageListModel(core_, StatusImages(), this);
    list_ = new TPaneListWindow(model_, core_.OwnerDrawn());
    RefreshColours();

    right_ = new ShareSplitter(Qt::Vertical, core_.Shares().list);
    right_->setObjectName(QStringLiteral("listSplitter"));
    right_->addWidget(list_);
    right_->addWidget(reader_);
    addWidget(tree_);
    addWidget(right_);
    // Replaces the default share given to the base class with the one the core holds; the inner
    // splitter got its own share at construction.
    SetShare(core_.Shares().tree);

    tree_->FillTree();
    list_->ApplyColumns(core_.Columns());

    // Without this menu in the script contextMenu_ stays null, and contextMenuEvent has to check
    // for that.
    if (const platform::MenuResource* menu = ListerScript().Menu(kContextMenu))
        contextMenu_ = platform::BuildPopupMenu(
            *menu, [this](int id) { Command(id); }, this);

    connect(tree_, &TPaneTreeWindow::FolderSelected, this, &BBSVIEW::ShowFolder);
    connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this, &BBSVIEW::ColumnClick);
    connect(list_, &QAbstractItemView::doubleClicked, this, &BBSVIEW::NmDblClick);
    connect(list_, &TPaneListWindow::ReturnPressed, this, &BBSVIEW::NmDblClick);
    // Only an owner-drawn list makes the reader follow the selection.
    if (core_.OwnerDrawn())
        connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &BBSVIEW::FollowSelection);
}

BBSVIEW::~BBSVIEW() {
    // Does nothing if closeEvent came first. The panes are still alive at this point, since Qt
    // deletes child widgets in the base destructor, after this body.
    CleanupWindow();
}

SNDVIEW* BBSVIEW::SendList() const {
    return links_.sendList ? links_.sendList() : nullptr;
}

// Must name the same ids as the switch in Command: an id missing here is greyed out in the context
// menu, and one missing there would be enabled but do nothing.
bool BBSVIEW::HandlesCommand(int id) const {
    switch (id) {
        case CM_READMSG:
        case CM_GETMSG:
        case CM_SEARCHLIST:
        case CM_KILLMSG:
        case CM_MOVEMSG:
        case CM_NEWFOLDER:
        case CM_REPLYMSG:
        case CM_DECODE7PLUS:
        case CM_COLUMNS:
            return true;
        default:
            return false;
    }
}

void BBSVIEW::Command(int id) {
    switch (id) {
        case CM_READMSG:
            CmReadMsg();
            break;
        case CM_GETMSG:
            CmGetMsg();
            break;
        case CM_KILLMSG:
            CmKillMsg();
            break;
        case CM_MOVEMSG:
            CmMoveMsg();
            break;
        case CM_REPLYMSG:
            CmReplyMsg();
            break;
        case CM_DECODE7PLUS:
            CmDecode7Plus();
            break;
        case CM_SEARCHLIST:
            CmSearch();
            break;
        case CM_NEWFOLDER:
            CmNewFolder();
            break;
        case CM_COLUMNS:
            CmColumns();
            break;
        default:
            break;
    }
}

void BBSVIEW::BeforeListUpdate() {
    kept_ = list_->KeepSelection();
}

void BBSVIEW::AfterListUpdate(const ShellEvent& event) {
    switch (event.kind) {
        case ShellEvent::Kind::RowsAdded:
            // If BeforeListUpdate was not called, the present selection is used instead.
            list_->RestoreSelection(kept_ ? *kept_ : list_->KeepSelection());
            break;
        case ShellEvent::Kind::RowChanged:
            model_->RowChanged(event.row);
            // A message that arrives for the row in the reader is shown as a new selection
            // would be: the row is the same, its record is not.
            if (core_.OwnerDrawn() && event.row == ReaderRow()) {
                // The result is ignored on purpose of the case above: FollowSelection shows a row
                // only when this returns true, but here the reader must be refreshed even for the
                // row it already shows.
                core_.List().TakeSelectedRow(event.row);
                ShowInReader(event.row);
            }
            break;
        default:
            break;
    }
    // Dropped for every kind of event, so that an old selection cannot be restored by a later
    // update.
    kept_.reset();
}

void BBSVIEW::RefreshColours() {
    list_->SetRowFont(ReaderRowFont(settings_, list_->font()));
    list_->SetColours(ReadListColours(settings_));
}

void BBSVIEW::ShowFolder(std::int32_t id) {
    const WaitCursor wait;
    list_->ChangeRows([&] { core_.ShowFolder(id); });
}

// The rows are read at the moment of the call, and an empty selection is passed on too. The
// commands return nothing that tells which rows they changed, so all of them are repainted.
void BBSVIEW::OnSelection(void (MessageCommands::*command)(const std::vector<int>&)) {
    ((*commands_).*command)(list_->GetSelection());
    model_->AllRowsChanged();
}

void BBSVIEW::CmReadMsg() {
    OnSelection(&MessageCommands::CmReadMsg);
}

void BBSVIEW::CmGetMsg() {
    OnSelection(&MessageCommands::CmGetMsg);
}

void BBSVIEW::CmKillMsg() {
    OnSelection(&MessageCommands::CmKillMsg);
}

void BBSVIEW::CmMoveMsg() {
    OnSelection(&MessageCommands::CmMoveMsg);
}

void BBSVIEW::CmReplyMsg() {
    OnSelection(&MessageCommands::CmReplyMsg);
}

void BBSVIEW::CmDecode7Plus() {
    OnSelection(&MessageCommands::CmDecode7Plus);
}

void BBSVIEW::NmDblClick() {
    OnSelection(&MessageCommands::NmDblClick);
}

void BBSVIEW::CmSearch() {
    SearchStart start = core_.SearchCriteria(list_->GetSelection());
    // The criteria are drawn from the selected rows, but the date is left out before the dialog
    // sees them.
    start.criteria.Date.clear();
    SEARCHDIAL dialog(this, start.criteria, start.preset);
    if (dialog.exec() != SEARCH_OK) return;
    list_->ChangeRows([&] { core_.Search(start.criteria); });
}

void BBSVIEW::CmNewFolder() {
    tree_->EditFolders();
}

void BBSVIEW::ColumnClick(int index) {
    const WaitCursor wait;
    list_->ChangeRows([&] { core_.ColumnClick(index); });
}

// The dialog works on a copy of the order, so cancelling leaves the core as it was. The current
// widths go along with the new order, and the list is laid out again only if the core returns
// true.
void BBSVIEW::CmColumns() {
    TDragListDial::OrderNames names = core_.Columns().OrderSlots();
    TDragListDial dialog(this, names);
    if (dialog.exec() != QDialog::Accepted) return;
    if (core_.ApplyColumnOrder(names, list_->WidthsByPosition()))
        list_->ApplyColumns(core_.Columns());
}

// With rows 3, 5 and 8 selected and 5 current, the result is 5. If the current row is 6, which is
// not selected, the first entry of the selection is taken instead.
int BBSVIEW::ReaderRow() const {
    const std::vector<int> rows = list_->GetSelection();
    if (rows.empty()) return -1;
    // The row drawn selected last: the current one when it is among them.
    const QModelIndex current = list_->currentIndex();
    return current.isValid() && list_->selectionModel()->isRowSelected(current.row())
               ? current.row()
               : rows.front();
}

void BBSVIEW::FollowSelection() {
    const int row = ReaderRow();
    // The -1 of an empty selection is stopped before it reaches the core, and the reader then
    // keeps what it shows.
    if (row >= 0 && core_.List().TakeSelectedRow(row)) ShowInReader(row);
}

// The order matters: MsgShown is reached only after the reader has really shown the message, so a
// failed display leaves the record alone. The row is repainted only if MsgShown returns true.
void BBSVIEW::ShowInReader(int row) {
    auto record = model_->Record(row);
    if (!record) return;
    if (!reader_->ShowMessage(record->Number, settings_)) return;
    if (core_.MsgShown(row, *record)) model_->RowChanged(row);
}

void BBSVIEW::contextMenuEvent(QContextMenuEvent* event) {
    if (contextMenu_ == nullptr) return;
    for (QAction* action : platform::CommandActions(contextMenu_))
        action->setEnabled(HandlesCommand(platform::CommandIdOf(action)));
    // popup returns at once; the choice comes later through the callback given to BuildPopupMenu,
    // which calls Command.
    contextMenu_->popup(event->globalPos());
    event->accept();
}

void BBSVIEW::closeEvent(QCloseEvent* event) {
    CleanupWindow();
    ShareSplitter::closeEvent(event);
}

// The flag is set before the work, so closing and then destroying the window saves once. The
// shares go in the order tree, list. A missing forwarderRuns link counts as no forwarder running.
void BBSVIEW::CleanupWindow() {
    if (cleanedUp_) return;
    cleanedUp_ = true;
    core_.Cleanup({Share(), right_->Share()}, list_->WidthsByPosition(),
                  links_.forwarderRuns ? links_.forwarderRuns() : false);
}

}  // namespace qim
