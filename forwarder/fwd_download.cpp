// The download half of the session: the requests, the received streams and their records.
#include <cstdio>
#include <vector>

#include "common/index_file.h"
#include "common/lzhuf.h"
#include "common/msg_files.h"
#include "common/record_bytes.h"
#include "common/string_helpers.h"
#include "forwarder/fwd_download.h"
#include "forwarder/fwd_session_texts.h"
#include "platform/dos_path.h"

namespace qim {
namespace {

std::span<const std::uint8_t> Bytes(std::string_view data) {
    return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

}  // namespace

// The checksum byte is the start value, and every byte of the file is added to it; the file is
// good when the low eight bits come out as 0. Data bytes 0x10 and 0x20 need the checksum 0xD0:
// 0xD0 + 0x30 = 0x100, low byte 0. An empty file passes only with checksum 0.
bool CheckReceivedSum(std::string_view dosPath, std::uint8_t checksum) {
    platform::DosFile file = platform::OpenDosFile(dosPath, "rb");
    if (!file) return false;
    unsigned sum = checksum;
    std::vector<std::uint8_t> buffer(4096);
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0) {
        for (std::size_t i = 0; i < got; ++i) sum += buffer[i];
    }
    // fread gives 0 at a read error just as at the end of the file; without this test the sum of
    // half a file could match by chance.
    if (std::ferror(file.get())) return false;
    return (sum & 0xFF) == 0;
}

// Any result but Ok counts as a failure. What was written to the destination by then is left for
// the caller to remove.
bool ExpandMessageFile(std::string_view sourceDosPath, std::string_view destinationDosPath) {
    return LzhConvertFile(sourceDosPath, destinationDosPath, 100) == LzhResult::Ok;
}

// The tag counts only at the very start of a piece, in either case of letters. A file that cannot
// be opened counts as plain text.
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
class FwdDownload::Sink final : public BlockStreamSink {
  public:
    explicit Sink(std::FILE* file) : file_(file) {}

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

ReadStart FwdDownload::NextRead() {
    recordPos_ = -1;
    IndexFile index;
    if (!index.Open(RCV_INDEX_PATH)) {
        report_.SetStatusText(text::kStatusErrorOpenFile);
        return ReadStart::IndexFailed;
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
        for (std::int32_t number : changed) report_.PostListUpdate(LISTUPDATE_MSG, number);
        return ReadStart::NoneLeft;
    }

    INDEXREC record = get->record;
    number_ = record.Number;
    recordPos_ = get->offset;
    tmp_ = platform::OpenDosFile(ReceivedTmpPath(number_), "wb");
    // Without a file to take it, the message is not asked for.
    record.Status = tmp_ ? MSG_STATUS_PENDING : MSG_STATUS_ERROR;
    if (index.WriteAt(recordPos_, record)) changed.push_back(record.Number);
    index.Close();
    for (std::int32_t number : changed) report_.PostListUpdate(LISTUPDATE_MSG, number);
    if (!tmp_) {
        recordPos_ = -1;
        report_.SetStatusText(text::kStatusErrorOpenFile);
        return ReadStart::FileFailed;
    }

    parser_.Reset();
    writeFailed_ = false;
    char status[96];
    std::snprintf(status, sizeof status, text::kStatusReadFormat, static_cast<long>(number_),
                  FieldText(record.Title).c_str());
    report_.SetStatusText(status);
    char request[32];
    std::snprintf(request, sizeof request, text::kReadRequestFormat, static_cast<long>(number_));
    peer_.SendText(request);
    return ReadStart::Requested;
}

std::optional<INDEXREC> FwdDownload::RewriteRecord(char status, const std::string* title,
                                                   bool html) {
    if (recordPos_ < 0) return std::nullopt;
    IndexFile index;
    if (!index.Open(RCV_INDEX_PATH)) return std::nullopt;
    // The offset was taken at the request; the lister's trim may have moved the record.
    std::optional<IndexHit> hit = index.FindSeen(number_, recordPos_);
    if (!hit) return std::nullopt;
    recordPos_ = hit->offset;
    INDEXREC& record = hit->record;
    if (status != 0) record.Status = status;
    if (title != nullptr) SetField(record.Title, *title);
    if (html) record.HtmlFlag = MSG_HTML_FLAG;
    const bool written = index.WriteAt(recordPos_, record);
    index.Close();
    if (!written) return std::nullopt;
    report_.PostListUpdate(LISTUPDATE_MSG, number_);
    return record;
}

std::optional<ReadOutcome> FwdDownload::AnswerLine(std::string_view line) {
    if (line.find(text::kNoSuchMessage) == std::string_view::npos) return std::nullopt;
    return Fail(ReadOutcome::Missing, text::kStatusError);
}

void FwdDownload::StartStream() {
    parser_.Reset();
    writeFailed_ = false;
}

FwdDownload::Fed FwdDownload::FeedStream(std::string_view data) {
    Sink sink(tmp_.get());
    const BlockFeedResult fed = parser_.Feed(Bytes(data), sink);
    if (sink.writeFailed) writeFailed_ = true;
    // The title is a courtesy to the list: the message comes whether it was written or not.
    if (sink.header) (void)RewriteRecord(0, &sink.title);
    switch (fed.status) {
        case BlockStreamStatus::Complete:
            return {data.substr(fed.consumed), Complete(sink.checksum)};
        case BlockStreamStatus::Malformed:
            // Text or damage where a block must begin: the stream cannot be trusted.
            return {{}, Fail(ReadOutcome::ChecksumError, text::kStatusChecksumError)};
        case BlockStreamStatus::InProgress:
            break;
    }
    return {};
}

void FwdDownload::Abandon() {
    tmp_.reset();
    parser_.Reset();
    recordPos_ = -1;
}

ReadOutcome FwdDownload::Fail(ReadOutcome outcome, std::string_view status) {
    tmp_.reset();
    parser_.Reset();
    // A .TMP that is not there was never made; one left is made anew by the next fetch.
    (void)platform::RemoveFile(ReceivedTmpPath(number_));
    // A record not rewritten keeps "G" or "C", so the message is asked for again.
    (void)RewriteRecord(MSG_STATUS_ERROR);
    recordPos_ = -1;
    report_.SetStatusText(status);
    return outcome;
}

ReadOutcome FwdDownload::Complete(std::uint8_t checksum) {
    // A write that failed (a full disk, the process's file size limit) is no wrong sum:
    // the BBS sent the message right, the station could not keep it.
    const bool written = !writeFailed_ && tmp_ && std::fflush(tmp_.get()) == 0 &&
                         !std::ferror(tmp_.get());
    tmp_.reset();
    parser_.Reset();
    const std::string tmp = ReceivedTmpPath(number_);
    const std::string msg = ReceivedMsgPath(number_);
    if (!written) return Fail(ReadOutcome::Failed, text::kStatusError);
    if (!CheckReceivedSum(tmp, checksum))
        return Fail(ReadOutcome::ChecksumError, text::kStatusChecksumError);
    if (!ExpandMessageFile(tmp, msg)) {
        // Half a message must not look like a downloaded one; should it stay, its record
        // says "E" and the next fetch writes it anew.
        (void)platform::RemoveFile(msg);
        return Fail(ReadOutcome::Failed, text::kStatusError);
    }
    // A .TMP left beside the message is made anew by the next fetch of this number.
    (void)platform::RemoveFile(tmp);
    lastRead_ = RewriteRecord(MSG_STATUS_NEW, nullptr, HasHtmlLine(msg));
    recordPos_ = -1;
    report_.SetStatusText(text::kStatusRead);
    return ReadOutcome::Read;
}

}  // namespace qim
