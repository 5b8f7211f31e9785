// Error reports from the mail: the sender compiles correction files from them, the join
// merges them with a good report, and a metafile index is read back.
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static qim::fuzz::Sandbox sandbox;
    sandbox.Enter(data, size);
    static const std::string original = qim::fuzz::Original(20000);
    sandbox.Write("test.txt", original);
    sandbox.Write("r.err", data, size);
    qim::fuzz::RunLine("r.err");
    qim::fuzz::RunLine("r.err -S 1");  // the smallest correction files

    {
        qim::fuzz::QuietHost host;
        qim::TConverterWindow engine(host);
        engine.BuildCrcTable();
        engine.BuildDecodeTable();
        engine.BuildCodeTable();
        qim::METAINDEX index;
        index.Name = "test.txt";
        index.LongName = "test.txt";
        index.Length = 20000;
        index.LinesPerPart = 138;
        index.SetMissing(7);
        index.MissingCount = 1;
        engine.WriteErrorReport(index, 1);
    }
    sandbox.Write("a.err", data, size);
    qim::fuzz::RunLine("-J test.err a.err");
    qim::fuzz::RunLine("-J a.err test.err");

    // The same bytes as the tail of a metafile.
    std::string meta(original.substr(0, 300));
    meta.append(reinterpret_cast<const char*>(data), size);
    sandbox.Write("m.7mf", meta);
    qim::fuzz::RunLine("m.7mf");
    sandbox.Reset();
    return 0;
}
