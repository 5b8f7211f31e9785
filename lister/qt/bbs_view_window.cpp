#include "lister/qt/bbs_view_window.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>

#include "lister/qt/drag_list_dialog.h"
#include "lister/qt/lister_resources.h"
#include "lister/qt/message_list_model.h"
#include "lister/qt/pane_tree_window.h"
#include "lister/qt/reader_font.h"
#include "lister/qt/reader_window.h"
#include "lister/qt/search_dialog.h"
#include "lister/qt/send_list_window.h"
#include "platform/qt/widgets/menu_resource.h"

namespace qim {
namespace {

constexpr int kContextMenu = 91;

// The wait cursor for as long as it lives.
class WaitCursor {
  public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

BBSVIEW::BBSVIEW(const ListerHosts& hosts, SNDVIEW* sendList, std::function<bool()> forwarderRuns,
                 QWidget* parent)
    : ShareSplitter(Qt::Horizontal, kTreeShareDefault, parent),
      settings_(hosts.settings),
      core_(hosts.settings, hosts.status, hosts.dialogs, hosts.clock),
      sendList_(sendList),
      forwarderRuns_(std::move(forwarderRuns)) {
    setObjectName(QStringLiteral("BBSVIEW"));
    reader_ = new ReaderWindow;
    tree_ = new TPaneTreeWindow(core_.Tree(), hosts.dialogs);
    core_.Setup();
    model_ = new MessageListModel(core_, StatusImages(), this);
    list_ = new TPaneListWindow(model_, core_.OwnerDrawn());
    RefreshColours();

    right_ = new ShareSplitter(Qt::Vertical, core_.Shares().list);
    right_->setObjectName(QStringLiteral("listSplitter"));
    right_->addWidget(list_);
    right_->addWidget(reader_);
    addWidget(tree_);
    addWidget(right_);
    SetShare(core_.Shares().tree);

    tree_->FillTree();
    list_->ApplyColumns(core_.Columns());

    if (const platform::MenuResource* menu = ListerScript().Menu(kContextMenu))
        contextMenu_ = platform::BuildPopupMenu(
            *menu, [this](int id) { Command(id); }, this);

    connect(tree_, &TPaneTreeWindow::FolderSelected, this, &BBSVIEW::ShowFolder);
    connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this, &BBSVIEW::ColumnClick);
    if (core_.OwnerDrawn())
        connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &BBSVIEW::FollowSelection);
}

BBSVIEW::~BBSVIEW() {
    CleanupWindow();
}

bool BBSVIEW::HandlesCommand(int id) const {
    return id == CM_SEARCHLIST || id == CM_NEWFOLDER || id == CM_COLUMNS;
}

void BBSVIEW::Command(int id) {
    switch (id) {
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
            list_->RestoreSelection(kept_ ? *kept_ : list_->KeepSelection());
            break;
        case ShellEvent::Kind::RowChanged:
            model_->RowChanged(event.row);
            break;
        default:
            break;
    }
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

void BBSVIEW::CmSearch() {
    SearchStart start = core_.SearchCriteria(list_->GetSelection());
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

void BBSVIEW::CmColumns() {
    TDragListDial::OrderNames names = core_.Columns().OrderSlots();
    TDragListDial dialog(this, names);
    if (dialog.exec() != QDialog::Accepted) return;
    if (core_.ApplyColumnOrder(names, list_->WidthsByPosition()))
        list_->ApplyColumns(core_.Columns());
}

void BBSVIEW::FollowSelection() {
    const std::vector<int> rows = list_->GetSelection();
    if (rows.empty()) return;
    // The row drawn selected last: the current one when it is among them.
    const QModelIndex current = list_->currentIndex();
    const int row = current.isValid() && list_->selectionModel()->isRowSelected(current.row())
                        ? current.row()
                        : rows.front();
    if (core_.List().TakeSelectedRow(row)) ShowInReader(row);
}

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
    contextMenu_->popup(event->globalPos());
    event->accept();
}

void BBSVIEW::closeEvent(QCloseEvent* event) {
    CleanupWindow();
    ShareSplitter::closeEvent(event);
}

void BBSVIEW::CleanupWindow() {
    if (cleanedUp_) return;
    cleanedUp_ = true;
    core_.Cleanup({Share(), right_->Share()}, list_->WidthsByPosition(),
                  forwarderRuns_ ? forwarderRuns_() : false);
}

}  // namespace qim
