// The converter's command line: names and options, and the one operation the first
// name's extension chooses.
#include <memory>
#include <new>
#include <vector>

#include "sevenplus/conv_file.h"
#include "sevenplus/converter_window.h"

namespace qim {
namespace {

// A joined command text: tokens separated by blanks, without quoting.
std::vector<std::string> SplitTokens(std::string_view line) {
    std::vector<std::string> tokens;
    std::size_t i = 0;
    // Only the blank separates, so a tab stays inside its token. Runs of blanks and blanks at
    // either end add nothing, because a token is kept only when i moved past start.
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) tokens.emplace_back(line.substr(start, i - start));
    }
    return tokens;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

// Works in two passes: the scan turns the words into locals and member settings, then the first
// name and those settings choose a single operation, whose result lands in Status. A version query
// or a missing name returns before the second pass.
void TConverterWindow::ProcessCommandLine() {
    std::optional<std::string> first, second, topBottom;
    std::int32_t block = kDefaultBlock;
    std::int16_t partNumber = 0;
    bool fromParts = false, join = false, extract = false;
    // EndLine is a member, so it is cleared here to keep a value from an earlier call out. The
    // member flags below are only ever switched on.
    EndLine.reset();

    // Words from Args are taken as they are and may contain blanks; CmdLine cannot express such a
    // name.
    const std::vector<std::string> tokens = Args ? *Args : SplitTokens(CmdLine);
    for (std::size_t at = 0; at < tokens.size(); ++at) {
        std::string_view token = tokens[at];
        // An empty word of an argument vector names nothing; it can only be a value.
        if (token.empty()) continue;
        // The first two words without a dash become the names. A third falls through to the option
        // tests and matches none, since they all begin with a dash.
        if (token[0] != '-') {
            if (!first) {
                first = std::string(token);
                continue;
            }
            if (!second) {
                second = std::string(token);
                continue;
            }
        }
        // An option with a value takes the next token, whatever it is, and that value is
        // what the later options are compared with.
        bool scanEnds = false;
        // Because token becomes the value, the order of the tests below matters. With "-S -SP 10",
        // -S takes "-SP" as its value, the next test then matches it and takes 10, and block ends
        // as 50010.
        auto takeValue = [&](auto withValue, auto withoutValue) {
            if (at + 1 >= tokens.size()) {
                withoutValue();
                scanEnds = true;
                return;
            }
            token = tokens[++at];
            withValue(std::string(token));
        };
        if (SameIgnoringCase(token, "-S")) {
            takeValue(
                [&](const std::string& v) {
                    // A value of 10 gives 620. The product is formed in 64 bits and then cut to
                    // 32.
                    block =
                        static_cast<std::int32_t>(static_cast<std::int64_t>(ParseDecimal(v)) * 62);
                },
                [&] { block = kMaxBlock; });
        }
        if (!scanEnds && SameIgnoringCase(token, "-SP")) {
            takeValue(
                [&](const std::string& v) {
                    block = static_cast<std::int32_t>(static_cast<std::int64_t>(ParseDecimal(v)) +
                                                      50000);
                },
                [&] { block = 0; });
        }
        if (!scanEnds && SameIgnoringCase(token, "-SB")) {
            // The division drops the remainder: 10000 / 71 is 140, less 2 is 138, times 62 gives
            // 8556. Without a value, block stays as it was.
            takeValue([&](const std::string& v) { block = (ParseDecimal(v) / 71 - 2) * 62; },
                      [] {});
        }
        if (!scanEnds && SameIgnoringCase(token, "-R")) {
            takeValue(
                [&](const std::string& v) {
                    // Only the low 16 bits are kept.
                    partNumber = static_cast<std::int16_t>(ParseDecimal(v));
                },
                [] {});
        }
        if (!scanEnds && SameIgnoringCase(token, "-TB")) {
            takeValue([&](const std::string& v) { topBottom = v; }, [] {});
        }
        if (!scanEnds && SameIgnoringCase(token, "-T")) {
            takeValue([&](const std::string& v) { EndLine = v; }, [] {});
        }
        if (scanEnds) break;
        if (SameIgnoringCase(token, "-#")) WriteFileList = 1;
        if (SameIgnoringCase(token, "-C")) fromParts = true;
        if (SameIgnoringCase(token, "-K")) KillObsolete = 1;
        if (SameIgnoringCase(token, "-F")) Force = 1;
        if (SameIgnoringCase(token, "-J")) join = true;
        if (SameIgnoringCase(token, "-P")) Eol.assign(1, '\r');
        if (SameIgnoringCase(token, "-X")) extract = true;
        // Ends the scan at once: names are ignored and no operation runs, though options already
        // read have set their members.
        if (SameIgnoringCase(token, "-VMAJOR")) {
            Status = CNV_VERSION_MAJOR;
            return;
        }
        if (SameIgnoringCase(token, "-VMINOR")) {
            Status = CNV_VERSION_MINOR;
            return;
        }
        if (SameIgnoringCase(token, "-Y")) AssumeYes = 1;
    }

    if (!first) {
        Status = CNV_OK;
        return;
    }
    {
        // The block is only tried for and is released at the closing brace. The nothrow form
        // yields null, which makes the test below possible.
        std::unique_ptr<char[]> probe(new (std::nothrow) char[32768]);
        if (!probe) {
            EndAtOnce(CNV_EXIT_NO_MEMORY);
            return;
        }
    }
    BufSize = 16384;
    BuildCrcTable();
    BuildDecodeTable();
    BuildCodeTable();

    const std::string& name = *first;
    const PathParts parts = SplitPath(name);
    const std::string& ext = parts.ext;
    const bool hasDot = !ext.empty();
    // A prefix match that includes the dot: ".7planet" counts as ".7pl".
    auto extIs = [&](std::string_view prefix) {
        return ext.size() >= 4 && StartsIgnoringCase(ext, prefix);
    };
    // Besides ".cor", a "c" followed by two hex digits counts, so ".c0f" and also ".cab" match,
    // but ".cpp" does not. The length test comes first to keep the indexes valid.
    const bool correctionExt =
        extIs(".cor") || (ext.size() >= 4 && (ext[1] == 'c' || ext[1] == 'C') &&
                          IsHexDigit(ext[2]) && IsHexDigit(ext[3]));
    // The order sets the precedence: -X beats -J, and both beat the extension. -C counts only for
    // a name with an extension.
    if (extract) {
        Status = Extract(name, second);
    } else if (join) {
        Status = JoinErrorReports(name, second);
    } else if (hasDot && fromParts) {
        Status = Correct(name, 0);
    } else if (correctionExt) {
        Status = Correct(name, 1);
    } else if (extIs(".7pl") || extIs(".p01")) {
        Status = DecodeAndCorrect(name);
    } else if (extIs(".7mf")) {
        Status = RecreateErrorReport(name);
    } else if (hasDot || ProbeFile(name) == 0) {
        // Any extension not matched above leads here, without a probe. A bare name is encoded only
        // when ProbeFile returns 0, and is otherwise decoded.
        Status = Encode(name, block, second, partNumber, topBottom);
    } else {
        Status = DecodeAndCorrect(name);
    }
}

}  // namespace qim
