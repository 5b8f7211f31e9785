// The upload half of the session: propose each "send\%ld.out" with "FA ... " and "F>",
// send its block stream on "FS +", and take "FF", or the BBS's own proposals in its turn,
// as the BBS's confirmation. A file ends as ".FWD" with its send-list record "B", or as
// ".ERR" with "E".
#include <array>
#include <cstdio>

#include "common/index_file.h"
#include "common/msg_files.h"
#include "common/record_bytes.h"
#include "forwarder/fwd_radio_number.h"
#include "forwarder/fwd_session.h"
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

void FwdSession::StepNextSend() {
    SendsPending = 0;
    Step = FWD_STEP_BUSY;
    for (const std::string& found : platform::FindFiles("SEND\\*.OUT")) {
        // A file whose rename failed keeps its name; once tried it waits for a later
        // session.
        if (!TriedOutFiles.insert(found).second) continue;
        if (ProposeFile("SEND\\" + std::string(FileName(found)))) return;
    }
    Step = FWD_STEP_DISCONNECT_SCRIPT;
}

bool FwdSession::ProposeFile(const std::string& dosPath) {
    OutPath = dosPath;
    TransferFile = platform::OpenDosFile(OutPath, "rb");
    std::array<std::uint8_t, OUTHEADER_SIZE> header{};
    if (!TransferFile ||
        std::fread(header.data(), 1, header.size(), TransferFile.get()) != header.size()) {
        // Without a header there is nothing to propose; the lister names the file after
        // the message number, which still finds its record.
        TransferFile.reset();
        MarkOutFailed(OutPath);
        const std::string_view name = FileName(OutPath);
        if (const std::optional<std::int32_t> number = ParseRadioNumber(name);
            number && name.find_first_not_of("0123456789") == name.find('.'))
            MarkSendRecord(*number, MSG_STATUS_ERROR);
        RecordPos = -1;
        return false;
    }
    OutHeader = DeserializeOutHeader(header);
    MarkSendRecord(OutHeader.Number, MSG_STATUS_PENDING);

    Step = FWD_STEP_WAIT_FS;
    State = FWD_STATE_SESSION;
    SetStatus(text::kStatusSentHeader);
    const std::string from = FieldText(OutHeader.From);
    char proposal[512];
    std::snprintf(proposal, sizeof proposal, text::kProposalFormat, OutHeader.Type, from.c_str(),
                  FieldText(OutHeader.AtBbs).c_str(), FieldText(OutHeader.To).c_str(),
                  static_cast<long>(OutHeader.Number), from.c_str(),
                  static_cast<long>(OutHeader.Length));
    SendText(proposal);
    return true;
}

void FwdSession::MarkSendRecord(std::int32_t number, char status) {
    RecordPos = -1;
    IndexFile index;
    if (!index.Open(SEND_INDEX_PATH)) return;
    std::optional<IndexHit> hit = index.FindByNumber(number);
    if (!hit) return;
    RecordPos = hit->offset;
    hit->record.Status = status;
    const bool written = index.WriteAt(RecordPos, hit->record);
    index.Close();
    if (written) PostListUpdate(LISTUPDATE_SEND, number);
}

void FwdSession::RewriteSendRecord(char status) {
    // Not found at the proposal: no offset of ours to write at.
    if (RecordPos < 0) return;
    IndexFile index;
    if (!index.Open(SEND_INDEX_PATH)) return;
    // The lister's trim may have moved the record since the proposal.
    std::optional<IndexHit> hit = index.FindSeen(OutHeader.Number, RecordPos);
    if (!hit) return;
    RecordPos = hit->offset;
    hit->record.Status = status;
    const bool written = index.WriteAt(RecordPos, hit->record);
    index.Close();
    if (written) PostListUpdate(LISTUPDATE_SEND, OutHeader.Number);
}

void FwdSession::StepSendBody() {
    Step = FWD_STEP_BUSY;
    SendStatusQuery();
    if (Outstanding >= FWD_MAX_OUTSTANDING) {
        Step = FWD_STEP_SEND_BODY;
        return;
    }
    std::string frame(static_cast<std::size_t>(PacLen), '\0');
    for (int i = 0; i < FWD_MAX_OUTSTANDING; ++i) {
        const std::size_t got =
            TransferFile ? std::fread(frame.data(), 1, frame.size(), TransferFile.get()) : 0;
        if (got < frame.size()) {
            // The last frame goes out also when it is empty.
            TransferFile.reset();
            Step = FWD_STEP_WAIT_FF;
            SendText(std::string_view(frame.data(), got));
            return;
        }
        SendText(frame);
    }
    Step = FWD_STEP_SEND_BODY;
}

// Only the answer line decides; a prompt, a comment or any other text on the way is
// passed over.
void FwdSession::StepWaitFs(std::string_view line) {
    if (line.starts_with(text::kBbsFailure)) {
        SetStatus(text::kStatusMsgProblem);
        SendFailure();
        return;
    }
    if (!line.starts_with(text::kProposalAnswer)) return;
    if (line.starts_with(text::kProposalAccepted)) {
        Step = FWD_STEP_SEND_BODY;
        SetStatus(text::kStatusSendMessage);
        return;
    }
    SetStatus(text::kStatusMsgProblem);
    SendFailure();
    // The BBS answered and takes its turn: its "FF" or its own proposals come before the
    // next proposal, or they would be taken for the next proposal's answer.
    TurnProposals = 0;
    Step = FWD_STEP_WAIT_TURN;
}

// After the body the BBS confirms with "FF", or takes its turn at once with its own
// proposals, which confirm the message just as well.
void FwdSession::StepWaitFf(std::string_view line) {
    if (line.starts_with(text::kForwardFinished)) {
        ConfirmSent();
        Step = FWD_STEP_NEXT_SEND;
    } else if (IsBbsProposal(line)) {
        ConfirmSent();
        TurnProposals = 1;
        Step = FWD_STEP_WAIT_TURN;
    } else if (line.starts_with(text::kBbsFailure)) {
        SendFailure();
    }
}

// The BBS's turn: "FF" gives it back; its proposals are deferred, one '=' each, and the
// station goes on with its next message. The BBS keeps them; a download session asks for
// them by number.
void FwdSession::StepWaitTurn(std::string_view line) {
    if (IsBbsProposal(line)) {
        ++TurnProposals;
    } else if (line.starts_with(text::kProposalsEnd) && TurnProposals > 0) {
        SendText(std::string(text::kProposalAnswer) +
                 std::string(static_cast<std::size_t>(TurnProposals), text::kDeferred) +
                 std::string(text::kLineEnd));
        TurnProposals = 0;
        Step = FWD_STEP_NEXT_SEND;
    } else if (line.starts_with(text::kForwardFinished)) {
        Step = FWD_STEP_NEXT_SEND;
    }
}

void FwdSession::ConfirmSent() {
    MarkOutForwarded(OutPath);
    SetStatus(text::kStatusSentMsg);
    RewriteSendRecord(MSG_STATUS_SENT);
    RecordPos = -1;
}

void FwdSession::SendFailure() {
    Step = FWD_STEP_NEXT_SEND;
    TransferFile.reset();
    MarkOutFailed(OutPath);
    RewriteSendRecord(MSG_STATUS_ERROR);
    RecordPos = -1;
}

}  // namespace qim
