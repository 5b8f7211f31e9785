// The forward session's step values (FWDWIN::Step). The start value FWD_STEP_START (2)
// stands with the session states in fwdwin.h; the numbers missing here are no steps.
#pragma once

namespace qim {

inline constexpr int FWD_STEP_CONNECT = 0;
inline constexpr int FWD_STEP_FINISH = 1;
inline constexpr int FWD_STEP_WAIT_CONNECT = 14;
inline constexpr int FWD_STEP_NEXT_READ = 15;
inline constexpr int FWD_STEP_WAIT_PROMPT = 16;
inline constexpr int FWD_STEP_PROMPT_READS_DONE = 18;
inline constexpr int FWD_STEP_READS_DONE = 19;
inline constexpr int FWD_STEP_NEXT_SEND = 20;
// After a refused proposal the FBB BBS has its turn; with nothing for the station it
// answers "FF", and only then may the next proposal go.
inline constexpr int FWD_STEP_WAIT_TURN = 21;
inline constexpr int FWD_STEP_SEND_BODY = 22;
inline constexpr int FWD_STEP_WAIT_FS = 23;
inline constexpr int FWD_STEP_WAIT_FF = 25;
inline constexpr int FWD_STEP_RECEIVE_BLOCKS = 26;
inline constexpr int FWD_STEP_WAIT_MSG_HEADER = 27;
inline constexpr int FWD_STEP_SYS_SENT = 28;
inline constexpr int FWD_STEP_SYS_DONE = 29;
inline constexpr int FWD_STEP_SYS_CHALLENGE = 30;
inline constexpr int FWD_STEP_CONNECT_SCRIPT = 31;
inline constexpr int FWD_STEP_DISCONNECT_SCRIPT = 32;
inline constexpr int FWD_STEP_IN_SCRIPT = 33;
inline constexpr int FWD_STEP_SID_READ = 35;
// Set while a timer step works and after the session end: data finds no handler in it.
inline constexpr int FWD_STEP_BUSY = 36;
inline constexpr int FWD_STEP_SID_SEND = 38;

}  // namespace qim
