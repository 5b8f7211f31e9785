// Result codes of a converter run and the exit codes a run can force.
#pragma once

namespace qim {

inline constexpr int CNV_OK = 0;
inline constexpr int CNV_ERROR = 1;
inline constexpr int CNV_NOT_FOUND = 2;
inline constexpr int CNV_NO_START_LINE = 3;
inline constexpr int CNV_WRONG_PART = 4;
inline constexpr int CNV_HEADER_CORRUPT = 5;
inline constexpr int CNV_INVALID = 7;
inline constexpr int CNV_TOO_MANY_PARTS = 8;
inline constexpr int CNV_BIT8_STRIPPED = 9;
inline constexpr int CNV_INCOMPLETE = 11;
inline constexpr int CNV_REPORTS_DIFFER = 13;
inline constexpr int CNV_NO_FILE_LIST = 14;
inline constexpr int CNV_SIZE_DIFFERS = 15;
inline constexpr int CNV_CORRECTION_INCOMPLETE = 16;
inline constexpr int CNV_NO_CRC_LINE = 17;
inline constexpr int CNV_TIMESTAMP_DIFFERS = 18;
inline constexpr int CNV_METAFILE_EXISTS = 19;
inline constexpr int CNV_VERSION_MINOR = 100;
inline constexpr int CNV_VERSION_MAJOR = 102;

// Exit codes the engine itself asks for; otherwise a run ends with 0.
inline constexpr int CNV_EXIT_WRITE_ERROR = 1;
inline constexpr int CNV_EXIT_DECLINED = 10;
inline constexpr int CNV_EXIT_NO_MEMORY = 12;

}  // namespace qim
