// The decoder on part files from the radio: one part, or the input cut into two or three
// parts at the bytes "\n\f".
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static qim::fuzz::Sandbox sandbox;
    sandbox.Enter(data, size);
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    int part = 0;
    while (part < 3) {
        const std::size_t cut = input.find("\n\f", start);
        const std::string piece = input.substr(start, cut == std::string::npos ? cut : cut - start);
        ++part;
        sandbox.Write(qim::Format("f.p%02x", part), piece);
        if (cut == std::string::npos) break;
        start = cut + 2;
    }
    if (part == 1) std::filesystem::rename("f.p01", "f.7pl");
    qim::fuzz::RunLine(part == 1 ? "f.7pl -Y" : "f.p01 -Y");
    // A second run meets the metafile the first one may have left.
    qim::fuzz::RunLine("f.p01 -Y");
    sandbox.Reset();
    return 0;
}
