/*
 * Keeps rows_ in step with the records of the index file and runs the send commands on them. A
 * command fills header_, has Prepare build the outgoing message from a text file, then calls
 * QueueMsg, which appends the record and gives it a row through AppendNew. A 7PLUS send takes two
 * calls: Send7Plus saves the header and starts the converter, and Queue7PlusParts later picks both
 * up. Each row holds its record's file offset, and reads and writes go by that offset. Open has to
 * come first, since the rows and the queueing work on index_.
 */
#include "lister/send_list.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "common/msg_counter.h"
#include "common/msg_files.h"
#include "common/record_bytes.h"
#include "common/string_helpers.h"
#include "lister/lister_texts.h"
#include "lister/message_commands.h"
#include "lister/send_queue.h"
#include "lister/send_texts.h"
#include "platform/dos_path.h"
#include "platform/process.h"

namespace qim {
namespace {

// The format puts at most 255 parts in a list.
constexpr int kMaxSevenPlusParts = 255;
// The first line of the converter's list is read up to this length.
constexpr int kListLineMax = 253;

// "%s\send\%ld.%s" of the current directory, as the programs started on it want it.
std::string FullPath(std::string_view dosPath) {
    return platform::AbsolutePath(platform::MapPath(dosPath));
}

}  // namespace

// Only the part from the last dot on counts, and it has to be .TXT as a whole: "notes.txt" is
// text, while "notes.txt.gz" and a name with no dot are binary. SendFile uses the result as the
// dialog's first choice, which the user may change.
SendKind SendKindFor(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const bool text = dot != std::string_view::npos &&
                      path.find_first_of("\\/", dot) == std::string_view::npos &&
                      SameIgnoringCase(path.substr(dot), ".TXT");
    return text ? SEND_KIND_TEXT : SEND_KIND_BINARY;
}

std::string NewDraftPath(std::int32_t number) {
    return "SEND\\" + std::to_string(number) + ".TXT";
}

// The part number is written as two lower-case hex digits, so with base "PHOTO" and 20 parts, part
// 10 gives "PHOTO.P0a" and part 16 "PHOTO.P10". A base passed by PlainBaseName has at most 8
// characters, so the buffer has room to spare; snprintf would cut a longer one.
std::string SevenPlusPartName(std::string_view base, int part, int count) {
    char name[32];
    if (count == 1)
        std::snprintf(name, sizeof name, "%.*s.7pl", static_cast<int>(base.size()), base.data());
    else
        std::snprintf(name, sizeof name, "%.*s.P%2.2x", static_cast<int>(base.size()), base.data(),
                      static_cast<unsigned>(part));
    return name;
}

// Takes "3 PHOTO\r\n" apart into count 3 and base "PHOTO". The line must start with the digits: a
// leading blank leaves the count empty and the line is refused, as is a count with no word behind
// it.
std::optional<SevenPlusList> ParseSevenPlusList(std::string_view line) {
    const std::size_t blank = line.find(' ');
    const std::string_view count = line.substr(0, blank);
    if (blank == std::string_view::npos || count.empty() ||
        count.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    SevenPlusList list;
    for (const char digit : count) {
        list.count = list.count * 10 + (digit - '0');
        // Checked after each digit, so a long run of digits cannot overflow the int: the value
        // before a new digit is at most 255, and the next one at most 2559 when it is refused.
        if (list.count > kMaxSevenPlusParts) return std::nullopt;
    }
    if (list.count < 1) return std::nullopt;
    const std::size_t start = line.find_first_not_of(' ', blank);
    if (start == std::string_view::npos) return std::nullopt;
    // When no blank, CR or LF follows the word, find_first_of gives npos and substr simply takes
    // the rest of the line.
    list.base = std::string(line.substr(start, line.find_first_of(" \r\n", start) - start));
    if (!PlainBaseName(list.base)) return std::nullopt;
    return list;
}

// The base becomes part of file names that are opened from the current directory, so anything that
// could lead to another folder or drive is refused. A single dot is allowed: "a.b" passes, "a..b"
// does not.
bool PlainBaseName(std::string_view base) {
    return !base.empty() && base.size() <= 8 &&
           base.find_first_of("/\\:") == std::string_view::npos &&
           base.find("..") == std::string_view::npos;
}

bool SendList::Open() {
    const bool opened = index_.Open(SEND_INDEX_PATH) ||
                        (EnsureIndexFile(SEND_INDEX_PATH) && index_.Open(SEND_INDEX_PATH));
    // A counter that cannot be made is told when a message draws its number.
    (void)EnsureMsgCounter(MSG_COUNTER_START_LISTER);
    // Runs even when the index did not open: FillList then counts no records and leaves an empty
    // list.
    FillList();
    return opened;
}

// The blanks on the left make text order agree with number order: "      99" sorts below "
// 100" because a blank comes before '1'. InsertRecord relies on this for numbers of up to eight
// digits.
std::string SendList::RowText(int row) const {
    char text[16];
    std::snprintf(text, sizeof text, "%8ld", static_cast<long>(RowNumber(row)));
    return text;
}

std::int32_t SendList::RowNumber(int row) const {
    // at() throws for a row out of range, and -1 becomes a huge index and throws too. ReadRecord
    // and WriteRecord therefore test the row before they ask for its offset.
    return rows_.at(static_cast<std::size_t>(row)).number;
}

int SendList::RowImage(int row) const {
    return rows_.at(static_cast<std::size_t>(row)).image;
}

std::int64_t SendList::ItemOffset(int row) const {
    return rows_.at(static_cast<std::size_t>(row)).offset;
}

std::optional<INDEXREC> SendList::ReadRecord(int row) const {
    if (row < 0 || row >= RowCount()) return std::nullopt;
    return index_.ReadAt(ItemOffset(row));
}

bool SendList::WriteRecord(int row, const INDEXREC& record) {
    // The file is written first, so after a failed write the row still shows what it showed
    // before.
    if (row < 0 || row >= RowCount() || !index_.WriteAt(ItemOffset(row), record)) return false;
    Row& shown = rows_[static_cast<std::size_t>(row)];
    // The row is not moved, so the record has to keep its number for the list to stay in order;
    // SetKilled changes only the status.
    shown.number = record.Number;
    shown.image = static_cast<std::int8_t>(StatusImageIndex(record.Status));
    if (view_ != nullptr) view_->RowChanged(row);
    return true;
}

int SendList::RowOfOffset(std::int64_t offset) const {
    for (int row = 0; row < RowCount(); ++row)
        if (ItemOffset(row) == offset) return row;
    return -1;
}

// With rows 12, 10, 10, a new 11 goes to row 1 and another 10 to row 3, the end. The view hears
// the position before the vector changes and the end of the insertion after it, so the two calls
// must stay around the insert.
int SendList::InsertRecord(std::int64_t offset, const INDEXREC& record) {
    const Row added{offset, record.Number,
                    static_cast<std::int8_t>(StatusImageIndex(record.Status))};
    char text[16];
    std::snprintf(text, sizeof text, "%8ld", static_cast<long>(record.Number));
    // Descending by the row text; a row of the same text goes below those there.
    int row = 0;
    while (row < RowCount() && RowText(row) >= text) ++row;
    if (view_ != nullptr) view_->BeforeInsert(row);
    rows_.insert(rows_.begin() + row, added);
    if (view_ != nullptr) view_->AfterInsert();
    return row;
}

void SendList::FillList() {
    if (view_ != nullptr) view_->BeforeReset();
    // The view is set aside so that InsertRecord sends no insert calls in the middle of the reset.
    // It must be back before AfterReset, or the window would never hear that the reset ended.
    SendListRows* view = std::exchange(view_, nullptr);
    rows_.clear();
    // The whole index counts as shown from here on, so AppendNew continues behind it. A record
    // that cannot be read below gets no row but is still counted.
    shownRecords_ = index_.IsOpen() ? index_.RecordCount() : 0;
    // The test comes before the decrement, so three records are visited as 2, 1, 0 and an empty
    // index not at all, without the unsigned index wrapping inside the loop. Going backwards puts
    // the later of two records with the same number on top.
    for (std::size_t i = shownRecords_; i-- > 0;) {
        const std::int64_t offset = IndexRecordOffset(i);
        if (const auto record = index_.ReadAt(offset)) InsertRecord(offset, *record);
    }
    view_ = view;
    if (view_ != nullptr) view_->AfterReset();
}

std::optional<std::int32_t> SendList::QueueMsg(std::string_view textPath, const OUTHEADER& header) {
    const auto queued = QueueMsgFiles(index_, textPath, header, context_.clock);
    if (!queued) {
        // Tells the command under way that the user has already seen a box, so SendFile and
        // Queue7PlusParts do not add a second one.
        queueFailed_ = true;
        Show(send_text::kFileError, send_text::kCaptionSendsList, BoxIcon::Stop);
        return std::nullopt;
    }
    AppendNew();
    return queued->number;
}

// The member itself is the loop counter: with 5 records shown and 7 in the index, records 5 and 6
// get rows and the next call starts at 7. A closed index counts 0 and adds nothing.
void SendList::AppendNew() {
    const std::size_t count = index_.IsOpen() ? index_.RecordCount() : 0;
    for (; shownRecords_ < count; ++shownRecords_) {
        const std::int64_t offset = IndexRecordOffset(shownRecords_);
        if (const auto record = index_.ReadAt(offset)) InsertRecord(offset, *record);
    }
}

void SendList::RefreshMsg(std::int32_t number) {
    AppendNew();
    for (int row = 0; row < RowCount(); ++row) {
        if (RowNumber(row) != number) continue;
        const auto record = index_.ReadAt(ItemOffset(row));
        // A record that cannot be read leaves its row with the old image, and the search goes on
        // because several rows may carry the number.
        if (!record) continue;
        rows_[static_cast<std::size_t>(row)].image =
            static_cast<std::int8_t>(StatusImageIndex(record->Status));
        if (view_ != nullptr) view_->RowChanged(row);
    }
}

void SendList::Show(std::string_view text, std::string_view caption, BoxIcon icon) {
    context_.dialogs.ShowMessage(text, caption, icon);
}

bool SendList::Prepare(std::string_view textPath) {
    return PrepareOutgoingMsg(
        textPath, header_,
        {context_.settings, context_.progress, context_.dialogs, context_.clock});
}

void SendList::Queue7PlusParts() {
    // The converter tells of every run it makes; only a send started here leaves its
    // header waiting. Any other run is none of the send list's business.
    if (!platform::FileExists(SEVENPLUS_HEADER_PATH)) return;
    const auto kept = platform::ReadWholeFile(SEVENPLUS_HEADER_PATH);
    // This run's parts are queued either way; Send7Plus writes the header anew.
    (void)platform::RemoveFile(SEVENPLUS_HEADER_PATH);
    // A header of the wrong size is not decoded. The error waits until the list has been read and
    // removed as well, so that neither file is left from this run.
    const bool whole = kept && kept->size() == OUTHEADER_SIZE;
    if (whole) {
        std::array<std::uint8_t, OUTHEADER_SIZE> bytes{};
        std::copy(kept->begin(), kept->end(), bytes.begin());
        header_ = DeserializeOutHeader(bytes);
    }

    const std::optional<std::string> listed = platform::ReadWholeFile(SEVENPLUS_LIST_PATH);
    // The view points into `listed`, which must therefore live until the line has been read.
    const std::string_view listText = listed ? std::string_view(*listed) : std::string_view();
    TextByteSource source(listText);
    std::string line;
    if (!listed || ReadTextLine(line, kListLineMax, source) != 1) {
        Show(send_text::kConverterFailed, lister_text::kCaptionQimbbs, BoxIcon::Stop);
        return;
    }
    // Read already; Send7Plus makes sure it is gone before the next run.
    (void)platform::RemoveFile(SEVENPLUS_LIST_PATH);
    const auto parts = ParseSevenPlusList(line);
    if (!whole || !parts) {
        Show(send_text::kConverterFailed, lister_text::kCaptionQimbbs, BoxIcon::Stop);
        return;
    }
    queueFailed_ = false;
    int queued = 0;
    for (int part = 1; part <= parts->count; ++part) {
        const std::string name = SevenPlusPartName(parts->base, part, parts->count);
        // Each part is a message of its own with the part's file name as title, and the same name
        // is the path of its text. The title must be set before Prepare, which works from header_.
        SetField(header_.Title, name);
        if (!Prepare(name)) continue;
        // A send list that cannot record one part records none of the rest either.
        if (!QueueMsg(name, header_)) break;
        ++queued;
    }
    // If Prepare refuses all parts, this is the only box the user gets. If recording the first
    // part failed, QueueMsg has shown its own box and the flag keeps this one away.
    if (queued == 0 && !queueFailed_)
        Show(send_text::kInvalidHeader, lister_text::kCaptionQimbbs, BoxIcon::Information);
}

// Only starts the run and queues nothing; the parts get their rows when Queue7PlusParts is called
// after the converter has finished.
void SendList::Send7Plus(const std::string& path) {
    // A list left by a run of someone else's must not pass for this run's.
    if (!platform::RemoveFile(SEVENPLUS_LIST_PATH)) {
        Show(send_text::kFileError, send_text::kCaptionSendsList, BoxIcon::Stop);
        return;
    }
    std::array<std::uint8_t, OUTHEADER_SIZE> bytes{};
    SerializeOutHeader(header_, bytes);
    // The header waits before the converter starts, so that its end finds it.
    if (!platform::ReplaceWholeFile(SEVENPLUS_HEADER_PATH, bytes)) {
        Show(send_text::kFileError, send_text::kCaptionSendsList, BoxIcon::Stop);
        return;
    }
    if (!context_.host.StartProgram(std::string(SEVENPLUS_PROGRAM), {path, "-#"})) {
        // The send fails either way; a header that stays is replaced by the next send.
        (void)platform::RemoveFile(SEVENPLUS_HEADER_PATH);
        Show(send_text::kConverterNotFound, lister_text::kCaptionQimbbs, BoxIcon::Stop);
    }
}

void SendList::SendFile(const std::string& path) {
    SendKind kind = SendKindFor(path);
    if (!context_.host.RunSendDialog(path, header_, kind)) return;
    context_.host.SetWaitCursor(true);
    FillSenderCalls(header_, context_.settings, Place::Send);
    // Cleared for each send, because the binary case reads it afterwards and a failure left from
    // an earlier command would hide the box.
    queueFailed_ = false;
    switch (kind) {
        case SEND_KIND_TEXT:
            // The forwarder is told only of a message the send list holds.
            if (!Prepare(path))
                Show(send_text::kInvalidHeader, send_text::kCaptionText, BoxIcon::Information);
            else if (QueueMsg(path, header_))
                context_.host.PostReadNow();
            break;
        case SEND_KIND_BINARY:
            if (context_.host.SendBinaryFile(path, header_))
                context_.host.PostReadNow();
            else if (!queueFailed_)  // a part not recorded has had its box
                Show(send_text::kInvalidHeader, send_text::kCaptionFileQim, BoxIcon::Information);
            break;
        case SEND_KIND_7PLUS:
            Send7Plus(path);
            break;
    }
    // All cases break to this point; a return from inside the switch would leave the wait cursor
    // on.
    context_.host.SetWaitCursor(false);
}

// Only these three fields are emptied; the rest of header_ still holds the values of the last send
// when the dialog opens.
void SendList::CmWriteMsg() {
    SetField(header_.Title, "");
    SetField(header_.AtBbs, "");
    SetField(header_.To, "");
    std::string draft;
    if (const auto last = ReadMsgCounter()) {
        // The counter is only read here, not advanced: if it holds 10, the draft is SEND\11.TXT,
        // and cancelling the dialog uses up no number.
        draft = NewDraftPath(*last + 1);
    } else {
        Show(lister_text::kNoCounter, lister_text::kCaptionQimbbs, BoxIcon::Stop);
        draft = FALLBACK_DRAFT_PATH;
    }
    if (!context_.host.RunComposeDialog(draft, header_)) return;
    context_.host.SetWaitCursor(true);
    FillSenderCalls(header_, context_.settings, Place::Send);
    if (Prepare(draft)) {
        context_.host.SetWaitCursor(false);
        if (QueueMsg(draft, header_)) context_.host.PostReadNow();
    } else {
        Show(lister_text::kInvalidHeader, lister_text::kCaptionQimbbs, BoxIcon::Information);
        context_.host.SetWaitCursor(false);
    }
}

// Shows the box for both failures itself, so a caller that gets nothing just returns.
std::optional<INDEXREC> SendList::SelectedRecord(int row) {
    if (row < 0 || row >= RowCount()) {
        Show(lister_text::kNoMsgSelected, send_text::kCaptionSendMsgsList, BoxIcon::Stop);
        return std::nullopt;
    }
    auto record = ReadRecord(row);
    if (!record) Show(send_text::kFileError, send_text::kCaptionSendsList, BoxIcon::Stop);
    return record;
}

void SendList::CmReadMsg(int row) {
    const auto record = SelectedRecord(row);
    if (!record) return;
    // Parts of a binary file carry such titles and are not opened in the editor; the command ends
    // without a box.
    if (StartsIgnoringCase(FieldText(record->Title), "QIM#")) return;
    const std::string copy = SendCopyPath(record->Number);
    if (!platform::FileExists(copy)) {
        Show(lister_text::kMsgDoesntExist, send_text::kCaptionSendsList, BoxIcon::Stop);
        return;
    }
    if (const auto start = platform::CommandLineStart(context_.settings.Text(Key::BbsReadEditor),
                                                      {FullPath(copy)}))
        context_.host.StartProgram(start->program, start->args);
}

// Killing keeps the record in the index and only rewrites it in place, so the offsets held by the
// other rows stay valid.
void SendList::SetKilled(int row, INDEXREC& record) {
    record.Status = MSG_STATUS_KILLED;
    WriteRecord(row, record);
}

// What is on disk decides the case: an outgoing file means the message still waits, a plain copy
// alone means nothing is waiting, and neither leaves only the record to mark.
void SendList::CmKillMsg(int row) {
    auto record = SelectedRecord(row);
    if (!record) return;
    const std::string out = OutFilePath(record->Number);
    const std::string copy = SendCopyPath(record->Number);
    const std::string forwarded = ForwardedOutPath(out);
    if (platform::FileExists(out)) {
        // Still waiting for the forwarder: the send is withdrawn.
        context_.host.Beep();
        if (!context_.host.AskOkCancel(send_text::kPostpone, send_text::kCaptionSendBox,
                                       BoxIcon::Exclamation))
            return;
        // An outgoing file that stays is still uploaded: the send is not withdrawn.
        if (!platform::RemoveFile(out)) {
            Show(send_text::kFileError, send_text::kCaptionSendsList, BoxIcon::Stop);
            return;
        }
        SetKilled(row, *record);
        // With the .out gone nothing is sent; the rest are copies no one uploads.
        (void)platform::RemoveFile(copy);
        (void)platform::RemoveFile(forwarded);
    } else if (platform::FileExists(copy)) {
        if (context_.host.AskKill(lister_text::KillQuestion(record->Number)) == KILL_CANCEL) return;
        // No .out is waiting, so nothing is sent whatever of these stays.
        (void)platform::RemoveFile(copy);
        SetKilled(row, *record);
        (void)platform::RemoveFile(out);
        (void)platform::RemoveFile(forwarded);
    } else {
        Show(lister_text::kMsgNotExists, lister_text::kCaptionQimbbs, BoxIcon::Information);
        // A record already marked is not written again.
        if (record->Status != MSG_STATUS_KILLED) SetKilled(row, *record);
    }
}

}  // namespace qim
