// The unproto header list from the BBS, captured into an index that already holds some
// records. After each frame the index is still on its grid, the records it had are
// untouched, every new record is announced once and, unless a "!" line set the last
// number back, follows the ones before it in number and lies not above the header;
// BBS\BBS.NEW is gone.
#include "common/index_file.h"
#include "common/msg_files.h"
#include "forwarder/fwd_header_list.h"
#include "forwarder/fwdwin.h"
#include "tests/fuzz/fuzz_sandbox.h"

namespace {

using namespace qim;

struct ListHost : HeaderListHost {
    std::vector<std::int32_t> posts;
    void SendFrame(std::optional<std::string_view>, std::string_view, EngRecKind) override {}
    void SetStatusText(std::string_view) override {}
    void PostListUpdate(ListUpdateParam what, std::int32_t number) override {
        QIM_FUZZ_CHECK(what == LISTUPDATE_NEW);
        posts.push_back(number);
    }
    void ShowMessage(std::string_view, std::string_view, BoxIcon, BoxButtons) override {}
};

std::vector<INDEXREC> Records() {
    IndexFile index;
    QIM_FUZZ_CHECK(index.Open(RCV_INDEX_PATH));
    std::vector<INDEXREC> records;
    for (std::size_t i = 0; i < index.RecordCount(); ++i)
        records.push_back(*index.ReadAt(IndexRecordOffset(i)));
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::Sandbox sandbox;
    sandbox.Enter(data, size);
    platform::MakeDirectory("BBS");
    EnsureIndexFile(RCV_INDEX_PATH);
    constexpr std::int32_t kHeld = 20;
    {
        IndexFile index;
        QIM_FUZZ_CHECK(index.Open(RCV_INDEX_PATH));
        for (std::int32_t n = 18; n <= kHeld; ++n) {
            INDEXREC record;
            record.Number = n;
            record.Status = MSG_STATUS_LISTED;
            QIM_FUZZ_CHECK(index.Append(record).has_value());
        }
        QIM_FUZZ_CHECK(index.WriteHeader(kHeld));
    }
    const std::vector<INDEXREC> before = Records();

    HeaderList list;
    list.Criteria.ReadTo = "ALL";
    list.Criteria.ReadTitle = "FUZZ";
    list.Criteria.Prefix = "QQ";
    list.Criteria.Private = size > 0 && (data[0] & 1) != 0;
    list.Criteria.BaseCall = "QQ9ME";
    list.LastListed = kHeld;
    std::int64_t nextSync = 0, nextConnect = 0;
    std::uint8_t readsPending = 0;
    int bbsEnabled = 1;
    ListHost host;
    const std::string frame = "Fm QQ9BBS To FBB Ctl UI^ pid F0\r" +
                              std::string(reinterpret_cast<const char*>(data), size);
    list.CaptureBbsList(
        frame, {FWD_STATE_IDLE, 1'000'000, nextSync, nextConnect, readsPending, bbsEnabled}, host);

    QIM_FUZZ_CHECK((std::filesystem::file_size(platform::MapPath(RCV_INDEX_PATH)) - 4) % 93 == 0);
    QIM_FUZZ_CHECK(!platform::FileExists(BBS_NEW_PATH));
    const std::vector<INDEXREC> after = Records();
    // A "!" line may set the last number back, and what follows is listed again.
    const bool resets = frame.find('!') != std::string::npos;
    QIM_FUZZ_CHECK(after.size() >= before.size());
    std::vector<std::int32_t> added;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i < before.size()) {
            QIM_FUZZ_CHECK(after[i].Number == before[i].Number &&
                           after[i].Status == before[i].Status);
            continue;
        }
        added.push_back(after[i].Number);
        if (!resets) QIM_FUZZ_CHECK(after[i].Number > after[i - 1].Number);
        QIM_FUZZ_CHECK(after[i].Status == MSG_STATUS_LISTED || after[i].Status == MSG_STATUS_GET);
    }
    QIM_FUZZ_CHECK(host.posts == added);
    IndexFile index;
    QIM_FUZZ_CHECK(index.Open(RCV_INDEX_PATH));
    const std::int32_t header = index.ReadHeader().value_or(-1);
    QIM_FUZZ_CHECK(header == list.LastListed);
    // A record is there before its header: none can be above it.
    if (!added.empty() && !resets) QIM_FUZZ_CHECK(added.back() <= header);
    sandbox.Reset();
    return 0;
}
