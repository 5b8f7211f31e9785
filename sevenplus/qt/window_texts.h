// The texts of the converter's windows, in one place.
#pragma once

namespace qim::window_texts {

inline constexpr char kApplicationName[] = "QQ9ZZZ 7PLUS FOR WINDOWS";
inline constexpr char kPressBrowse[] = "Press <BROWSE> To Select A File";
inline constexpr char kWarningCaption[] = "WARNING";
// Each entry is a label with its patterns in parentheses, several patterns being separated by
// semicolons. The pattern *.p* covers every extension that begins with p, such as .p01 and .p0a.
inline constexpr const char* kOpenFileFilters[] = {"ZIP Files (*.zip)", "EXE Files (*.exe)",
                                                   "All Files (*.*)",
                                                   "Plus7 Files (*.7pl;*.p*;*.err;*.cor)"};

}  // namespace qim::window_texts
