// The upload half of the forward session: proposes each "send\%ld.out" with "FA ..." and
// "F>", sends its block stream on "FS +", and takes "FF", or the BBS's own proposals in
// its turn, as the BBS's confirmation. A file ends as ".FWD" with its send-list record
// "B", or as ".ERR" with "E". It owns what it sends: the file's path, header and open
// handle, its record's offset, the files tried in the session and the BBS's proposals;
// the session owns the steps and goes on by each answer.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "common/out_header.h"
#include "forwarder/fwd_transfer.h"
#include "platform/dos_path.h"

namespace qim {

// Frames sent per tick, and the engine's count of unacknowledged frames that holds the
// body back.
inline constexpr int FWD_MAX_OUTSTANDING = 7;

// The BBS's answer to a proposal.
enum class ProposalAnswer {
    None,      // no answer in this line
    Accepted,  // "FS +": the body goes out
    Refused,   // refused or deferred: ".ERR", and the BBS has its turn
    Failed,    // "*** ": ".ERR"
};

// What a burst of the body did.
enum class BodyBurst {
    Held,  // the engine holds too many frames; nothing sent
    More,  // frames sent, more to come
    Done,  // the last frame went; the confirmation is awaited
};

// What a line after the body told of the message.
enum class Confirmation {
    None,     // nothing yet
    Sent,     // "FF": ".FWD" and "B"
    SentTurn, // the BBS proposes its own: ".FWD" and "B", and its turn goes on
    Failed,   // "*** ": ".ERR" and "E"
};

class FwdUpload {
  public:
    FwdUpload(FwdPeer& peer, FwdReport& report) : peer_(peer), report_(report) {}

    // A new session may try every file again.
    void NewSession() { tried_.clear(); }
    // The outgoing files proposed or given up in this session.
    const std::set<std::string>& Tried() const { return tried_; }
    // Proposes the next waiting file; false when none is left.
    bool ProposeNext();
    ProposalAnswer AnswerLine(std::string_view line);
    // Up to FWD_MAX_OUTSTANDING frames of `pacLen` bytes.
    BodyBurst SendBurst(int pacLen);
    // A line while the body goes out: true when it reported a failure, which fails the
    // message.
    bool BodyLine(std::string_view line);
    Confirmation ConfirmationLine(std::string_view line);
    // A line of the BBS's turn: true when the turn has come back to the station.
    bool TurnLine(std::string_view line);
    // The session ends: the file is closed and stays ".OUT", its record "C".
    void Abandon();

  private:
    bool Propose(const std::string& dosPath);
    void MarkRecord(std::int32_t number, char status);
    // False when the record could not be found or written (it keeps its old status).
    [[nodiscard]] bool RewriteRecord(char status);
    void Confirm();
    void Fail();

    FwdPeer& peer_;
    FwdReport& report_;
    // "SEND\" and the name of the file being handled.
    std::string outPath_;
    OUTHEADER header_;
    platform::DosFile file_;
    // Offset of the file's send-list record; -1 while there is none.
    std::int64_t recordPos_ = -1;
    // Files proposed or given up in this session: a file whose rename fails keeps its
    // name and must not be proposed again and again.
    std::set<std::string> tried_;
    // The BBS's proposals of its turn so far, each answered '=' at its "F>".
    int turnProposals_ = 0;
};

}  // namespace qim
