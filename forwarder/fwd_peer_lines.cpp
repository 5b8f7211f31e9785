/*
 * Consumes the caller's view byte by byte and hands out finished lines, keeping the unfinished
 * line and a trailing CR between calls.
 */
#include "forwarder/fwd_peer_lines.h"

namespace qim {

std::optional<std::string> PeerLines::Next(std::string_view& data) {
    while (!data.empty()) {
        const char c = data.front();
        data.remove_prefix(1);
        // When a frame ends between CR and LF, the LF opens the next call and would otherwise
        // yield an extra empty line.
        if (c == '\n' && afterCr_) {
            afterCr_ = false;
            continue;
        }
        afterCr_ = c == '\r';
        if (c == '\r' || c == '\n') {
            std::string line = std::move(line_);
            line_.clear();
            overlong_ = false;
            line.resize(std::min(line.find('\0'), line.size()));
            return line;
        }
        if (line_.size() < kPeerLineMax)
            line_ += c;
        else
            overlong_ = true;
    }
    return std::nullopt;
}

bool IsPromptLine(std::string_view line) {
    return line.ends_with('>');
}

}  // namespace qim
