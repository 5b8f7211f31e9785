#include "forwarder/fwd_header_list.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "common/index_file.h"
#include "common/msg_files.h"
#include "common/record_bytes.h"
#include "common/settings.h"
#include "common/string_helpers.h"
#include "forwarder/fwd_radio_number.h"
#include "forwarder/fwdwin.h"
#include "platform/dos_path.h"

namespace qim {
namespace {

// The hyphen belongs to a call because of the SSID: a call with "-1" behind it is another station
// than the bare call.
bool IsCallChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

struct Word {
    std::size_t begin;
    std::size_t end;
};

// Gives positions rather than texts, because BuildRecord needs the place where the size word ends.
// "12 B  340" gives 0-2, 3-4 and 6-9, each end being one past the word.
std::vector<Word> BlankWords(std::string_view line) {
    std::vector<Word> words;
    std::size_t at = 0;
    while ((at = line.find_first_not_of(' ', at)) != std::string_view::npos) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        words.push_back({at, end});
        at = end;
    }
    return words;
}

// A line cut short gives a shorter or empty column; substr alone would throw for a start beyond
// the end.
std::string_view Column(std::string_view line, std::size_t from, std::size_t width) {
    return from < line.size() ? line.substr(from, width) : std::string_view();
}

std::string Trimmed(std::string text) {
    TrimTrailing(text);
    return text;
}

std::string LongText(const char* format, std::int32_t value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, static_cast<long>(value));
    return buffer;
}

// Status and mark of a header by the user's criteria, in their order: a later test may
// undo an earlier one.
void Select(const HeaderListSettings& criteria, INDEXREC& record) {
    const std::string to = Trimmed(FieldText(record.To));
    const std::string atBbs = Trimmed(FieldText(record.AtBbs));
    const std::string from = Trimmed(FieldText(record.From));
    const std::string title = Trimmed(FieldText(record.Title));
    // With no own call set, nothing is own, not even a blank field.
    auto isOwn = [&](std::string_view call) {
        return !criteria.BaseCall.empty() && SameIgnoringCase(call, criteria.BaseCall);
    };
    // The word list functions return 0 for a match, as strcmp does.
    char status = MSG_STATUS_LISTED;
    char mark = MSG_MARK_NONE;
    if (WordListEquals(criteria.ReadBbs, atBbs) == 0) status = MSG_STATUS_GET;
    if (WordListEquals(criteria.ReadFrom, from) == 0) status = MSG_STATUS_GET;
    if (WordListStarts(criteria.Prefix, from) == 0) mark = MSG_MARK_COUNTRY;
    // Undoes a "G" from the BBS and sender lists, but the title and addressee lists below can
    // still set it again.
    if (isOwn(from)) {
        mark = MSG_MARK_MINE;
        status = MSG_STATUS_LISTED;
    }
    if (WordListFound(criteria.ReadTitle, title) == 0) status = MSG_STATUS_GET;
    if (WordListEquals(criteria.ReadTo, to) == 0) status = MSG_STATUS_GET;
    if (isOwn(to)) {
        mark = MSG_MARK_MINE;
        status = MSG_STATUS_GET;
    }
    // The lists of unwanted mail have the last word, even over mail to the own call: such a
    // message is only listed, yet keeps MSG_MARK_MINE.
    if (status == MSG_STATUS_GET && (WordListEquals(criteria.NotReadBbs, atBbs) == 0 ||
                                     WordListEquals(criteria.NotReadTo, to) == 0 ||
                                     WordListEquals(criteria.NotReadFrom, from) == 0))
        status = MSG_STATUS_LISTED;
    record.Status = status;
    record.Mark = mark;
}

// The record of header line n; the fixed columns begin right after the blank that ends
// the size word.
INDEXREC BuildRecord(std::string_view line, std::int32_t n, std::string_view type,
                     const Word& sizeWord, std::int64_t now) {
    INDEXREC record;
    record.Number = n;
    record.Kind = type[0];
    // A size that cannot be read becomes 0; the header is kept all the same.
    record.Size =
        ParseRadioNumber(line.substr(sizeWord.begin, sizeWord.end - sizeWord.begin)).value_or(0);
    // If the size word ends at 12, c is 13: To fills 13 to 18, AtBbs starts at 20, From at 27,
    // Date at 34 and the title at 41. The columns are found by position because a field may be
    // blank, which would shift a count of words.
    const std::size_t c = sizeWord.end + 1;
    SetField(record.To, Column(line, c, 6));
    SetField(record.AtBbs, Column(line, c + 7, 6));
    SetField(record.From, Column(line, c + 14, 6));
    SetField(record.Date, Column(line, c + 21, 6));
    std::string title(Column(line, c + 28, 35));
    // On a short line the title column can reach into the line end, which must not get into the
    // record.
    ReplaceChar(title, '\n', ' ');
    ReplaceChar(title, '\r', ' ');
    SetField(record.Title, title);
    const std::time_t seconds = static_cast<std::time_t>(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    SetField(record.RcvDate, RcvDateText(local));
    return record;
}

// The frame's data lines: what follows the engine's monitor header line. That line
// starts with the port ("01:Fm ..."), which would read as a header number.
std::string_view ListDataLines(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) return {};
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    return text.substr(end + 1);
}

}  // namespace

HeaderListSettings ReadHeaderListSettings(const Settings& settings) {
    HeaderListSettings s;
    s.ReadBbs = settings.Text(Key::BbsReadBbs);
    s.ReadTo = settings.Text(Key::BbsReadTo);
    s.ReadFrom = settings.Text(Key::BbsReadFrom);
    s.ReadTitle = settings.Text(Key::BbsReadTitle);
    s.NotReadBbs = settings.Text(Key::BbsNotReadBbs);
    s.NotReadTo = settings.Text(Key::BbsNotReadTo);
    s.NotReadFrom = settings.Text(Key::BbsNotReadFrom);
    s.Prefix = settings.Text(Key::BbsPrefix);
    s.Private = settings.Number(Key::BbsPrivate);
    s.BaseCall = std::string(BaseCall(settings.Text(Key::PacketMyCall)));
    return s;
}

bool IsBbsListFrame(std::string_view text, std::string_view bbsCall) {
    if (bbsCall.empty()) return false;
    // The length 3 is given because the NUL is one of the characters searched for; without it the
    // literal would end there.
    const std::string_view header =
        text.substr(0, text.find_first_of(std::string_view("\r\n\0", 3)));
    // The engine names the source with the line's first "Fm"; whatever follows may be the
    // sender's own text.
    std::size_t at = header.find("Fm ");
    // Passes over an "Fm " that is only the tail of a longer word, such as "xFm ".
    while (at != std::string_view::npos && at > 0 && IsCallChar(header[at - 1]))
        at = header.find("Fm ", at + 1);
    if (at == std::string_view::npos) return false;
    const std::string needle = "Fm " + std::string(bbsCall) + " To FBB";
    const std::size_t after = at + needle.size();
    // What follows "FBB" must not carry the call on, so "FBB-1" is refused. header[after] is read
    // only once the needle has matched, which keeps it inside the text.
    return header.substr(at).starts_with(needle) &&
           (after == header.size() || !IsCallChar(header[after]));
}

bool HeaderList::CaptureBbsList(std::string_view text, ListSession session, HeaderListHost& host) {
    // Frames seen during a session are only shown.
    if (session.State != FWD_STATE_IDLE) return false;
    session.NextSync = session.Now + kListSyncEveryS;
    {
        platform::DosFile file = platform::OpenDosFile(BBS_NEW_PATH, "wb");
        if (!file) return false;
        const std::string_view body = ListDataLines(text);
        // A frame of its header line alone has no bytes to write.
        const bool written =
            (body.empty() || std::fwrite(body.data(), 1, body.size(), file.get()) == body.size()) &&
            std::fputc('\n', file.get()) != EOF;
        if (std::fclose(file.release()) != 0 || !written) {
            // Nothing is parsed from it; the next list frame writes it anew.
            (void)platform::RemoveFile(BBS_NEW_PATH);
            return false;
        }
    }
    const ListParse parse = ParseBbsList(session, host);
    switch (parse.result) {
        case 0:
            if (session.NextConnect >= session.Now &&
                session.NextConnect <= session.Now + kListConnectSoonS)
                session.NextConnect = session.Now + kListConnectSoonS;
            break;
        case 1:
            session.ReadsPending = 1;
            session.NextConnect = session.Now + kListConnectSoonS;
            break;
        default:
            session.NextSync = session.Now;
            // A header marked before the gap must not wait for the idle connect.
            if (parse.marked) {
                session.ReadsPending = 1;
                session.NextConnect = session.Now + kListConnectSoonS;
            }
            break;
    }
    return true;
}

ListParse HeaderList::ParseBbsList(ListSession session, HeaderListHost& host) {
    ListParse parse;
    platform::DosFile file = platform::OpenDosFile(BBS_NEW_PATH, "rb");
    IndexFile index;
    if (!file || !index.Open(RCV_INDEX_PATH)) {
        host.ShowMessage(text::kListFileErrorText, text::kListFileErrorCaption, BoxIcon::Stop,
                         BoxButtons::OkCancel);
        return parse;
    }
    const std::string& baseCall = Criteria.BaseCall;
    // A header that stays low would make every later line look like a gap, and the list
    // would be asked for again and again: the failure is shown and the parse stops.
    const auto headerFailed = [&] {
        host.ShowMessage(text::kListFileErrorText, text::kListFileErrorCaption, BoxIcon::Stop,
                         BoxButtons::OkCancel);
    };
    std::string line;
    while (ReadTextLine(line, kListLineMax, file.get()) != 0) {
        const std::optional<std::int32_t> number = ParseRadioNumber(line);
        if (!number || *number <= 0) continue;
        const std::int32_t n = *number;
        const std::vector<Word> words = BlankWords(line);
        if (words.size() < 2) break;
        auto wordText = [&](std::size_t i) {
            return std::string_view(line).substr(words[i].begin, words[i].end - words[i].begin);
        };
        const std::string_view type = wordText(1);
        if (type[0] == '/') {
            if (words.size() < 3) break;
            if (!baseCall.empty() && StartsIgnoringCase(wordText(2), baseCall))
                session.BbsEnabled = 0;
            parse.result = 0;
            break;
        }
        if (type.starts_with("!!")) {
            if (LastListed < n) {
                session.NextSync = session.Now;
                session.NextConnect += kListConnectSoonS;
            } else if (LastListed == n) {
                host.SetStatusText(text::kStatusListInSync);
            }
            continue;
        }
        if (type[0] == '!') {
            if (words.size() < 3) break;
            // The call or a beginning of it; an SSID makes it longer than the base call.
            const std::string_view call = wordText(2);
            if (call.size() <= baseCall.size() && StartsIgnoringCase(baseCall, call)) {
                LastListed = n;
                if (!index.WriteHeader(n)) {
                    headerFailed();
                    break;
                }
            }
            continue;
        }
        if (const std::optional<std::int32_t> held = index.ReadHeader()) LastListed = *held;
        const std::int64_t expected = static_cast<std::int64_t>(LastListed) + 1;
        if (expected < n) {
            parse.result = 2;
            break;
        }
        if (expected > n) continue;
        // The record goes in before the header says it is known: a crash between the two
        // leaves a record the next list brings again, never a number with no record.
        auto raiseHeader = [&] {
            LastListed = n;
            if (index.WriteHeader(n)) return true;
            headerFailed();
            return false;
        };
        if (type[0] == '#') {
            if (!raiseHeader()) break;
            continue;
        }
        if (words.size() < 3) break;
        INDEXREC record = BuildRecord(line, n, type, words[2], session.Now);
        Select(Criteria, record);
        if (Criteria.Private != 0 && record.Kind == 'P' && record.Mark != MSG_MARK_MINE) {
            if (!raiseHeader()) break;
            continue;
        }
        host.SetStatusText(LongText(text::kStatusListMsgFormat, n));
        // Appended before a crash that kept the header back: taken as it stands.
        const std::size_t count = index.RecordCount();
        const std::optional<INDEXREC> last =
            count > 0 ? index.ReadAt(IndexRecordOffset(count - 1)) : std::nullopt;
        const bool held = last && last->Number == n;
        if (held) record = *last;
        if (!held && !index.Append(record)) {
            // The header stays, so the next request asks for this header again.
            host.ShowMessage(text::kListFileErrorText, text::kListFileErrorCaption, BoxIcon::Stop,
                             BoxButtons::OkCancel);
            break;
        }
        // The record is in; the window learns of it even when the header could not follow.
        const bool raised = raiseHeader();
        host.PostListUpdate(LISTUPDATE_NEW, n);
        if (!raised) break;
        if (record.Status == MSG_STATUS_GET) {
            parse.result = 1;
            parse.marked = true;
        }
    }
    file.reset();
    index.Close();
    // Parsed; the next list frame writes it anew in any case.
    (void)platform::RemoveFile(BBS_NEW_PATH);
    return parse;
}

// The check value is the sum of the number's four bytes, cut to eight bits: 70000 is 0x00011170,
// so 0x70 + 0x11 + 0x01 + 0x00 = 0x82.
std::string SyncRequestText(std::int32_t number) {
    const auto bits = static_cast<std::uint32_t>(number);
    const std::uint32_t sum =
        ((bits & 0xFF) + ((bits >> 8) & 0xFF) + ((bits >> 16) & 0xFF) + (bits >> 24)) & 0xFF;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, text::kSyncRequestFormat, static_cast<unsigned long>(bits),
                  static_cast<unsigned long>(sum));
    return buffer;
}

void HeaderList::SendSyncRequest(int connectMode, HeaderListHost& host) {
    // Used only when the index cannot be opened or gives no number.
    std::int32_t number = LastListed;
    IndexFile index;
    if (index.Open(RCV_INDEX_PATH)) {
        if (const std::optional<std::int32_t> held = index.ReadHeader()) number = *held;
    }
    index.Close();
    const std::string request = SyncRequestText(number);
    host.SetStatusText(LongText(text::kStatusAskSyncFormat, number));
    // Through the digipeaters the request goes out with its NUL counted.
    if (connectMode != 0)
        host.SendFrame(std::nullopt, std::string_view(request.c_str(), request.size() + 1),
                       ENGREC_UNPROTO_VIA);
    else
        host.SendFrame(std::nullopt, request, ENGREC_UNPROTO);
}

}  // namespace qim
