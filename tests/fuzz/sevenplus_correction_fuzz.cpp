// Correction files from the mail, applied to a metafile that lacks lines, and a part
// file applied with -C.
#include "tests/fuzz/fuzz_support.h"

namespace {

// The parts of test.txt with some lines taken out, decoded into test.7mf; kept as bytes
// so that every input starts from the same metafile.
struct Fixture {
    std::string metafile;
    std::string report;
};

const Fixture& MakeFixture(qim::fuzz::Sandbox& sandbox) {
    static const Fixture fixture = [&] {
        sandbox.Write("test.txt", qim::fuzz::Original(20000));
        qim::fuzz::RunLine("test.txt");
        std::filesystem::remove(platform::MapPath("test.txt"));
        std::ifstream in(platform::MapPath("test.p02"), std::ios::binary);
        std::string part((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        // Drop data lines 3 to 9 of part 2.
        std::size_t at = 0;
        for (int line = 0; line < 4; ++line) at = part.find('\n', at) + 1;
        std::size_t end = at;
        for (int line = 0; line < 7; ++line) end = part.find('\n', end) + 1;
        part.erase(at, end - at);
        sandbox.Write("TEST.P02", part);
        qim::fuzz::RunLine("test.p01");
        auto read = [](const char* name) {
            std::ifstream file(platform::MapPath(name), std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
        };
        Fixture made{read("test.7mf"), read("test.err")};
        sandbox.Reset();
        return made;
    }();
    return fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static qim::fuzz::Sandbox sandbox;
    const Fixture& fixture = MakeFixture(sandbox);
    sandbox.Enter(data, size);
    sandbox.Write("test.7mf", fixture.metafile);
    sandbox.Write("test.cor", data, size);
    qim::fuzz::RunLine("test.cor -Y");
    sandbox.Write("test.7mf", fixture.metafile);
    qim::fuzz::RunLine("test.cor -F -Y");
    sandbox.Write("test.7mf", fixture.metafile);
    sandbox.Write("again.p02", data, size);
    qim::fuzz::RunLine("again.p02 -C -Y");
    sandbox.Reset();
    return 0;
}
