// The link, the dialogues (node, login, BBS prompt, sysop) and the unproto side. The
// forward protocol itself is in sim_bbs_forward.cpp.
#include "tools/bbs/sim_bbs.h"

#include <algorithm>
#include <ctime>

#include "tools/bbs/bbs_header_list.h"
#include "tools/bbs/sim_words.h"

namespace qim::simbbs {
namespace {

// A station line longer than this is cut; nothing the BBS understands comes near it.
constexpr std::size_t LINE_MAX = 1024;

bool IsWord(std::string_view word, std::string_view command) {
    return SameIgnoringCase(word, command);
}

}  // namespace

// The mailbox folder is read from config_, not from the moved-from parameter; this works because
// config_ is declared before mailbox_ in the class, and members are initialized in declaration
// order. The clock is held by reference, so it must outlive this object. The first periodic list
// line falls due one full interval after construction.
SimBbs::SimBbs(const BbsClock& clock, SimBbsConfig config)
    : clock_(clock),
      config_(std::move(config)),
      mailbox_(config_.mailboxFolder),
      random_(config_.challengeSeed),
      nextListMs_(clock_.NowMs() + config_.listEveryMs) {}

bool SimBbs::Open() {
    return mailbox_.Load();
}

// The clock's UTC day as YYMMDD. For 5 March 2024, tm_year is 124 and tm_mon is 2, so the parts
// are 24, 3 and 5 and the result is "240305".
std::string SimBbs::Today() const {
    const std::time_t seconds = static_cast<std::time_t>(clock_.NowMs() / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    std::string date;
    for (const int part : {utc.tm_year % 100, utc.tm_mon + 1, utc.tm_mday}) {
        date += static_cast<char>('0' + part / 10 % 10);
        date += static_cast<char>('0' + part % 10);
    }
    return date;
}

std::int32_t SimBbs::Post(BbsMessage message, bool announce) {
    if (message.number == 0) {
        const std::int32_t last = mailbox_.LastNumber();
        // Numbers end here: adding one would overflow a signed integer.
        if (last == INT32_MAX) return 0;
        message.number = last + 1;
    }
    // Needs the number, so it comes after the numbering above: message 12 at QQ9BBS gets the BID
    // "12_QQ9BBS".
    if (message.bid.empty())
        message.bid = std::to_string(message.number) + "_" + std::string(BaseCall(config_.call));
    if (message.date.empty()) message.date = Today();
    // Kept apart because the message is moved into the mailbox on the next line, while the lookup
    // and the result still need its number.
    const std::int32_t number = message.number;
    if (!mailbox_.Store(std::move(message))) return 0;
    if (announce) Announce(*mailbox_.Find(number));
    return number;
}

// ---- sending ------------------------------------------------------------------------

std::int64_t SimBbs::ReadyMs() const {
    // The delay runs from the moment a reply is queued; a negative one counts as none.
    return clock_.NowMs() + std::max<std::int64_t>(faults_.replyDelayMs, 0);
}

void SimBbs::SendBytes(std::span<const std::uint8_t> bytes, std::size_t chunkSize) {
    // The faults may change between two replies, so the link speed is handed over anew before each
    // push.
    outbox_.SetBitsPerSecond(faults_.bitsPerSecond);
    outbox_.PushData(bytes, chunkSize, ReadyMs());
}

void SimBbs::Send(std::string_view text, bool prompt) {
    outbox_.SetBitsPerSecond(faults_.bitsPerSecond);
    outbox_.PushData(AsBytes(text), faults_.chunkSize, ReadyMs(), prompt);
}

void SimBbs::SendPrompt() {
    Send(PromptText(config_.call), true);
}

// The stage closes at once although the disconnect is only queued: text sent before this call
// still goes out, while Receive stops taking input immediately. Callers must therefore send their
// last words first.
void SimBbs::CloseLink() {
    outbox_.SetBitsPerSecond(faults_.bitsPerSecond);
    outbox_.PushDisconnect(ReadyMs());
    stage_ = Stage::Closed;
}

std::vector<BbsOut> SimBbs::TakeDue() {
    // Comes first, so that a list line due now is already queued when the outbox is emptied and
    // can leave in the same call if no reply delay holds it.
    PollList();
    return outbox_.TakeDue(clock_.NowMs());
}

std::optional<std::int64_t> SimBbs::NextReleaseMs() const {
    auto next = outbox_.NextReleaseMs();
    // An empty mailbox has no last number to announce, so the list timer then gives the caller no
    // reason to wake up.
    if (config_.listEveryMs > 0 && mailbox_.LastNumber() > 0)
        next = next ? std::min(*next, nextListMs_) : nextListMs_;
    return next;
}

// ---- the link -----------------------------------------------------------------------

bool SimBbs::Connect(std::string_view stationCall) {
    // A disconnect of the last link that has not gone out yet still holds the BBS.
    if (stage_ != Stage::Closed || outbox_.LinkQueued() || !IsValidCall(stationCall)) return false;
    // Everything a link gathers is reset here and not when it ends: the last station's call, SID
    // and sysop state stay readable after a disconnect, but none of them carries over to the next
    // station.
    station_ = UpperCopy(stationCall);
    stationSid_.clear();
    promptOwed_ = false;
    lineBuffer_.clear();
    loginName_.clear();
    challenge_.clear();
    sysop_ = false;
    proposals_.clear();
    proposalText_.clear();
    if (config_.viaNode) {
        stage_ = Stage::Node;
        Send(NodeGreetingText(config_.nodeCall));
        Send(NodePromptText(config_.nodeCall), true);
    } else {
        StartBbs();
    }
    return true;
}

void SimBbs::Disconnect() {
    outbox_.DropLink(clock_.NowMs());
    stage_ = Stage::Closed;
}

void SimBbs::Receive(std::string_view text) {
    Receive(AsBytes(text));
}

void SimBbs::Receive(std::span<const std::uint8_t> bytes) {
    std::size_t at = 0;
    while (at < bytes.size() && stage_ != Stage::Closed) {
        if (stage_ == Stage::Receiving) {
            // One buffer may hold the "F>" line together with the first stream bytes, or the end
            // of a stream with a command behind it. ReceiveStream therefore returns how much it
            // used, and the loop looks at the stage again before it reads on as text.
            at += ReceiveStream(bytes.subspan(at));
            continue;
        }
        const char c = static_cast<char>(bytes[at++]);
        if (c == LINE_END) {
            // The handlers get a view into this local string, so they must copy whatever they keep
            // beyond the call.
            const std::string line = std::move(lineBuffer_);
            lineBuffer_.clear();
            // Line feeds are dropped, so CR LF ends one line and not two. Of an overlong line the
            // first LINE_MAX characters are kept and handled once its CR arrives.
            HandleLine(TrimBlanks(line));
        } else if (c != '\n' && lineBuffer_.size() < LINE_MAX) {
            lineBuffer_ += c;
        }
    }
}

void SimBbs::HandleLine(std::string_view line) {
    switch (stage_) {
        case Stage::Node:
            NodeLine(line);
            break;
        case Stage::LoginName:
        case Stage::LoginPassword:
            LoginLine(line);
            break;
        case Stage::Command:
            CommandLine(line);
            break;
        case Stage::SysopAnswer:
            SysopLine(line);
            break;
        case Stage::Proposals:
            ProposalLine(line);
            break;
        case Stage::Closed:
        case Stage::Receiving:
            break;
    }
}

// An empty line asks again for what the BBS (or node) waits for. The BBS answers every
// one with its prompt, as FBB does: the station's nudge after the connect brings a second
// prompt, late on a slow link. The node and the login, while their question is still on
// the way, take the empty line for a nudge only.
void SimBbs::RepeatQuestion() {
    if (stage_ == Stage::Command) {
        SendPrompt();
        return;
    }
    // A question still in the queue will answer the nudge by itself.
    if (outbox_.PromptQueued()) return;
    switch (stage_) {
        case Stage::Node:
            Send(NodePromptText(config_.nodeCall), true);
            break;
        case Stage::LoginName:
            Send(LOGIN_NAME_TEXT, true);
            break;
        default:
            break;
    }
}

// ---- dialogues ----------------------------------------------------------------------

void SimBbs::StartBbs() {
    // Reached straight from Connect, or from the node once the station has asked for the BBS; the
    // login comes after the node either way.
    if (config_.login == BbsLogin::None) {
        Greet();
        return;
    }
    stage_ = Stage::LoginName;
    Send(LOGIN_NAME_TEXT, true);
}

// The SID and welcome go out apart from the prompt, so that a script waiting for the
// greeting leaves the prompt to the session.
void SimBbs::Greet() {
    stage_ = Stage::Command;
    Send(GreetingText(config_.sid, config_.call, station_));
    SendPrompt();
}

void SimBbs::NodeLine(std::string_view line) {
    const auto words = SplitWords(line);
    if (words.empty()) {
        RepeatQuestion();
        return;
    }
    if (IsWord(words[0], CMD_NODE_QUIT) || IsWord(words[0], CMD_NODE_QUIT_LONG) ||
        IsWord(words[0], CMD_BYE) || IsWord(words[0], CMD_BYE_LONG)) {
        CloseLink();
        return;
    }
    const bool connect =
        IsWord(words[0], CMD_NODE_CONNECT) || IsWord(words[0], CMD_NODE_CONNECT_LONG);
    // A connect command without a target is invalid too, and the check keeps words[1] below within
    // range.
    if (!connect || words.size() < 2) {
        Send(NodeInvalidText(config_.nodeCall));
        Send(NodePromptText(config_.nodeCall), true);
        return;
    }
    const std::string target = UpperCopy(words[1]);
    // The whole call is compared, SSID included: with the BBS at QQ9BBS, "C QQ9BBS-1" gets the
    // failure text. The station stays at the node and may try again.
    if (!config_.nodeReachesBbs || !SameIgnoringCase(target, config_.call)) {
        Send(NodeFailureText(config_.nodeCall, target));
        Send(NodePromptText(config_.nodeCall), true);
        return;
    }
    Send(NodeConnectedText(config_.nodeCall, target));
    StartBbs();
}

void SimBbs::LoginLine(std::string_view line) {
    if (stage_ == Stage::LoginName) {
        if (line.empty()) {
            RepeatQuestion();
            return;
        }
        // The name is only stored; it is judged together with the password, so a wrong name still
        // brings the password question.
        loginName_ = line;
        stage_ = Stage::LoginPassword;
        if (config_.login == BbsLogin::Challenge) {
            challenge_ = MakeChallenge(config_.loginPassword.size());
            Send(ChallengeText(LOGIN_CHALLENGE_WORD, challenge_), true);
        } else {
            Send(LOGIN_PASSWORD_TEXT, true);
        }
        return;
    }
    // Which of the two was wrong is not told.
    const bool nameOk =
        config_.loginName.empty() || SameIgnoringCase(loginName_, config_.loginName);
    // Passwords are compared with their case, unlike names. An empty line counts as an answer
    // here, not as a nudge, and one wrong answer ends the link.
    const bool passwordOk = config_.login == BbsLogin::Challenge
                                ? ChallengeAnswered(line, config_.loginPassword)
                                : line == config_.loginPassword;
    if (nameOk && passwordOk) {
        Greet();
        return;
    }
    Send(LOGIN_FAILED_TEXT);
    CloseLink();
}

void SimBbs::CommandLine(std::string_view line) {
    const auto words = SplitWords(line);
    if (words.empty()) {
        RepeatQuestion();
        return;
    }
    // With the F flag the station's proposals follow its SID at once, unprompted; a
    // station that goes on as a user gets its prompt before the answer to its line.
    if (promptOwed_) {
        promptOwed_ = false;
        if (!IsWord(words[0], CMD_PROPOSE) && !IsWord(words[0], CMD_PROPOSE_BIN) &&
            !IsWord(words[0], CMD_PROPOSALS_END))
            SendPrompt();
    }
    if (line.front() == '[' && line.back() == ']') {
        stationSid_ = line;
        // Only what follows the last hyphen counts as flags: "[QQBBS-1.00-BFHM$]" has its F in
        // "BFHM$", so the prompt is owed. An F in the program name does not count, and a SID
        // without a hyphen has no flags and gets its prompt at once.
        const std::size_t flags = line.rfind('-');
        if (flags != std::string_view::npos && line.find('F', flags) != std::string_view::npos)
            promptOwed_ = true;
        else
            SendPrompt();
        return;
    }
    // Matched as a prefix and not as a word, so "F<12" works as well as "F< 12".
    if (StartsIgnoringCase(line, CMD_DOWNLOAD)) {
        SendMessage(TrimBlanks(line.substr(CMD_DOWNLOAD.size())));
        return;
    }
    if (IsWord(words[0], CMD_PROPOSE) || IsWord(words[0], CMD_PROPOSE_BIN)) {
        stage_ = Stage::Proposals;
        proposals_.clear();
        proposalText_.clear();
        // The line that opens the batch is itself a proposal, so it goes through the same handler,
        // which counts it and adds it to the checksum text.
        ProposalLine(line);
        return;
    }
    if (IsWord(words[0], CMD_PROPOSALS_END)) {  // an end without proposals
        Send(PROTOCOL_ERROR_TEXT);
        CloseLink();
        return;
    }
    // Without a sysop password the command falls through and is answered as unknown.
    if (IsWord(words[0], CMD_SYSOP) && !config_.sysopPassword.empty()) {
        challenge_ = MakeChallenge(config_.sysopPassword.size());
        std::string word = PromptText(config_.call);
        // Drops the prompt's CR, so that the numbers follow the prompt on the same line.
        word.pop_back();
        Send(ChallengeText(word, challenge_));
        stage_ = Stage::SysopAnswer;
        return;
    }
    if (IsWord(words[0], CMD_BYE) || IsWord(words[0], CMD_BYE_LONG)) {
        Send(ByeText(config_.call));
        CloseLink();
        return;
    }
    Send(UNKNOWN_COMMAND_TEXT);
    SendPrompt();
}

void SimBbs::SysopLine(std::string_view line) {
    // A wrong answer also ends a sysop mode gained earlier on this link.
    sysop_ = ChallengeAnswered(line, config_.sysopPassword);
    stage_ = Stage::Command;
    // One chunk: the station takes the first chunk after its answer as the BBS's reply.
    Send(std::string(sysop_ ? SYSOP_OK_TEXT : SYSOP_REFUSED_TEXT) + PromptText(config_.call), true);
}

std::vector<int> SimBbs::MakeChallenge(std::size_t passwordSize) {
    std::vector<int> numbers;
    if (passwordSize == 0) return numbers;
    // Positions count from one and may repeat: for a password of 8 characters the remainder is 0
    // to 7 and the number 1 to 8. The same seed gives the same series of challenges.
    for (int i = 0; i < 5; ++i) numbers.push_back(static_cast<int>(random_() % passwordSize) + 1);
    return numbers;
}

// The answer holds one character per number, in order and without blanks: for the password "ABCDE"
// and the numbers 3 1 5 5 2 it is "CAEEB". Without the check for an empty challenge, an empty
// answer would pass.
bool SimBbs::ChallengeAnswered(std::string_view answer, std::string_view password) const {
    if (challenge_.empty() || answer.size() != challenge_.size()) return false;
    for (std::size_t i = 0; i < challenge_.size(); ++i) {
        const auto at = static_cast<std::size_t>(challenge_[i] - 1);
        if (at >= password.size() || answer[i] != password[at]) return false;
    }
    return true;
}

// ---- the unproto header list --------------------------------------------------------

void SimBbs::SendListFrames(const std::vector<std::string>& lines) {
    outbox_.SetBitsPerSecond(faults_.bitsPerSecond);
    for (const std::string& frame : PackListFrames(lines, config_.listFrameMax))
        outbox_.PushUnproto(config_.call, std::string(LIST_DESTINATION), AsBytes(frame), ReadyMs());
}

void SimBbs::Announce(const BbsMessage& message) {
    SendListFrames({HeaderLineOf(message)});
}

void SimBbs::PollList() {
    const std::int64_t now = clock_.NowMs();
    if (config_.listEveryMs <= 0 || now < nextListMs_) return;
    // Counted from now, not from the missed due time, so a late poll sends one line and not a
    // burst: due at 1,200,000 and polled at 1,500,000 with an interval of 600,000, the next is due
    // at 2,100,000. The timer also moves on while the mailbox is empty.
    nextListMs_ = now + config_.listEveryMs;
    if (mailbox_.LastNumber() > 0) SendListFrames({ListLastLine(mailbox_.LastNumber())});
}

void SimBbs::ReceiveUnproto(std::string_view from, std::string_view to,
                            std::span<const std::uint8_t> info) {
    if (!SameIgnoringCase(to, config_.call) || !IsValidCall(from)) return;
    const auto lastHeld =
        ParseSyncRequest(std::string_view(reinterpret_cast<const char*>(info.data()), info.size()));
    if (!lastHeld) return;
    const std::string base = UpperCopy(BaseCall(from));
    // The base call is tested, so a refusal covers the station under every SSID. The set is
    // scanned because its own lookup would heed case.
    const bool refused =
        std::any_of(config_.listRefused.begin(), config_.listRefused.end(),
                    [&base](const std::string& call) { return SameIgnoringCase(call, base); });
    SendListFrames(SyncAnswerLines(mailbox_, *lastHeld, base, refused));
}

}  // namespace qim::simbbs
