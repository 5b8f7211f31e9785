// Outgoing files still waiting after a session, and how each fared in the sessions
// before. While a file waits, the next connect comes soon; a file that failed the same
// way in kSendRetrySessions sessions in a row (proposed and still here: refused link
// after the proposal, cut upload, a rename that fails; or never proposed: the link
// refused, a sysop session) waits for the regular connect, so that a BBS that refuses
// the station is not called every minute for ever.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace qim {

inline constexpr int kSendRetrySessions = 3;

class SendRetry {
  public:
    // After a session end: `waiting` the outgoing files in SEND, `proposed` those the
    // session proposed, `download` a session that gets records and never proposes (no
    // failure of the files it leaves waiting). True when a waiting file should go at the
    // next connect that work brings forward.
    bool SessionEnded(const std::vector<std::string>& waiting,
                      const std::set<std::string>& proposed, bool download);

  private:
    struct Failures {
        bool proposed = false;  // the way it failed
        int sessions = 0;       // in a row
    };
    std::map<std::string, Failures> files_;
};

}  // namespace qim
