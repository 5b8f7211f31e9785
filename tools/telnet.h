// The telnet side of a TCP link to a BBS: what the peer wrote is turned back into the
// bytes it meant, and what goes to it is escaped so that it reads them as sent. The peer
// writes every CR as CR LF (also inside binary data) and doubles IAC; it opens with an
// option, which this side, wanting none, refuses where an answer is due.
#pragma once

#include <string>
#include <string_view>

namespace qim::sim {

class TelnetReader {
  public:
    // The bytes the peer meant, from the next bytes it wrote; answers that the peer's
    // option requests need are added to `replies`.
    std::string Read(std::string_view bytes, std::string& replies);

  private:
    enum class State { Data, Cr, Iac, Option, Sub, SubIac };
    State state_ = State::Data;
    unsigned char verb_ = 0;
};

// `bytes` as they must go to the peer for it to read them as sent.
std::string TelnetEscape(std::string_view bytes);

}  // namespace qim::sim
