/*
 * Shows the folders as a tree and reports the chosen one by its id. FillTree rebuilds all items
 * from the folder data and stores each folder's id on its item, which is how a selection or a
 * search by id gets back to the folder. EditFolders runs the folder dialog, hands its result to
 * the folder data and refills the tree if the change was accepted.
 */
#include "lister/qt/pane_tree_window.h"

#include <QHeaderView>
#include <vector>

#include "lister/lister_texts.h"
#include "lister/qt/dos_text.h"
#include "lister/qt/folders_dialog.h"
#include "lister/qt/lister_resources.h"
#include "lister/qt/pane_list_window.h"

namespace qim {
namespace {

constexpr int kIdRole = Qt::UserRole;

// The view picks the second picture by itself while an item is selected, so no handler has to swap
// icons.
QIcon FolderIcon() {
    QIcon icon;
    icon.addPixmap(FolderImages().At(0), QIcon::Normal);
    icon.addPixmap(FolderImages().At(1), QIcon::Selected);
    return icon;
}

}  // namespace

TPaneTreeWindow::TPaneTreeWindow(FolderTree& folders, ListerDialogs& dialogs, QWidget* parent)
    : QTreeWidget(parent), folders_(folders), dialogs_(dialogs) {
    setObjectName(QStringLiteral("tree501"));
    setProperty("id", kControlId);
    setFont(PaneFont(font()));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(kFolderImageWidth, kFolderImageWidth));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The selection stays visible while another pane has the focus.
    QPalette colours = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    setPalette(colours);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &TPaneTreeWindow::SelectionChanged);
}

// A null item reads as 0, the same id the root carries.
std::int32_t TPaneTreeWindow::IdOf(const QTreeWidgetItem* item) {
    return item != nullptr ? item->data(0, kIdRole).toInt() : 0;
}

void TPaneTreeWindow::FillTree() {
    // Without this, clearing and refilling could emit FolderSelected in the middle of the rebuild.
    // The old selection is lost and is not restored here.
    const QSignalBlocker quiet(this);
    clear();
    const QIcon icon = FolderIcon();
    const std::vector<FolderNode> nodes = folders_.Nodes();
    std::vector<QTreeWidgetItem*> items;
    items.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const FolderNode& node = nodes[i];
        // The root shows its own title whatever name its record holds.
        const QString name = i == 0 ? AnsiText(lister_text::kRootFolderName) : AnsiText(node.name);
        // A parent is given as an index into the nodes and must come before its children: node 5
        // with parent 2 hangs under the third item. A negative index, or one not yet built, puts
        // the folder at the top level.
        QTreeWidgetItem* item =
            node.parent >= 0 && static_cast<std::size_t>(node.parent) < items.size()
                ? new QTreeWidgetItem(items[static_cast<std::size_t>(node.parent)], {name})
                : new QTreeWidgetItem(this, {name});
        item->setData(0, kIdRole, i == 0 ? 0 : node.id);
        item->setIcon(0, icon);
        items.push_back(item);
    }
    expandAll();
}

// The iterator takes only a non-const tree, hence the cast; the search itself changes nothing.
QTreeWidgetItem* TPaneTreeWindow::ItemOf(std::int32_t id) const {
    for (QTreeWidgetItemIterator it(const_cast<TPaneTreeWindow*>(this)); *it; ++it)
        if (IdOf(*it) == id) return *it;
    return nullptr;
}

// An emptied selection emits nothing, so listeners stay with the last folder reported.
void TPaneTreeWindow::SelectionChanged() {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (!selected.isEmpty()) emit FolderSelected(IdOf(selected.front()));
}

FolderChange TPaneTreeWindow::EditFolders() {
    FOLDERREC work = folders_.ReadFolder(folders_.SelectedId());
    // Copied before the dialog runs, so it stays the id that was read, whatever happens to the
    // work record.
    const std::int32_t remembered = work.Id;
    FOLDERSDIAL dialog(this, work, true);
    const int result = dialog.exec();
    // A rejected Qt dialog returns 0, for instance after Escape, and counts as Cancel.
    if (result == FOLDERS_CANCEL || result == 0) return FolderChange::None;
    const FolderChange change = folders_.ApplyDialogResult(result, work, remembered);
    // A non-empty text marks a refused change: the user hears and reads why, and the tree is left
    // as it was.
    if (const std::string_view refusal = FolderRefusalText(change); !refusal.empty()) {
        dialogs_.PlaySoundAndWait(lister_text::kRefusalSound);
        dialogs_.ShowMessage(refusal, lister_text::kCaptionQimbbs, BoxIcon::Stop);
        return change;
    }
    FillTree();
    return change;
}

}  // namespace qim
