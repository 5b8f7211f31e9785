/*
 * Narrows the message list by writing filtered copies of the index to files and loading the list
 * from the last of them. Choosing a folder runs one FilterLevel pass for each step below the root,
 * while a search makes a single pass over the whole index. Both load the rows only after the
 * result file has been closed. Setup comes first, since it opens the index and loads the column
 * layout that clicks, reordering and closing work on.
 */
#include "lister/bbs_view.h"

#include <cstdio>
#include <memory>

#include "common/record_bytes.h"
#include "lister/lister_texts.h"
#include "platform/dos_path.h"

namespace qim {
namespace {

using File = platform::DosFile;

}  // namespace

BbsView::BbsView(const Settings& settings, StatusText& status, ListerDialogs& dialogs,
                 const ListerClock& clock)
    : settings_(settings),
      dialogs_(dialogs),
      clock_(clock),
      list_(status, dialogs),
      ownerDrawn_(settings.Number(Key::BbsListKind) == 1) {}

bool BbsView::Setup() {
    // A failed open does not end the setup: the tree, shares and columns are still loaded, and the
    // result is handed back at the end.
    const bool opened = list_.Open();
    tree_.Setup(settings_.Text(Key::PacketMyCall, Place::DefaultFolder));
    shares_ = ReadSplitShares(settings_);
    columns_.LoadColumns(settings_);
    list_.FillList();
    // The layout must be loaded by now, because it decides which column stands at index 0.
    if (const auto order = columns_.OrderAt(0)) list_.Sort(*order);
    return opened;
}

bool BbsView::FilterLevel(const std::string& outputPath, const std::string& inputPath,
                          const FOLDERREC& criteria) const {
    // Opening for writing empties the output at once, so it must be a different file from the
    // input.
    File output = platform::OpenDosFile(outputPath, "wb");
    File input = platform::OpenDosFile(inputPath, "rb");
    if (!output || !input) return false;
    if (!FilterIndex(output.get(), input.get(), criteria, clock_.LocalNow())) return false;
    // Closing writes out the last buffered bytes, so its result counts too; release() keeps the
    // file from being closed twice.
    return std::fclose(output.release()) == 0;
}

ShowFolderResult BbsView::ShowFolder(std::int32_t id) {
    tree_.SetSelectedId(id);
    const FOLDERREC folder = tree_.ReadFolder(id);
    const std::vector<std::int32_t> chain =
        id == 0 ? std::vector<std::int32_t>{0} : tree_.Chain(folder.Id);
    if (chain.size() < 2) {
        if (!list_.FilterShown()) return ShowFolderResult::Unchanged;
        list_.SetFilterShown(false);
        list_.FillList();
        return ShowFolderResult::WholeIndex;
    }
    // Level k filters level k + 1 (the whole index at the top) by the folder one below it
    // in the chain, so the selected folder's own criteria come last, into level 2.
    const int levels = static_cast<int>(chain.size());
    // With the chain 7, 3, 0 the first pass (k = 3) filters the whole index by folder 3 into level
    // 3, and the second (k = 2) filters level 3 by folder 7 into level 2. The count must run
    // downward, as each pass reads what the one before it wrote.
    for (int k = levels; k >= 2; --k) {
        const std::int32_t above = chain[static_cast<std::size_t>(k - 1)];
        const std::string input = above == 0 ? list_.IndexPath() : FolderLevelPath(k + 1);
        const FOLDERREC criteria = tree_.ReadFolder(chain[static_cast<std::size_t>(k - 2)]);
        if (!FilterLevel(FolderLevelPath(k), input, criteria)) return ShowFolderResult::Failed;
    }
    if (!list_.FillFromFile(FolderLevelPath(2))) return ShowFolderResult::Failed;
    list_.SetFilterShown(true);
    return ShowFolderResult::Filtered;
}

SearchStart BbsView::SearchCriteria(const std::vector<int>& selectedRows) const {
    SearchStart start;
    if (selectedRows.empty()) return start;
    // Only the first selected row counts; if its record cannot be read, the criteria stay empty
    // and preset stays false.
    const auto record = list_.ReadRecord(list_.ItemOffset(selectedRows.front()));
    if (!record) return start;
    start.criteria.DestWords = FieldText(record->To);
    start.criteria.SourceWords = FieldText(record->From);
    start.criteria.AtBbsWords = FieldText(record->AtBbs);
    start.preset = true;
    return start;
}

SearchResult BbsView::Search(const FOLDERREC& criteria) {
    File index = platform::OpenDosFile(list_.IndexPath(), "rb");
    if (!index) {
        dialogs_.ShowMessage(lister_text::kSearchFileError, lister_text::kCaptionSearch,
                             BoxIcon::Information);
        return SearchResult::IndexError;
    }
    // A copy is changed, so the caller's criteria keep their Date while the filter gets an empty
    // one.
    FOLDERREC searched = criteria;
    searched.Date.clear();
    File output = platform::OpenDosFile(SEARCH_RESULT_PATH, "wb");
    const bool written = output &&
                         FilterIndex(output.get(), index.get(), searched, clock_.LocalNow()) &&
                         std::fclose(output.release()) == 0;
    if (!written || !list_.FillFromFile(SEARCH_RESULT_PATH)) {
        list_.SetFilterShown(false);
        return SearchResult::Failed;
    }
    list_.SetFilterShown(true);
    return SearchResult::Filtered;
}

void BbsView::ColumnClick(int index) {
    if (const auto order = columns_.ClickColumn(index)) list_.Sort(*order);
}

bool BbsView::ApplyColumnOrder(const std::array<std::string, kColumnCount>& slots,
                               const std::array<int, kColumnCount>& widthByPosition) {
    // The widths are indexed by the old positions, so they are stored before ApplyOrderSlots moves
    // any column. LoadColumns then reads widths and new positions back by column identity.
    columns_.SaveColumns(settings_, widthByPosition);
    if (!columns_.ApplyOrderSlots(settings_, slots)) return false;
    columns_.LoadColumns(settings_);
    return true;
}

// The caller's record is marked read as well as the stored one. False means either that the
// message was not new or that the write failed.
bool BbsView::MsgShown(int row, INDEXREC& record) {
    if (record.Status != MSG_STATUS_NEW) return false;
    record.Status = MSG_STATUS_READ;
    return list_.WriteRecord(row, record);
}

void BbsView::Cleanup(const SplitShares& shares,
                      const std::array<int, kColumnCount>& widthByPosition, bool forwarderRuns) {
    WriteSplitShares(settings_, shares);
    columns_.SaveColumns(settings_, widthByPosition);
    list_.CleanupWindow(settings_, forwarderRuns);
}

}  // namespace qim
