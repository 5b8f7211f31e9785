// The receiver's half of a binary file sent in parts: reading any part from the BBS list
// rebuilds the file in BBS\FILES from every part the list holds, marks the parts used 'F'
// and those whose message is missing 'G', and opens the file with the desktop's default
// application. Names and numbers come off the air and are checked before use; the file is
// written anew and renamed into place, and opened only when its name and its content agree
// on a type that a viewer shows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings.h"
#include "lister/lister_host.h"
#include "lister/message_list.h"

namespace qim {

// "bbs\files\%s": where a rebuilt file lies.
std::string ReceivedFilePath(std::string_view fileName);

// "Part %d Of %d For %s\n Need To Run %s\nFilelength %ld " of the box.
std::string RebuildProgressText(int part, int count, std::string_view name, std::string_view run,
                                std::int64_t offset);

// Creates (or empties) the file, mode 0644, and sizes it to `size` zero bytes.
bool CreateZeroFile(const std::string& linuxPath, std::int64_t size);

// Copies `count` bytes from the source's position to `offset` of the destination. False,
// with nothing written, when the source holds fewer bytes or a write fails.
bool CopyFileRange(std::FILE* source, int destination, std::int64_t count, std::int64_t offset);
// Its halves: the `count` bytes from the source's position (nothing when it holds fewer),
// and writing bytes at `offset`.
std::optional<std::vector<char>> ReadRange(std::FILE* source, std::int64_t count);
bool WriteRange(int destination, std::span<const char> bytes, std::int64_t offset);

enum class RebuildResult {
    Rebuilt,
    NotAPart,   // the message holds no valid part line; its box was shown
    FileError,  // the file could not be written or put in place; its box was shown
};

struct RebuildOutcome {
    RebuildResult result = RebuildResult::NotAPart;
    bool ownPartCopied = false;  // the bytes of the part read were written
};

class FilePartReader {
  public:
    FilePartReader(MessageList& list, const Settings& settings, ListerDialogs& dialogs,
                   PartProgress& progress)
        : list_(list), settings_(settings), dialogs_(dialogs), progress_(progress) {}

    // Reads the part whose record lies at that offset of the index.
    void ReadFilePart(std::int64_t offset);
    // Rebuilds the file of the part in `messagePath` (a mapped path) from every part
    // listed under its title.
    RebuildOutcome RebuildFile(const std::string& messagePath, std::int64_t ownOffset);
    // Opens BBS\FILES\<name> of a title "QIM#<name>"; false when it was not opened (no
    // usable name, no such file, no viewable type that name and content agree on, or the
    // opener did not start; a missing opener is said in a box).
    bool OpenReceivedFile(std::string_view title);

  private:
    // The part could not be read: it and the parts of the same title not yet merged or
    // new are fetched again.
    void MarkForDownloading(std::int64_t offset, INDEXREC record);

    MessageList& list_;
    const Settings& settings_;
    ListerDialogs& dialogs_;
    PartProgress& progress_;
};

}  // namespace qim
