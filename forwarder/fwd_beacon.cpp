// The beacon: the text file sent as unproto frames to "BEACON" every BeaconEvery seconds.
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/string_helpers.h"
#include "forwarder/fwd_texts.h"
#include "forwarder/fwdwin.h"
#include "platform/dos_path.h"

namespace qim {

namespace {

constexpr std::size_t kBeaconPiece = 255;

// A piece as a C text (cut at a NUL) with every CR LF made a lone CR.
std::string BeaconText(const char* piece, std::size_t length) {
    std::string text(piece, ::strnlen(piece, length));
    ReplaceAllText(text, "\r\n", "\r");
    return text;
}

}  // namespace

void FWDWIN::CmBeaconTx() {
    PostInput([this] { BeaconTx(); });
}

void FWDWIN::BeaconTx() {
    // A negative period would put a beacon on the air at every tick.
    if (BeaconEvery <= 0) return;
    const std::int64_t now = host_.clock.Now();
    NextBeacon += BeaconEvery;
    // After a clock jump or a suspend the due time may still lie behind us: one beacon
    // now and the next a period later, never a burst to catch up.
    if (NextBeacon <= now) NextBeacon = now + BeaconEvery;

    platform::DosFile file = platform::OpenDosFile(BeaconFile, "rb");
    if (!file) return;
    char piece[kBeaconPiece];
    for (;;) {
        const std::size_t length = std::fread(piece, 1, sizeof piece, file.get());
        if (length == 0) break;
        SendFrame(text::kBeaconCall, BeaconText(piece, length), ENGREC_UNPROTO);
        if (length < sizeof piece) break;
    }
}

}  // namespace qim
