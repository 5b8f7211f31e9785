// The FBB block stream parser on the BBS's bytes. The first byte chooses how the rest is
// cut into chunks: every cut gives what the whole stream in one chunk gives. The same
// bytes as a title and data, built into a stream, parse back to themselves.
#include <fuzzer/FuzzedDataProvider.h>

#include "common/block_stream.h"
#include "tests/fuzz/fuzz_sandbox.h"

namespace {

struct Parsed {
    std::vector<std::string> headers;
    std::vector<std::uint8_t> data;
    std::vector<int> ends;  // checksum, and 256 when it agreed
    qim::BlockStreamStatus status = qim::BlockStreamStatus::InProgress;
    std::size_t consumed = 0;  // bytes of the input taken by the stream
    bool operator==(const Parsed&) const = default;
};

struct Recorder : qim::BlockStreamSink {
    explicit Recorder(Parsed& parsed) : parsed_(parsed) {}
    void OnHeader(std::string_view title, std::string_view offset) override {
        parsed_.headers.push_back(std::string(title) + '\0' + std::string(offset));
    }
    void OnData(std::span<const std::uint8_t> bytes) override {
        parsed_.data.insert(parsed_.data.end(), bytes.begin(), bytes.end());
    }
    void OnEnd(std::uint8_t checksum, bool ok) override {
        parsed_.ends.push_back(checksum + (ok ? 256 : 0));
    }

  private:
    Parsed& parsed_;
};

Parsed Parse(std::span<const std::uint8_t> bytes, const std::vector<std::size_t>& sizes) {
    Parsed parsed;
    Recorder sink(parsed);
    qim::BlockStreamParser parser;
    std::size_t at = 0;
    std::size_t next = 0;
    while (at < bytes.size()) {
        std::size_t size = sizes.empty() ? bytes.size() : sizes[next++ % sizes.size()];
        size = std::min(std::max<std::size_t>(size, 1), bytes.size() - at);
        const qim::BlockFeedResult fed = parser.Feed(bytes.subspan(at, size), sink);
        QIM_FUZZ_CHECK(fed.consumed <= size);
        QIM_FUZZ_CHECK(fed.status == parser.status());
        parsed.status = fed.status;
        if (fed.status != qim::BlockStreamStatus::InProgress) {
            parsed.consumed = at + fed.consumed;
            // Once ended the parser takes nothing more.
            const qim::BlockFeedResult after = parser.Feed(bytes.subspan(at + fed.consumed), sink);
            QIM_FUZZ_CHECK(after.consumed == 0 && after.status == fed.status);
            return parsed;
        }
        QIM_FUZZ_CHECK(fed.consumed == size);
        at += size;
    }
    parsed.consumed = at;
    return parsed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    FuzzedDataProvider provider(data, size);
    std::vector<std::size_t> sizes;
    const int cuts = provider.ConsumeIntegralInRange(0, 7);
    for (int i = 0; i < cuts; ++i) sizes.push_back(provider.ConsumeIntegralInRange(1, 300));
    const std::vector<std::uint8_t> stream = provider.ConsumeRemainingBytes<std::uint8_t>();

    const Parsed whole = Parse(stream, {});
    QIM_FUZZ_CHECK(Parse(stream, sizes) == whole);
    QIM_FUZZ_CHECK(Parse(stream, {1}) == whole);
    QIM_FUZZ_CHECK(whole.headers.size() <= 1 && whole.ends.size() <= 1);
    QIM_FUZZ_CHECK(whole.data.size() <= stream.size());
    if (whole.status == qim::BlockStreamStatus::Complete) {
        QIM_FUZZ_CHECK(whole.ends.size() == 1);
        const bool ok = whole.ends[0] >= 256;
        QIM_FUZZ_CHECK(ok == (qim::FbbChecksum(whole.data) == (whole.ends[0] & 0xFF)));
    }

    // Built, then parsed: the same title and bytes, the checksum agreeing.
    // A title of up to 255 bytes, so that the cut to FBB_TITLE_MAX is met too.
    const std::size_t titleSize =
        stream.empty() ? 0 : std::min<std::size_t>(stream[0], stream.size());
    const std::string title(reinterpret_cast<const char*>(stream.data()), titleSize);
    const std::vector<std::uint8_t> built = qim::BuildBlockStream(title, stream);
    const Parsed back = Parse(built, sizes);
    QIM_FUZZ_CHECK(back.status == qim::BlockStreamStatus::Complete);
    QIM_FUZZ_CHECK(back.consumed == built.size());
    QIM_FUZZ_CHECK(back.data == stream);
    QIM_FUZZ_CHECK(back.ends.size() == 1 && back.ends[0] >= 256);
    QIM_FUZZ_CHECK(back.headers.size() == 1);
    const std::string sent = title.substr(0, title.find('\0')).substr(0, qim::FBB_TITLE_MAX);
    QIM_FUZZ_CHECK(back.headers[0] == sent + '\0' + std::string(qim::FBB_OFFSET_TEXT));
    return 0;
}
