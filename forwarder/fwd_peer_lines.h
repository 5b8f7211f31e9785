// The BBS's text joined into lines, whatever the frames it came in: CR, LF or CR LF end a
// line. Every wait of the session reads through one of these, so a line cut across
// frames, or two answers in one frame, reach it as the BBS wrote them. A block stream
// begins at the start of a line; the caller takes its bytes past the reader.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qim {

// The longest line kept; the rest of a longer one is dropped up to its end, so a peer
// cannot make the station hold an endless line.
inline constexpr std::size_t kPeerLineMax = 1024;

class PeerLines {
  public:
    // Takes bytes from the front of `data` up to the end of the next complete line and
    // returns that line (without its end, up to its first NUL). Nothing when `data` ran
    // out first: what came of the line is kept for the next call.
    std::optional<std::string> Next(std::string_view& data);

    // No part of a line is waiting (a line end, or nothing, came last).
    bool AtLineStart() const { return line_.empty() && !overlong_; }
    // Forgets the line begun, as at the start of a link or of a block stream.
    void Reset() { *this = PeerLines(); }

  private:
    std::string line_;
    bool overlong_ = false;
    bool afterCr_ = false;  // an LF right behind a CR belongs to that line end
};

// A line of the BBS is its prompt when it ends with '>'.
bool IsPromptLine(std::string_view line);

}  // namespace qim
