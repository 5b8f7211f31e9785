// The session machine: the timer, the engine events, the connect, the SID and the sysop
// login, the scripts and the session end. The download and upload steps live in
// fwd_download.cpp and fwd_upload.cpp.
#include "forwarder/fwd_session.h"

#include <algorithm>

#include "common/index_file.h"
#include "common/msg_files.h"
#include "common/record_bytes.h"
#include "common/string_helpers.h"
#include "forwarder/fwd_radio_number.h"
#include "forwarder/fwd_session_texts.h"
#include "platform/dos_path.h"

namespace qim {

// What the script interpreter, the header list and the two halves of the transfer ask of
// the session.
class FwdSession::Hosts final : public ScriptHost,
                                public HeaderListHost,
                                public FwdPeer,
                                public FwdReport,
                                public StepEntry {
  public:
    explicit Hosts(FwdSession& session) : session_(session) {}

    void SendData(std::string_view bytes) override { session_.SendText(bytes); }
    void SendText(std::string_view text) override { session_.SendText(text); }
    int OutstandingFrames() override {
        session_.SendStatusQuery();
        return session_.Outstanding;
    }
    void EnterStep(FwdStep step) override { session_.EnterStep(step); }
    void SendDisconnect() override { session_.FWDWIN::SendDisconnect(); }
    void SetStatusText(std::string_view text) override { session_.SetStatus(text); }
    void HidePassword(std::string_view password) override {
        session_.Secrets.AddPassword(password);
    }
    void HideAnswer(std::string_view answer) override { session_.Secrets.AddAnswer(answer); }
    void SendFrame(std::optional<std::string_view> to, std::string_view data,
                   EngRecKind kind) override {
        session_.FWDWIN::SendFrame(to, data, kind);
    }
    void PostListUpdate(ListUpdateParam what, std::int32_t number) override {
        session_.PostListUpdate(what, number);
    }
    void ShowMessage(std::string_view text, std::string_view caption, BoxIcon icon,
                     BoxButtons buttons) override {
        session_.ShowBox(text, caption, icon, buttons);
    }

  private:
    FwdSession& session_;
};

// Splits the challenge at blanks only. With the password "SECRET", the challenge "BBS> 3 1 9 2"
// skips "BBS>", takes C and S, passes over 9 as it is beyond the six characters, takes E, and
// returns "CSE" and CR. When no number fits, the answer is the CR alone.
std::string SysopChallengeAnswer(std::string_view password, std::string_view challenge) {
    constexpr std::size_t kAnswerMax = 5;
    const std::string_view text = challenge.substr(0, challenge.find('\0'));
    std::string answer;
    bool first = true;
    for (std::size_t at = text.find_first_not_of(' '); at != std::string_view::npos;
         at = text.find_first_not_of(' ', at)) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        at = end;
        if (first) {
            first = false;  // the BBS's prompt
            continue;
        }
        // Only a position inside the password picks a character: the numbers come from
        // the radio.
        const std::optional<std::int32_t> n = ParseRadioNumber(word);
        // The range is tested before the index is formed: 0 would otherwise point before the first
        // character.
        if (!n || *n < 1 || static_cast<std::size_t>(*n) > password.size()) continue;
        answer += password[static_cast<std::size_t>(*n) - 1];
        if (answer.size() == kAnswerMax) break;
    }
    answer += '\r';
    return answer;
}

FwdSession::FwdSession(const FwdHost& host, platform::MessageBus& bus, MailIndicator& mail,
                       Settings settings)
    : FWDWIN(host),
      bus_(bus),
      mail_(mail),
      settings_(std::move(settings)),
      hosts_(std::make_unique<Hosts>(*this)),
      download_(*hosts_, *hosts_),
      upload_(*hosts_, *hosts_) {
    listUpdateMessage_ = bus_.RegisterMessage(BBSLISTUPDATE);
}

// Defined here, where Hosts is a complete type, because the unique_ptr must be able to delete it.
FwdSession::~FwdSession() = default;

void FwdSession::ReadSettings() {
    ReadLinkSettings(settings_);
    // The qim:: prefix reaches the free function; the plain name would mean the member being
    // assigned.
    BaseCall = std::string(qim::BaseCall(MyCall));
    if (BaseCall.starts_with('-')) BaseCall.clear();
    PacLen = std::clamp(settings_.Number(Key::PacketPacLen), FWD_PACLEN_MIN, FWD_PACLEN_MAX);
    SysopPassword = settings_.Text(Key::BbsSysop);
    // A password that begins with '0' counts as none, so both "0" and "0123" switch the sysop
    // login off.
    if (SysopPassword.empty() || SysopPassword[0] == '0') SysopPassword.clear();
    Secrets.AddPassword(SysopPassword);
    List.Criteria = ReadHeaderListSettings(settings_);
}

void FwdSession::SetupSession() {
    const std::int64_t now = Now();
    ReadsPending = 0;
    SendsPending = 0;
    mail_.SetMailIndicator(MailState);
    State = FWD_STATE_IDLE;
    EnterStep(FWD_STEP_START);
    NextConnect = now + FWD_CONNECT_IDLE_S;
    NextSync = now + FWD_FIRST_SYNC_S;
    IndexFile index;
    if (index.Open(RCV_INDEX_PATH)) {
        if (const std::optional<std::int32_t> last = index.ReadHeader()) List.LastListed = *last;
    }
    index.Close();
    ScanPendingReads();
    if (!platform::FindFiles("send\\*.out").empty()) {
        ScheduleConnect();
        SendsPending = 1;
    }
}

void FwdSession::SetStatus(std::string_view text) const {
    Host().status.SetStatusText(text);
}

void FwdSession::PostListUpdate(ListUpdateParam what, std::int32_t number) {
    // A registration that gave 0 in the constructor is tried again before posting.
    if (listUpdateMessage_ == 0) listUpdateMessage_ = bus_.RegisterMessage(BBSLISTUPDATE);
    bus_.Post(listUpdateMessage_, what, number);
}

void FwdSession::SendText(std::string_view text) {
    FWDWIN::SendFrame(std::nullopt, text, ENGREC_DATA);
}

ScriptSession FwdSession::ScriptFields() {
    return ScriptSession{State, *hosts_, NextConnect, Now()};
}

ListSession FwdSession::ListFields() {
    return ListSession{State, Now(), NextSync, NextConnect, ReadsPending, BbsEnabled};
}

// --- the timer ---

void FwdSession::ForwardTimerProc() {
    PostInput([this] { TimerTick(); });
}

void FwdSession::TimerTick() {
    // The beacon does not depend on BbsEnabled; with that at 0, neither the schedule nor the step
    // deadlines are looked at.
    if (Now() > NextBeacon) BeaconTx();
    if (BbsEnabled != 0) TimerStep();
}

void FwdSession::TimerStep() {
    const std::int64_t now = Now();
    switch (State) {
        case FWD_STATE_IDLE:
            if (now > NextSync) {
                NextSync = now + FWD_SYNC_EVERY_S;
                SendSyncRequest();
            } else if (now > NextConnect) {
                StartSession(now);
            }
            return;
        case FWD_STATE_RECEIVING:
            // A BBS that goes silent in the middle of a message must not hold the station
            // until the link drops; every chunk moves the deadline on.
            if (now <= StepDeadline) return;
            State = FWD_STATE_SESSION;
            EnterStep(FWD_STEP_FINISH);
            break;
        case FWD_STATE_SESSION:
            if (now > StepDeadline) EnterStep(FWD_STEP_FINISH);
            break;
        default:
            return;
    }
    RunTimerStep();
}

void FwdSession::StartSession(std::int64_t now) {
    NextConnect = NextSync = now + FWD_CONNECT_IDLE_S;
    State = FWD_STATE_SESSION;
    EnterStep(FWD_STEP_CONNECT);
    SetStatus(text::kStatusTryConnect);
    StepDeadline = now + FWD_STEP_DEADLINE_S;
    upload_.NewSession();
    // Frames of the last session may still come back from the engine until this one
    // starts; none of this session's can be older.
    Secrets.ForgetAnswers();
}

void FwdSession::RunTimerStep() {
    switch (Step) {
        case FWD_STEP_CONNECT:
            StepConnect();
            break;
        case FWD_STEP_FINISH:
            StepFinish();
            break;
        case FWD_STEP_NEXT_READ:
            StepNextRead();
            break;
        case FWD_STEP_READS_DONE:
            EnterStep(FWD_STEP_DISCONNECT_SCRIPT);
            break;
        case FWD_STEP_NEXT_SEND:
            StepNextSend();
            break;
        case FWD_STEP_SEND_BODY:
            StepSendBody();
            break;
        case FWD_STEP_CONNECT_SCRIPT:
            Script.ConnectScriptStep(settings_.Text(Key::ScriptConnect), *hosts_, ScriptFields());
            break;
        case FWD_STEP_DISCONNECT_SCRIPT:
            Script.DisconnectScriptStep(settings_.Text(Key::ScriptDConnect), *hosts_,
                                        ScriptFields());
            break;
        default:
            break;
    }
}

void FwdSession::StepConnect() {
    State = FWD_STATE_SESSION;
    SetStatus(text::kStatusTryConnect);
    EnterStep(FWD_STEP_WAIT_CONNECT);
    SendConnect();
}

void FwdSession::StepFinish() {
    EnterStep(FWD_STEP_BUSY);
    State = FWD_STATE_IDLE;
    SetStatus(text::kStatusBbsIdle);
    EndSession(Now());
    FWDWIN::SendDisconnect();
}

void FwdSession::CloseSessionFiles() {
    download_.Abandon();
    upload_.Abandon();
    Script.Close();
    // A line the last link cut off is no part of the next one's.
    lines_.Reset();
}

void FwdSession::EndSession(std::int64_t now) {
    CloseSessionFiles();
    NextSync = now + FWD_SYNC_EVERY_S;
    NextConnect = now + FWD_CONNECT_IDLE_S;
    // Still as the session's SID was chosen: a download session proposes nothing.
    const bool download = ReadsPending != 0;
    ScanPendingReads();
    State = FWD_STATE_IDLE;
    // Mail queued during the session, or cut, goes within a minute, not hours later; with
    // a sysop login no session sends.
    const bool mailWaits =
        SysopPassword.empty() &&
        SendRetries.SessionEnded(platform::FindFiles("SEND\\*.OUT"), upload_.Tried(), download);
    if (mailWaits || SendsPending != 0) ScheduleConnect();
}

// --- the engine's events ---

void FwdSession::SessionEvent(std::string_view data, int event) {
    const std::int64_t now = Now();
    StepDeadline = now + FWD_STEP_DEADLINE_S;
    switch (event) {
        case FWD_EVENT_RETRYOUT:
            if (State == FWD_STATE_IDLE) return;
            SetStatus(text::kStatusFailedTryLater);
            [[fallthrough]];
        case FWD_EVENT_DISCONNECTED:
            if (State == FWD_STATE_IDLE) return;
            EndSession(now);
            // Out of every data step: a late "FF" must not mark a message the BBS never
            // confirmed, nor a late block write to a closed file.
            EnterStep(FWD_STEP_BUSY);
            return;
        case FWD_EVENT_CONNECTED:
        case FWD_EVENT_CONNECTED_TOO:
            if (Step == FWD_STEP_WAIT_CONNECT) {
                EnterStep(FWD_STEP_CONNECT_SCRIPT);
                State = FWD_STATE_SESSION;
            }
            return;
        case FWD_EVENT_DATA:
            if (State != FWD_STATE_IDLE) HandleData(data);
            return;
        default:
            return;
    }
}

// What the BBS sends is read by line, whatever its frames; only a block stream of a
// download goes byte for byte to its parser. Text the step does not wait for is passed
// over, and so is all text in a step that waits for none.
void FwdSession::HandleData(std::string_view data) {
    while (!data.empty() && State != FWD_STATE_IDLE) {
        if (Step == FWD_STEP_RECEIVE_BLOCKS) {
            const FwdDownload::Fed fed = download_.FeedStream(data);
            if (fed.outcome) MessageEnded(*fed.outcome);
            data = fed.rest;
            continue;
        }
        if (Step == FWD_STEP_WAIT_MSG_HEADER && lines_.AtLineStart() &&
            static_cast<std::uint8_t>(data.front()) == FBB_SOH) {
            lines_.Reset();
            download_.StartStream();
            EnterStep(FWD_STEP_RECEIVE_BLOCKS);
            continue;
        }
        if (Step == FWD_STEP_IN_SCRIPT) {
            // A script waits for what a chunk begins with, as the node or BBS sent it.
            lines_.Reset();
            Script.ScriptDataStep(data, *hosts_, ScriptFields());
            return;
        }
        const std::optional<std::string> line = lines_.Next(data);
        if (!line) return;
        HandleLine(*line);
    }
}

void FwdSession::HandleLine(std::string_view line) {
    switch (Step) {
        case FWD_STEP_WAIT_PROMPT:
            StepWaitPrompt(line);
            break;
        case FWD_STEP_SEND_BODY:
            if (upload_.BodyLine(line)) EnterStep(FWD_STEP_NEXT_SEND);
            break;
        case FWD_STEP_WAIT_FS:
            StepWaitFs(line);
            break;
        case FWD_STEP_WAIT_FF:
            StepWaitFf(line);
            break;
        case FWD_STEP_WAIT_TURN:
            if (upload_.TurnLine(line)) EnterStep(FWD_STEP_NEXT_SEND);
            break;
        case FWD_STEP_WAIT_MSG_HEADER:
            if (const std::optional<ReadOutcome> outcome = download_.AnswerLine(line))
                MessageEnded(*outcome);
            break;
        case FWD_STEP_SYS_SENT:
            EnterStep(FWD_STEP_SYS_CHALLENGE);
            break;
        case FWD_STEP_SYS_DONE:
            // A sysop session never reaches the send steps, which would clear it: without
            // this the station would reconnect every minute for ever.
            SendsPending = 0;
            EnterStep(FWD_STEP_NEXT_READ);
            break;
        case FWD_STEP_SYS_CHALLENGE:
            StepSysChallenge(line);
            break;
        case FWD_STEP_SID_READ:
            if (IsPromptLine(line)) EnterStep(FWD_STEP_NEXT_READ);
            break;
        default:
            break;
    }
}

void FwdSession::StepWaitPrompt(std::string_view line) {
    SetStatus(text::kStatusConnected);
    if (!IsPromptLine(line)) return;
    const bool sysop = !SysopPassword.empty();
    if (sysop) {
        EnterStep(FWD_STEP_SYS_SENT);
    } else {
        // An FBB BBS answers the SID with the F flag with nothing: the caller's proposals
        // are due at once, so the next tick sends the first. Without the flag the BBS
        // prompts again.
        EnterStep(ReadsPending != 0 ? FWD_STEP_SID_READ : FWD_STEP_NEXT_SEND);
    }
    SendText(ReadsPending != 0 ? text::kSidRead : text::kSidSend);
    if (sysop) SendText(text::kSysopLogin);
}

void FwdSession::StepSysChallenge(std::string_view line) {
    // A late prompt (the BBS answers the station's first CR too) is no challenge.
    if (line.empty() || IsPromptLine(line)) return;
    EnterStep(FWD_STEP_SYS_DONE);
    const std::string answer = SysopChallengeAnswer(SysopPassword, line);
    Secrets.AddAnswer(answer);
    SendText(answer);
}

// --- the download's and the upload's steps ---

void FwdSession::StepNextRead() {
    EnterStep(FWD_STEP_BUSY);
    if (download_.NextRead() != ReadStart::Requested) {
        EnterStep(FWD_STEP_READS_DONE);
        return;
    }
    lines_.Reset();
    State = FWD_STATE_RECEIVING;
    EnterStep(FWD_STEP_WAIT_MSG_HEADER);
}

void FwdSession::MessageEnded(ReadOutcome outcome) {
    State = FWD_STATE_SESSION;
    switch (outcome) {
        case ReadOutcome::Read:
            if (download_.LastRead()) UpdateMailState(FieldText(download_.LastRead()->To));
            EnterStep(FWD_STEP_NEXT_READ);
            break;
        case ReadOutcome::Missing:
        case ReadOutcome::Failed:
            EnterStep(FWD_STEP_NEXT_READ);
            break;
        case ReadOutcome::ChecksumError:
            EnterStep(FWD_STEP_FINISH);
            break;
    }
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

void FwdSession::StepNextSend() {
    SendsPending = 0;
    EnterStep(FWD_STEP_BUSY);
    if (!upload_.ProposeNext()) {
        EnterStep(FWD_STEP_DISCONNECT_SCRIPT);
        return;
    }
    State = FWD_STATE_SESSION;
    EnterStep(FWD_STEP_WAIT_FS);
}

void FwdSession::StepSendBody() {
    EnterStep(FWD_STEP_BUSY);
    EnterStep(upload_.SendBurst(PacLen) == BodyBurst::Done ? FWD_STEP_WAIT_FF
                                                             : FWD_STEP_SEND_BODY);
}

void FwdSession::StepWaitFs(std::string_view line) {
    switch (upload_.AnswerLine(line)) {
        case ProposalAnswer::None:
            break;
        case ProposalAnswer::Accepted:
            EnterStep(FWD_STEP_SEND_BODY);
            break;
        case ProposalAnswer::Refused:
            EnterStep(FWD_STEP_WAIT_TURN);
            break;
        case ProposalAnswer::Failed:
            EnterStep(FWD_STEP_NEXT_SEND);
            break;
    }
}

void FwdSession::StepWaitFf(std::string_view line) {
    switch (upload_.ConfirmationLine(line)) {
        case Confirmation::None:
            break;
        case Confirmation::Sent:
        case Confirmation::Failed:
            EnterStep(FWD_STEP_NEXT_SEND);
            break;
        case Confirmation::SentTurn:
            EnterStep(FWD_STEP_WAIT_TURN);
            break;
    }
}

// --- schedule and commands ---

void FwdSession::ScanPendingReads() {
    // Cleared first, so an index that does not open or holds no waiting record leaves no reads
    // pending and the schedule as it was.
    ReadsPending = 0;
    IndexFile index;
    if (!index.Open(RCV_INDEX_PATH)) return;
    const bool pending = index.FindFirstByStatus(MSG_STATUS_GET).has_value() ||
                         index.FindFirstByStatus(MSG_STATUS_PENDING).has_value();
    index.Close();
    if (!pending) return;
    ReadsPending = 1;
    ScheduleConnect();
}

// The sync is pushed far back because TimerStep would serve it before a connect that is due.
void FwdSession::ScheduleConnect() {
    const std::int64_t now = Now();
    NextConnect = now + FWD_CONNECT_PENDING_S;
    NextSync = now + FWD_CONNECT_IDLE_S;
}

void FwdSession::BbsReadNow(std::uint32_t wParam) {
    PostInput([this, wParam] {
        if (wParam == READNOW_RESCAN) {
            ScanPendingReads();
            // Set even when the scan found nothing, so a rescan request leads to a connect in any
            // case.
            NextConnect = Now() + FWD_CONNECT_PENDING_S;
        } else if (wParam == READNOW_MAIL_SEEN) {
            MailState = MAIL_NONE;
            mail_.SetMailIndicator(MAIL_NONE);
        }
    });
}

void FwdSession::CmConnectNow() {
    PostInput([this] { NextConnect = Now() + FWD_CONNECT_NOW_S; });
}

void FwdSession::CmDisconnectNow() {
    PostInput([this] {
        if (State == FWD_STATE_IDLE) return;
        State = FWD_STATE_SESSION;
        EnterStep(FWD_STEP_FINISH);
    });
}

void FwdSession::CmZap() {
    PostInput([this] {
        // The request is not sent from here: an idle tick sends it once this second has passed.
        NextSync = Now() + FWD_ZAP_S;
        PostListUpdate(LISTUPDATE_NEW, 0);
    });
}

// --- the header list ---

bool FwdSession::IsBbsListFrame(std::string_view text) {
    // Without qim:: the call would find this member, which takes one argument, and not the free
    // function.
    return qim::IsBbsListFrame(text, BbsCall);
}

void FwdSession::CaptureBbsList(std::string text) {
    List.CaptureBbsList(text, ListFields(), *hosts_);
}

void FwdSession::SendSyncRequest() {
    List.SendSyncRequest(ConnectMode, *hosts_);
}

}  // namespace qim
