/*
 * Converts index records between their in-memory form and a fixed 93-byte layout, and supplies two
 * small helpers for status letters and receive dates. SerializeIndexRec and DeserializeIndexRec
 * work from one table of offsets, so a field moved there moves for both. Compile-time checks tie
 * that table to the field widths of INDEXREC; a change on one side alone stops the build.
 */
#include "common/index_record.h"

#include <cstdio>
#include <type_traits>

#include "common/record_bytes.h"

namespace qim {
namespace {

// Offsets of the fields, as the files have them; bytes 5, 7 and 10 are always 0.
constexpr std::size_t kNumberAt = 0;
// The four single-character fields lie at 4, 6, 8 and 9, outside the checks below, which begin at
// kAtBbsAt.
constexpr std::size_t kKindAt = 4;
constexpr std::size_t kHtmlFlagAt = 6;
constexpr std::size_t kStatusAt = 8;
constexpr std::size_t kMarkAt = 9;
constexpr std::size_t kAtBbsAt = 11;
constexpr std::size_t kToAt = 18;
constexpr std::size_t kFromAt = 25;
constexpr std::size_t kTitleAt = 32;
constexpr std::size_t kSizeAt = 68;
constexpr std::size_t kRcvDateAt = 72;
constexpr std::size_t kDateAt = 86;

// Takes the width from the array type itself, so the checks follow a change to the struct.
template <typename Field>
constexpr std::size_t kWidth = std::tuple_size_v<Field>;

// From here each check shows that a field ends where the next begins, up to the record's end: 86 +
// 7 = 93. A widened field therefore fails at its own line.
static_assert(kAtBbsAt + kWidth<decltype(INDEXREC::AtBbs)> == kToAt);
static_assert(kToAt + kWidth<decltype(INDEXREC::To)> == kFromAt);
static_assert(kFromAt + kWidth<decltype(INDEXREC::From)> == kTitleAt);
static_assert(kTitleAt + kWidth<decltype(INDEXREC::Title)> == kSizeAt);
static_assert(kSizeAt + 4 == kRcvDateAt);
static_assert(kRcvDateAt + kWidth<decltype(INDEXREC::RcvDate)> == kDateAt);
static_assert(kDateAt + kWidth<decltype(INDEXREC::Date)> == INDEXREC_SIZE);

constexpr const char* kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Two digits whatever the value, so the text keeps its 13 characters.
int TwoDigits(int value) {
    // C++ remainders keep the sign, so 100 is added before the second one: -3 gives -3 + 100 = 97,
    // and 1996 gives 96.
    return ((value % 100) + 100) % 100;
}

}  // namespace

// The numbers 0 to 10 are fixed here and do not depend on the letters' character codes. A letter
// that is not listed gives -1, which a caller must handle before using it as an index.
int StatusImageIndex(char status) {
    switch (status) {
        case MSG_STATUS_GET:
            return 0;
        case MSG_STATUS_KILLED:
            return 1;
        case MSG_STATUS_MOVED:
            return 2;
        case MSG_STATUS_NEW:
            return 3;
        case MSG_STATUS_READ:
            return 4;
        case MSG_STATUS_QUEUED:
            return 5;
        case MSG_STATUS_SENT:
            return 6;
        case MSG_STATUS_PENDING:
            return 7;
        case MSG_STATUS_FILEPART:
            return 8;
        case MSG_STATUS_ERROR:
            return 9;
        case MSG_STATUS_LISTED:
            return 10;
        default:
            return -1;
    }
}

void SerializeIndexRec(const INDEXREC& record, std::span<std::uint8_t, INDEXREC_SIZE> out) {
    // Clearing comes first, so the bytes that no field covers are 0 whatever the buffer held
    // before.
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    StoreLe32(out, kNumberAt, record.Number);
    // The cast keeps the bit pattern where char is signed, so a character above 127 comes back
    // unchanged when read.
    out[kKindAt] = static_cast<std::uint8_t>(record.Kind);
    out[kHtmlFlagAt] = static_cast<std::uint8_t>(record.HtmlFlag);
    out[kStatusAt] = static_cast<std::uint8_t>(record.Status);
    out[kMarkAt] = static_cast<std::uint8_t>(record.Mark);
    StoreField(out, kAtBbsAt, record.AtBbs);
    StoreField(out, kToAt, record.To);
    StoreField(out, kFromAt, record.From);
    StoreField(out, kTitleAt, record.Title);
    StoreLe32(out, kSizeAt, record.Size);
    StoreField(out, kRcvDateAt, record.RcvDate);
    StoreField(out, kDateAt, record.Date);
}

// Bytes 5, 7 and 10 are not read, so a nonzero value there would be lost when the record is
// written back.
INDEXREC DeserializeIndexRec(std::span<const std::uint8_t, INDEXREC_SIZE> in) {
    INDEXREC record;
    record.Number = LoadLe32(in, kNumberAt);
    record.Kind = static_cast<char>(in[kKindAt]);
    record.HtmlFlag = static_cast<char>(in[kHtmlFlagAt]);
    record.Status = static_cast<char>(in[kStatusAt]);
    record.Mark = static_cast<char>(in[kMarkAt]);
    LoadField(in, kAtBbsAt, record.AtBbs);
    LoadField(in, kToAt, record.To);
    LoadField(in, kFromAt, record.From);
    LoadField(in, kTitleAt, record.Title);
    record.Size = LoadLe32(in, kSizeAt);
    LoadField(in, kRcvDateAt, record.RcvDate);
    LoadField(in, kDateAt, record.Date);
    return record;
}

std::string RcvDateText(const std::tm& local) {
    // Wraps the month into 0 to 11, so the table lookup stays in range even for a bad value: -1
    // becomes 11, DEC, and 12 becomes 0, JAN.
    const int month = ((local.tm_mon % 12) + 12) % 12;
    char text[16];
    // 2 January 1996, 15:04, gives "15:04 02JAN96": 13 characters, which fit the buffer with their
    // NUL. The year goes from 96 to 1996 and back to 96.
    std::snprintf(text, sizeof text, "%02d:%02d %02d%s%02d", TwoDigits(local.tm_hour),
                  TwoDigits(local.tm_min), TwoDigits(local.tm_mday), kMonths[month],
                  TwoDigits(local.tm_year + 1900));
    return text;
}

}  // namespace qim
