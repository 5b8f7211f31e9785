// The download half of the session: ask for each record marked "G" with "F< n", write
// the data of the answer's block stream to "BBS\n.TMP", check its checksum, expand it into
// "BBS\n.MSG" and mark the record "N".
#include <cstdio>
#include <vector>

#include "common/index_file.h"
#include "common/lzhuf.h"
#include "common/msg_files.h"
#include "common/record_bytes.h"
#include "common/string_helpers.h"
#include "forwarder/fwd_session.h"
#include "forwarder/fwd_session_texts.h"
#include "platform/dos_path.h"

namespace qim {
namespace {

std::span<const std::uint8_t> Bytes(std::string_view data) {
    return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

}  // namespace

bool CheckReceivedSum(std::string_view dosPath, std::uint8_t checksum) {
    platform::DosFile file = platform::OpenDosFile(dosPath, "rb");
    if (!file) return false;
    unsigned sum = checksum;
    std::vector<std::uint8_t> buffer(4096);
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0) {
        for (std::size_t i = 0; i < got; ++i) sum += buffer[i];
    }
    if (std::ferror(file.get())) return false;
    return (sum & 0xFF) == 0;
}

bool ExpandMessageFile(std::string_view sourceDosPath, std::string_view destinationDosPath) {
    return LzhConvertFile(sourceDosPath, destinationDosPath, 100) == LzhResult::Ok;
}

bool HasHtmlLine(std::string_view dosPath) {
    constexpr int kPieceMax = 99;
    platform::DosFile file = platform::OpenDosFile(dosPath, "rb");
    if (!file) return false;
    std::string piece;
    while (ReadTextLine(piece, kPieceMax, file.get()) != 0) {
        if (StartsIgnoringCase(piece, "<HTML")) return true;
    }
    return false;
}

// Takes the parsed block stream into the .TMP.
class FwdSession::DownloadSink final : public BlockStreamSink {
  public:
    explicit DownloadSink(std::FILE* file) : file_(file) {}

    void OnHeader(std::string_view title, std::string_view) override {
        this->title = std::string(title.substr(0, FWD_TITLE_MAX));
        header = true;
    }
    void OnData(std::span<const std::uint8_t> bytes) override {
        if (file_ == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
            writeFailed = true;
    }
    void OnEnd(std::uint8_t sum, bool) override { checksum = sum; }

    bool header = false;
    std::string title;
    std::uint8_t checksum = 0;
    bool writeFailed = false;

  private:
    std::FILE* file_;
};

void FwdSession::StepNextRead() {
    Step = FWD_STEP_BUSY;
    RecordPos = -1;
    IndexFile index;
    if (!index.Open(RCV_INDEX_PATH)) {
        SetStatus(text::kStatusErrorOpenFile);
        Step = FWD_STEP_READS_DONE;
        return;
    }
    // Records still "C" before the next "G" come from a download that was cut off.
    const std::optional<IndexHit> get = index.FindFirstByStatus(MSG_STATUS_GET);
    std::vector<std::int32_t> changed;
    for (std::optional<IndexHit> left = index.FindFirstByStatus(MSG_STATUS_PENDING);
         left && (!get || left->offset < get->offset);
         left = index.FindFirstByStatus(MSG_STATUS_PENDING, left->offset + INDEXREC_SIZE)) {
        left->record.Status = MSG_STATUS_ERROR;
        if (index.WriteAt(left->offset, left->record)) changed.push_back(left->record.Number);
    }
    if (!get) {
        index.Close();
        for (std::int32_t number : changed) PostListUpdate(LISTUPDATE_MSG, number);
        Step = FWD_STEP_READS_DONE;
        return;
    }

    INDEXREC record = get->record;
    ReadNumber = record.Number;
    RecordPos = get->offset;
    TransferFile = platform::OpenDosFile(ReceivedTmpPath(ReadNumber), "wb");
    // Without a file to take it, the message is not asked for.
    record.Status = TransferFile ? MSG_STATUS_PENDING : MSG_STATUS_ERROR;
    if (index.WriteAt(RecordPos, record)) changed.push_back(record.Number);
    index.Close();
    for (std::int32_t number : changed) PostListUpdate(LISTUPDATE_MSG, number);
    if (!TransferFile) {
        RecordPos = -1;
        SetStatus(text::kStatusErrorOpenFile);
        Step = FWD_STEP_READS_DONE;
        return;
    }

    BlockParser.Reset();
    Lines.Reset();
    State = FWD_STATE_RECEIVING;
    Step = FWD_STEP_WAIT_MSG_HEADER;
    char status[96];
    std::snprintf(status, sizeof status, text::kStatusReadFormat, static_cast<long>(ReadNumber),
                  FieldText(record.Title).c_str());
    SetStatus(status);
    char request[32];
    std::snprintf(request, sizeof request, text::kReadRequestFormat, static_cast<long>(ReadNumber));
    SendText(request);
}

std::optional<INDEXREC> FwdSession::RewriteReadRecord(char status, const std::string* title,
                                                      bool html) {
    if (RecordPos < 0) return std::nullopt;
    IndexFile index;
    if (!index.Open(RCV_INDEX_PATH)) return std::nullopt;
    // The offset was taken at the request; the lister's trim may have moved the record.
    std::optional<IndexHit> hit = index.FindSeen(ReadNumber, RecordPos);
    if (!hit) return std::nullopt;
    RecordPos = hit->offset;
    INDEXREC& record = hit->record;
    if (status != 0) record.Status = status;
    if (title != nullptr) SetField(record.Title, *title);
    if (html) record.HtmlFlag = MSG_HTML_FLAG;
    const bool written = index.WriteAt(RecordPos, record);
    index.Close();
    if (!written) return std::nullopt;
    PostListUpdate(LISTUPDATE_MSG, ReadNumber);
    return record;
}

void FwdSession::StepWaitMsgHeader(std::string_view line) {
    if (line.find(text::kNoSuchMessage) == std::string_view::npos) return;
    TransferFile.reset();
    platform::RemoveFile(ReceivedTmpPath(ReadNumber));
    RewriteReadRecord(MSG_STATUS_ERROR);
    RecordPos = -1;
    State = FWD_STATE_SESSION;
    Step = FWD_STEP_NEXT_READ;
    SetStatus(text::kStatusError);
}

void FwdSession::StartBlocks() {
    BlockParser.Reset();
    Lines.Reset();
    TransferWriteFailed = false;
    Step = FWD_STEP_RECEIVE_BLOCKS;
}

std::string_view FwdSession::StepReceiveBlocks(std::string_view data) {
    DownloadSink sink(TransferFile.get());
    const BlockFeedResult fed = BlockParser.Feed(Bytes(data), sink);
    if (sink.writeFailed) TransferWriteFailed = true;
    if (sink.header) RewriteReadRecord(0, &sink.title);
    switch (fed.status) {
        case BlockStreamStatus::Complete:
            MessageComplete(sink.checksum);
            // What follows the stream is the BBS's text again.
            return data.substr(fed.consumed);
        case BlockStreamStatus::Malformed:
            // Text or damage where a block must begin: the stream cannot be trusted.
            DownloadFailed(text::kStatusChecksumError, FWD_STEP_FINISH);
            return {};
        case BlockStreamStatus::InProgress:
            break;
    }
    return {};
}

void FwdSession::DownloadFailed(std::string_view status, int nextStep) {
    TransferFile.reset();
    BlockParser.Reset();
    platform::RemoveFile(ReceivedTmpPath(ReadNumber));
    RewriteReadRecord(MSG_STATUS_ERROR);
    RecordPos = -1;
    SetStatus(status);
    State = FWD_STATE_SESSION;
    Step = nextStep;
}

void FwdSession::MessageComplete(std::uint8_t checksum) {
    // A write that failed (a full disk, the process's file size limit) is no wrong sum:
    // the BBS sent the message right, the station could not keep it.
    const bool written = !TransferWriteFailed && TransferFile &&
                         std::fflush(TransferFile.get()) == 0 && !std::ferror(TransferFile.get());
    TransferFile.reset();
    BlockParser.Reset();
    const std::string tmp = ReceivedTmpPath(ReadNumber);
    const std::string msg = ReceivedMsgPath(ReadNumber);
    if (!written) {
        DownloadFailed(text::kStatusError, FWD_STEP_NEXT_READ);
        return;
    }
    if (!CheckReceivedSum(tmp, checksum)) {
        DownloadFailed(text::kStatusChecksumError, FWD_STEP_FINISH);
        return;
    }
    if (!ExpandMessageFile(tmp, msg)) {
        // Half a message must not look like a downloaded one.
        platform::RemoveFile(msg);
        DownloadFailed(text::kStatusError, FWD_STEP_NEXT_READ);
        return;
    }
    platform::RemoveFile(tmp);
    const std::optional<INDEXREC> record =
        RewriteReadRecord(MSG_STATUS_NEW, nullptr, HasHtmlLine(msg));
    RecordPos = -1;
    State = FWD_STATE_SESSION;
    Step = FWD_STEP_NEXT_READ;
    SetStatus(text::kStatusRead);
    if (record) UpdateMailState(FieldText(record->To));
}

void FwdSession::UpdateMailState(std::string to) {
    if (MailState != MAIL_FOR_ME) {
        MailState = MAIL_NEW;
        mail_.SetMailIndicator(MAIL_NEW);
    }
    TrimTrailing(to);
    if (!BaseCall.empty() && to == BaseCall) {
        MailState = MAIL_FOR_ME;
        mail_.SetMailIndicator(MAIL_FOR_ME);
    }
}

}  // namespace qim
