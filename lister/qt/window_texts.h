// Texts of the lister's windows that no dialog form or resource script holds. The message
// boxes and status texts of the core are in lister/lister_texts.h.
#pragma once

#include <string_view>

namespace qim::window_text {

inline constexpr std::string_view kFrameCaption = "QIMBBS";
inline constexpr std::string_view kToolbarCaption = "QIMBBS";
inline constexpr std::string_view kBbsListCaption = "BBS List";
inline constexpr std::string_view kSendListCaption = "Send List";

// The splash: a picture in the station folder (ours is used when it is missing or not a
// picture) and its sound.
inline constexpr std::string_view kSplashPicture = "qimbbs.sys";
inline constexpr std::string_view kSplashSound = "qim.syw";

// The columns of the "Send List", left to right, with their widths.
struct SendColumn {
    std::string_view title;
    int width;
    bool rightAligned;
};
inline constexpr SendColumn kSendColumns[] = {
    {"Msg", 80, false}, {"destination", 70, false}, {"Title", 180, false},
    {"Size", 50, true}, {"@BBS", 50, false},        {"Date", 100, false},
};

}  // namespace qim::window_text
