// The registered messages the station's programs post to each other, and the meaning of
// their parameters. Each program registers a name before it posts or handles it; the
// numbers are valid for one run only.
#pragma once

#include <cstdint>
#include <string_view>

namespace qim {

// Lister to forwarder: the index changed (rescan, connect soon) or the mail was seen.
inline constexpr std::string_view BBSREADNOW = "BBSREADNOW";
// Lister to forwarder, once at the lister's start: is a forwarder running?
inline constexpr std::string_view ISQIMFWDACTIVE = "ISQIMFWDACTIVE";
// Forwarder to lister: the answer to ISQIMFWDACTIVE.
inline constexpr std::string_view YESQIMFWD = "YESQIMFWD";
// Forwarder to lister: a record of an index file was appended or changed.
inline constexpr std::string_view BBSLISTUPDATE = "BBSLISTUPDATE";
// 7PLUS converter to lister: a run has finished.
inline constexpr std::string_view SEPTAWIN = "SEPTAWIN";

// wParam of BBSREADNOW (lParam 0).
enum ReadNowParam : std::uint32_t {
    READNOW_RESCAN = 0,     // rescan the index and connect within 60 s
    READNOW_MAIL_SEEN = 1,  // clear the mail indicator
};

// wParam of BBSLISTUPDATE; lParam is the message number (0 after a zap).
enum ListUpdateParam : std::uint32_t {
    LISTUPDATE_NEW = 0,   // records appended to BBS\BBS.RCV
    LISTUPDATE_MSG = 1,   // one record of BBS\BBS.RCV changed
    LISTUPDATE_SEND = 3,  // one record of SEND\BBS.SND changed
};

}  // namespace qim
