// The sender's half of a binary file sent in parts: the file split into outgoing messages,
// each an LF, the file part line, a CR and the part's bytes, titled "QIM#" and the name.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/out_header.h"
#include "lister/outgoing_message.h"

namespace qim {

// The text of the part being built; handed to the preparation as "QQ9ZZZ.TMP".
inline constexpr std::string_view SPLIT_PART_PATH = "qq9zzz.tmp";
inline constexpr std::string_view SPLIT_PART_PREPARE_PATH = "QQ9ZZZ.TMP";

// Records a prepared message in the send list (SNDVIEW::QueueMsg); its number.
using QueueMsgFunction =
    std::function<std::optional<std::int32_t>(std::string_view textPath, const OUTHEADER&)>;

struct SplitContext {
    PrepareContext prepare;
    PartProgress& progress;
    QueueMsgFunction queue;
};

// "Part %d Of %d For %s\n Need To Run %s\nFilelength %ld Of %ld" of the box.
std::string SplitProgressText(std::int64_t part, std::int64_t count, std::string_view name,
                              std::string_view run, std::int64_t offset, std::int64_t length);

// Splits the file into parts of [BBS] MAXFILESENDSIZE bytes (20000 for a value below 1),
// each running on to the next 255-byte read, and prepares and queues each part. The header
// gives Type, To, AtBbs and From; its Title becomes "QIM#" and the name. False when the
// destination is blank, the file does not open, or a part could not be written, prepared
// or queued (the parts queued before stay queued).
bool SendBinaryFile(std::string_view path, OUTHEADER& header, const SplitContext& context);

}  // namespace qim
