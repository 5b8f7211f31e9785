#include "lister/outgoing_message.h"

#include <array>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "common/block_stream.h"
#include "common/lzhuf.h"
#include "common/msg_counter.h"
#include "common/msg_files.h"
#include "common/record_bytes.h"
#include "common/string_helpers.h"
#include "lister/date_texts.h"
#include "lister/lister_texts.h"
#include "platform/codepage.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace qim {
namespace {

using File = platform::DosFile;

// Copies the rest of `input` in pieces of `piece` bytes.
bool CopyStream(std::FILE* output, std::FILE* input, std::size_t piece) {
    // The piece must be above zero, since the loop ends only on a read shorter than the buffer.
    std::vector<char> buffer(piece);
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), input);
        if (n > 0 && std::fwrite(buffer.data(), 1, n, output) != n) return false;
        // A short read means end of file or an error, and ferror tells them apart. An input of
        // exactly 490 bytes copied in pieces of 490 takes a second read, which returns 0 and ends
        // the loop.
        if (n < buffer.size()) return std::ferror(input) == 0;
    }
}

// Stops at the first NUL, so the bytes behind it stay as they are; a field filled to its last byte
// has no NUL and is converted whole.
template <std::size_t N>
void UpperCaseField(std::array<char, N>& field) {
    for (char& c : field) {
        if (c == '\0') break;
        c = UpperAscii(c);
    }
}

// The first run of characters other than '-': the call without its SSID.
std::string FirstCallRun(std::string_view call) {
    const std::size_t start = call.find_first_not_of('-');
    if (start == std::string_view::npos) return {};
    const std::size_t end = call.find('-', start);
    return std::string(call.substr(start, end == std::string_view::npos ? end : end - start));
}

// 0 and 9 do not count: "N0CALL" gives false, "G8ABC" true.
bool HasDigitOneToEight(std::string_view call) {
    return call.find_first_of("12345678") != std::string_view::npos;
}

std::string MidLine(std::string_view from, std::int32_t number, const std::tm& now) {
    const std::string date = MidDateText(now) + " ";
    char line[256];
    // The precision bounds the sender because a string_view need not end in NUL. For "N0CALL" and
    // 123 the line holds "MID N0CALL_123", with a line break before it and two after it.
    std::snprintf(line, sizeof line, "%c%c[QIMwin-95.10] MID %.*s_%ld   Posted at: %s%c%c%c%c", 13,
                  10, static_cast<int>(from.size()), from.data(), static_cast<long>(number),
                  date.c_str(), 13, 10, 13, 10);
    return line;
}

std::span<const std::uint8_t> Bytes(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// A plain file open for reading; nothing for a folder, a device or a FIFO, which open on
// Linux (a FIFO only once a writer comes) and then read as no file.
File OpenPlainFile(std::string_view dosPath) {
    if (platform::IsSpecialFile(dosPath)) return nullptr;
    File file = platform::OpenDosFile(dosPath, "rb");
    if (!file || !platform::IsRegularFile(::fileno(file.get()))) return nullptr;
    return file;
}

// Writes the plain text of the message into send.tmp.
bool WritePlainText(std::string_view textPath, const OUTHEADER& header,
                    const PrepareContext& context) {
    PrepareProgress& progress = context.progress;
    progress.SetStep(lister_text::kStepPutHeader);
    File plain = platform::OpenDosFile(PREPARE_TEXT_PATH, "wb");
    if (!plain) return false;
    const std::string mid =
        MidLine(FieldText(header.From), header.Number, context.clock.LocalNow());
    if (std::fwrite(mid.data(), 1, mid.size(), plain.get()) != mid.size()) return false;

    progress.SetStep(lister_text::kStepPutHeaderFile);
    if (!AppendHeaderFile(plain.get(), context.settings, Key::BbsHeaderFileStart)) return false;

    progress.SetStep(lister_text::kStepPutText);
    progress.SetPosition(15);
    File text = OpenPlainFile(textPath);
    if (!text || !CopyStream(plain.get(), text.get(), 9999)) return false;
    progress.SetPosition(20);

    progress.SetStep(lister_text::kStepPutFooter);
    if (!AppendHeaderFile(plain.get(), context.settings, Key::BbsHeaderFileEnd)) return false;
    progress.SetPosition(25);
    return std::fclose(plain.release()) == 0;
}

// From send.tmp to "send\%ld.out"; the header takes CheckSum and Length.
bool BuildOutFile(OUTHEADER& header, const PrepareContext& context) {
    PrepareProgress& progress = context.progress;
    const std::string compressedPath = CompressedTmpPath(header.Number);
    progress.SetStep(lister_text::kStepCompress);
    if (LzhConvertFile(PREPARE_TEXT_PATH, compressedPath, LZH_MODE_COMPRESS) != LzhResult::Ok)
        return false;
    // A scratch file: the next message writes it anew, and nothing else reads it.
    (void)platform::RemoveFile(PREPARE_TEXT_PATH);
    progress.SetPosition(50);

    progress.SetStep(lister_text::kStepChecksum);
    const auto compressed = platform::ReadWholeFile(compressedPath);
    if (!compressed) return false;
    header.CheckSum = FbbChecksum(Bytes(*compressed));
    progress.SetPosition(70);

    progress.SetStep(lister_text::kStepBuild);
    const std::vector<std::uint8_t> stream =
        BuildBlockStream(FieldText(header.Title), Bytes(*compressed));
    header.Length = static_cast<std::int32_t>(stream.size());
    std::array<std::uint8_t, OUTHEADER_SIZE> head{};
    SerializeOutHeader(header, head);
    progress.SetPosition(80);
    // The forwarder uploads every .out it finds, so the file appears only when complete.
    std::vector<std::uint8_t> out(head.begin(), head.end());
    out.insert(out.end(), stream.begin(), stream.end());
    if (!platform::ReplaceWholeFile(OutFilePath(header.Number), out)) return false;
    progress.SetPosition(90);
    progress.SetPosition(100);
    // The .out stands complete; a compressed scratch copy left over is uploaded by no one.
    (void)platform::RemoveFile(compressedPath);
    return true;
}

}  // namespace

std::string CompressedTmpPath(std::int32_t number) {
    return "send\\" + std::to_string(number) + ".tmp";
}

// The fields are changed even when the result is false. To is tested last, in its converted form.
bool NormaliseOutHeader(OUTHEADER& header) {
    UpperCaseField(header.AtBbs);
    SetField(header.To, platform::AnsiToOem(FieldText(header.To)));
    UpperCaseField(header.To);
    UpperCaseField(header.From);
    const std::string to = FieldText(header.To);
    return !to.empty() && to.front() != ' ';
}

void FillSenderCalls(OUTHEADER& header, const Settings& settings, Place place) {
    const auto call = [&](Key key) {
        std::string run = FirstCallRun(settings.Text(key, place));
        return run.empty() ? FirstCallRun(settings.DefaultText(key, place)) : run;
    };
    const std::string atBbs = FieldText(header.AtBbs);
    if (atBbs.empty() || atBbs.front() == ' ') SetField(header.AtBbs, call(Key::BbsBbsCall));
    SetField(header.From, call(Key::PacketMyCall));
}

void ConfirmPrivate(OUTHEADER& header, ListerDialogs& dialogs) {
    // The tests run from left to right, so the box appears only for type 'P' without such a digit:
    // "SYSOP" is asked about, "G8ABC" is not.
    if (header.Type == 'P' && !HasDigitOneToEight(FieldText(header.To)) &&
        !dialogs.AskYesNo(lister_text::kAskPrivate, lister_text::kCaptionQimbbs,
                          BoxIcon::Information))
        header.Type = 'B';
}

bool AppendHeaderFile(std::FILE* output, const Settings& settings, Key key) {
    // A folder, a device or a FIFO is no header file: nothing to add.
    File input = OpenPlainFile(settings.Text(key));
    if (!input) return true;
    return CopyStream(output, input.get(), 490);
}

// Changes the caller's string in place and returns it: with n = 4, "AB" gets two blanks and
// "ABCDE" becomes "ABCD".
std::string& PadOrCut(std::string& text, std::size_t n) {
    text.resize(n, ' ');
    return text;
}

bool PrepareOutgoingMsg(std::string_view textPath, OUTHEADER& header,
                        const PrepareContext& context) {
    PrepareProgress& progress = context.progress;
    progress.Open();
    progress.SetDetails(lister_text::kDetailsBlank);

    if (!NormaliseOutHeader(header)) {
        progress.Close();
        return false;
    }
    ConfirmPrivate(header, context.dialogs);
    const std::string to = FieldText(header.To);

    progress.SetDetails(std::string(lister_text::kDetailsDestination) + to +
                        std::string(lister_text::kDetailsBbs) + FieldText(header.AtBbs) +
                        std::string(lister_text::kDetailsTitle) + FieldText(header.Title));
    progress.SetPosition(10);
    progress.SetStep(lister_text::kStepPutBid);
    const auto number = NextMsgNumber();
    if (!number) {
        // A counter at its largest value is there; it only has no number left to give.
        const bool full = ReadMsgCounter() == std::numeric_limits<std::int32_t>::max();
        context.dialogs.ShowMessage(full ? lister_text::kCounterFull : lister_text::kNoCounter,
                                    lister_text::kCaptionQimbbs, BoxIcon::Stop);
        progress.Close();
        return false;
    }
    header.Number = *number;

    const bool built = WritePlainText(textPath, header, context) && BuildOutFile(header, context);
    if (!built) {
        // The number stays used: numbers are never given back. The prepare already fails,
        // and the .out is written last, so no file of this run is left to upload.
        (void)platform::RemoveFile(PREPARE_TEXT_PATH);
        (void)platform::RemoveFile(CompressedTmpPath(header.Number));
        (void)platform::RemoveFile(OutFilePath(header.Number));
    }
    progress.Close();
    return built;
}

}  // namespace qim
