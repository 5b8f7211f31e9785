// LZHUF expansion of what the BBS sends: the output is never longer than the length the
// code declares, nor than the code could hold; a refused code leaves nothing. The same
// bytes compressed expand to themselves, also through the files the forwarder uses.
#include "common/lzhuf.h"
#include "tests/fuzz/fuzz_sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static qim::fuzz::Sandbox sandbox;
    sandbox.Enter(data, size);
    const std::span<const std::uint8_t> input(data, size);

    std::vector<std::uint8_t> out{1, 2, 3};
    const qim::LzhResult result = qim::LzhExpand(input, out);
    if (size < 4) {
        QIM_FUZZ_CHECK(result != qim::LzhResult::Ok || out.empty());
    } else {
        const std::uint32_t declared =
            static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
            static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
        if (result == qim::LzhResult::Ok) {
            QIM_FUZZ_CHECK(out.size() == declared);
            // The densest code gives 60 bytes for 10 bits, 48 a code byte.
            QIM_FUZZ_CHECK(out.size() <=
                           (size - 4) * (8 * qim::LZH_MAX_MATCH / 10) + qim::LZH_MAX_MATCH);
        } else {
            QIM_FUZZ_CHECK(out.empty());
        }
    }

    const std::vector<std::uint8_t> code = qim::LzhCompress(input);
    std::vector<std::uint8_t> back;
    QIM_FUZZ_CHECK(qim::LzhExpand(code, back) == qim::LzhResult::Ok);
    QIM_FUZZ_CHECK(back == std::vector<std::uint8_t>(data, data + size));

    // File to file, as a download expands its .TMP.
    sandbox.Write("1.TMP", code.data(), code.size());
    QIM_FUZZ_CHECK(qim::LzhConvertFile("1.TMP", "1.MSG", 100) == qim::LzhResult::Ok);
    QIM_FUZZ_CHECK(qim::fuzz::ReadFile("1.MSG") ==
                   std::string(reinterpret_cast<const char*>(data), size));
    sandbox.Write("2.TMP", data, size);
    const qim::LzhResult fromFile = qim::LzhConvertFile("2.TMP", "2.MSG", 100);
    QIM_FUZZ_CHECK((fromFile == qim::LzhResult::Ok) == (result == qim::LzhResult::Ok));
    if (fromFile == qim::LzhResult::Ok)
        QIM_FUZZ_CHECK(qim::fuzz::ReadFile("2.MSG") ==
                       std::string(reinterpret_cast<const char*>(out.data()), out.size()));
    sandbox.Reset();
    return 0;
}
