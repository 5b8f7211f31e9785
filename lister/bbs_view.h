// The logic of the "BBS List" window: the folder tree, the message list and the column
// table together, folder selection and search, column sorting and ordering, the status
// change of a message shown, and what the window keeps at close.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/settings.h"
#include "lister/column_table.h"
#include "lister/folder_filter.h"
#include "lister/folder_tree.h"
#include "lister/lister_host.h"
#include "lister/message_list.h"
#include "lister/pane_split.h"

namespace qim {

enum class ShowFolderResult {
    Unchanged,  // the root while the whole index is shown
    WholeIndex,
    Filtered,
    Failed,  // a level file could not be made; the list keeps its rows
};

enum class SearchResult {
    Filtered,
    IndexError,  // BBS\BBS.RCV did not open; its box was shown
    Failed,      // the result file could not be made or reopened; the list keeps its rows
};

struct SearchStart {
    FOLDERREC criteria;
    bool preset = false;  // the dialog starts with the selected row's calls
};

class BbsView {
  public:
    BbsView(const Settings& settings, StatusText& status, ListerDialogs& dialogs,
            const ListerClock& clock);

    // Opens the index and the folder file, loads the columns, fills the list and sorts it
    // by the column at index 0. False when the index can be neither opened nor created.
    bool Setup();

    MessageList& List() { return list_; }
    FolderTree& Tree() { return tree_; }
    ColumnTable& Columns() { return columns_; }
    // [BBS] LISTKIND 1: the lister draws the rows itself. Read once, at construction.
    bool OwnerDrawn() const { return ownerDrawn_; }
    const SplitShares& Shares() const { return shares_; }

    // The tree's selection changed to the folder with that Id.
    ShowFolderResult ShowFolder(std::int32_t id);

    // The criteria the search dialog starts from; `selectedRows` in list order.
    SearchStart SearchCriteria(const std::vector<int>& selectedRows) const;
    // The search dialog closed with OK on these criteria.
    SearchResult Search(const FOLDERREC& criteria);

    // A click on the column header at that index.
    void ColumnClick(int index);
    // The column-order dialog closed with OK; `widthByPosition` are the widths shown.
    bool ApplyColumnOrder(const std::array<std::string, kColumnCount>& slots,
                          const std::array<int, kColumnCount>& widthByPosition);

    // The reader has loaded the message of the row: a new message becomes read.
    bool MsgShown(int row, INDEXREC& record);

    // At close: split shares and columns, then the list's own close and trim.
    void Cleanup(const SplitShares& shares, const std::array<int, kColumnCount>& widthByPosition,
                 bool forwarderRuns);

  private:
    bool FilterLevel(const std::string& outputPath, const std::string& inputPath,
                     const FOLDERREC& criteria) const;

    const Settings& settings_;
    ListerDialogs& dialogs_;
    const ListerClock& clock_;
    MessageList list_;
    FolderTree tree_;
    ColumnTable columns_;
    bool ownerDrawn_ = false;
    SplitShares shares_;
};

}  // namespace qim
