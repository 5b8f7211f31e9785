// The upload half of the session: the proposals, the bodies and the answers to them.
#include <array>
#include <cstdio>

#include "common/index_file.h"
#include "common/msg_files.h"
#include "common/record_bytes.h"
#include "forwarder/fwd_radio_number.h"
#include "forwarder/fwd_upload.h"
#include "forwarder/fwd_session_texts.h"
#include "platform/dos_path.h"

namespace qim {
namespace {

std::string_view FileName(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsBbsProposal(std::string_view line) {
    return line.starts_with(text::kBbsProposal) || line.starts_with(text::kBbsProposalBin);
}

}  // namespace

bool FwdUpload::ProposeNext() {
    for (const std::string& found : platform::FindFiles("SEND\\*.OUT")) {
        // A file whose rename failed keeps its name; once tried it waits for a later
        // session.
        if (!tried_.insert(found).second) continue;
        if (Propose("SEND\\" + std::string(FileName(found)))) return true;
    }
    return false;
}

bool FwdUpload::Propose(const std::string& dosPath) {
    outPath_ = dosPath;
    file_ = platform::OpenDosFile(outPath_, "rb");
    std::array<std::uint8_t, OUTHEADER_SIZE> header{};
    if (!file_ || std::fread(header.data(), 1, header.size(), file_.get()) != header.size()) {
        // Without a header there is nothing to propose; the lister names the file after
        // the message number, which still finds its record.
        file_.reset();
        // A file that keeps its name is not proposed again in this session (`tried_`).
        (void)MarkOutFailed(outPath_);
        const std::string_view name = FileName(outPath_);
        if (const std::optional<std::int32_t> number = ParseRadioNumber(name);
            number && name.find_first_not_of("0123456789") == name.find('.'))
            MarkRecord(*number, MSG_STATUS_ERROR);
        recordPos_ = -1;
        return false;
    }
    header_ = DeserializeOutHeader(header);
    MarkRecord(header_.Number, MSG_STATUS_PENDING);

    report_.SetStatusText(text::kStatusSentHeader);
    const std::string from = FieldText(header_.From);
    char proposal[512];
    std::snprintf(proposal, sizeof proposal, text::kProposalFormat, header_.Type, from.c_str(),
                  FieldText(header_.AtBbs).c_str(), FieldText(header_.To).c_str(),
                  static_cast<long>(header_.Number), from.c_str(),
                  static_cast<long>(header_.Length));
    peer_.SendText(proposal);
    return true;
}

void FwdUpload::MarkRecord(std::int32_t number, char status) {
    recordPos_ = -1;
    IndexFile index;
    if (!index.Open(SEND_INDEX_PATH)) return;
    std::optional<IndexHit> hit = index.FindByNumber(number);
    if (!hit) return;
    recordPos_ = hit->offset;
    hit->record.Status = status;
    const bool written = index.WriteAt(recordPos_, hit->record);
    index.Close();
    if (written) report_.PostListUpdate(LISTUPDATE_SEND, number);
}

bool FwdUpload::RewriteRecord(char status) {
    // Not found at the proposal: no offset of ours to write at.
    if (recordPos_ < 0) return false;
    IndexFile index;
    if (!index.Open(SEND_INDEX_PATH)) return false;
    // The lister's trim may have moved the record since the proposal.
    std::optional<IndexHit> hit = index.FindSeen(header_.Number, recordPos_);
    if (!hit) return false;
    recordPos_ = hit->offset;
    hit->record.Status = status;
    const bool written = index.WriteAt(recordPos_, hit->record);
    index.Close();
    if (written) report_.PostListUpdate(LISTUPDATE_SEND, header_.Number);
    return written;
}

BodyBurst FwdUpload::SendBurst(int pacLen) {
    if (peer_.OutstandingFrames() >= FWD_MAX_OUTSTANDING) return BodyBurst::Held;
    std::string frame(static_cast<std::size_t>(pacLen), '\0');
    for (int i = 0; i < FWD_MAX_OUTSTANDING; ++i) {
        const std::size_t got = file_ ? std::fread(frame.data(), 1, frame.size(), file_.get()) : 0;
        if (got < frame.size()) {
            // The last frame goes out also when it is empty.
            file_.reset();
            peer_.SendText(std::string_view(frame.data(), got));
            return BodyBurst::Done;
        }
        peer_.SendText(frame);
    }
    return BodyBurst::More;
}

// Only the answer line decides; a prompt, a comment or any other text on the way is
// passed over.
ProposalAnswer FwdUpload::AnswerLine(std::string_view line) {
    if (line.starts_with(text::kBbsFailure)) {
        report_.SetStatusText(text::kStatusMsgProblem);
        Fail();
        return ProposalAnswer::Failed;
    }
    if (!line.starts_with(text::kProposalAnswer)) return ProposalAnswer::None;
    if (line.starts_with(text::kProposalAccepted)) {
        report_.SetStatusText(text::kStatusSendMessage);
        return ProposalAnswer::Accepted;
    }
    report_.SetStatusText(text::kStatusMsgProblem);
    Fail();
    // The BBS answered and takes its turn: its "FF" or its own proposals come before the
    // next proposal, or they would be taken for the next proposal's answer.
    turnProposals_ = 0;
    return ProposalAnswer::Refused;
}

bool FwdUpload::BodyLine(std::string_view line) {
    if (!line.starts_with(text::kBbsFailure)) return false;
    Fail();
    return true;
}

// After the body the BBS confirms with "FF", or takes its turn at once with its own
// proposals, which confirm the message just as well.
Confirmation FwdUpload::ConfirmationLine(std::string_view line) {
    if (line.starts_with(text::kForwardFinished)) {
        Confirm();
        return Confirmation::Sent;
    }
    if (IsBbsProposal(line)) {
        Confirm();
        turnProposals_ = 1;
        return Confirmation::SentTurn;
    }
    if (line.starts_with(text::kBbsFailure)) {
        Fail();
        return Confirmation::Failed;
    }
    return Confirmation::None;
}

// The BBS's turn: "FF" gives it back; its proposals are deferred, one '=' each, and the
// station goes on with its next message. The BBS keeps them; a download session asks for
// them by number.
bool FwdUpload::TurnLine(std::string_view line) {
    if (IsBbsProposal(line)) {
        ++turnProposals_;
        return false;
    }
    if (line.starts_with(text::kProposalsEnd) && turnProposals_ > 0) {
        peer_.SendText(std::string(text::kProposalAnswer) +
                       std::string(static_cast<std::size_t>(turnProposals_), text::kDeferred) +
                       std::string(text::kLineEnd));
        turnProposals_ = 0;
        return true;
    }
    return line.starts_with(text::kForwardFinished);
}

void FwdUpload::Abandon() {
    file_.reset();
    recordPos_ = -1;
    turnProposals_ = 0;
}

void FwdUpload::Confirm() {
    // The BBS holds the message whatever happens here: the record says so. A file that
    // keeps its ".OUT" name or a record left unchanged is no "Sent Msg" to show.
    const bool renamed = MarkOutForwarded(outPath_);
    const bool recorded = RewriteRecord(MSG_STATUS_SENT);
    report_.SetStatusText(renamed && recorded ? text::kStatusSentMsg : text::kStatusError);
    recordPos_ = -1;
}

void FwdUpload::Fail() {
    file_.reset();
    // The session goes on either way; a file that keeps its name is not proposed again
    // in this session, and a record not rewritten keeps the status the list shows.
    (void)MarkOutFailed(outPath_);
    (void)RewriteRecord(MSG_STATUS_ERROR);
    recordPos_ = -1;
}

}  // namespace qim
