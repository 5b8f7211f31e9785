// The forward protocol of the simulated BBS: "F< n" answered with the message's block
// stream, proposals "FA ..." up to "F>" answered "FS ...", and the streams that follow.
#include <algorithm>

#include "common/lzhuf.h"
#include "tools/bbs/bbs_header_list.h"
#include "tools/bbs/sim_bbs.h"
#include "tools/bbs/sim_words.h"

namespace qim::simbbs {
namespace {

constexpr std::size_t PROPOSALS_MAX = 5;       // proposals in one batch
constexpr std::size_t PROPOSAL_WORDS = 7;      // FA type from @bbs to bid size
constexpr std::size_t ECHOED_NUMBER_MAX = 11;  // of an unreadable number, in the answer

std::optional<unsigned> ParseHexByte(std::string_view text) {
    if (text.empty() || text.size() > 2) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        const auto digit = HexDigit(c);
        if (!digit) return std::nullopt;
        value = value << 4 | *digit;
    }
    return value;
}

}  // namespace

// ---- download -----------------------------------------------------------------------

// A private message is read only by its addressee, its sender or the sysop; to anyone
// else it does not exist, so that its number tells nothing.
bool SimBbs::MayRead(const BbsMessage& message) const {
    if (message.type != 'P' && message.type != 'p') return true;
    const std::string_view station = BaseCall(station_);
    return sysop_ || SameIgnoringCase(BaseCall(TrimBlanks(message.to)), station) ||
           SameIgnoringCase(BaseCall(TrimBlanks(message.from)), station);
}

void SimBbs::SendMessage(std::string_view numberText) {
    const auto number = ParseNumber(numberText);
    const BbsMessage* message = number ? mailbox_.Find(*number) : nullptr;
    if (!message || !MayRead(*message)) {
        Send(MissingMessageText(numberText.substr(0, ECHOED_NUMBER_MAX)));
        return;
    }
    std::vector<std::uint8_t> stream = BuildBlockStream(message->title, LzhCompress(message->body));
    if (faults_.corruptDownloads > 0) {
        --faults_.corruptDownloads;
        ++stream.back();
    }
    const std::size_t chunk = faults_.streamChunkSize ? faults_.streamChunkSize : faults_.chunkSize;
    if (faults_.cutDownloads > 0 && faults_.cutDownloadAfter < stream.size()) {
        --faults_.cutDownloads;
        SendBytes(std::span(stream).first(faults_.cutDownloadAfter), chunk);
        CloseLink();
        return;
    }
    SendBytes(stream, chunk);
}

// ---- proposals ----------------------------------------------------------------------

bool SimBbs::TakeProposal(std::string_view line) {
    const auto words = SplitWords(line);
    if (words.size() != PROPOSAL_WORDS || words[1].size() != 1) return false;
    const auto size = ParseNumber(words[6]);
    if (!size || *size < 0) return false;
    Proposal proposal;
    proposal.type = UpperCopy(words[1])[0];
    proposal.from = UpperCopy(words[2]);
    proposal.atBbs = UpperCopy(words[3]);
    proposal.to = UpperCopy(words[4]);
    proposal.bid = words[5];
    proposals_.push_back(std::move(proposal));
    return true;
}

void SimBbs::ProposalLine(std::string_view line) {
    const auto words = SplitWords(line);
    if (words.empty()) return;
    if (SameIgnoringCase(words[0], CMD_PROPOSE) || SameIgnoringCase(words[0], CMD_PROPOSE_BIN)) {
        if (proposals_.size() == PROPOSALS_MAX || !TakeProposal(line)) {
            Send(PROTOCOL_ERROR_TEXT);
            CloseLink();
            return;
        }
        proposalText_.append(line).push_back(LINE_END);
        return;
    }
    if (SameIgnoringCase(words[0], CMD_PROPOSALS_END)) {
        AnswerProposals(line);
        return;
    }
    Send(PROTOCOL_ERROR_TEXT);
    CloseLink();
}

// "F>" may carry the checksum of the proposal lines, which then must agree.
void SimBbs::AnswerProposals(std::string_view line) {
    const auto words = SplitWords(line);
    bool valid = words.size() <= 2;
    if (valid && words.size() == 2) {
        unsigned sum = 0;
        for (char c : proposalText_) sum += static_cast<unsigned char>(c);
        const auto checksum = ParseHexByte(words[1]);
        valid = checksum && ((sum + *checksum) & 0xFF) == 0;
    }
    if (!valid) {
        Send(PROTOCOL_ERROR_TEXT);
        CloseLink();
        return;
    }
    std::string answers;
    for (std::size_t i = 0; i < proposals_.size(); ++i) {
        Proposal& proposal = proposals_[i];
        const bool twice = std::any_of(
            proposals_.begin(), proposals_.begin() + i, [&proposal](const Proposal& earlier) {
                return earlier.accepted && SameIgnoringCase(earlier.bid, proposal.bid);
            });
        proposal.accepted = !twice && !mailbox_.HasBid(proposal.bid);
        answers += proposal.accepted ? FS_ACCEPT : FS_REFUSE;
    }
    Send(ProposalAnswerText(answers));
    streamIndex_ = 0;
    streamFailed_ = false;
    while (streamIndex_ < proposals_.size() && !proposals_[streamIndex_].accepted) ++streamIndex_;
    if (streamIndex_ == proposals_.size()) {
        // Nothing to receive: the turn is the BBS's, and it has nothing for the station.
        stage_ = Stage::Command;
        Send(FF_TEXT);
        return;
    }
    stage_ = Stage::Receiving;
    parser_.Reset();
    sink_ = StreamSink();
    streamBytes_ = 0;
}

// ---- receiving ----------------------------------------------------------------------

std::size_t SimBbs::ReceiveStream(std::span<const std::uint8_t> bytes) {
    std::span<const std::uint8_t> feed = bytes;
    bool cut = false;
    if (faults_.cutUploads > 0) {
        const std::size_t budget =
            faults_.cutUploadAfter > streamBytes_ ? faults_.cutUploadAfter - streamBytes_ : 0;
        if (feed.size() >= budget) {
            feed = feed.first(budget);
            cut = true;
        }
    }
    const BlockFeedResult result = parser_.Feed(feed, sink_);
    streamBytes_ += result.consumed;
    switch (result.status) {
        case BlockStreamStatus::Complete:
            FinishStream();
            return result.consumed;
        case BlockStreamStatus::Malformed:
            Send(PROTOCOL_ERROR_TEXT);
            CloseLink();
            return bytes.size();
        case BlockStreamStatus::InProgress:
            break;
    }
    if (cut) {
        --faults_.cutUploads;
        CloseLink();
        return bytes.size();
    }
    return result.consumed;
}

void SimBbs::FinishStream() {
    const Proposal& proposal = proposals_[streamIndex_];
    std::vector<std::uint8_t> body;
    if (!sink_.checksumOk) {
        Send(CHECKSUM_ERROR_TEXT);
        streamFailed_ = true;
    } else if (LzhExpand(sink_.data, body) != LzhResult::Ok) {
        Send(EXPAND_ERROR_TEXT);
        streamFailed_ = true;
    } else {
        BbsMessage message;
        message.type = proposal.type;
        message.from = proposal.from;
        message.atBbs = proposal.atBbs;
        message.to = proposal.to;
        message.bid = proposal.bid;
        message.title = sink_.title;
        message.body = std::move(body);
        if (Post(std::move(message)) == 0) {
            Send(STORE_ERROR_TEXT);
            streamFailed_ = true;
        }
    }
    NextStreamOrDone();
}

// An error report ends the batch: with more of its streams still due the BBS ends the
// link; after the last one it stays and waits for the station's next proposal.
void SimBbs::NextStreamOrDone() {
    ++streamIndex_;
    while (streamIndex_ < proposals_.size() && !proposals_[streamIndex_].accepted) ++streamIndex_;
    parser_.Reset();
    sink_ = StreamSink();
    streamBytes_ = 0;
    if (streamIndex_ < proposals_.size()) {
        if (streamFailed_) CloseLink();
        return;
    }
    stage_ = Stage::Command;
    if (!streamFailed_) Send(FF_TEXT);
}

}  // namespace qim::simbbs
