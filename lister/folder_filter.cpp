/*
 * Picks the records of an index that fit a folder and copies them to another index file.
 * FilterIndex works out the date text once, then reads the input in blocks and asks MeetsCriteria
 * about each record. That function applies the status mask first, as a condition that must hold,
 * and then the text criteria, of which one match is enough. The caller opens and closes both
 * files.
 */
#include "lister/folder_filter.h"

#include <array>
#include <vector>

#include "common/string_helpers.h"
#include "lister/date_texts.h"
#include "lister/field_view.h"

namespace qim {

std::string FolderLevelPath(int level) {
    return "bbs\\" + std::to_string(level) + ".bbs";
}

bool IsCriterionSet(std::string_view text) {
    return !text.empty() && text.front() != ' ';
}

std::string CriteriaDateText(const FOLDERREC& criteria, const std::tm& today) {
    if (criteria.Date.starts_with("TODAY")) return DayMonthYearText(today);
    return IsCriterionSet(criteria.Date) ? criteria.Date : std::string();
}

bool PassesStatusMask(std::int32_t mask, char status) {
    // FOLDER_MASK_ANY is the sum of the five status bits (4 + 8 + 16 + 32 + 64 = 124), but the
    // test here also lets through a status the switch does not list, which a narrower mask
    // refuses.
    if (mask == 0 || mask == FOLDER_MASK_ANY) return true;
    switch (status) {
        case MSG_STATUS_NEW:
            return (mask & FOLDER_MASK_RECEIVED) != 0;
        case MSG_STATUS_READ:
        case MSG_STATUS_ERROR:
        case MSG_STATUS_FILEPART:
            return (mask & FOLDER_MASK_READ) != 0;
        case MSG_STATUS_KILLED:
            return (mask & FOLDER_MASK_KILLED) != 0;
        case MSG_STATUS_MOVED:
            return (mask & FOLDER_MASK_MOVED) != 0;
        case MSG_STATUS_GET:
            return (mask & FOLDER_MASK_GET) != 0;
        default:
            return false;
    }
}

bool MeetsCriteria(const INDEXREC& record, const FOLDERREC& criteria, std::string_view dateText) {
    if (!PassesStatusMask(criteria.StatusMask, record.Status)) return false;
    bool anySet = false;
    // Runs `matches` only for a criterion that is set, and notes in `anySet` that there was one.
    // An unset criterion gives false, so it can neither pass a record nor refuse it.
    const auto test = [&anySet](bool set, auto&& matches) {
        if (!set) return false;
        anySet = true;
        return matches();
    };
    const bool met =
        test(IsCriterionSet(criteria.SourceWords),
             [&] { return WordListStarts(criteria.SourceWords, FieldView(record.From)) == 0; }) ||
        test(IsCriterionSet(dateText),
             [&] { return FieldView(record.RcvDate).find(dateText) != std::string_view::npos; }) ||
        test(IsCriterionSet(criteria.DestWords),
             [&] { return WordListStarts(criteria.DestWords, FieldView(record.To)) == 0; }) ||
        test(IsCriterionSet(criteria.AtBbsWords),
             [&] { return WordListStarts(criteria.AtBbsWords, FieldView(record.AtBbs)) == 0; }) ||
        test(IsCriterionSet(criteria.TitleWords),
             [&] { return WordListFound(criteria.TitleWords, FieldView(record.Title)) == 0; });
    // The chain of || stops at the first match, so `anySet` is complete only when `met` is false,
    // which is the one case that needs it.
    return met || !anySet;
}

bool FilterIndex(std::FILE* output, std::FILE* input, const FOLDERREC& criteria,
                 const std::tm& today) {
    if (std::fseek(input, 0, SEEK_SET) != 0) return false;
    std::array<std::uint8_t, 4> header{};
    const std::size_t headerRead = std::fread(header.data(), 1, header.size(), input);
    if (std::fwrite(header.data(), 1, headerRead, output) != headerRead) return false;
    const std::string dateText = CriteriaDateText(criteria, today);

    constexpr std::size_t kPiece = 4096;  // records per read
    // The block is a multiple of the record size, so a record does not straddle two full reads.
    std::vector<std::uint8_t> in(kPiece * INDEXREC_SIZE);
    std::vector<std::uint8_t> out;
    out.reserve(in.size());
    for (;;) {
        const std::size_t bytes = std::fread(in.data(), 1, in.size(), input);
        out.clear();
        // The bound leaves out an incomplete record at the end of the file, so the output holds
        // whole records only.
        for (std::size_t at = 0; at + INDEXREC_SIZE <= bytes; at += INDEXREC_SIZE) {
            const std::span<const std::uint8_t, INDEXREC_SIZE> record(in.data() + at,
                                                                      INDEXREC_SIZE);
            if (MeetsCriteria(DeserializeIndexRec(record), criteria, dateText))
                out.insert(out.end(), record.begin(), record.end());
        }
        if (!out.empty() && std::fwrite(out.data(), 1, out.size(), output) != out.size())
            return false;
        // A short read means the end of the input or an error; the ferror test below tells them
        // apart.
        if (bytes < in.size()) break;
    }
    return std::ferror(input) == 0 && std::fflush(output) == 0;
}

}  // namespace qim
