// The C library's ctime text without its newline, the one form every program writes a
// date and time in: "Tue Jan 02 15:04:05 1996" (English names, two-digit day, 24
// characters), in the local time zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qim {

inline constexpr std::size_t kCtimeTextLength = 24;

// nullopt when the time has no local form of 24 characters.
std::optional<std::string> CtimeText(std::int64_t secondsSince1970);

}  // namespace qim
