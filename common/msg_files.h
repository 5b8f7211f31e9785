// Names of the mail files the forwarder and the lister share, and the renames that mark
// an outgoing file as handled. All are DOS paths for platform::MapPath.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qim {

inline constexpr std::string_view RCV_INDEX_PATH = "BBS\\BBS.RCV";
inline constexpr std::string_view SEND_INDEX_PATH = "SEND\\BBS.SND";
inline constexpr std::string_view MSG_COUNTER_PATH = "SEND\\QIMFWD.NUM";

// "BBS\%ld.TMP": the data bytes of a download, still compressed.
std::string ReceivedTmpPath(std::int32_t number);
// "BBS\%ld.MSG": the expanded text of a downloaded message.
std::string ReceivedMsgPath(std::int32_t number);
// "send\%ld.out": header and block stream of an outgoing message.
std::string OutFilePath(std::int32_t number);

// The name an outgoing file takes once the BBS confirmed it: the extension becomes
// ".FWD".
std::string ForwardedOutPath(std::string_view outPath);
// The name it takes once refused or failed: the last three characters become "ERR".
std::string FailedOutPath(std::string_view outPath);

// The renames themselves; an older file of the new name is replaced. True on success.
[[nodiscard]] bool MarkOutForwarded(std::string_view outPath);
[[nodiscard]] bool MarkOutFailed(std::string_view outPath);

}  // namespace qim
