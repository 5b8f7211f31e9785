/*
 * Keeps the folder list in memory and in step with its file. Setup has to run before the rest is
 * useful, as it fills the list and creates the file when needed. An edit changes the list, writes
 * it out without the deleted folders and loads it again, so the file decides what the list holds
 * afterwards. Folders refer to each other by Id, not by position, and Id 0 is the root, where
 * Chain stops and which cannot be deleted.
 */
#include "lister/folder_tree.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <utility>

#include "lister/lister_texts.h"
#include "platform/dos_path.h"

namespace qim {
namespace {

using File = platform::DosFile;

// Stands in for the root when no folder is loaded; its Id stays at the default 0, the root's Id.
FOLDERREC BlankRoot() {
    FOLDERREC root;
    root.Parent = -1;
    root.Name = lister_text::kRootFolderName;
    return root;
}

}  // namespace

std::string_view FolderRefusalText(FolderChange change) {
    switch (change) {
        case FolderChange::RefusedHasChildren:
            return lister_text::kFolderHasChildren;
        case FolderChange::RefusedRoot:
            return lister_text::kCantDeleteRoot;
        default:
            return {};
    }
}

bool FolderTree::Setup(std::string_view stationCall) {
    if (LoadFolders() && !folders_.empty()) return true;
    // A file without one whole record would leave the tree without its root.
    return WriteFolders(DefaultFolders(stationCall)) && LoadFolders();
}

bool FolderTree::LoadFolders() {
    // Cleared before the file is opened, so a failed load leaves an empty list and not the old
    // folders.
    folders_.clear();
    File file = platform::OpenDosFile(path_, "rb");
    if (!file) return false;
    std::array<std::uint8_t, FOLDERREC_SIZE> bytes{};
    while (std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size())
        folders_.push_back(DeserializeFolderRec(bytes));
    return true;
}

bool FolderTree::SaveFolders() const {
    std::vector<FOLDERREC> kept;
    // Filters a copy: the list itself still holds the folders marked as deleted until LoadFolders
    // runs.
    std::copy_if(folders_.begin(), folders_.end(), std::back_inserter(kept),
                 [](const FOLDERREC& folder) { return folder.Deleted == 0; });
    return WriteFolders(kept);
}

bool FolderTree::WriteFolders(const std::vector<FOLDERREC>& folders) const {
    // Rewritten in place, a failed write would leave a torn file, and the next start would
    // replace every folder with the defaults.
    std::vector<std::uint8_t> file(folders.size() * FOLDERREC_SIZE);
    for (std::size_t i = 0; i < folders.size(); ++i) {
        SerializeFolderRec(folders[i], std::span<std::uint8_t, FOLDERREC_SIZE>(
                                           file.data() + i * FOLDERREC_SIZE, FOLDERREC_SIZE));
    }
    return platform::ReplaceWholeFile(path_, file);
}

FOLDERREC FolderTree::ReadFolder(std::int32_t id) const {
    if (const FOLDERREC* folder = FindFolder(id)) return *folder;
    return folders_.empty() ? BlankRoot() : folders_.back();
}

const FOLDERREC* FolderTree::FindFolder(std::int32_t id) const {
    const auto it = std::find_if(folders_.begin(), folders_.end(),
                                 [id](const FOLDERREC& folder) { return folder.Id == id; });
    return it == folders_.end() ? nullptr : &*it;
}

FOLDERREC* FolderTree::FindFolder(std::int32_t id) {
    // as_const picks the const overload; without it this function would call itself without end.
    // Casting the const away is allowed because the object is not const here. The pointer lasts
    // only until the list grows or is loaded again.
    return const_cast<FOLDERREC*>(std::as_const(*this).FindFolder(id));
}

bool FolderTree::HasChildren(std::int32_t id) const {
    return std::any_of(folders_.begin(), folders_.end(),
                       [id](const FOLDERREC& folder) { return folder.Parent == id; });
}

std::vector<FolderNode> FolderTree::Nodes() const {
    std::vector<FolderNode> nodes;
    if (folders_.empty()) return nodes;
    nodes.push_back({0, std::string(lister_text::kRootFolderName), -1});
    for (std::size_t i = 1; i < folders_.size(); ++i) {
        int parent = 0;
        // One node is made for each record, so the record index `j` is also the node index. Only
        // earlier records are searched, so a parent's node exists before its child is added; a
        // folder stored ahead of its parent hangs under the root.
        for (std::size_t j = 0; j < i; ++j) {
            if (folders_[j].Id == folders_[i].Parent) {
                parent = static_cast<int>(j);
                break;
            }
        }
        nodes.push_back({folders_[i].Id, folders_[i].Name, parent});
    }
    return nodes;
}

FolderChange FolderTree::ApplyDialogResult(int result, const FOLDERREC& work,
                                           std::int32_t rememberedId) {
    FolderChange change = FolderChange::None;
    switch (result) {
        case FOLDERS_EDIT_THIS:
            // Replaces the whole record, Id and Parent included, so `work` must still carry the
            // values ReadFolder gave it.
            if (FOLDERREC* folder = FindFolder(rememberedId)) *folder = work;
            change = FolderChange::Edited;
            break;
        case FOLDERS_NEW_FOLDER: {
            FOLDERREC added = work;
            added.Parent = rememberedId;
            added.Deleted = 0;
            // One past the largest Id: the record count would repeat a live Id once a
            // folder other than the last was deleted.
            std::int32_t largest = 0;
            // With the Ids 0, 1, 3 and 4 left, the new folder gets 5, where the count of four
            // would give 4 a second time.
            for (const FOLDERREC& folder : folders_) largest = std::max(largest, folder.Id);
            added.Id = largest + 1;
            folders_.push_back(added);
            change = FolderChange::Added;
            break;
        }
        case FOLDERS_DELETE_FOLDER:
            // Asked before the root test, so a root that still has folders is refused for its
            // children. Both refusals return ahead of the save, and the file is not touched.
            if (HasChildren(rememberedId)) return FolderChange::RefusedHasChildren;
            if (rememberedId == 0) return FolderChange::RefusedRoot;
            if (FOLDERREC* folder = FindFolder(rememberedId)) folder->Deleted = 1;
            change = FolderChange::Deleted;
            break;
        default:
            return FolderChange::None;
    }
    const bool saved = SaveFolders();
    // Loads after a failed save too: this drops the unsaved edit, and after a good one it drops
    // the deleted folder from the list.
    LoadFolders();
    return saved ? change : FolderChange::SaveFailed;
}

std::vector<std::int32_t> FolderTree::Chain(std::int32_t id) const {
    // A folder 5 under folder 2 gives 5, 2, 0; the root alone gives just 0.
    std::vector<std::int32_t> chain{id};
    std::size_t steps = 0;
    while (chain.back() != 0) {
        const FOLDERREC* folder = FindFolder(chain.back());
        // The step limit ends a loop of parents. With three folders, where 1 and 2 name each other
        // as Parent, the chain from 1 grows to 1, 2, 1, 2; the fourth step passes the limit and
        // the last entry becomes 0.
        if (!folder || ++steps > folders_.size()) {
            // The first entry is the folder shown; anything after it that names no folder
            // stands for the root.
            if (chain.size() == 1)
                chain.push_back(0);
            else
                chain.back() = 0;
            break;
        }
        chain.push_back(folder->Parent);
    }
    return chain;
}

}  // namespace qim
