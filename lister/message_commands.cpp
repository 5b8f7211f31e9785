/*
 * Carries out the user's commands on selected messages, keeping the message file on disk and the
 * status in its index record in step. A command first refuses an empty selection, then turns rows
 * into record offsets once, and reads each record again from its offset just before acting on it.
 * File parts of binaries go to the part reader instead of the editor. The free functions at the
 * end build the HTML page and the pieces of a reply: quoted draft, file name, title and home BBS.
 */
#include "lister/message_commands.h"

#include <cctype>
#include <filesystem>

#include "common/dialog_texts.h"
#include "common/record_bytes.h"
#include "common/string_helpers.h"
#include "common/window_messages.h"
#include "lister/file_part_line.h"
#include "lister/lister_texts.h"
#include "lister/outgoing_message.h"
#include "lister/reader_pane.h"
#include "platform/codepage.h"
#include "platform/desktop_files.h"
#include "platform/dos_path.h"
#include "platform/process.h"

namespace qim {
namespace {

// Only a view: the text must outlive the span, so do not pass a temporary string that ends before
// the span is used.
std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A message file counts as present when it exists and can be read. A folder or a FIFO
// opens on Linux but reads as no file (and a FIFO's open would wait for a writer).
bool Present(const std::string& path) {
    if (platform::IsSpecialFile(path)) return false;
    platform::DosFile file(std::fopen(path.c_str(), "rb"));
    return file != nullptr;
}

std::string MessagePath(std::int32_t number) {
    return platform::MapPath(MessageFilePath(number));
}

bool IsFilePartTitle(const INDEXREC& record) {
    return StartsIgnoringCase(FieldText(record.Title), FILE_PART_TITLE);
}

}  // namespace

// hosts_ is a copy of the struct, but its members are references: the list and the hosts must
// outlive this object.
MessageCommands::MessageCommands(MessageList& list, const CommandHosts& hosts)
    : list_(list), hosts_(hosts), parts_(list, hosts.settings, hosts.dialogs, hosts.parts) {}

std::vector<std::int64_t> MessageCommands::Offsets(const std::vector<int>& rows) const {
    std::vector<std::int64_t> offsets;
    for (const int row : rows) {
        // The limit counts accepted offsets, not rows looked at: a row out of range is skipped and
        // takes no place among the 190.
        if (static_cast<int>(offsets.size()) == COMMAND_SELECTION_MAX) break;
        if (row >= 0 && row < list_.RowCount()) offsets.push_back(list_.ItemOffset(row));
    }
    return offsets;
}

bool MessageCommands::NoSelection(const std::vector<int>& rows, std::string_view caption) {
    if (!rows.empty()) return false;
    hosts_.dialogs.ShowMessage(lister_text::kNoMsgSelected, caption, BoxIcon::Stop);
    return true;
}

// The record is taken by value, so the caller's copy keeps the old status while the changed one
// goes to the index.
bool MessageCommands::SetStatus(std::int64_t offset, INDEXREC record, char status) {
    record.Status = status;
    return list_.WriteRecordAt(offset, record);
}

void MessageCommands::CmReadMsg(const std::vector<int>& rows) {
    if (NoSelection(rows, lister_text::kCaptionQimwin)) return;
    for (const std::int64_t offset : Offsets(rows)) ReadMsg(offset);
}

void MessageCommands::ReadMsg(std::int64_t offset) {
    hosts_.host.PostReadNow(READNOW_MAIL_SEEN);
    const auto record = list_.ReadRecord(offset);
    if (!record) return;
    // Tested before the file is looked for, because a part need not have a message file to show.
    // No status is set here for a part; that path is left to parts_.
    if (IsFilePartTitle(*record)) {
        parts_.ReadFilePart(offset);
        return;
    }
    const std::string path = MessagePath(record->Number);
    if (!Present(path)) {
        hosts_.dialogs.ShowMessage(lister_text::kMsgDoesntExist, lister_text::kCaptionQimwin,
                                   BoxIcon::Stop);
        return;
    }
    if (record->HtmlFlag == MSG_HTML_FLAG)
        ShowHtml(path);
    else
        platform::StartCommandLine(hosts_.settings.Text(Key::BbsReadEditor), {path});
    // Reached only with the message file present, so a missing message keeps its status.
    SetStatus(offset, *record, MSG_STATUS_READ);
}

void MessageCommands::CmGetMsg(const std::vector<int>& rows) {
    if (NoSelection(rows, lister_text::kCaptionQimbbs)) return;
    for (const std::int64_t offset : Offsets(rows)) ToggleGet(offset);
}

bool MessageCommands::ToggleGet(std::int64_t offset) {
    const auto record = list_.ReadRecord(offset);
    if (!record) return false;
    char status = record->Status;
    // A download cut off by a lost link or a kill ended 'E': fetched again like a new one.
    if (status == MSG_STATUS_LISTED || status == MSG_STATUS_KILLED || status == MSG_STATUS_ERROR)
        status = MSG_STATUS_GET;
    else if (status == MSG_STATUS_GET)
        status = MSG_STATUS_LISTED;
    else
        return false;
    // The status must be in the index before the post below, since the forwarder is asked to
    // rescan and has to find the new value. A failed write therefore posts nothing.
    if (!SetStatus(offset, *record, status)) return false;
    hosts_.host.PostReadNow(READNOW_RESCAN);
    return true;
}

void MessageCommands::NmDblClick(const std::vector<int>& rows) {
    if (NoSelection(rows, lister_text::kCaptionQimbbs)) return;
    for (const std::int64_t offset : Offsets(rows)) {
        const auto record = list_.ReadRecord(offset);
        if (!record) continue;
        // The status picks the action: a message not yet here, or killed, is marked or unmarked
        // for download, and one that has arrived is opened.
        switch (record->Status) {
            case MSG_STATUS_LISTED:
            case MSG_STATUS_GET:
            case MSG_STATUS_KILLED:
                ToggleGet(offset);
                break;
            case MSG_STATUS_NEW:
            case MSG_STATUS_READ:
                ReadMsg(offset);
                break;
            default:
                break;
        }
    }
}

void MessageCommands::CmKillMsg(const std::vector<int>& rows) {
    if (NoSelection(rows, lister_text::kCaptionQimwin)) return;
    // Capped like Offsets, so the question is given the number of messages the command can reach:
    // 200 selected rows are passed as 190.
    const int selected =
        static_cast<int>(std::min<std::size_t>(rows.size(), COMMAND_SELECTION_MAX));
    bool killAll = false;
    for (const std::int64_t offset : Offsets(rows)) {
        const auto record = list_.ReadRecord(offset);
        if (!record) continue;
        const std::string path = MessagePath(record->Number);
        if (!Present(path)) {
            hosts_.dialogs.ShowMessage(lister_text::kMsgNotExists, lister_text::kCaptionQimbbs,
                                       BoxIcon::Information);
            // With the file already gone, only statuses that claim a received file become killed.
            // A record waiting as 'G' keeps its mark, so its download is not lost.
            if (record->Status == MSG_STATUS_NEW || record->Status == MSG_STATUS_READ ||
                record->Status == MSG_STATUS_ERROR)
                SetStatus(offset, *record, MSG_STATUS_KILLED);
            continue;
        }
        if (!killAll) {
            const int answer =
                hosts_.kill.AskKill(lister_text::KillQuestion(record->Number), selected);
            // Cancel spares this message only, and the next one is asked about again. Kill All
            // covers this message and the rest of the loop without further questions.
            if (answer == KILL_CANCEL) continue;
            if (answer == KILL_ALL) killAll = true;
        }
        // The file goes first: if it cannot be removed, the record keeps its status and still
        // matches the disk.
        if (!platform::RemoveFile(path)) continue;
        SetStatus(offset, *record, MSG_STATUS_KILLED);
    }
}

void MessageCommands::CmMoveMsg(const std::vector<int>& rows) {
    if (NoSelection(rows, lister_text::kCaptionQimbbs)) return;
    for (const std::int64_t offset : Offsets(rows)) {
        const auto record = list_.ReadRecord(offset);
        if (!record) continue;
        if (IsFilePartTitle(*record)) {
            hosts_.dialogs.ShowMessage(lister_text::kMsgIsBinary, lister_text::kCaptionQimbbs,
                                       BoxIcon::Stop);
            continue;
        }
        const MoveTarget target = hosts_.host.AskMoveTarget();
        // Error code 0 means the user cancelled, so no box is shown. Either way only this message
        // is skipped, and the dialog comes up again for the next.
        if (!target.path) {
            if (target.errorCode != 0)
                hosts_.dialogs.ShowMessage(
                    std::string(dialog_text::kOpenFileError) + std::to_string(target.errorCode),
                    lister_text::kCaptionWarning, BoxIcon::Stop);
            continue;
        }
        // Read in full before the target is touched, so a missing message leaves no empty file
        // behind and does not overwrite an existing one.
        const auto text = platform::ReadWholeFile(MessagePath(record->Number));
        if (!text) {
            hosts_.dialogs.ShowMessage(lister_text::kMsgNotExists, lister_text::kCaptionQimbbs,
                                       BoxIcon::Information);
            continue;
        }
        const bool exists = std::filesystem::exists(*target.path);
        // The order of the test matters: for an existing target the write on the right is not
        // tried, so its content stays until the user says Yes. A new target is written at once,
        // and if that fails the same question leads to a second try. Unlike a cancelled file
        // dialog, No ends the whole command.
        if (exists || !platform::ReplaceWholeFileAt(*target.path, Bytes(*text))) {
            if (!hosts_.dialogs.AskYesNo(lister_text::kAskOverwrite, lister_text::kCaptionQimbbs,
                                         BoxIcon::Stop))
                return;
            if (!platform::ReplaceWholeFileAt(*target.path, Bytes(*text))) {
                hosts_.dialogs.ShowMessage(lister_text::kFileOperationsError,
                                           lister_text::kCaptionQimbbs, BoxIcon::Stop);
                continue;
            }
        }
        // Only the status changes; the message file itself is left where it is.
        SetStatus(offset, *record, MSG_STATUS_MOVED);
    }
}

void MessageCommands::CmReplyMsg(const std::vector<int>& rows) {
    if (NoSelection(rows, lister_text::kCaptionQimwin)) return;
    if (rows.size() > 1) {
        hosts_.dialogs.ShowMessage(lister_text::kManySelected, lister_text::kCaptionQimwin,
                                   BoxIcon::Stop);
        return;
    }
    const auto offsets = Offsets(rows);
    // One selected row can still give no offset, when it lies outside the list.
    if (offsets.empty()) return;
    const auto record = list_.ReadRecord(offsets.front());
    if (!record) return;
    const std::string messagePath = MessagePath(record->Number);
    if (!Present(messagePath)) {
        hosts_.dialogs.ShowMessage(lister_text::kReplyMsgNotExists, lister_text::kCaptionQimbbs,
                                   BoxIcon::Stop);
        return;
    }
    OUTHEADER header;
    SetField(header.Title, ReplyTitle(FieldText(record->Title)));
    std::string to = FieldText(record->From);
    SetField(header.To, TrimTrailing(to));

    // A DOS-style path, mapped only for the copy below. EditReply takes it by reference and may
    // change it, so the later steps must use this variable and not build the name again.
    std::string draft = ReplyDraftPath(FieldText(record->From));
    if (!CopyQuoted(messagePath, platform::MapPath(draft))) {
        hosts_.dialogs.ShowMessage(lister_text::kFileOperationsError, lister_text::kCaptionQimbbs,
                                   BoxIcon::Stop);
        return;
    }
    SetField(header.AtBbs, ReplyAtBbs(messagePath));
    // Without OK nothing is prepared, queued or posted.
    if (!hosts_.host.EditReply(draft, header)) return;

    // Filled in after the edit and before the preparation, which works on the header as the user
    // left it.
    FillSenderCalls(header, hosts_.settings, Place::Reply);
    if (!PrepareOutgoingMsg(draft, header,
                            {hosts_.settings, hosts_.prepare, hosts_.dialogs, hosts_.clock})) {
        hosts_.dialogs.ShowMessage(lister_text::kInvalidHeader, lister_text::kCaptionQimbbs,
                                   BoxIcon::Information);
        return;
    }
    // The forwarder is told only of a message the send list holds.
    if (!hosts_.host.QueueMsg(draft, header)) {
        hosts_.dialogs.ShowMessage(lister_text::kFileOperationsError, lister_text::kCaptionQimbbs,
                                   BoxIcon::Stop);
        return;
    }
    hosts_.host.PostReadNow(READNOW_RESCAN);
}

void MessageCommands::CmDecode7Plus(const std::vector<int>& rows) {
    if (NoSelection(rows, lister_text::kCaptionQimbbs)) return;
    hosts_.host.PostReadNow(READNOW_MAIL_SEEN);
    for (const std::int64_t offset : Offsets(rows)) {
        const auto record = list_.ReadRecord(offset);
        if (!record) continue;
        const std::string path = MessagePath(record->Number);
        if (!Present(path)) {
            hosts_.dialogs.ShowMessage(lister_text::kMsgDoesntExist, lister_text::kCaptionQimbbs,
                                       BoxIcon::Stop);
            continue;
        }
        platform::StartProgram(std::string(SEVENPLUS_PROGRAM),
                               {path, std::string(SEVENPLUS_EXTRACT)});
        SetStatus(offset, *record, MSG_STATUS_READ);
    }
}

void MessageCommands::ShowHtml(const std::string& messagePath) {
    if (hosts_.settings.Number(Key::HtmlFilter) != 0) return;
    // The same page file serves every message, so each view replaces the page of the one before.
    const std::string page = platform::AbsolutePath(platform::MapPathKeepingName(HTML_PAGE_PATH));
    if (!ExtractHtml(messagePath, page)) return;
    if (platform::OpenWithDefault(page) == platform::OpenResult::NoOpener)
        hosts_.dialogs.ShowMessage(lister_text::kNoDesktopOpener, lister_text::kCaptionQimbbs,
                                   BoxIcon::Stop);
}

// Only line starts are compared: "<html>" at the start of a line is found, but "see <HTML>" is
// not. The search stops at the first hit, and later "<HTML" lines are copied as part of the rest.
bool ExtractHtml(const std::string& messagePath, const std::string& htmlPath) {
    const auto text = platform::ReadWholeFile(messagePath);
    if (!text) return false;
    std::string_view rest;
    for (std::size_t start = 0; start < text->size();) {
        if (StartsIgnoringCase(std::string_view(*text).substr(start), "<HTML")) {
            rest = std::string_view(*text).substr(start);
            break;
        }
        const std::size_t end = text->find('\n', start);
        // The last line has no newline but was already compared above, so nothing is missed by
        // stopping.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // The policy has to come first, since a browser applies a policy given in a meta tag only to
    // what follows it.
    std::string page(HTML_PAGE_POLICY);
    page += rest;
    return platform::ReplaceWholeFileAt(htmlPath, Bytes(page));
}

// The newline counts towards the 498. A line of 1000 characters and its newline, 1001 in all, is
// cut into 498, 498 and 5, each with its own ">". A line of exactly 498 characters leaves its
// newline as a piece of its own, which gives a line holding just ">".
bool CopyQuoted(const std::string& sourcePath, const std::string& destinationPath) {
    const auto text = platform::ReadWholeFile(sourcePath);
    if (!text) return false;
    constexpr std::size_t kPiece = 498;
    std::string quoted;
    quoted.reserve(text->size() + text->size() / 16 + 1);
    for (std::size_t start = 0; start < text->size();) {
        const std::size_t newline = text->find('\n', start);
        // A last line without a newline ends at the end of the text, and the copy then ends
        // without one too.
        const std::size_t lineEnd = newline == std::string::npos ? text->size() : newline + 1;
        const std::size_t end = std::min(lineEnd, start + kPiece);
        quoted += '>';
        quoted.append(*text, start, end - start);
        start = end;
    }
    return platform::ReplaceWholeFileAt(destinationPath, Bytes(quoted));
}

// "AB-1/P  " gives "SEND\AB-1_P.TXT". The name depends on the sender alone, so another reply to
// the same sender starts from the same path and CopyQuoted replaces what is there.
std::string ReplyDraftPath(std::string_view from) {
    std::string call(from);
    TrimTrailing(call);
    // Blanks are trimmed before this loop, or they would turn into trailing '_'. Replacing
    // slashes, colons and dots keeps the call from acting as a path. The cast is needed because
    // isalnum is undefined for negative char values.
    for (char& c : call)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
    if (call.empty()) call = lister_text::kReplyDraftDefault;
    return "SEND\\" + call + ".TXT";
}

// "QIM>Hello" becomes "RE:Hello". The prefix is matched in this exact case and dropped once, and a
// title that already starts with "RE:" gets a second one.
std::string ReplyTitle(std::string_view title) {
    const std::string ansi = platform::OemToAnsi(title);
    // A view into ansi, which must stay alive until the result is built.
    std::string_view rest = ansi;
    if (rest.starts_with(lister_text::kQuotedTitle))
        rest.remove_prefix(lister_text::kQuotedTitle.size());
    return std::string(lister_text::kReplyTitle) + std::string(rest);
}

std::string ReplyAtBbs(const std::string& messagePath) {
    const auto text = platform::ReadWholeFile(messagePath);
    if (!text) return {};
    TextByteSource source(*text);
    std::string atBbs;
    std::string line;
    // There is no early exit: each matching line overwrites the result, so the last one wins.
    while (ReadTextLine(line, 100, source) == 1) {
        if (line.empty() || line.front() != 'R') continue;
        const auto at = line.find('@');
        if (at == std::string::npos) continue;
        // From "R:x @:HOME.AREA y" this leaves ":HOME.AREA y", then "HOME.AREA y", and the word up
        // to the blank is "HOME.AREA". The first '@' of the line counts.
        std::string_view rest = std::string_view(line).substr(at + 1);
        if (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
        const auto start = rest.find_first_not_of(' ');
        rest = start == std::string_view::npos ? std::string_view() : rest.substr(start);
        // Without a further blank, find gives npos and substr takes the whole rest.
        atBbs = std::string(rest.substr(0, rest.find(' ')));
    }
    return atBbs;
}

}  // namespace qim
