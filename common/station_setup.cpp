/*
 * Prepares the folders, index files and message counter a program starts with, carrying on after a
 * failure and joining the results.
 */
#include "common/station_setup.h"

#include <optional>

#include "common/index_file.h"
#include "common/msg_counter.h"
#include "common/msg_files.h"
#include "platform/dos_path.h"

namespace qim {

bool CreateStationFolders(std::span<const char* const> folders) {
    bool all = true;
    // The call stands left of && so that an earlier failure does not skip it.
    for (const char* folder : folders) all = platform::MakeDirectory(folder) && all;
    return all;
}

bool CreateStationFiles(std::int32_t counterStart) {
    bool all = EnsureIndexFile(RCV_INDEX_PATH);
    all = EnsureIndexFile(SEND_INDEX_PATH) && all;
    return EnsureMsgCounter(counterStart) && all;
}

bool RaiseCounterToMid(std::int32_t mid) {
    if (mid == 0) return true;
    const std::optional<std::int32_t> counter = ReadMsgCounter();
    if (!counter) return false;
    // With mid 25, a counter of 10 becomes 25 and one of 30 stays.
    return *counter >= mid || WriteMsgCounter(mid);
}

}  // namespace qim
