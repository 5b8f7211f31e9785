// A simulated FBB BBS station, the peer that the packet-engine simulator carries and the
// forwarder's end-to-end tests run against. It keeps a mailbox of its own, speaks the
// forward protocol on a connected link (SID and prompt, "F< n", "FA ..." and "F>", block
// streams both ways), runs the sysop, login and node dialogues that connect scripts talk
// through, and broadcasts its header list as unproto frames to "FBB".
//
// Driven by explicit calls on one thread; every reply is queued with the clock time at
// which it has been sent, which the caller honours. Faults can be injected at will.
// The carrier hands each Data item to the station as one chunk of connected data, in
// order, and passes the station's data in when it is sent: at the BBS's prompt every bare
// CR is answered with a prompt, also while the last one is still on its way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/block_stream.h"
#include "tools/bbs/bbs_mailbox.h"
#include "tools/bbs/bbs_outbox.h"
#include "tools/bbs/sim_bbs_texts.h"

namespace qim::simbbs {

// Milliseconds since 1970-01-01 UTC.
class BbsClock {
  public:
    virtual ~BbsClock() = default;
    virtual std::int64_t NowMs() const = 0;
};

enum class BbsLogin {
    None,       // the BBS greets at once
    Password,   // name, then the password as a line
    Challenge,  // name, then five numbers answered with the password's characters there
};

struct SimBbsConfig {
    std::string call = "QQ9BBS";  // as on the air, with its SSID when it has one
    std::string sid = std::string(DEFAULT_SID);
    std::string mailboxFolder = "SIMBBS";  // DOS path
    std::string sysopPassword;             // empty: no sysop login
    BbsLogin login = BbsLogin::None;
    std::string loginName;      // empty: any name
    std::string loginPassword;  // the password, or the challenge's letters
    // A node in front of the BBS: the station connects to it and asks for the BBS.
    bool viaNode = false;
    std::string nodeCall = "QQ9NOD";
    bool nodeReachesBbs = true;
    std::int64_t listEveryMs = 600'000;  // "n !!" on the air this often; 0: never
    std::size_t listFrameMax = 250;      // bytes of one list frame
    std::set<std::string> listRefused;   // base calls the list service refuses
    std::uint32_t challengeSeed = 1;
};

// Faults, changed at any time. The counted ones hit that many transfers, then stop.
struct BbsFaults {
    std::size_t chunkSize = 250;       // bytes of connected data per chunk; 0: whole replies
    std::size_t streamChunkSize = 0;   // for block streams; 0: as chunkSize
    std::int64_t replyDelayMs = 0;     // before any reply starts
    int bitsPerSecond = 0;             // modelled link speed of what it sends; 0: none
    int cutDownloads = 0;              // streams sent for "F<" that end in a cut link...
    std::size_t cutDownloadAfter = 0;  // ...after this many of their bytes
    int cutUploads = 0;                // streams received that the BBS cuts off...
    std::size_t cutUploadAfter = 0;    // ...after this many of their bytes came in
    int corruptDownloads = 0;          // streams sent with a wrong checksum byte
};

class SimBbs {
  public:
    SimBbs(const BbsClock& clock, SimBbsConfig config);

    // Reads the mailbox; false when its folder cannot be made.
    bool Open();

    // Adds a message as the next number (or under its own number when set and free), with
    // a BID of its own when it has none, and lists it on the air unless told not to.
    // Returns the number, 0 when it cannot be stored.
    std::int32_t Post(BbsMessage message, bool announce = true);

    const BbsMailbox& mailbox() const { return mailbox_; }
    BbsFaults& faults() { return faults_; }
    const SimBbsConfig& config() const { return config_; }

    // The connected side. Connect answers false while another link is up (also one whose
    // disconnect has not been taken yet) or for a call that is none.
    bool Connect(std::string_view stationCall);
    void Receive(std::span<const std::uint8_t> bytes);
    void Receive(std::string_view text);
    // The station or the link ended it; what was still queued for the link is dropped.
    void Disconnect();
    bool connected() const { return stage_ != Stage::Closed; }
    const std::string& stationCall() const { return station_; }
    const std::string& stationSid() const { return stationSid_; }
    bool sysop() const { return sysop_; }

    // An unproto frame heard on the air; only requests addressed to the BBS count.
    void ReceiveUnproto(std::string_view from, std::string_view to,
                        std::span<const std::uint8_t> info);

    // What has been sent by now, in order; the periodic list line is queued when due.
    std::vector<BbsOut> TakeDue();
    // When the next item leaves (the next periodic list line included); nothing when idle.
    std::optional<std::int64_t> NextReleaseMs() const;

  private:
    enum class Stage {
        Closed,
        Node,  // at the node's prompt
        LoginName,
        LoginPassword,
        Command,      // at the BBS prompt
        SysopAnswer,  // the sysop challenge is out
        Proposals,    // "FA" lines until "F>"
        Receiving,    // block streams of the accepted proposals
    };

    struct Proposal {
        char type = 'B';
        std::string from;
        std::string atBbs;
        std::string to;
        std::string bid;
        bool accepted = false;
    };

    // Gathers one received block stream.
    using StreamSink = BlockStreamCollector;

    std::int64_t ReadyMs() const;
    void Send(std::string_view text, bool prompt = false);
    void SendPrompt();
    void SendBytes(std::span<const std::uint8_t> bytes, std::size_t chunkSize);
    void CloseLink();  // the BBS ends the link after what is queued

    void HandleLine(std::string_view line);
    void NodeLine(std::string_view line);
    void LoginLine(std::string_view line);
    void CommandLine(std::string_view line);
    void SysopLine(std::string_view line);
    void ProposalLine(std::string_view line);
    void StartBbs();
    void Greet();
    void RepeatQuestion();

    void SendMessage(std::string_view numberText);
    bool MayRead(const BbsMessage& message) const;
    bool TakeProposal(std::string_view line);
    void AnswerProposals(std::string_view line);
    std::size_t ReceiveStream(std::span<const std::uint8_t> bytes);
    void FinishStream();
    void NextStreamOrDone();

    std::vector<int> MakeChallenge(std::size_t passwordSize);
    bool ChallengeAnswered(std::string_view answer, std::string_view password) const;

    void Announce(const BbsMessage& message);
    void SendListFrames(const std::vector<std::string>& lines);
    void PollList();
    std::string Today() const;

    const BbsClock& clock_;
    SimBbsConfig config_;
    BbsFaults faults_;
    BbsMailbox mailbox_;
    BbsOutbox outbox_;
    std::minstd_rand random_;
    std::int64_t nextListMs_ = 0;

    Stage stage_ = Stage::Closed;
    std::string station_;
    std::string stationSid_;
    bool promptOwed_ = false;  // an F SID came: a prompt unless proposals follow
    std::string lineBuffer_;
    std::string loginName_;
    std::vector<int> challenge_;
    bool sysop_ = false;

    std::vector<Proposal> proposals_;
    std::string proposalText_;  // the proposal lines as sent, for the "F>" checksum
    std::size_t streamIndex_ = 0;
    bool streamFailed_ = false;
    BlockStreamParser parser_;
    StreamSink sink_;
    std::size_t streamBytes_ = 0;
};

}  // namespace qim::simbbs
