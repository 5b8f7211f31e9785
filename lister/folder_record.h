// FOLDERREC: one record of the folder file BBS\BBS.FLD, a folder of the "BBS List" tree
// and the criteria of its filter (also the criteria of a search).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qim {

inline constexpr std::size_t FOLDERREC_SIZE = 1077;

// StatusMask bits; 0 and FOLDER_MASK_ANY both mean every status.
inline constexpr std::int32_t FOLDER_MASK_KILLED = 0x04;    // 'K'
inline constexpr std::int32_t FOLDER_MASK_MOVED = 0x08;     // 'M'
inline constexpr std::int32_t FOLDER_MASK_READ = 0x10;      // 'R', 'E', 'F'
inline constexpr std::int32_t FOLDER_MASK_GET = 0x20;       // 'G'
inline constexpr std::int32_t FOLDER_MASK_RECEIVED = 0x40;  // 'N'
inline constexpr std::int32_t FOLDER_MASK_ANY = 124;

// Most characters each text holds (its field less the NUL).
inline constexpr std::size_t FOLDER_NAME_MAX = 25;
inline constexpr std::size_t FOLDER_WORDS_MAX = 255;
inline constexpr std::size_t FOLDER_DATE_MAX = 13;

// Texts are kept as typed in the dialogs, without character-set conversion.
struct FOLDERREC {
    std::int32_t Parent = 0;  // Id of the parent; -1 for the root
    char Deleted = 0;         // 1: dropped at the next save
    std::string Name;
    std::string DestWords;
    std::string SourceWords;
    std::string TitleWords;
    std::string AtBbsWords;
    std::int32_t StatusMask = 0;
    std::string Date;  // searched in RcvDate, or "TODAY"
    std::int32_t Id = 0;

    bool operator==(const FOLDERREC&) const = default;
};

// Texts longer than their field are cut; the bytes behind each NUL are written as 0.
void SerializeFolderRec(const FOLDERREC& folder, std::span<std::uint8_t, FOLDERREC_SIZE> out);
FOLDERREC DeserializeFolderRec(std::span<const std::uint8_t, FOLDERREC_SIZE> in);

// The five folders of a new folder file. `stationCall` is [PACKET] MYCALL; the call folder
// keeps it as its name, and its words take the base call so that a call with an SSID
// still matches the six-character fields of the index.
std::vector<FOLDERREC> DefaultFolders(std::string_view stationCall);

}  // namespace qim
