// The 7PLUS engine: the state of one converter run (command line, options, code and CRC
// tables, name parts) and every operation of it. It shows its texts and asks its one
// question through a ConverterHost, so a window, a terminal or a test can run it.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sevenplus/conv_file.h"
#include "sevenplus/conv_stream.h"
#include "sevenplus/converter_host.h"
#include "sevenplus/result_codes.h"

namespace qim {

inline constexpr int kLineChars = 69;  // a 7PLUS line without its line end
inline constexpr int kLineBytes = 62;  // bytes of the original in one DataLine
inline constexpr int kMaxParts = 255;
inline constexpr int kMaxLinesPerPart = 512;
inline constexpr std::uint32_t kMaxGlobalLines = kMaxParts * kMaxLinesPerPart;
// The longest original a set can carry: 255 parts of 512 lines.
inline constexpr std::uint32_t kMaxLength = kMaxGlobalLines * kLineBytes;
inline constexpr int kDefaultBlock = 8556;  // 138 lines
inline constexpr int kMaxBlock = 0x7C00;    // 512 lines
inline constexpr int kLineMax = 80;         // longest piece ReadLine hands over

// The index of a decoding, in memory and at the end of the metafile.
struct METAINDEX {
    std::string Name;      // the original's name as the header gives it, lower case
    std::string LongName;  // the decoded output's name
    std::uint32_t Length = 0;
    std::uint32_t FileTime = 0;
    std::uint16_t LinesPerPart = 0;
    std::array<std::uint16_t, kMaxGlobalLines / 16> Missing{};  // bit g: line g missing
    std::uint32_t MissingCount = 0;

    bool IsMissing(std::uint32_t g) const {
        return g < kMaxGlobalLines && (Missing[g / 16] >> (g % 16)) & 1;
    }
    void SetMissing(std::uint32_t g) {
        if (g < kMaxGlobalLines) Missing[g / 16] |= static_cast<std::uint16_t>(1u << (g % 16));
    }
    void ClearMissing(std::uint32_t g) {
        if (g < kMaxGlobalLines) Missing[g / 16] &= static_cast<std::uint16_t>(~(1u << (g % 16)));
    }
    std::uint32_t CountMissing() const;
};

// ConfirmOverwrite's answer when the user said No: the program ends at once.
inline constexpr int kOverwriteDeclined = -1;

class TConverterWindow {
  public:
    explicit TConverterWindow(ConverterHost& host);

    // --- The run (command line and dispatch) ---
    // The tokens are Args when given, each word one token whatever it holds (a name with
    // blanks stays one name); else CmdLine, a joined text split at its blanks.
    void ProcessCommandLine();
    // The exit code the run asked for (the first request wins), or -1.
    int RequestedExit() const { return exitCode_; }
    // True when the run ended the program at once (an overwrite refused, the extractor
    // unable to write, no memory): nothing more is written.
    bool EndedAtOnce() const { return endedAtOnce_; }

    // --- Run state ---
    std::string CmdLine;
    std::optional<std::vector<std::string>> Args;
    int Status = -1;
    std::array<std::uint16_t, 256> CrcTable{};
    std::array<std::uint8_t, 256> DecodeTable{};
    std::array<std::uint8_t, 216> CodeTable{};
    char HeaderFlag = static_cast<char>(0xDB);
    int BufSize = 16384;
    std::string Drive, Dir, Name, Ext;
    std::optional<std::string> EndLine;
    std::string Eol = "\n";
    int AssumeYes = 0;
    int Force = 0;
    int WriteFileList = 0;
    int KillObsolete = 0;

    // --- Code tables and line format ---
    void BuildCrcTable();
    void BuildDecodeTable();
    void BuildCodeTable();
    std::uint16_t Crc(std::string_view bytes, std::uint16_t reg = 0) const {
        return CrcBlock(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), reg);
    }
    // The same CRC, eight bytes a step (tables made by BuildCrcTable).
    std::uint16_t CrcBlock(const std::uint8_t* bytes, std::size_t count, std::uint16_t reg) const;
    std::uint16_t CrcStep(std::uint16_t reg, std::uint8_t byte) const {
        return static_cast<std::uint16_t>(((reg << 8) | byte) ^ CrcTable[reg >> 8]);
    }
    // The digit of the character at `pos`; 255 past the end of the line.
    std::uint32_t Digit(std::string_view line, std::size_t pos) const {
        return pos < line.size() ? DecodeTable[static_cast<std::uint8_t>(line[pos])] : 255;
    }
    unsigned GetLineCheck(unsigned& crc14, unsigned& lineNumber, std::string_view line) const;
    unsigned GetLineCrc(unsigned& crc15, std::string_view line) const;
    // The line must hold at least 67 characters; it ends at position 69 afterwards.
    void AddLineCrc(std::string& line) const;
    int HeaderCheckChar(std::string& line, int set) const;
    int HeaderCheckOk(std::string_view line) const;
    // 62 bytes into the 69 characters of a DataLine numbered `lineNumber`.
    void EncodeDataLine(const std::uint8_t* bytes, unsigned lineNumber, char* out) const;
    // Positions 0 to 63 of a DataLine back into 62 bytes.
    void DecodeDataBytes(std::string_view line, std::uint8_t* out) const;
    // The LineCheck CRC of positions 0 to 63 agrees.
    bool DataLineGood(std::string_view line) const;

    // --- Encoder ---
    int Encode(std::string_view path, std::int32_t block, std::optional<std::string> second,
               std::int16_t partNumber, std::optional<std::string> topBottom);
    // The HeaderLine and FooterLine of a part, checks included, without line end.
    std::string MakeHeaderLine(int part, int parts, std::string_view headerName, long length,
                               unsigned lineField, unsigned linesPerPart) const;
    std::string MakeFooterLine(std::string_view upperFileName, int parts,
                               std::uint32_t stamp) const;
    int ReadTopBottom(std::string_view path, std::string& top, std::string& bottom);
    int WriteTopBottom(ConvStream& out, std::string_view text, std::string_view headerName,
                       int part, int parts);

    // --- Decoder and metafile ---
    int DecodeAndCorrect(std::string_view path);
    int Decode(std::string_view path, bool correctionWaiting);
    void DecodeLine(ConvStream& out, std::string_view line, int count);
    void ShowProgress(std::string_view file, int part, int parts, long missing, long rebuilt,
                      const char* state);
    int ReadIndex(ConvStream& in, METAINDEX& index);
    void WriteIndex(ConvStream& out, const METAINDEX& index, int mode);

    // --- Error reports ---
    // `metafile` is the metafile the index goes into (with reportOnly 0).
    int WriteErrorReport(METAINDEX& index, int reportOnly, std::string_view metafile = {});
    int RecreateErrorReport(std::string_view path);

    // --- Line rebuild ---
    int RebuildLine(std::string& line, int kind);

    // --- File and stream helpers ---
    bool ReadLine(std::string& line, std::size_t max, ConvStream& in);
    int PutByte(int byte, ConvStream& out) {
        const int written = out.Put(static_cast<std::uint8_t>(byte));
        if (written < 0) ReportWriteFailure(out);
        return written;
    }
    std::uint32_t ReadLong(ConvStream& in);
    std::uint16_t ReadWord(ConvStream& in);
    void WriteLong(ConvStream& out, std::uint32_t value);
    void WriteWord(ConvStream& out, std::uint16_t value);
    // True when the copy is complete (the stamp set when not 0).
    bool CopyWithStamp(std::string_view destination, std::string_view source, std::uint32_t stamp);
    // Puts the source in the destination's place in one step; false when that failed
    // (the source then stays).
    bool ReplaceFile(std::string_view destination, std::string_view source, std::uint32_t stamp);
    void KillFiles(std::string_view name, std::string_view prefix,
                   std::initializer_list<std::string_view> extensions);
    void CloseAndRemove(ConvStream* in, ConvStream* out, std::string_view path);
    int ConfirmOverwrite(std::string_view path);
    std::uint32_t GetFileStamp(ConvStream& file);
    void SetFileStamp(ConvStream& file, std::uint32_t stamp);

    // --- CRC lines, correction files and correction ---
    int CrcReportFile(std::string_view path, std::string_view start, std::string_view end,
                      int check);
    int Correct(std::string_view path, int fromCorrectionFile);

    // --- Extractor and report join ---
    int Extract(std::string_view path, std::optional<std::string> filter);
    int JoinErrorReports(std::string_view report, std::optional<std::string> second);
    int JoinTwoReports(std::string_view first, std::string_view second);

    // Shows a text on the Status or Action line, or writes it to the console report.
    void ShowStatus(std::string_view text) {
        Reported(text);
        host_.ShowStatus(text);
    }
    void ShowAction(std::string_view text) {
        Reported(text);
        host_.ShowAction(text);
    }
    void ToConsole(std::string_view text) {
        Reported(text);
        host_.Console(text);
    }
    // The last text the run reported in any of the three places, as a window shows it;
    // the progress line of a decoding is no report.
    const std::string& LastReport() const { return lastReport_; }

  private:
    // The fields of a HeaderLine, read from position 8 on.
    struct PartHeader {
        int part = 0;
        int parts = 0;
        std::string name;  // a plain file name, lower case, at most 12 characters
        std::uint32_t length = 0;
        std::uint16_t linesPerPart = 0;
        char flag = 0;
    };
    // Nothing when the header is corrupt: fields missing, a bad check character, or
    // values no 7PLUS set can have (1 to 512 lines a part, a length of 1 to kMaxLength
    // whose lines fill the parts with at least one line in the last, a name that is a
    // plain file name). A count above 255 parts is given as read, for the caller to refuse.
    std::optional<PartHeader> ReadPartHeader(std::string_view line) const;
    void WriteReportLists(ConvStream& out, const METAINDEX& index);
    // What a decoding has found so far, for its progress line.
    struct DecodeState {
        std::string partFile;
        int part = 1;
        int parts = 1;
        int lastLineBytes = kLineBytes;
        long missing = 0;
        long rebuilt = 0;
        bool stampFound = false;
    };
    void ShowProgress(const DecodeState& state, const char* text) {
        ShowProgress(state.partFile, state.part, state.parts, state.missing, state.rebuilt, text);
    }
    // The DataLines of one part, up to its FooterLine, into the metafile.
    void DecodePartLines(ConvStream& in, ConvStream& meta, METAINDEX& index, DecodeState& state);
    // The time stamp of a FooterLine whose check character holds, or holds once the line
    // is rebuilt (shown on the progress line when a decoding is given).
    bool FooterStamp(std::string& line, std::uint32_t& stamp, const DecodeState* decoding);
    // The fields a correction file or a part file gives about its original.
    struct CorrectionHead {
        std::string name;  // lower case
        long length = 0;
        std::uint16_t linesPerPart = 0;
        std::uint32_t stamp = 0;
        int part = 0;  // a part file's own part
    };
    enum class HeadRead { Ok, Invalid, Corrupt };
    HeadRead ReadCorrectionHead(ConvStream& in, const std::string& file, bool fromCorrectionFile,
                                CorrectionHead& head);
    // The lines of one file that the metafile lacks, written into it; false when a write
    // failed.
    bool ApplyCorrectionLines(ConvStream& in, ConvStream& meta, METAINDEX& index,
                              const CorrectionHead& head, bool fromCorrectionFile,
                              const std::string& file);
    int CompileCorrection(std::string_view reportPath, std::int32_t block,
                          const std::optional<std::string>& second);
    void ReportWriteFailure(ConvStream& out);
    // Writes what is buffered; a failure is reported like one of PutByte.
    bool FlushChecked(ConvStream& out);
    void RequestExit(int code) {
        if (exitCode_ < 0) exitCode_ = code;
    }
    void EndAtOnce(int code) {
        RequestExit(code);
        endedAtOnce_ = true;
    }

    // The register after 2, 4, 6 and 8 (and 64) steps over zero bytes, by its high and low
    // byte: the CRC is linear, so eight bytes cost one step of lookups.
    std::array<std::array<std::uint16_t, 256>, 4> aheadHigh_{};
    std::array<std::array<std::uint16_t, 256>, 4> aheadLow_{};
    std::array<std::uint16_t, 256> ahead64High_{};
    std::array<std::uint16_t, 256> ahead64Low_{};

    void Reported(std::string_view text) {
        std::string shown = ShownText(text);
        if (!shown.empty()) lastReport_ = std::move(shown);
    }

    ConverterHost& host_;
    std::string lastReport_;
    // The metafile this run's decoding created, while its part files are still there.
    std::string madeMetafile_;
    int exitCode_ = -1;
    bool endedAtOnce_ = false;
};

}  // namespace qim
