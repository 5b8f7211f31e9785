// The extractor on a mail file of any content.
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static qim::fuzz::Sandbox sandbox;
    sandbox.Enter(data, size);
    sandbox.Write("mail.txt", data, size);
    qim::fuzz::RunLine("mail.txt -X -Y");
    sandbox.Write("QIMBBS.INI", "[BBS]\r\n");
    qim::fuzz::RunLine("mail.txt -X -Y p0");
    sandbox.Reset();
    return 0;
}
