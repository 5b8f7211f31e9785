// Incoming engine traffic: every advise record goes to a pane, the session, the header
// list, the heard list or the outstanding-frame count.
#include <array>
#include <cstdio>

#include "common/ctime_text.h"
#include "forwarder/fwd_texts.h"
#include "forwarder/fwdwin.h"
#include "platform/codepage.h"

namespace qim {

namespace {

// The n-th blank-separated word (from 1), ending at a blank or CR; empty when missing.
std::string_view Word(std::string_view text, int n) {
    std::size_t pos = 0;
    for (int i = 1;; ++i) {
        pos = text.find_first_not_of(' ', pos);
        if (pos == std::string_view::npos) return {};
        std::size_t end = text.find_first_of(i == n ? " \r" : " ", pos);
        if (end == std::string_view::npos) end = text.size();
        if (i == n) return text.substr(pos, end - pos);
        pos = end;
    }
}

bool Contains(std::string_view text, std::string_view what) {
    return text.find(what) != std::string_view::npos;
}

// A call named by the engine, fit for a record's call field.
std::optional<std::string_view> LinkCall(std::string_view word) {
    if (word.empty() || word.size() > kEngineCallMax) return std::nullopt;
    for (char c : word) {
        if (static_cast<unsigned char>(c) <= ' ') return std::nullopt;
    }
    return word;
}

}  // namespace

std::string FormatHeardLine(int port, std::string_view call, std::int64_t firstHeard,
                            std::int64_t lastHeard) {
    const std::string blanks(kCtimeTextLength, ' ');
    const std::string first = CtimeText(firstHeard).value_or(blanks);
    const std::string last = CtimeText(lastHeard).value_or(blanks);
    const std::string shown(call.substr(0, 9));
    char line[96];
    std::snprintf(line, sizeof line, "Port%d>%9.9s %24.24s  %24.24s\r", port, shown.c_str(),
                  first.c_str(), last.c_str());
    return line;
}

MonitorPane* FWDWIN::PaneOf(std::uint8_t port) const {
    // A port the engine did not report has no pane of its own.
    if (port >= PortCount || port >= kMaxPanes || Panes[port] == nullptr) return Panes[0];
    return Panes[port];
}

void FWDWIN::ShowInPane(MonitorPane* pane, std::string_view text, bool convert) {
    // A pane with a DOS font shows the bytes as they came, whatever OEMANSI says.
    const bool ansi = convert && pane->DrawsAnsiSet();
    pane->AddText(ansi ? platform::OemToAnsi(text) : std::string(text));
}

void FWDWIN::ReceiveEngineData(const platform::DdeData* data) {
    if (data == nullptr) return;
    std::array<std::uint8_t, kEngineDataMax + 1> buffer{};
    const std::size_t received = data->GetData(buffer);
    if (received == 0) return;
    const ENGINEDATA record(std::span<const std::uint8_t>(buffer.data(), received));
    if (Panes[0] == nullptr || !record.HasHeader()) return;
    MonitorPane* pane = PaneOf(record.Port());
    const std::string_view text = record.Text();

    switch (record.Kind()) {
        case ENGDATA_LINK:
            ShowInPane(pane, text, false);
            HandleLinkText(text.substr(0, text.find('\0')));
            break;
        case ENGDATA_CONNDATA:
            // Only the station this forwarder works with feeds the session.
            if (record.HasConnHeader() && record.ConnCall() == Peer()) {
                SessionEvent(record.ConnPayload(), FWD_EVENT_DATA);
            }
            break;
        case ENGDATA_HEARD:
            if (!record.IsCompleteHeard() || record.HeardCall().starts_with(' ')) break;
            ShowInPane(pane,
                       FormatHeardLine(record.Port() + 1, record.HeardCall(), record.HeardFirst(),
                                       record.HeardLast()),
                       false);
            break;
        case ENGDATA_MON_I:
            ShowInPane(pane, text, (MonitorBits & MON_BIT_I) != 0 && OemToAnsi);
            break;
        case ENGDATA_MON_S:
            ShowInPane(pane, text, (MonitorBits & MON_BIT_S) != 0 && OemToAnsi);
            break;
        case ENGDATA_MON_T:
            // The station's own frames: masked as the bytes went on the air, before any
            // conversion.
            ShowInPane(pane, Secrets.Mask(text), (MonitorBits & MON_BIT_T) != 0 && OemToAnsi);
            break;
        case ENGDATA_MON_U:
            if ((MonitorBits & MON_BIT_U) == 0) break;
            if (record.Port() == Port && IsBbsListFrame(text)) CaptureBbsList(std::string(text));
            ShowInPane(pane, text, OemToAnsi);
            break;
        case ENGDATA_OUTSTANDING:
            Outstanding = record.RawLength();
            break;
        default:
            Panes[0]->AddText(text::kErrorReceived);
            break;
    }
}

void FWDWIN::HandleLinkText(std::string_view linkText) {
    const std::string_view fifth = Word(linkText, 5);
    if (Contains(linkText, text::kLinkDisc)) {
        if (fifth.empty() || fifth != Peer()) return;
        host_.status.SetConnectionIndicator(1);
        if (State == FWD_STATE_IDLE) return;
        SessionEvent(linkText.substr(0, 5), Contains(linkText, text::kLinkRetryOut)
                                                ? FWD_EVENT_RETRYOUT
                                                : FWD_EVENT_DISCONNECTED);
        return;
    }
    if (Contains(linkText, text::kLinkIncoming)) {
        // Somebody connected to us: this station offers no terminal.
        if (const auto caller = LinkCall(fifth)) {
            SendFrame(*caller, text::kNoTerminalService, ENGREC_DATA);
            SendDisconnect(*caller);
        }
        return;
    }
    // Only a connect with the station we called counts as our link.
    if (fifth.empty() || fifth != Peer()) return;
    host_.status.SetConnectionIndicator(0);
    SessionEvent(linkText.substr(0, 5), FWD_EVENT_CONNECTED);
}

}  // namespace qim
