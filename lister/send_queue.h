// The file half of queueing a prepared message in the send list: the record appended to
// SEND\BBS.SND and the plain copy "send\%ld.msg". The "Send List" window adds the row.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "common/index_file.h"
#include "common/out_header.h"
#include "lister/lister_host.h"

namespace qim {

// "send\%ld.msg": the plain copy of queued message n.
std::string SendCopyPath(std::int32_t number);

// The record of a message just prepared: status 'A', @BBS "%6.6s", the title cut to 35
// characters, the block stream's length as its size, the time now as its date and
// "######" in place of the BBS's date.
INDEXREC QueuedRecord(const OUTHEADER& header, const std::tm& now);

struct QueuedMsg {
    std::int32_t number = 0;
    std::int64_t offset = 0;  // of the record in SEND\BBS.SND
    INDEXREC record;
    bool copied = false;  // the plain copy was written
};

// Appends the record behind the last whole record of the open send-list index (a torn
// tail is overwritten, so every record keeps its offset), then writes the plain copy of
// the text file under a temporary name renamed into place. Nothing when the record could
// not be written, and the message's outgoing file is removed then; a plain copy that
// failed leaves the record queued (`copied` false).
[[nodiscard]] std::optional<QueuedMsg> QueueMsgFiles(IndexFile& index, std::string_view textPath,
                                                     const OUTHEADER& header,
                                                     const ListerClock& clock);
// The same on SEND\BBS.SND, opened (and created with the header 10 when missing) for the
// call, for a caller whose "Send List" is closed.
[[nodiscard]] std::optional<QueuedMsg> QueueMsgFiles(std::string_view textPath,
                                                     const OUTHEADER& header,
                                                     const ListerClock& clock);

}  // namespace qim
