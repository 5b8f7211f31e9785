/*
 * Converts a folder between its struct and the fixed 1077-byte record of the folder file, and
 * supplies the folders a new file starts with. Storing and loading go through the same table of
 * offsets, so a field that moves has to move in that table alone. Numbers are stored as
 * little-endian 32-bit values, and texts as NUL-ended fields of fixed width.
 */
#include "lister/folder_record.h"

#include <algorithm>

#include "common/record_bytes.h"
#include "common/string_helpers.h"
#include "lister/lister_texts.h"

namespace qim {
namespace {

// The fields follow each other without padding, which is why they are placed by offset and not by
// copying the struct. The four word fields take 31 + 4 * 256 = 1055, where the mask begins; the
// assertions below catch a width changed without its neighbours.
constexpr std::size_t kParentAt = 0;
constexpr std::size_t kDeletedAt = 4;
constexpr std::size_t kNameAt = 5;
constexpr std::size_t kNameWidth = 26;
constexpr std::size_t kDestAt = 31;
constexpr std::size_t kSourceAt = 287;
constexpr std::size_t kTitleAt = 543;
constexpr std::size_t kAtBbsAt = 799;
constexpr std::size_t kWordsWidth = 256;
constexpr std::size_t kMaskAt = 1055;
constexpr std::size_t kDateAt = 1059;
constexpr std::size_t kDateWidth = 14;
constexpr std::size_t kIdAt = 1073;
static_assert(kIdAt + 4 == FOLDERREC_SIZE);
static_assert(kNameAt + kNameWidth == kDestAt && kAtBbsAt + kWordsWidth == kMaskAt);
static_assert(kDateAt + kDateWidth == kIdAt);

void StoreText(std::span<std::uint8_t> out, std::size_t at, std::size_t width,
               std::string_view text) {
    // One byte is held back for the NUL: a name of 30 characters in the 26-byte field keeps its
    // first 25.
    const std::size_t length = std::min(text.size(), width - 1);
    // Writes the full width, so the caller need not clear `out` and nothing of an earlier record
    // stays behind a shorter text.
    for (std::size_t i = 0; i < width; ++i)
        out[at + i] = i < length ? static_cast<std::uint8_t>(text[i]) : 0;
}

// A damaged field without a NUL gives its width less one, as a dialog could have typed.
std::string LoadText(std::span<const std::uint8_t> in, std::size_t at, std::size_t width) {
    std::string text;
    for (std::size_t i = 0; i + 1 < width && in[at + i] != 0; ++i)
        text.push_back(static_cast<char>(in[at + i]));
    return text;
}

// Leaves the mask at 0 and the criteria empty, so a folder made here shows every message until the
// caller narrows it.
FOLDERREC MakeFolder(std::int32_t id, std::int32_t parent, std::string_view name) {
    FOLDERREC folder;
    folder.Id = id;
    folder.Parent = parent;
    folder.Name = name;
    return folder;
}

}  // namespace

void SerializeFolderRec(const FOLDERREC& folder, std::span<std::uint8_t, FOLDERREC_SIZE> out) {
    StoreLe32(out, kParentAt, folder.Parent);
    out[kDeletedAt] = static_cast<std::uint8_t>(folder.Deleted);
    StoreText(out, kNameAt, kNameWidth, folder.Name);
    StoreText(out, kDestAt, kWordsWidth, folder.DestWords);
    StoreText(out, kSourceAt, kWordsWidth, folder.SourceWords);
    StoreText(out, kTitleAt, kWordsWidth, folder.TitleWords);
    StoreText(out, kAtBbsAt, kWordsWidth, folder.AtBbsWords);
    StoreLe32(out, kMaskAt, folder.StatusMask);
    StoreText(out, kDateAt, kDateWidth, folder.Date);
    StoreLe32(out, kIdAt, folder.Id);
}

FOLDERREC DeserializeFolderRec(std::span<const std::uint8_t, FOLDERREC_SIZE> in) {
    FOLDERREC folder;
    folder.Parent = LoadLe32(in, kParentAt);
    folder.Deleted = static_cast<char>(in[kDeletedAt]);
    folder.Name = LoadText(in, kNameAt, kNameWidth);
    folder.DestWords = LoadText(in, kDestAt, kWordsWidth);
    folder.SourceWords = LoadText(in, kSourceAt, kWordsWidth);
    folder.TitleWords = LoadText(in, kTitleAt, kWordsWidth);
    folder.AtBbsWords = LoadText(in, kAtBbsAt, kWordsWidth);
    folder.StatusMask = LoadLe32(in, kMaskAt);
    folder.Date = LoadText(in, kDateAt, kDateWidth);
    folder.Id = LoadLe32(in, kIdAt);
    return folder;
}

std::vector<FOLDERREC> DefaultFolders(std::string_view stationCall) {
    std::vector<FOLDERREC> folders;
    folders.push_back(MakeFolder(0, -1, lister_text::kRootFolderName));
    FOLDERREC today = MakeFolder(1, 0, "Today Msgs");
    // Stored as the word, not as a date, so that the folder follows the calendar: the filter puts
    // in the current day each time it runs.
    today.Date = "TODAY";
    folders.push_back(today);
    FOLDERREC mine = MakeFolder(2, 0, stationCall);
    // One match among the set criteria is enough, so the same call in both lists finds messages to
    // the station as well as those from it.
    mine.DestWords = mine.SourceWords = std::string(BaseCall(stationCall));
    mine.StatusMask = FOLDER_MASK_ANY;
    folders.push_back(mine);
    FOLDERREC received = MakeFolder(3, 0, "Received Msgs");
    // 0x40 + 0x10 + 0x08 = 0x58, which leaves out the killed (0x04) and get (0x20) statuses.
    received.StatusMask = FOLDER_MASK_RECEIVED | FOLDER_MASK_READ | FOLDER_MASK_MOVED;
    folders.push_back(received);
    FOLDERREC program = MakeFolder(4, 0, "QIM Prg Msgs");
    program.DestWords = "QIM";
    folders.push_back(program);
    return folders;
}

}  // namespace qim
