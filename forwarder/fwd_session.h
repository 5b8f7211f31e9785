// The forward session with the FBB BBS: the 300 ms timer that drives the station, the
// decision when to ask for missing headers and when to connect, and one state and step
// machine from the connect through the script, the SID and the sysop login to the
// downloads (records marked "G") or the uploads (files "send\%ld.out") and the end.
//
// FwdSession is the forwarder's main-window core: FWDWIN's link plus the session fields.
// The download and the upload (FwdDownload, FwdUpload) hold their own state; the session
// gives each the BBS's lines and goes on by their outcomes. The engine link feeds it
// events through SessionEvent; the window program calls
// ForwardTimerProc every FWD_TIMER_MS. Ticks, events and commands are inputs of FWDWIN's
// queue: a step never finds another one half done.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/settings.h"
#include "common/window_messages.h"
#include "forwarder/fwd_download.h"
#include "forwarder/fwd_header_list.h"
#include "forwarder/fwd_peer_lines.h"
#include "forwarder/fwd_script.h"
#include "forwarder/fwd_send_retry.h"
#include "forwarder/fwd_steps.h"
#include "forwarder/fwd_upload.h"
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
// The engine reports a connect with either value.
inline constexpr int FWD_EVENT_CONNECTED_TOO = 7;

inline constexpr int FWD_PACLEN_MIN = 10;
inline constexpr int FWD_PACLEN_MAX = 250;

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
    // The running script: its file, what it waits for and ScriptNext.
    ScriptState Script;
    HeaderList List;
    int MailState = MAIL_NONE;

    // How the files still waiting fared in the sessions before: whether the session end
    // brings the next connect forward for them.
    SendRetry SendRetries;

    // Settings held from the start.
    std::string BaseCall;       // MYCALL before its '-'; empty matches no call
    std::string SysopPassword;  // empty: no sysop login
    int PacLen = 230;

  private:
    class Hosts;

    std::int64_t Now() const { return Host().clock.Now(); }
    void SetStatus(std::string_view text) const;
    void PostListUpdate(ListUpdateParam what, std::int32_t number);
    void SendText(std::string_view text);
    ScriptSession ScriptFields();
    ListSession ListFields();
    // Every step is entered here.
    void EnterStep(FwdStep step) { Step = step; }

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

    void StepNextRead();
    // Where the session goes when a message's download ended.
    void MessageEnded(ReadOutcome outcome);
    void UpdateMailState(std::string to);

    void StepNextSend();
    void StepSendBody();
    void StepWaitFs(std::string_view line);
    void StepWaitFf(std::string_view line);

    platform::MessageBus& bus_;
    MailIndicator& mail_;
    Settings settings_;
    std::unique_ptr<Hosts> hosts_;
    unsigned listUpdateMessage_ = 0;
    // The BBS's text, joined into lines for every step that waits for it.
    PeerLines lines_;
    FwdDownload download_;
    FwdUpload upload_;
};

}  // namespace qim
