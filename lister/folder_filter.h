// Folder filters and the search: the records of an index that meet a folder's criteria,
// copied into a filter file of the index format.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "common/index_record.h"
#include "lister/folder_record.h"

namespace qim {

// The result of the last search.
inline constexpr std::string_view SEARCH_RESULT_PATH = "bbs\\bbs.bbs";
// "bbs\%d.bbs": one level of the folder shown last; level 2 holds the folder's result.
std::string FolderLevelPath(int level);

// A criterion text counts when it is not empty and does not begin with a blank.
bool IsCriterionSet(std::string_view text);

// The date a criterion searches for: today's "05MAR02" for a Date beginning with "TODAY",
// otherwise the Date itself; empty when it is unset.
std::string CriteriaDateText(const FOLDERREC& criteria, const std::tm& today);

// Whether a record's status is one the mask shows (0 and FOLDER_MASK_ANY show all).
bool PassesStatusMask(std::int32_t mask, char status);

// The status test, then the criteria: a record with no criterion set passes, otherwise it
// must meet at least one of the set ones.
bool MeetsCriteria(const INDEXREC& record, const FOLDERREC& criteria, std::string_view dateText);

// Copies the input's header and every whole record that meets the criteria, in input
// order. False when the input cannot be read or the output written.
bool FilterIndex(std::FILE* output, std::FILE* input, const FOLDERREC& criteria,
                 const std::tm& today);

}  // namespace qim
