// The forward session with the FBB BBS: the 300 ms timer that drives the station, the
// decision when to ask for missing headers and when to connect, and one state and step
// machine from the connect through the script, the SID and the sysop login to the
// downloads (records marked "G") or the uploads (files "send\%ld.out") and the end.
//
// FwdSession is the forwarder's main-window core: FWDWIN's link plus the session fields.
// The engine link feeds it events through SessionEvent; the window program calls
// ForwardTimerProc every FWD_TIMER_MS. Ticks, events and commands are inputs of FWDWIN's
// queue: a step never finds another one half done.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "common/block_stream.h"
#include "common/index_record.h"
#include "common/out_header.h"
#include "common/settings.h"
#include "common/window_messages.h"
#include "forwarder/fwd_header_list.h"
#include "forwarder/fwd_peer_lines.h"
#include "forwarder/fwd_script.h"
#include "forwarder/fwd_steps.h"
#include "forwarder/fwdwin.h"
#include "platform/dos_path.h"
#include "platform/message_bus.h"

namespace qim {

inline constexpr int FWD_TIMER_ID = 251;
inline constexpr int FWD_TIMER_MS = 300;
inline constexpr std::int64_t FWD_STEP_DEADLINE_S = 300;
inline constexpr std::int64_t FWD_SYNC_EVERY_S = 900;
inline constexpr std::int64_t FWD_CONNECT_IDLE_S = 20000;
inline constexpr std::int64_t FWD_CONNECT_PENDING_S = 60;
inline constexpr std::int64_t FWD_CONNECT_NOW_S = 5;
inline constexpr std::int64_t FWD_ZAP_S = 1;
// The first synchronisation request after the start.
inline constexpr std::int64_t FWD_FIRST_SYNC_S = 60;
// Frames sent per tick, and the engine's count of unacknowledged frames that holds the
// body back.
inline constexpr int FWD_MAX_OUTSTANDING = 7;
// The engine reports a connect with either value.
inline constexpr int FWD_EVENT_CONNECTED_TOO = 7;

inline constexpr int FWD_PACLEN_MIN = 10;
inline constexpr int FWD_PACLEN_MAX = 250;
// Characters of a title kept in an index record.
inline constexpr std::size_t FWD_TITLE_MAX = 35;

// Images of the mail indicator (FwdSession::MailState).
inline constexpr int MAIL_NEW = 0;
inline constexpr int MAIL_FOR_ME = 1;
inline constexpr int MAIL_NONE = 2;

// The status bar's mail gadget, a strip of three images.
class MailIndicator {
  public:
    virtual ~MailIndicator() = default;
    virtual void SetMailIndicator(int image) = 0;
};

// The answer to the BBS's sysop challenge: the first word is passed over; every further
// word whose decimal value n lies in 1 .. the password's length picks the password's n-th
// character; at most five are taken. The characters found and CR.
std::string SysopChallengeAnswer(std::string_view password, std::string_view challenge);

// True when the file opens and its bytes plus `checksum` add up to 0 modulo 256.
bool CheckReceivedSum(std::string_view dosPath, std::uint8_t checksum);
// Expands a downloaded LZHUF file; true when the whole message was written.
bool ExpandMessageFile(std::string_view sourceDosPath, std::string_view destinationDosPath);
// True when a line of the file (read in pieces of 99 characters) begins with "<HTML",
// compared without regard to case.
bool HasHtmlLine(std::string_view dosPath);

class FwdSession : public FWDWIN {
  public:
    FwdSession(const FwdHost& host, platform::MessageBus& bus, MailIndicator& mail,
               Settings settings);
    ~FwdSession() override;

    // The link's and the session's settings, as the start-up reads them.
    void ReadSettings();
    // The session's part of the start-up: idle, the first schedule, the last number
    // listed, and the work waiting in the index and in SEND.
    void SetupSession();

    // One tick of the 300 ms timer, as an input.
    void ForwardTimerProc();
    // One tick of the session machine.
    void TimerStep();
    void SessionEvent(std::string_view data, int event) override;

    // The BBS's prompt ends with '>' and CR.
    static bool IsPrompt(std::string_view data) { return qim::IsPrompt(data); }

    // The header list broadcast by the BBS.
    bool IsBbsListFrame(std::string_view text) override;
    void CaptureBbsList(std::string text) override;
    void SendSyncRequest();

    void ScanPendingReads();
    void ScheduleConnect();
    // BBSREADNOW from the lister, and the commands of the Actions menu: each an input.
    void BbsReadNow(std::uint32_t wParam);
    void CmConnectNow();
    void CmDisconnectNow();
    void CmZap();

    // Times in seconds.
    std::int64_t NextConnect = 0;
    std::int64_t NextSync = 0;
    std::int64_t StepDeadline = 0;
    std::uint8_t ReadsPending = 0;
    std::uint8_t SendsPending = 0;
    // Offset of the index record being worked on; -1 while there is none.
    std::int64_t RecordPos = -1;
    // The .TMP being written, or the outgoing file being sent.
    platform::DosFile TransferFile;
    // The running script: its file, what it waits for and ScriptNext.
    ScriptState Script;
    // The BBS's text, joined into lines for every step that waits for it.
    PeerLines Lines;
    HeaderList List;

    // Download.
    std::int32_t ReadNumber = 0;
    // Carries a block across chunk boundaries: the bytes of a block still to come, or a
    // type byte that ended a chunk.
    BlockStreamParser BlockParser;
    // A write to the .TMP failed; the message is then not taken.
    bool TransferWriteFailed = false;
    int MailState = MAIL_NONE;

    // Upload.
    std::string OutPath;
    OUTHEADER OutHeader;
    // Outgoing files proposed or given up in this session: a file whose rename fails
    // keeps its name and must not be proposed again and again.
    std::set<std::string> TriedOutFiles;
    // The BBS's proposals of its turn so far, each answered '=' at its "F>".
    int TurnProposals = 0;

    // Settings held from the start.
    std::string BaseCall;       // MYCALL before its '-'; empty matches no call
    std::string SysopPassword;  // empty: no sysop login
    int PacLen = 230;

  private:
    class Hosts;
    class DownloadSink;

    std::int64_t Now() const { return Host().clock.Now(); }
    void SetStatus(std::string_view text) const;
    void PostListUpdate(ListUpdateParam what, std::int32_t number);
    void SendText(std::string_view text);
    ScriptSession ScriptFields();
    ListSession ListFields();

    void TimerTick();
    void StartSession(std::int64_t now);
    void RunTimerStep();
    void HandleData(std::string_view data);
    void HandleLine(std::string_view line);
    void EndSession(std::int64_t now);
    void CloseSessionFiles();

    void StepConnect();
    void StepFinish();
    void StepWaitPrompt(std::string_view line);
    void StepSysChallenge(std::string_view line);

    // Download (fwd_download.cpp).
    void StepNextRead();
    void StepWaitMsgHeader(std::string_view line);
    void StartBlocks();
    // Feeds the stream's parser; what the BBS sent behind the stream's end.
    std::string_view StepReceiveBlocks(std::string_view data);
    void MessageComplete(std::uint8_t checksum);
    void DownloadFailed(std::string_view status, int nextStep);
    // Rewrites record ReadNumber (status 0 keeps it) where RecordPos saw it, or where the
    // lister's trim moved it, and announces it; the record as written, nothing when it
    // was not.
    std::optional<INDEXREC> RewriteReadRecord(char status, const std::string* title = nullptr,
                                              bool html = false);
    void UpdateMailState(std::string to);

    // Upload (fwd_upload.cpp).
    void StepNextSend();
    bool ProposeFile(const std::string& dosPath);
    void StepSendBody();
    void StepWaitFs(std::string_view line);
    void StepWaitFf(std::string_view line);
    void StepWaitTurn(std::string_view line);
    void ConfirmSent();
    void SendFailure();
    void MarkSendRecord(std::int32_t number, char status);
    void RewriteSendRecord(char status);

    platform::MessageBus& bus_;
    MailIndicator& mail_;
    Settings settings_;
    std::unique_ptr<Hosts> hosts_;
    unsigned listUpdateMessage_ = 0;
};

// The callback of timer FWD_TIMER_ID: one tick of the program's FwdSession.
void ForwardTimerProc();

}  // namespace qim
