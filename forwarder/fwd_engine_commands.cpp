// The records the forwarder pokes into the packet engine: commands and frames.
#include "forwarder/fwd_texts.h"
#include "forwarder/fwdwin.h"

namespace qim {

// Length stays 0 and Data empty; the caller fills both. SetCall cuts either call to 9 characters.
ENGINEREC FWDWIN::NewRecord(EngRecKind kind, std::string_view to) const {
    ENGINEREC rec;
    rec.Kind = kind;
    rec.Port = static_cast<std::uint8_t>(Port & 0xFF);
    SetCall(rec.From, MyCall);
    SetCall(rec.To, to);
    return rec;
}

void FWDWIN::PokeEngine(const ENGINEREC& rec) {
    // Without a monitor conversation the record is dropped, so the senders below need no check of
    // their own.
    if (MonitorConv == 0) return;
    // Nothing is reported: a lost record shows as the session's own step time-out. No
    // step uses the answer, so none waits for it.
    const std::vector<std::uint8_t> bytes = SerializeEngineRec(rec);
    host_.dde.PokeNoWait(MonitorConv, Strings.InfoData, bytes, kEngineTimeoutMs);
}

std::size_t FWDWIN::BuildViaList(std::string_view list, std::vector<std::uint8_t>& out) {
    return AppendViaList(list, out);
}

void FWDWIN::SendConnect() {
    ENGINEREC rec;
    if (ConnectMode == 2) {
        rec = NewRecord(ENGREC_COMMAND, BbsCall);
        rec.Data.push_back(ENGCMD_CONNECT_VIA);
        // Here Length covers the letter and the via list: two digipeaters give 1 + (1 + 2 x 10) =
        // 22. The letter must already be in Data, as the list is appended behind it.
        rec.Length = static_cast<std::int16_t>(1 + BuildViaList(Digi, rec.Data));
    } else {
        rec = NewRecord(ENGREC_COMMAND, ConnectMode == 1 ? Digi : BbsCall);
        rec.Data.push_back(ENGCMD_CONNECT);
        rec.Length = 1;
    }
    PokeEngine(rec);
}

// The port given replaces the one NewRecord took from the settings.
void FWDWIN::SendCommand(EngCmd letter, std::string_view to, std::uint8_t port) {
    ENGINEREC rec = NewRecord(ENGREC_COMMAND, to);
    rec.Port = port;
    rec.Data.push_back(letter);
    rec.Length = 1;
    PokeEngine(rec);
}

void FWDWIN::SendDisconnect(std::optional<std::string_view> call) {
    SendCommand(ENGCMD_DISCONNECT, call ? *call : std::string_view(Peer()),
                static_cast<std::uint8_t>(Port & 0xFF));
}

void FWDWIN::SendStatusQuery() {
    SendCommand(ENGCMD_STATUS, BbsCall, static_cast<std::uint8_t>(Port & 0xFF));
}

// With no addressee, a via frame goes to BbsCall and the other kinds go to Peer(), which is Digi
// in mode 1.
void FWDWIN::SendFrame(std::optional<std::string_view> to, std::string_view data, EngRecKind kind) {
    ENGINEREC rec;
    if (kind == ENGREC_UNPROTO_VIA) {
        rec = NewRecord(kind, to ? *to : std::string_view(BbsCall));
        BuildViaList(UnprotoVia, rec.Data);
    } else {
        rec = NewRecord(kind, to ? *to : std::string_view(Peer()));
    }
    // Length counts the text alone, also behind a via list.
    rec.Length = static_cast<std::int16_t>(std::min<std::size_t>(data.size(), 0x7FFF));
    // Text beyond 32767 bytes is cut off, not sent in a second record.
    rec.Data.insert(rec.Data.end(), data.begin(), data.begin() + rec.Length);
    // Only the bytes that really go out are passed on, after the cut.
    Secrets.Sent(data.substr(0, static_cast<std::size_t>(rec.Length)));
    PokeEngine(rec);
}

const std::string& FWDWIN::Peer() const {
    return ConnectMode == 1 ? Digi : BbsCall;
}

}  // namespace qim
