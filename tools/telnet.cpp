#include "tools/telnet.h"

namespace qim::sim {

namespace {

constexpr unsigned char kIac = 0xFF;
constexpr unsigned char kDont = 0xFE;
constexpr unsigned char kDo = 0xFD;
constexpr unsigned char kWont = 0xFC;
constexpr unsigned char kWill = 0xFB;
constexpr unsigned char kSb = 0xFA;
constexpr unsigned char kSe = 0xF0;

}  // namespace

std::string TelnetReader::Read(std::string_view bytes, std::string& replies) {
    std::string out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        switch (state_) {
            case State::Cr:
                // The peer's CR LF stands for its CR alone.
                state_ = State::Data;
                if (u == '\n') continue;
                [[fallthrough]];
            case State::Data:
                if (u == kIac) {
                    state_ = State::Iac;
                } else {
                    out += c;
                    if (u == '\r') state_ = State::Cr;
                }
                continue;
            case State::Iac:
                if (u == kIac) {
                    out += c;
                    state_ = State::Data;
                } else if (u >= kWill) {
                    verb_ = u;
                    state_ = State::Option;
                } else {
                    // A sub-negotiation is passed over whole; other commands (NOP, GA,
                    // ...) carry nothing for the data.
                    state_ = u == kSb ? State::Sub : State::Data;
                }
                continue;
            case State::Option:
                // Every option stays off: a request to enable one is refused, a notice
                // that one is off needs no answer.
                if (verb_ == kDo) replies += {static_cast<char>(kIac), static_cast<char>(kWont), c};
                if (verb_ == kWill)
                    replies += {static_cast<char>(kIac), static_cast<char>(kDont), c};
                state_ = State::Data;
                continue;
            case State::Sub:
                if (u == kIac) state_ = State::SubIac;
                continue;
            case State::SubIac:
                state_ = u == kSe ? State::Data : State::Sub;
                continue;
        }
    }
    return out;
}

std::string TelnetEscape(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        out += c;
        if (static_cast<unsigned char>(c) == kIac) out += c;
    }
    return out;
}

}  // namespace qim::sim
