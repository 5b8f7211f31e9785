// The BBS side of the unproto header list: the line of each message, the answer to a
// station's synchronisation request, and lines packed into frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/bbs/bbs_mailbox.h"

namespace qim::simbbs {

std::string HeaderLineOf(const BbsMessage& message);

// The number of a request "? %8.8lx%2.2lx": the last number the station holds, then the
// byte sum of its four bytes. Upper or lower case hex; a NUL, CR or LF may follow. Nothing
// for any other text, a wrong sum or a number beyond int32.
std::optional<std::int32_t> ParseSyncRequest(std::string_view info);

// The lines that answer a request for the messages after `lastHeld`: every number after
// it up to the last one held, a gap line for each number without a message, or a reset
// "n ! CALL" over a long run of them; "n !!" when the station is up to date, "n ! CALL"
// when it claims a number the BBS never reached, and "n / CALL" alone for a station the
// list service refuses.
std::vector<std::string> SyncAnswerLines(const BbsMailbox& mailbox, std::int32_t lastHeld,
                                         std::string_view stationBaseCall, bool refused);

// Whole lines in frames of at most `maxBytes` (a longer line gets a frame of its own).
std::vector<std::string> PackListFrames(const std::vector<std::string>& lines,
                                        std::size_t maxBytes);

}  // namespace qim::simbbs
