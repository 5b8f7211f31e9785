// The folders of the "BBS List" tree over the folder file BBS\BBS.FLD: loading, saving,
// the tree's nodes, the edits of the Folders dialog and the chain from a folder up to the
// root.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lister/folder_record.h"

namespace qim {

inline constexpr std::string_view FOLDER_FILE_PATH = "BBS\\BBS.FLD";

// How the Folders dialog closed.
enum FolderDialogResult : int {
    FOLDERS_EDIT_THIS = 1,
    FOLDERS_CANCEL = 2,
    FOLDERS_NEW_FOLDER = 101,
    FOLDERS_DELETE_FOLDER = 102,
};

// What an edit did. The two refusals change nothing; the window plays the refusal sound
// and shows the box of FolderRefusalText.
enum class FolderChange {
    None,
    Edited,
    Added,
    Deleted,
    RefusedHasChildren,
    RefusedRoot,
    SaveFailed,  // the file could not be rewritten; the folders are reloaded from it
};

// The box text of a refusal; empty for any other change.
std::string_view FolderRefusalText(FolderChange change);

struct FolderNode {
    std::int32_t id = 0;  // item data: the folder's Id (0 for the root)
    std::string name;
    int parent = -1;  // index of the parent node in the same list; -1 for the root
};

class FolderTree {
  public:
    explicit FolderTree(std::string path = std::string(FOLDER_FILE_PATH))
        : path_(std::move(path)) {}

    // Writes the default folders when the file is missing or holds no whole record, then
    // loads it. `stationCall` is [PACKET] MYCALL. False when the folders could not be read.
    bool Setup(std::string_view stationCall);

    // Every whole record of the file in file order; false when it does not open.
    bool LoadFolders();
    // Rewrites the file from the loaded folders, leaving out the deleted ones.
    bool SaveFolders() const;

    const std::vector<FOLDERREC>& Folders() const { return folders_; }

    // The first folder with that Id; the last folder when none has it.
    FOLDERREC ReadFolder(std::int32_t id) const;
    const FOLDERREC* FindFolder(std::int32_t id) const;
    bool HasChildren(std::int32_t id) const;

    // The tree in file order: the first node is the root "All Messages", each other folder
    // hangs under the first folder before it whose Id is its Parent, or under the root
    // when there is none.
    std::vector<FolderNode> Nodes() const;

    // The Folders dialog ran on ReadFolder(rememberedId) and left `work` with `result`:
    // applies it, then saves and reloads the file.
    FolderChange ApplyDialogResult(int result, const FOLDERREC& work, std::int32_t rememberedId);

    // The Ids from the folder up to the root: the folder's own, its Parent, and so on,
    // ending with 0. A Parent that names no folder counts as the root, and a chain longer
    // than the number of folders (a damaged file) is cut there.
    std::vector<std::int32_t> Chain(std::int32_t id) const;

    // The folder last selected in the tree.
    std::int32_t SelectedId() const { return selectedId_; }
    void SetSelectedId(std::int32_t id) { selectedId_ = id; }

  private:
    bool WriteFolders(const std::vector<FOLDERREC>& folders) const;
    FOLDERREC* FindFolder(std::int32_t id);

    std::string path_;
    std::vector<FOLDERREC> folders_;
    std::int32_t selectedId_ = 0;
};

}  // namespace qim
