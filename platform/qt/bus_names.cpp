/*
 * Builds the session-bus names and object paths under which programs find each other. Encode turns
 * free text into one legal element, and the other functions put a fixed prefix before it and an
 * optional suffix behind it.
 */
#include "platform/qt/bus_names.h"

#include <cstdlib>

namespace platform {

namespace {

constexpr std::size_t kMaxBusName = 255;

bool IsAlnum(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Letters and digits as they are, everything else as "_XX"; `digitFirst` tells whether
// the element may begin with a digit (path elements may, name elements not).
std::string Encode(std::string_view text, bool digitFirst) {
    // The underscore is itself escaped, as "_5F", so different texts never encode alike. As a name
    // element "3D-A" becomes "_33D_2DA"; as a path element it keeps its digit and becomes
    // "3D_2DA".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, a byte above 0x7F would otherwise be negative and index in front
        // of kHex.
        const auto c = static_cast<unsigned char>(text[i]);
        const bool leadingDigit = i == 0 && !digitFirst && c >= '0' && c <= '9';
        if (IsAlnum(c) && !leadingDigit) {
            out += static_cast<char>(c);
        } else {
            out += '_';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace

std::string BusSuffix() {
    const char* suffix = std::getenv("QIM_BUS_SUFFIX");
    return suffix ? std::string(suffix) : std::string();
}

std::optional<std::string> DdeBusName(std::string_view service, std::string_view suffix) {
    if (service.empty()) return std::nullopt;
    std::string name = "org.qim.Dde." + Encode(service, false);
    if (!suffix.empty()) name += "." + Encode(suffix, false);
    // Checked after encoding, because one escaped byte takes three characters.
    if (name.size() > kMaxBusName) return std::nullopt;
    return name;
}

std::optional<std::string> DdeBusName(std::string_view service) {
    return DdeBusName(service, BusSuffix());
}

std::string StationPath(std::string_view suffix) {
    std::string path = "/org/qim/Station";
    if (!suffix.empty()) path += "/" + Encode(suffix, true);
    return path;
}

std::string StationPath() {
    return StationPath(BusSuffix());
}

}  // namespace platform
