// The bytes of a file as the characters of the edit, and back, with nothing lost: CR LF is
// the line end, and every other byte, NUL, a lone CR or LF and the control bytes included,
// is one character of its own, the one the screen font's code page shows for it. A lone LF
// also ends the line it shows on, so that a file with LF line ends is as many lines as the
// same text with CR LF: its character followed by a line end is the LF byte alone. Loading
// and saving any file gives it back byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"

namespace qim {

class ByteText {
  public:
    // The line end of the text given to the edit.
    static constexpr char16_t kLineEnd = u'\n';

    explicit ByteText(platform::CodePage page);

    platform::CodePage Page() const { return page_; }

    // The character that shows `byte`. Control bytes show as a DOS screen font draws
    // them (or as control pictures in the Windows page), TAB stays a tab.
    char16_t CharOf(unsigned char byte) const { return chars_[byte]; }

    // The number of characters of the text of `bytes`.
    static std::size_t TextSize(std::string_view bytes);
    // Writes the text of `bytes` to `out`, which has room for TextSize(bytes) characters;
    // returns the number written (each CR LF gives one kLineEnd, each lone LF its
    // character and a kLineEnd).
    std::size_t ToText(std::string_view bytes, char16_t* out) const;
    std::u16string ToText(std::string_view bytes) const;

    // The bytes of a text. A line end ('\n', or the edit's paragraph or line separator)
    // becomes CR LF, or nothing after the LF character; a character the page has no byte
    // for becomes '?'.
    std::string ToBytes(std::u16string_view text) const;

    // True when every character of the text has a byte in the page (or is a line end):
    // the text saves as it shows.
    bool CanHold(std::u16string_view text) const;

  private:
    platform::CodePage page_;
    std::array<char16_t, 256> chars_{};
    std::vector<short> bytes_;  // by character; -1 where no byte shows as it
};

}  // namespace qim
