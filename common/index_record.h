// INDEXREC: the 93-byte record of the index files BBS\BBS.RCV and SEND\BBS.SND, with the
// status letters and marks kept in it and the text of its RcvDate field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>

namespace qim {

inline constexpr std::size_t INDEXREC_SIZE = 93;

// Status letters (INDEXREC::Status).
inline constexpr char MSG_STATUS_LISTED = ' ';    // header listed, not asked for
inline constexpr char MSG_STATUS_GET = 'G';       // to be downloaded at the next session
inline constexpr char MSG_STATUS_PENDING = 'C';   // asked for / proposed, answer outstanding
inline constexpr char MSG_STATUS_NEW = 'N';       // downloaded, not read yet
inline constexpr char MSG_STATUS_READ = 'R';      // read or handed to the 7PLUS converter
inline constexpr char MSG_STATUS_KILLED = 'K';    // message file deleted (or send postponed)
inline constexpr char MSG_STATUS_MOVED = 'M';     // saved into a user file
inline constexpr char MSG_STATUS_ERROR = 'E';     // transfer failed
inline constexpr char MSG_STATUS_FILEPART = 'F';  // binary part already merged
inline constexpr char MSG_STATUS_QUEUED = 'A';    // outgoing, not yet proposed
inline constexpr char MSG_STATUS_SENT = 'B';      // outgoing, confirmed by the BBS

// Marks (INDEXREC::Mark), set once by the creator.
inline constexpr char MSG_MARK_NONE = ' ';
inline constexpr char MSG_MARK_MINE = '*';     // to or from the own call
inline constexpr char MSG_MARK_COUNTRY = '#';  // sender in one of the user's country prefixes

// INDEXREC::HtmlFlag of a message holding a line that begins with "<HTML".
inline constexpr char MSG_HTML_FLAG = 'H';

// Send-list records carry this in place of the BBS's date column.
inline constexpr char MSG_SEND_DATE[] = "######";

// Index of a status letter's image in the lists' 11-image bitmap; -1 for a letter
// the station does not know.
int StatusImageIndex(char status);

// Text fields hold at most their width - 1 bytes and a NUL; set them with SetField
// (record_bytes.h), which cuts a longer text, and read them with FieldText.
struct INDEXREC {
    std::int32_t Number = 0;  // BBS message number, or the own number in the send list
    char Kind = 0;            // message type letter ('B', 'P', ...)
    char HtmlFlag = 0;        // MSG_HTML_FLAG or 0
    char Status = 0;          // one of MSG_STATUS_*
    char Mark = 0;            // one of MSG_MARK_*
    std::array<char, 7> AtBbs{};
    std::array<char, 7> To{};
    std::array<char, 7> From{};
    std::array<char, 36> Title{};
    std::int32_t Size = 0;
    std::array<char, 14> RcvDate{};
    std::array<char, 7> Date{};

    bool operator==(const INDEXREC&) const = default;
};

void SerializeIndexRec(const INDEXREC& record, std::span<std::uint8_t, INDEXREC_SIZE> out);
INDEXREC DeserializeIndexRec(std::span<const std::uint8_t, INDEXREC_SIZE> in);

// "hh:mm ddMMMyy" (13 characters, e.g. "21:07 05MAR02") from a broken-down local time,
// which the caller takes from its clock.
std::string RcvDateText(const std::tm& local);

}  // namespace qim
