// TPaneTreeWindow: the folder tree of the "BBS List" window (control 501) over the core's
// folders of BBS\BBS.FLD. Each item carries its folder's Id; image 0 shows a folder, 1 the
// selected one.
#pragma once

#include <QTreeWidget>
#include <cstdint>

#include "lister/folder_tree.h"
#include "lister/lister_host.h"

namespace qim {

class TPaneTreeWindow final : public QTreeWidget {
    Q_OBJECT

  public:
    inline static constexpr int kControlId = 501;

    TPaneTreeWindow(FolderTree& folders, ListerDialogs& dialogs, QWidget* parent = nullptr);

    // Rebuilds the items from the loaded folders; the selection is lost.
    void FillTree();
    // Command 1107: the Folders dialog on the selected folder, then its change.
    FolderChange EditFolders();

    // The item of the folder with that Id; nullptr when none.
    QTreeWidgetItem* ItemOf(std::int32_t id) const;
    static std::int32_t IdOf(const QTreeWidgetItem* item);

  signals:
    // The selection moved to the folder with that Id.
    void FolderSelected(std::int32_t id);

  private:
    void SelectionChanged();

    FolderTree& folders_;
    ListerDialogs& dialogs_;
};

}  // namespace qim
