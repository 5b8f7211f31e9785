// The BBS's unproto header list: the BBS broadcasts the headers of its new messages as
// numbered lines in unproto frames to "FBB". Every header that follows the last one held
// becomes an INDEXREC appended to BBS\BBS.RCV, marked "G" when it matches the user's read
// criteria; a gap, or the timer, asks the BBS to repeat the list from the last number.
//
// Line forms (number first, then the type word):
//   n T size columns           a header of type T, then 7-character columns (to, @BBS,
//                              from, date) and the title; type "#" uses the number up
//   n !! ...                   the BBS's newest number
//   n ! call                   sets the last number held for that call
//   n / call                   that call may not forward: its sessions stop for good
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/window_messages.h"
#include "forwarder/engine_records.h"
#include "forwarder/fwd_host.h"

namespace qim {

class Settings;

inline constexpr std::string_view BBS_NEW_PATH = "BBS\\BBS.NEW";
inline constexpr int kListLineMax = 100;
inline constexpr std::int64_t kListSyncEveryS = 900;
// A captured header brings the connect this close, so the marked message comes soon.
inline constexpr std::int64_t kListConnectSoonS = 180;

namespace text {
inline constexpr std::string_view kListFileErrorText = "QIMFWD";
inline constexpr std::string_view kListFileErrorCaption = "File System Error !!";
inline constexpr std::string_view kStatusListInSync = "Program in Sychronization With BBS";
inline constexpr char kStatusListMsgFormat[] = "BBS:Msg %ld";
inline constexpr char kStatusAskSyncFormat[] = "Ask Sychronization From Msg %ld";
inline constexpr char kSyncRequestFormat[] = "? %8.8lX%2.2lX";
}  // namespace text

// The settings the list reads once at start-up.
struct HeaderListSettings {
    std::string ReadBbs, ReadTo, ReadFrom, ReadTitle;
    std::string NotReadBbs, NotReadTo, NotReadFrom;
    std::string Prefix;
    int Private = 0;
    // The part of MYCALL before the first '-'; empty when MYCALL is empty or begins with
    // '-', and then it matches no call.
    std::string BaseCall;
};
HeaderListSettings ReadHeaderListSettings(const Settings& settings);

// What the list sends, shows and announces.
class HeaderListHost {
  public:
    virtual ~HeaderListHost() = default;
    // As FWDWIN::SendFrame.
    virtual void SendFrame(std::optional<std::string_view> to, std::string_view data,
                           EngRecKind kind) = 0;
    virtual void SetStatusText(std::string_view text) = 0;
    // BBSLISTUPDATE to all programs.
    virtual void PostListUpdate(ListUpdateParam what, std::int32_t number) = 0;
    virtual void ShowMessage(std::string_view text, std::string_view caption, BoxIcon icon,
                             BoxButtons buttons) = 0;
};

// The forwarder's fields that the list reads and moves, and the time of the call.
struct ListSession {
    int State;  // a list is taken only while FWD_STATE_IDLE
    std::int64_t Now;
    std::int64_t& NextSync;
    std::int64_t& NextConnect;
    std::uint8_t& ReadsPending;
    int& BbsEnabled;
};

// The result of one parse: 0 nothing to get, 1 an appended header is to be got, 2 a gap
// was found. `marked` tells that a "G" header was appended, also before a gap.
struct ListParse {
    int result = 0;
    bool marked = false;
};

// True when the frame's monitor header line (the engine's first line, up to CR or LF)
// names the source at its first word "Fm" as "Fm <bbsCall> To FBB", in whole words. Only
// the engine writes that, so no station can pass its own text off as the BBS's list.
bool IsBbsListFrame(std::string_view text, std::string_view bbsCall);

class HeaderList {
  public:
    HeaderListSettings Criteria;
    std::int32_t LastListed = 0;  // copy of the header of BBS\BBS.RCV

    // Takes a list frame while the session is idle: keeps its data lines (all but the
    // monitor header line) in BBS\BBS.NEW, parses them and moves the connect and
    // synchronisation times by the result. False when the frame was not taken (a session
    // runs, or BBS\BBS.NEW cannot be written).
    bool CaptureBbsList(std::string_view text, ListSession session, HeaderListHost& host);

    // Parses BBS\BBS.NEW and deletes it.
    ListParse ParseBbsList(ListSession session, HeaderListHost& host);

    // "? nnnnnnnnss" to the BBS: the last number held in 8 hexadecimal digits and the
    // 8-bit sum of its bytes. `connectMode` is UNPROTOVIATRUE: not 0 sends it through the
    // digipeaters of UNPROTOVIA, with its NUL.
    void SendSyncRequest(int connectMode, HeaderListHost& host);
};

// The request text for a number.
std::string SyncRequestText(std::int32_t number);

}  // namespace qim
