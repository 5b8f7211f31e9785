/*
 * Interprets connect and disconnect scripts in stretches between chunks of peer data. A connect or
 * disconnect step opens the file and runs lines until one sets a wait, which leaves the session in
 * FWD_STEP_IN_SCRIPT. ScriptDataStep then tests incoming chunks against that wait and, once it is
 * met, reads on from the kept file position. When the file ends, the session moves to ScriptNext,
 * which therefore has to be set before the first line runs. A give-up text leaves this path and
 * makes the session idle.
 */
#include "forwarder/fwd_script.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "common/string_helpers.h"
#include "forwarder/fwd_radio_number.h"
#include "forwarder/fwd_steps.h"
#include "forwarder/fwdwin.h"
#include "platform/dos_path.h"

namespace qim {
namespace {

// The peer's data is text: a NUL ends it.
std::string_view AsText(std::string_view data) {
    return data.substr(0, data.find('\0'));
}

enum class Command { None, WaitFor, DiscContinue, Send, Password, WaitPrompt };

// In the order they are tried: SEND is taken before PASSWORD, so "SE..." never reaches it.
struct CommandName {
    std::string_view name;
    Command command;
};
constexpr std::array<CommandName, 5> kCommands{{
    {"WAITFOR", Command::WaitFor},
    {"DISCCONTINUE", Command::DiscContinue},
    {"SEND", Command::Send},
    {"PASSWORD", Command::Password},
    {"WAITPROMPT", Command::WaitPrompt},
}};

// A word names a command when it begins with the name less its last letter.
Command CommandOf(std::string_view word) {
    // WAITFOR is looked for as "WAITFO", so "waitforit" counts as the command too, while "WAITF"
    // is too short and gives None.
    for (const CommandName& c : kCommands)
        if (StartsIgnoringCase(word, c.name.substr(0, c.name.size() - 1))) return c.command;
    return Command::None;
}

struct ScriptLine {
    Command command = Command::None;
    std::string_view rest;  // everything after the blank that ends the command word
};

// Nothing for a line of blanks. Just one blank is taken off behind the command word: "SEND"
// followed by two blanks and "x" leaves a rest of one blank and "x", and both are sent.
std::optional<ScriptLine> SplitLine(std::string_view line) {
    const std::size_t at = line.find_first_not_of(' ');
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t end = std::min(line.find(' ', at), line.size());
    ScriptLine parsed;
    parsed.command = CommandOf(line.substr(at, end - at));
    if (end < line.size()) parsed.rest = line.substr(end + 1);
    return parsed;
}

}  // namespace

bool IsPrompt(std::string_view data) {
    return data.size() >= 2 && data[data.size() - 2] == '>';
}

// With the password "ABCDEF", the chunk "X> 3 1 9 2 6" gives the answer "CABF" and CR: 9 lies past
// the sixth character and picks nothing, but still counts as one of the five numbers.
std::string ScriptChallengeAnswer(std::string_view password, std::string_view data) {
    const std::string_view text = AsText(data);
    std::vector<std::string_view> words;
    for (std::size_t at = text.find_first_not_of(" \r"); at != std::string_view::npos;
         at = text.find_first_not_of(" \r", at)) {
        const std::size_t end = std::min(text.find_first_of(" \r", at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    // The first word is the prompt; a run of numbers ends at any other word or the end.
    std::vector<std::int32_t> run;
    // The index goes one past the last word, so that a run standing at the very end of the chunk
    // is closed and tested like the others.
    for (std::size_t i = 1; i <= words.size(); ++i) {
        const std::optional<std::int32_t> number =
            i < words.size() ? ParseRadioNumber(words[i]) : std::nullopt;
        if (number && *number != 0) {
            run.push_back(*number);
            continue;
        }
        // A run of six is cleared here as much as one of four, and a later run of five can still
        // match.
        if (run.size() == 5) break;
        run.clear();
    }
    if (run.size() != 5) return {};
    std::string answer;
    for (std::int32_t n : run)
        if (n >= 1 && static_cast<std::size_t>(n) <= password.size()) answer += password[n - 1];
    answer += '\r';
    return answer;
}

bool ScriptState::Open(std::string_view dosPath) {
    Close();
    ScriptWait = SCRIPT_READY;
    ScriptFile = platform::OpenDosFile(dosPath, "rb");
    return ScriptFile != nullptr;
}

int ScriptState::RunScript(ScriptHost& host) {
    if (!ScriptFile) return 0;
    std::string line;
    while (ReadTextLine(line, kScriptLineMax, ScriptFile.get()) != 0) {
        const std::optional<ScriptLine> parsed = SplitLine(line);
        if (!parsed) continue;
        const std::string_view rest = parsed->rest;
        switch (parsed->command) {
            case Command::WaitFor:
                // A command without its argument sets no wait: the break leaves only the switch,
                // and the loop reads the next line.
                if (rest.empty()) break;
                // Stored as a copy, since rest points into line, which the next read overwrites.
                ScriptText = rest;
                ScriptWait = SCRIPT_WAIT_TEXT;
                return 1;
            case Command::WaitPrompt:
                ScriptWait = SCRIPT_WAIT_PROMPT;
                return 1;
            case Command::Password: {
                const std::size_t at = rest.find_first_not_of(' ');
                if (at == std::string_view::npos) break;
                const std::size_t end = std::min(rest.find(' ', at), rest.size());
                ScriptText = rest.substr(at, end - at);
                host.HidePassword(ScriptText);
                ScriptWait = SCRIPT_WAIT_CHALLENGE;
                return 1;
            }
            case Command::DiscContinue: {
                // The first comma divides the texts, so further commas belong to the go-on text.
                // Both sides must hold something, because an empty text would be found in whatever
                // chunk came next.
                const std::size_t comma = rest.find(',');
                if (comma == std::string_view::npos || comma == 0 || comma + 1 == rest.size())
                    break;
                ScriptGiveUp = rest.substr(0, comma);
                ScriptText = rest.substr(comma + 1);
                ScriptWait = SCRIPT_WAIT_DISC;
                return 1;
            }
            case Command::Send:
                host.SendData(std::string(rest) + '\r');
                ScriptWait = SCRIPT_READY;
                break;
            case Command::None:
                break;
        }
    }
    return 0;
}

void ScriptState::MatchScriptWait(std::string_view data, ScriptHost& host, ScriptSession session) {
    switch (ScriptWait) {
        case SCRIPT_WAIT_TEXT: {
            // The text's last character is not compared.
            const std::string_view wanted =
                std::string_view(ScriptText)
                    .substr(0, ScriptText.empty() ? 0 : ScriptText.size() - 1);
            if (StartsIgnoringCase(AsText(data), wanted)) ScriptWait = SCRIPT_READY;
            break;
        }
        case SCRIPT_WAIT_PROMPT:
            if (IsPrompt(data)) ScriptWait = SCRIPT_READY;
            break;
        case SCRIPT_WAIT_CHALLENGE: {
            const std::string answer = ScriptChallengeAnswer(ScriptText, data);
            if (answer.empty()) break;
            // The answer is made known as a secret before the frame that carries it goes out.
            host.HideAnswer(answer);
            host.SendData(answer);
            ScriptWait = SCRIPT_READY;
            break;
        }
        case SCRIPT_WAIT_DISC: {
            const std::string_view text = AsText(data);
            // Both texts may stand anywhere in the chunk and, unlike the WAITFOR text, are
            // compared with regard to case. The go-on text is tried first, so a chunk that holds
            // both goes on.
            if (text.find(ScriptText) != std::string_view::npos)
                ScriptWait = SCRIPT_READY;
            else if (text.find(ScriptGiveUp) != std::string_view::npos)
                GiveUp(host, session);
            break;
        }
        default:
            break;
    }
}

void ScriptState::GiveUp(ScriptHost& host, ScriptSession session) {
    // The step must leave the script, or later data would run a closed file.
    session.Steps.EnterStep(FWD_STEP_BUSY);
    // Being idle before the disconnect matters: SessionEvent passes over a disconnect report in
    // that state. Otherwise EndSession would run and replace the retry time set below.
    session.State = FWD_STATE_IDLE;
    host.SetStatusText(text::kStatusScriptFailure);
    Close();
    session.NextConnect = session.Now + kScriptRetryS;
    host.SendDisconnect();
}

// False means that the script reached its end without a wait, with its SEND lines already sent.
// The caller then goes on as it does when there is no script.
bool ScriptState::StartScript(ScriptHost& host, ScriptSession session) {
    if (RunScript(host) != 0) {
        session.Steps.EnterStep(FWD_STEP_IN_SCRIPT);
        return true;
    }
    Close();
    return false;
}

void ScriptState::ConnectScriptStep(std::string_view scriptPath, ScriptHost& host,
                                    ScriptSession session) {
    session.Steps.EnterStep(FWD_STEP_BUSY);
    host.SetStatusText(text::kStatusRunScriptStart);
    ScriptNext = FWD_STEP_WAIT_PROMPT;
    const bool noScript = scriptPath == kNoScript || scriptPath.empty() || scriptPath[0] == ' ';
    if (!noScript && Open(scriptPath) && StartScript(host, session)) return;
    host.SendData("\r");
    session.Steps.EnterStep(FWD_STEP_WAIT_PROMPT);
}

void ScriptState::DisconnectScriptStep(std::string_view scriptPath, ScriptHost& host,
                                       ScriptSession session) {
    session.Steps.EnterStep(FWD_STEP_BUSY);
    // Only this value skips the status text. An empty path, or a file that does not open, shows it
    // first and then finishes as well.
    if (scriptPath == kNoScript) {
        session.Steps.EnterStep(FWD_STEP_FINISH);
        return;
    }
    host.SetStatusText(text::kStatusRunScriptEnd);
    ScriptNext = FWD_STEP_FINISH;
    if (!scriptPath.empty() && Open(scriptPath) && StartScript(host, session)) return;
    session.Steps.EnterStep(FWD_STEP_FINISH);
}

// A chunk meets at most one wait. If RunScript sets another, that one is tested against the next
// chunk, even when this chunk already held its text.
void ScriptState::ScriptDataStep(std::string_view data, ScriptHost& host, ScriptSession session) {
    MatchScriptWait(data, host, session);
    // After a give-up the wait is still SCRIPT_WAIT_DISC, so this return also keeps ScriptNext
    // from replacing the step that GiveUp entered.
    if (ScriptWait != SCRIPT_READY) return;
    if (RunScript(host) != 0) return;
    Close();
    session.Steps.EnterStep(ScriptNext);
}

}  // namespace qim
