// The "Send List" without its window: one row per record of SEND\BBS.SND, newest first,
// and the commands on it: write a message, send a file (as text, as a binary file in
// parts, or as 7PLUS parts made by the converter), read the plain copy, kill. QueueMsg
// records every prepared message; the forwarder's status changes come in by RefreshMsg.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/index_file.h"
#include "common/out_header.h"
#include "common/settings.h"
#include "lister/lister_host.h"
#include "lister/outgoing_message.h"

namespace qim {

// How a file is sent; SENDMESSAGEDIALOG lets the user choose.
enum SendKind : int {
    SEND_KIND_TEXT = 1,    // the file is the message text
    SEND_KIND_BINARY = 2,  // the file is sent in parts ("QIM#" titles)
    SEND_KIND_7PLUS = 3,   // the converter encodes it, each part is a message
};

// Text for a ".TXT" file (any case), else binary.
SendKind SendKindFor(std::string_view path);

// The header kept while the converter runs, and the converter's list of parts.
inline constexpr std::string_view SEVENPLUS_HEADER_PATH = "msg.tmp";
inline constexpr std::string_view SEVENPLUS_LIST_PATH = "7plus.fls";
// The draft of Write New Msg when the counter is missing.
inline constexpr std::string_view FALLBACK_DRAFT_PATH = "SEND\\QQ9ZZZ.TXT";

// "SEND\%ld.TXT": the draft of a new message that will get number n.
std::string NewDraftPath(std::int32_t number);
// "%s.7pl" for a single part, else "%s.P%2.2x" (P01 ... P0a ... P10 ...).
std::string SevenPlusPartName(std::string_view base, int part, int count);
// A base name of the converter's list that may name files here: 1 to 8 characters, no
// folder, drive or "..".
bool PlainBaseName(std::string_view base);

// The first line of the converter's list: the part count, digits only from 1 to 255 up to
// the first blank, then the base name, the next word (ended by a blank, CR or LF), a plain
// one. Nothing for any other line.
struct SevenPlusList {
    int count = 0;
    std::string base;
};
std::optional<SevenPlusList> ParseSevenPlusList(std::string_view line);

// What the send list asks of its window.
class SendListHost {
  public:
    virtual ~SendListHost() = default;
    // SENDMESSAGEDIALOG on the file; true on OK, with To, AtBbs, Title, Type and `kind`
    // set.
    virtual bool RunSendDialog(std::string_view path, OUTHEADER& header, SendKind& kind) = 0;
    // WRITEMESSAGEDIALOG on the draft; true on OK (the draft saved, the header filled).
    virtual bool RunComposeDialog(std::string& draftPath, OUTHEADER& header) = 0;
    // A box with OK and Cancel; true for OK.
    virtual bool AskOkCancel(std::string_view text, std::string_view caption, BoxIcon icon) = 0;
    // The kill confirmation of one message.
    virtual int AskKill(std::string_view question) = 0;
    virtual void Beep() = 0;
    virtual void SetWaitCursor(bool on) = 0;
    // BBSREADNOW (0, 0): the forwarder looks for the new outgoing file.
    virtual void PostReadNow() = 0;
    // Starts a program with an argument vector; false when it could not be started.
    virtual bool StartProgram(const std::string& program, const std::vector<std::string>& args) = 0;
    // The binary file in parts, each part queued through QueueMsg; false on failure.
    virtual bool SendBinaryFile(std::string_view path, OUTHEADER& header) = 0;
};

// The rows as the window shows them; each call comes after the rows changed, except
// BeforeInsert and BeforeReset, which come just before.
class SendListRows {
  public:
    virtual ~SendListRows() = default;
    virtual void BeforeReset() = 0;
    virtual void AfterReset() = 0;
    virtual void BeforeInsert(int row) = 0;
    virtual void AfterInsert() = 0;
    virtual void RowChanged(int row) = 0;
};

struct SendListContext {
    const Settings& settings;
    ListerDialogs& dialogs;
    PrepareProgress& progress;
    const ListerClock& clock;
    SendListHost& host;
};

class SendList {
  public:
    explicit SendList(const SendListContext& context) : context_(context) {}

    void SetView(SendListRows* view) { view_ = view; }

    // Opens SEND\BBS.SND (created holding 10 when missing), creates the counter with 10
    // when missing, and fills the list. False when the index can be neither opened nor
    // created; the list then stays empty and every command finds no record.
    bool Open();
    void Close() { index_.Close(); }
    bool IsOpen() const { return index_.IsOpen(); }

    int RowCount() const { return static_cast<int>(rows_.size()); }
    // "%8ld" of the number: the descending order of these texts puts the newest on top.
    std::string RowText(int row) const;
    std::int32_t RowNumber(int row) const;
    int RowImage(int row) const;
    std::int64_t ItemOffset(int row) const;
    // The row's record, read from the file at the row's offset.
    std::optional<INDEXREC> ReadRecord(int row) const;
    // Writes the record at the row's offset and takes its image.
    bool WriteRecord(int row, const INDEXREC& record);
    // The row showing the record at that offset, -1 when none does.
    int RowOfOffset(std::int64_t offset) const;

    // Shows every record of the index, newest first.
    void FillList();
    // Records a prepared message: the record appended, its row, the plain copy. Its
    // number; nothing, after the file-error box and with the outgoing file removed, when
    // the record could not be written.
    std::optional<std::int32_t> QueueMsg(std::string_view textPath, const OUTHEADER& header);
    // The forwarder changed the status of message n: every row of that number shows its
    // record afresh (records appended meanwhile by another program get their rows first).
    void RefreshMsg(std::int32_t number);
    // The converter finished a run. Only while a 7PLUS send started here waits (its
    // header in msg.tmp): the parts it listed are prepared and queued; any other run is
    // passed over without a word.
    void Queue7PlusParts();

    // Command 1108 and dropped files.
    void SendFile(const std::string& path);
    // Command 1110.
    void CmWriteMsg();
    // Commands 1102 and 1105 on the first selected row (-1: none).
    void CmReadMsg(int row);
    void CmKillMsg(int row);

    // The header of the last send, kept between the commands.
    const OUTHEADER& Header() const { return header_; }

  private:
    struct Row {
        std::int64_t offset;
        std::int32_t number;
        std::int8_t image;
    };

    int InsertRecord(std::int64_t offset, const INDEXREC& record);
    // Rows for the records behind the last one shown.
    void AppendNew();
    bool Prepare(std::string_view textPath);
    void Send7Plus(const std::string& path);
    std::optional<INDEXREC> SelectedRecord(int row);
    void SetKilled(int row, INDEXREC& record);
    void Show(std::string_view text, std::string_view caption, BoxIcon icon);

    SendListContext context_;
    SendListRows* view_ = nullptr;
    IndexFile index_;
    std::vector<Row> rows_;
    std::size_t shownRecords_ = 0;  // records of the index that have their rows
    bool queueFailed_ = false;      // a QueueMsg of the command under way failed
    OUTHEADER header_;
};

}  // namespace qim
