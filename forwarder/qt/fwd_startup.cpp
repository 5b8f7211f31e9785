/*
 * Prepares the folders, index files and message counter through the shared file helpers.
 */
#include "forwarder/qt/fwd_startup.h"

#include "common/index_file.h"
#include "common/msg_counter.h"
#include "common/msg_files.h"
#include "platform/dos_path.h"

namespace qim {

void CreateStationFolders() {
    // BBS comes before BBS\FILES, because the parent must exist first.
    for (const char* folder : {"BBS", "SEND", "BBS\\FILES"}) platform::MakeDirectory(folder);
    EnsureIndexFile(RCV_INDEX_PATH);
}

void CreateStationFiles() {
    EnsureIndexFile(RCV_INDEX_PATH);
    EnsureIndexFile(SEND_INDEX_PATH);
    EnsureMsgCounter(MSG_COUNTER_START_FORWARDER);
}

void RaiseCounterToMid(std::int32_t mid) {
    if (mid == 0) return;
    const std::optional<std::int32_t> counter = ReadMsgCounter();
    // With `mid` 8, a counter of 5 becomes 8 and one of 12 stays, so the counter never goes down
    // here.
    if (counter && *counter < mid) WriteMsgCounter(mid);
}

}  // namespace qim
