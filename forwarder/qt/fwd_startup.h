// The station folder as the forwarder needs it at start: the folders, the two index
// files and the message counter, and the counter raised to [BBS] MID.
#pragma once

#include <cstdint>

namespace qim {

// BBS, SEND and BBS\FILES, and BBS\BBS.RCV holding 10 when it is missing. What cannot
// be made is not reported here; the later file operations fail on their own.
void CreateStationFolders();

// BBS\BBS.RCV and SEND\BBS.SND holding 10, and SEND\QIMFWD.NUM holding 1, when missing.
void CreateStationFiles();

// Overwrites the counter with `mid` when it holds less; nothing when `mid` is 0 or the
// counter cannot be read.
void RaiseCounterToMid(std::int32_t mid);

}  // namespace qim
