// The user's actions on the messages selected in the "BBS List": read, get and unget,
// kill, move to a file, reply, hand to the 7PLUS converter, and the double click. Each
// command takes the selected rows in list order (at most 190), keeps their records'
// offsets, and writes every status change to the record's own offset: rows move when the
// forwarder reports new records while a command waits for the user.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/out_header.h"
#include "common/settings.h"
#include "lister/file_rebuild.h"
#include "lister/lister_host.h"
#include "lister/message_list.h"

namespace qim {

inline constexpr int COMMAND_SELECTION_MAX = 190;

// The converter and its options for a message holding 7PLUS parts.
inline constexpr std::string_view SEVENPLUS_PROGRAM = "QIM7PLUS.EXE";
inline constexpr std::string_view SEVENPLUS_EXTRACT = "-X";

// The save-file dialog of Move: the chosen file, or nothing with the dialog's error code
// (0 when the user cancelled).
struct MoveTarget {
    std::optional<std::string> path;
    long errorCode = 0;
};

// What the commands ask of the windows besides boxes.
class MessageCommandHost {
  public:
    virtual ~MessageCommandHost() = default;
    virtual MoveTarget AskMoveTarget() = 0;
    // The compose dialog on the reply draft with the reply flag; true on OK. It may save
    // the draft under another name.
    virtual bool EditReply(std::string& draftPath, OUTHEADER& header) = 0;
    // BBSREADNOW to every program.
    virtual void PostReadNow(std::uint32_t wParam) = 0;
    // Records a prepared message in the send list (the file half alone while the "Send
    // List" is closed); its number.
    virtual std::optional<std::int32_t> QueueMsg(std::string_view textPath,
                                                 const OUTHEADER& header) = 0;
};

struct CommandHosts {
    const Settings& settings;
    ListerDialogs& dialogs;
    KillQuestion& kill;
    MessageCommandHost& host;
    PrepareProgress& prepare;
    PartProgress& parts;
    const ListerClock& clock;
};

class MessageCommands {
  public:
    MessageCommands(MessageList& list, const CommandHosts& hosts);

    // `rows` are the selected rows in list order.
    void CmReadMsg(const std::vector<int>& rows);
    void CmGetMsg(const std::vector<int>& rows);
    void NmDblClick(const std::vector<int>& rows);
    void CmKillMsg(const std::vector<int>& rows);
    void CmMoveMsg(const std::vector<int>& rows);
    void CmReplyMsg(const std::vector<int>& rows);
    void CmDecode7Plus(const std::vector<int>& rows);

    // One message read: the editor or the HTML view, or the rebuild of a file part.
    void ReadMsg(std::int64_t offset);
    // ' ' and 'K' become 'G', 'G' becomes ' ', each followed by BBSREADNOW (0); true
    // when the status changed.
    bool ToggleGet(std::int64_t offset);
    // The HTML page of the message, opened in the browser unless [HTML] FILTER is set; a
    // missing desktop opener is said in a box.
    void ShowHtml(const std::string& messagePath);

    FilePartReader& Parts() { return parts_; }

  private:
    std::vector<std::int64_t> Offsets(const std::vector<int>& rows) const;
    bool NoSelection(const std::vector<int>& rows, std::string_view caption);
    bool SetStatus(std::int64_t offset, INDEXREC record, char status);

    MessageList& list_;
    CommandHosts hosts_;
    FilePartReader parts_;
};

// "HTML\temp.htm": the page a message's HTML is shown from.
inline constexpr std::string_view HTML_PAGE_PATH = "HTML\\temp.htm";

// The first line of every page: HTML from the air is shown as a mail client shows a
// stranger's HTML, with no script, no frame and nothing loaded from elsewhere (its own
// styles and data: images stay), and no form sent.
inline constexpr std::string_view HTML_PAGE_POLICY =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "style-src 'unsafe-inline'; img-src data:; form-action 'none'; base-uri 'none'\">\r\n";

// Writes HTML_PAGE_POLICY and then the message from its first line that starts with
// "<HTML" (any case) to its end, unchanged, into the page (the policy alone without such a
// line). Mapped paths; false when the message does not open or the page cannot be written.
bool ExtractHtml(const std::string& messagePath, const std::string& htmlPath);

// Writes the source with ">" before every line (and before every further piece of 498
// characters of a longer line). Mapped paths; false when either file fails.
bool CopyQuoted(const std::string& sourcePath, const std::string& destinationPath);

// "SEND\%s.TXT" of the sender's call: trailing blanks dropped, letters, digits and '-'
// kept, any other character '_' (the call comes off the air), "REPLY" when empty.
std::string ReplyDraftPath(std::string_view from);

// The reply's title of a received title (DOS set): in the Windows set, "QIM>" dropped,
// "RE:" in front.
std::string ReplyTitle(std::string_view title);

// The sender's home BBS: the word after "@" (or "@:") of the last line that begins with
// 'R' and holds '@'; empty when there is none.
std::string ReplyAtBbs(const std::string& messagePath);

}  // namespace qim
