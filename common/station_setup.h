// The station folder as a program finds it at start: the folders it needs, the two index
// files and the message counter.
#pragma once

#include <cstdint>
#include <span>

namespace qim {

inline constexpr const char* kForwarderFolders[] = {"BBS", "SEND", "BBS\\FILES"};
inline constexpr const char* kListerFolders[] = {"BBS", "HTML", "SEND", "BBS\\FILES"};

// Makes each folder where missing, in order (a parent before its child); false when one
// could not be made.
[[nodiscard]] bool CreateStationFolders(std::span<const char* const> folders);

// BBS\BBS.RCV and SEND\BBS.SND holding 10, and SEND\QIMFWD.NUM holding `counterStart`,
// where missing; false when one could not be made.
[[nodiscard]] bool CreateStationFiles(std::int32_t counterStart);

// Overwrites the counter with `mid` when it holds less; true when nothing was to do (`mid`
// 0, the counter already there), false when the counter could not be read or written.
[[nodiscard]] bool RaiseCounterToMid(std::int32_t mid);

}  // namespace qim
