/*
 * Builds message file paths from numbers and renames outgoing files, so that the extension records
 * what became of a message.
 */
#include "common/msg_files.h"

#include "platform/dos_path.h"

namespace qim {

std::string ReceivedTmpPath(std::int32_t number) {
    return "BBS\\" + std::to_string(number) + ".TMP";
}

std::string ReceivedMsgPath(std::int32_t number) {
    return "BBS\\" + std::to_string(number) + ".MSG";
}

std::string OutFilePath(std::int32_t number) {
    return "send\\" + std::to_string(number) + ".out";
}

std::string ForwardedOutPath(std::string_view outPath) {
    const std::size_t nameStart = outPath.find_last_of("\\/:") + 1;  // npos + 1 == 0
    const std::size_t dot = outPath.rfind('.');
    // A dot in front of the file name belongs to a folder: "send\12.out" becomes "send\12.FWD",
    // but "a.b\12" gets ".FWD" appended whole.
    const std::size_t stem =
        dot != std::string_view::npos && dot >= nameStart ? dot : outPath.size();
    return std::string(outPath.substr(0, stem)) + ".FWD";
}

std::string FailedOutPath(std::string_view outPath) {
    // Counts characters and does not look for a dot; a path shorter than three characters becomes
    // just "ERR".
    const std::size_t keep = outPath.size() >= 3 ? outPath.size() - 3 : 0;
    return std::string(outPath.substr(0, keep)) + "ERR";
}

bool MarkOutForwarded(std::string_view outPath) {
    return platform::RenameFile(outPath, ForwardedOutPath(outPath));
}

bool MarkOutFailed(std::string_view outPath) {
    return platform::RenameFile(outPath, FailedOutPath(outPath));
}

}  // namespace qim
