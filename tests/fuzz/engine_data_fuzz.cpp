// ENGINEDATA records from the packet engine: every accessor stays inside the bytes taken,
// the builders' records read back as built, and the forwarder takes any record (as the
// advise data of its monitor conversation) without leaving the pane it names.
#include <fuzzer/FuzzedDataProvider.h>

#include "forwarder/engine_records.h"
#include "tests/forwarder/fwd_fakes.h"
#include "tests/fuzz/fuzz_sandbox.h"

namespace {

using namespace qim;

// A view of the same bytes without a copy, valid only as long as they are.
std::string_view AsText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Works out the expected sizes from the raw bytes and compares them with what the record reports,
// for input of any length, empty included.
void CheckAccessors(std::span<const std::uint8_t> bytes) {
    const ENGINEDATA record(bytes);
    const std::size_t kept = std::min(bytes.size(), kEngineDataMax);
    QIM_FUZZ_CHECK(record.Size() == kept);
    const std::int16_t length = record.RawLength();
    // The slice is the smaller of the stated length and the bytes left after the offset. With 10
    // bytes kept and offset 6, a length of 300 gives 4 and a length of -1 gives 0. Testing kept <=
    // offset first keeps the unsigned subtraction from wrapping.
    auto sliceSize = [&](std::size_t offset) {
        return kept <= offset || length <= 0
                   ? std::size_t{0}
                   : std::min<std::size_t>(static_cast<std::size_t>(length), kept - offset);
    };
    QIM_FUZZ_CHECK(record.Text().size() == sliceSize(kEngineDataTextOffset));
    // An empty text may mean that the record ends before the offset, where subspan must not be
    // called.
    if (!record.Text().empty())
        QIM_FUZZ_CHECK(record.Text() ==
                       AsText(bytes.subspan(kEngineDataTextOffset, record.Text().size())));
    QIM_FUZZ_CHECK(record.ConnPayload().size() == sliceSize(kConnDataOffset));
    QIM_FUZZ_CHECK(record.ConnCall().size() < kConnDataCallField + 1);
    QIM_FUZZ_CHECK(record.ConnCall().find('\0') == std::string::npos);
    QIM_FUZZ_CHECK(record.HeardCall().size() <= kHeardCallField);
    // A heard record cut short reads as zero times, not as whatever bytes happen to be there.
    if (!record.IsCompleteHeard())
        QIM_FUZZ_CHECK(record.HeardFirst() == 0 && record.HeardLast() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::Sandbox sandbox;
    sandbox.Enter(data, size);
    const std::span<const std::uint8_t> input(data, size);
    CheckAccessors(input);

    // Built from the input, read back.
    FuzzedDataProvider provider(data, size);
    const auto port = provider.ConsumeIntegral<std::uint8_t>();
    const std::string call = provider.ConsumeRandomLengthString(10);
    const std::int32_t first = provider.ConsumeIntegral<std::int32_t>();
    const std::string text = provider.ConsumeRemainingBytesAsString();
    // Cut to what a connection record has room for, so the payload must come back whole; the
    // monitor record uses the same text.
    const std::string_view fits =
        std::string_view(text).substr(0, kEngineDataMax - kConnDataOffset);
    const ENGINEDATA mon(MakeEngineText(port, ENGDATA_MON_U, fits));
    QIM_FUZZ_CHECK(mon.Port() == port && mon.Kind() == ENGDATA_MON_U && mon.Text() == fits);
    const ENGINEDATA conn(MakeConnData(port, call, fits));
    QIM_FUZZ_CHECK(conn.Kind() == ENGDATA_CONNDATA && conn.ConnPayload() == fits);
    // A call ends at its first NUL; without one, find gives npos and substr keeps it all.
    QIM_FUZZ_CHECK(conn.ConnCall() == call.substr(0, call.find('\0')));
    // The complement always differs from first (5 gives -6), so swapped times would be noticed.
    const ENGINEDATA heard(MakeHeardEntry(port, call, first, ~first));
    QIM_FUZZ_CHECK(heard.IsCompleteHeard() && heard.HeardFirst() == first &&
                   heard.HeardLast() == ~first);
    QIM_FUZZ_CHECK(heard.HeardCall() == call.substr(0, call.find('\0')));

    // Through the forwarder's receiver, all monitor kinds shown, the list frames kept.
    test::FwdFixture f;
    f.Open();
    // Set before the delivery, so that these settings do not filter the record out and its
    // handling is reached.
    f.win.MonitorBits = 0xFF;
    f.win.listFrames = true;
    f.dde.Deliver(std::vector<std::uint8_t>(data, data + size));
    // One record may add at most one text, one capture and one event, whatever its bytes.
    QIM_FUZZ_CHECK(f.pane.texts.size() <= 1);
    QIM_FUZZ_CHECK(f.win.captured.size() <= 1);
    QIM_FUZZ_CHECK(f.win.events.size() <= 1);
    sandbox.Reset();
    return 0;
}
