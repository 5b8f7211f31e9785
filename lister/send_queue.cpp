#include "lister/send_queue.h"

#include <cstdio>

#include "common/msg_files.h"
#include "common/record_bytes.h"
#include "platform/dos_path.h"

namespace qim {

std::string SendCopyPath(std::int32_t number) {
    return "send\\" + std::to_string(number) + ".msg";
}

INDEXREC QueuedRecord(const OUTHEADER& header, const std::tm& now) {
    INDEXREC record;
    record.Number = header.Number;
    record.Kind = header.Type;
    record.HtmlFlag = 0;
    record.Status = MSG_STATUS_QUEUED;
    record.Mark = MSG_MARK_NONE;
    const std::string atBbs = FieldText(header.AtBbs);
    // "%6.6s" both pads and cuts to six characters, right-aligned, so "GB7" becomes "   GB7"; with
    // the terminator that is seven bytes, which fit in route.
    char route[8];
    std::snprintf(route, sizeof route, "%6.6s", atBbs.c_str());
    SetField(record.AtBbs, route);
    SetField(record.To, FieldText(header.To));
    SetField(record.From, FieldText(header.From));
    SetField(record.Title, FieldText(header.Title));
    record.Size = header.Length;
    SetField(record.RcvDate, RcvDateText(now));
    SetField(record.Date, MSG_SEND_DATE);
    return record;
}

std::optional<QueuedMsg> QueueMsgFiles(IndexFile& index, std::string_view textPath,
                                       const OUTHEADER& header, const ListerClock& clock) {
    QueuedMsg queued;
    queued.number = header.Number;
    queued.record = QueuedRecord(header, clock.LocalNow());
    const auto offset = index.Append(queued.record);
    if (!offset) {
        // The forwarder uploads every outgoing file it finds: one the send list does not
        // show could be neither seen nor killed.
        // The queueing fails either way, and the caller says so.
        (void)platform::RemoveFile(OutFilePath(header.Number));
        return std::nullopt;
    }
    queued.offset = *offset;

    if (const auto text = platform::ReadWholeFile(textPath))
        queued.copied = platform::ReplaceWholeFile(
            SendCopyPath(header.Number),
            {reinterpret_cast<const std::uint8_t*>(text->data()), text->size()});
    return queued;
}

std::optional<QueuedMsg> QueueMsgFiles(std::string_view textPath, const OUTHEADER& header,
                                       const ListerClock& clock) {
    IndexFile index;
    // A closed index fails the append, which removes the outgoing file.
    if (!index.Open(SEND_INDEX_PATH) && EnsureIndexFile(SEND_INDEX_PATH))
        (void)index.Open(SEND_INDEX_PATH);
    return QueueMsgFiles(index, textPath, header, clock);
}

}  // namespace qim
