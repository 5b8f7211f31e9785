// The forward session's steps (FWDWIN::Step), by their names and numbers; the numbers
// missing here are no steps. FwdSession enters every step in one place.
#pragma once

namespace qim {

enum class FwdStep : int {
    FWD_STEP_CONNECT = 0,
    FWD_STEP_FINISH = 1,
    FWD_STEP_START = 2,
    FWD_STEP_WAIT_CONNECT = 14,
    FWD_STEP_NEXT_READ = 15,
    FWD_STEP_WAIT_PROMPT = 16,
    // No step leads here; the session never waits in it.
    FWD_STEP_PROMPT_READS_DONE = 18,
    FWD_STEP_READS_DONE = 19,
    FWD_STEP_NEXT_SEND = 20,
    // After a refused proposal, or the BBS's own proposals, the FBB BBS has its turn; it
    // gives it back with "FF" or with the "F>" of its proposals.
    FWD_STEP_WAIT_TURN = 21,
    FWD_STEP_SEND_BODY = 22,
    FWD_STEP_WAIT_FS = 23,
    FWD_STEP_WAIT_FF = 25,
    FWD_STEP_RECEIVE_BLOCKS = 26,
    FWD_STEP_WAIT_MSG_HEADER = 27,
    FWD_STEP_SYS_SENT = 28,
    FWD_STEP_SYS_DONE = 29,
    FWD_STEP_SYS_CHALLENGE = 30,
    FWD_STEP_CONNECT_SCRIPT = 31,
    FWD_STEP_DISCONNECT_SCRIPT = 32,
    FWD_STEP_IN_SCRIPT = 33,
    FWD_STEP_SID_READ = 35,
    // Set while a timer step works and after the session end: data finds no handler in it.
    FWD_STEP_BUSY = 36,
    // The FBB BBS answers the SID with the F flag with nothing, so the session goes
    // from the SID straight to the first proposal and never waits here.
    FWD_STEP_SID_SEND = 38,
};
using enum FwdStep;

// Where a step is entered: the session, and the script interpreter through it.
class StepEntry {
  public:
    virtual ~StepEntry() = default;
    virtual void EnterStep(FwdStep step) = 0;
};

}  // namespace qim
