// A command-line look at the station's files: compresses and expands a message with the
// FBB codec, wraps it as a block stream and lists an index file.
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/block_stream.h"
#include "common/index_file.h"
#include "common/lzhuf.h"
#include "common/record_bytes.h"
#include "platform/dos_path.h"

namespace {

// Returns the whole file as bytes, with binary mode keeping CR LF as it is. A file that cannot be
// opened gives an empty vector, the same as an empty file.
std::vector<std::uint8_t> Slurp(const std::string& path) {
    std::ifstream in(platform::MapPath(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

qim::INDEXREC Record(std::int32_t number, const char* to, const char* from, const char* title,
                     std::int32_t size, char status) {
    qim::INDEXREC rec;
    rec.Number = number;
    rec.Kind = 'B';
    rec.Status = status;
    qim::SetField(rec.To, to);
    qim::SetField(rec.From, from);
    qim::SetField(rec.AtBbs, "WW");
    qim::SetField(rec.Title, title);
    rec.Size = size;
    // RcvDate follows the local clock of the run that writes the record; Date below is a fixed
    // text.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    qim::SetField(rec.RcvDate, qim::RcvDateText(local));
    qim::SetField(rec.Date, "261226");
    return rec;
}

}  // namespace

int main() {
    if (!platform::MakeDirectory("BBS")) {
        std::puts("BBS folder could not be made");
        return 1;
    }
    // Ten lines of 47 bytes and thirty of 48, CR LF included, make 1910 bytes.
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "Line " + std::to_string(i) + " of a bulletin about the 2 m band plan.\r\n";
    // The temporary stream closes at the end of this statement, which puts the text on disk before
    // the codec opens the file.
    std::ofstream(platform::MapPath("BBS\\101.TXT"), std::ios::binary) << text;

    // The second call expands what the first has written, so it must come after it and is skipped
    // when compressing fails.
    if (qim::LzhConvertFile("BBS\\101.TXT", "BBS\\101.LZH", qim::LZH_MODE_COMPRESS) !=
            qim::LzhResult::Ok ||
        qim::LzhConvertFile("BBS\\101.LZH", "BBS\\101.MSG", 0) != qim::LzhResult::Ok) {
        std::puts("LZHUF failed");
        return 1;
    }
    const auto code = Slurp("BBS\\101.LZH");
    const auto back = Slurp("BBS\\101.MSG");
    std::printf("message: %zu bytes, compressed %zu bytes, expanded %s\n", text.size(), code.size(),
                std::string(back.begin(), back.end()) == text ? "identical" : "DIFFERENT");
    const auto stream = qim::BuildBlockStream("Band plan", code);
    std::printf("block stream: %zu bytes, checksum byte %02X\n", stream.size(), stream.back());

    qim::IndexFile index;
    if (!qim::EnsureIndexFile("BBS\\BBS.RCV") || !index.Open("BBS\\BBS.RCV")) return 1;
    // Records go into an empty index only, so a second run lists what is there instead of
    // appending the same two again. The header gets 102, the number of the last record.
    if (index.RecordCount() == 0 &&
        (!index.Append(Record(101, "ALL", "QQ9ABC", "Band plan", 2210, 'N')) ||
         !index.Append(Record(102, "QQ9ZZZ", "QQ9DEF", "Re: your question", 540, 'G')) ||
         !index.WriteHeader(102))) {
        std::puts("BBS\\BBS.RCV could not be written");
        return 1;
    }
    // A header that cannot be read shows as -1.
    std::printf("BBS\\BBS.RCV: header %d, %zu records\n", index.ReadHeader().value_or(-1),
                index.RecordCount());
    for (std::size_t i = 0; i < index.RecordCount(); ++i) {
        const auto rec = index.ReadAt(qim::IndexRecordOffset(i));
        // A record that cannot be read is left out and the listing goes on.
        if (!rec) continue;
        // A zero Status prints as a blank, since %c would put a NUL into the output.
        std::printf("%8d %c %c %-6s @%-6s %-6s %-35s %6d %s\n", rec->Number, rec->Kind,
                    rec->Status ? rec->Status : ' ', qim::FieldText(rec->To).c_str(),
                    qim::FieldText(rec->AtBbs).c_str(), qim::FieldText(rec->From).c_str(),
                    qim::FieldText(rec->Title).c_str(), rec->Size,
                    qim::FieldText(rec->RcvDate).c_str());
    }
    return 0;
}
