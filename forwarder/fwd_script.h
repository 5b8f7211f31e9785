// Connect and disconnect scripts: a small text file that the session runs after the link
// is up and before it disconnects. It sends lines to the peer and waits for its answers
// (a text, a prompt, a password challenge, or one of two texts deciding between going on
// and giving up).
//
// Commands, one a line, the first word compared without regard to case and taken when
// it begins with the name less its last letter:
//   WAITFOR text             wait for a chunk that begins with the text
//   WAITPROMPT               wait for a chunk whose last byte but one is '>'
//   SEND [text]              send the text and CR (or CR alone) at once
//   PASSWORD password        answer a challenge of five numbers from the password
//   DISCCONTINUE give-up,go-on  go on at the go-on text, give up at the give-up text
// Any other line is passed over.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "forwarder/fwd_steps.h"
#include "platform/dos_path.h"

namespace qim {

// What the script waits for (ScriptState::ScriptWait).
inline constexpr int SCRIPT_WAIT_TEXT = 0;
inline constexpr int SCRIPT_WAIT_PROMPT = 1;
inline constexpr int SCRIPT_WAIT_CHALLENGE = 2;
inline constexpr int SCRIPT_READY = 3;
inline constexpr int SCRIPT_WAIT_DISC = 5;

// The value of a script setting that stands for no script.
inline constexpr std::string_view kNoScript = "QQ9ZZZ";
// Characters of a script line; a longer line continues as the next one.
inline constexpr int kScriptLineMax = 100;
// A give-up tries the connect again this much later.
inline constexpr std::int64_t kScriptRetryS = 120;

namespace text {
inline constexpr std::string_view kStatusRunScriptStart = "BBS:Run Script Start";
inline constexpr std::string_view kStatusRunScriptEnd = "BBS:Run Script End";
inline constexpr std::string_view kStatusScriptFailure = "BBS:Script Failure! I'll Try Later!";
}  // namespace text

// True when the chunk holds at least 2 bytes and the last but one is '>' (a BBS or node
// prompt ends with '>' and CR).
bool IsPrompt(std::string_view data);

// What a script sends and shows. The session sends the data as connected data to its
// peer (the node in connect mode 1, else the BBS).
class ScriptHost {
  public:
    virtual ~ScriptHost() = default;
    virtual void SendData(std::string_view bytes) = 0;
    virtual void SendDisconnect() = 0;
    virtual void SetStatusText(std::string_view text) = 0;
    // A PASSWORD command's password, and the answer sent for it: never to be shown.
    virtual void HidePassword(std::string_view password) = 0;
    virtual void HideAnswer(std::string_view answer) = 0;
};

// The session's fields that a script step moves, and the time of the step.
struct ScriptSession {
    int& State;
    StepEntry& Steps;
    std::int64_t& NextConnect;
    std::int64_t Now = 0;
};

// The interpreter's state, held by the session between chunks: the open script at its
// read position and what it waits for.
class ScriptState {
  public:
    platform::DosFile ScriptFile;  // none when no script runs
    int ScriptWait = SCRIPT_READY;
    std::string ScriptText;    // the WAITFOR text, the password or the go-on text
    std::string ScriptGiveUp;  // the DISCCONTINUE give-up text
    FwdStep ScriptNext = FWD_STEP_START;  // the step taken when the script ends

    // Opens a script file (a DOS path); false when it does not open.
    bool Open(std::string_view dosPath);
    void Close() { ScriptFile.reset(); }

    // Runs lines from the read position until one sets a wait: 1 while the script
    // waits, 0 at its end (also when no file is open).
    int RunScript(ScriptHost& host);

    // Tests one chunk of the peer's data against the wait; sets SCRIPT_READY when it is
    // met. A challenge is answered here; a give-up text ends the session here: idle,
    // step FWD_STEP_BUSY, file closed, next connect kScriptRetryS later, disconnect.
    void MatchScriptWait(std::string_view data, ScriptHost& host, ScriptSession session);

    // Step FWD_STEP_CONNECT_SCRIPT, once the link is up. `scriptPath` is [SCRIPT]
    // SCRIPTCONNECT. Ends in FWD_STEP_IN_SCRIPT while the script waits, else in
    // FWD_STEP_WAIT_PROMPT after a CR to the peer.
    void ConnectScriptStep(std::string_view scriptPath, ScriptHost& host, ScriptSession session);

    // Step FWD_STEP_DISCONNECT_SCRIPT, when the transfers are done. `scriptPath` is
    // [SCRIPT] SCRIPTDCONNECT. Ends in FWD_STEP_IN_SCRIPT while the script waits, else in
    // FWD_STEP_FINISH; sends no CR.
    void DisconnectScriptStep(std::string_view scriptPath, ScriptHost& host, ScriptSession session);

    // Step FWD_STEP_IN_SCRIPT: one chunk of connected data. When the script ends, its
    // file is closed and the step becomes ScriptNext (no CR is sent).
    void ScriptDataStep(std::string_view data, ScriptHost& host, ScriptSession session);

  private:
    // Runs the opened script from its start; ends in FWD_STEP_IN_SCRIPT or ScriptNext.
    bool StartScript(ScriptHost& host, ScriptSession session);
    void GiveUp(ScriptHost& host, ScriptSession session);
};

// The answer to a script's password challenge: the chunk's first word is passed over,
// then the first run of exactly five numbers (words of a decimal value other than 0,
// separated by blanks or CR) picks the password's characters, counted from 1. Numbers
// outside 1 .. the password's length pick nothing. Empty when the chunk holds no such run;
// else the characters found and CR.
std::string ScriptChallengeAnswer(std::string_view password, std::string_view data);

}  // namespace qim
