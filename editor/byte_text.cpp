#include "editor/byte_text.h"

namespace qim {

namespace {

// The pictures a DOS screen font draws for bytes 0x00..0x1F. NUL is blank there: it gets
// a dotted circle, so that it stays a character of its own that the fixed-pitch faces draw.
constexpr char16_t kDosControls[32] = {
    0x25CC, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x0009, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char16_t kDosDelete = 0x2302;
// The Windows page has its own pilcrow and section signs: control pictures there.
constexpr char16_t kControlPictures = 0x2400;
constexpr char16_t kPictureOfDelete = 0x2421;

constexpr char16_t kParagraphSeparator = 0x2029;
constexpr char16_t kLineSeparator = 0x2028;

bool IsLineEnd(char16_t c) {
    return c == ByteText::kLineEnd || c == kParagraphSeparator || c == kLineSeparator;
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c < 0xDC00;
}

bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c < 0xE000;
}

}  // namespace

ByteText::ByteText(platform::CodePage page) : page_(page), bytes_(0x10000, -1) {
    const bool dos = page != platform::CodePage::Windows1252;
    for (int b = 0; b < 256; ++b) {
        char16_t c = platform::CodePointOf(static_cast<unsigned char>(b), page);
        if (b < 0x20 && b != '\t') {
            c = dos ? kDosControls[b] : static_cast<char16_t>(kControlPictures + b);
        } else if (b == 0x7F) {
            c = dos ? kDosDelete : kPictureOfDelete;
        }
        chars_[static_cast<std::size_t>(b)] = c;
    }
    // A page that has a picture's character as a letter of its own (850's pilcrow and
    // section sign) keeps it; the control byte gets its control picture, so that no two
    // bytes share a character.
    for (int b = 0x80; b < 256; ++b) {
        for (int control = 0; control < 0x20; ++control) {
            if (chars_[static_cast<std::size_t>(control)] == chars_[static_cast<std::size_t>(b)]) {
                chars_[static_cast<std::size_t>(control)] =
                    static_cast<char16_t>(kControlPictures + control);
            }
        }
    }
    // Control characters that come in by the clipboard stand for their own bytes; the
    // pictures win where a page shows a byte as a control character (the Windows page's
    // unassigned bytes).
    for (int b = 0; b < 0x20; ++b) bytes_[static_cast<std::size_t>(b)] = static_cast<short>(b);
    bytes_[0x7F] = 0x7F;
    for (int b = 0; b < 256; ++b)
        bytes_[chars_[static_cast<std::size_t>(b)]] = static_cast<short>(b);
}

std::size_t ByteText::TextSize(std::string_view bytes) {
    // A CR LF is one character, a lone LF two.
    std::size_t size = bytes.size();
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos;
         at = bytes.find('\n', at + 1)) {
        if (at > 0 && bytes[at - 1] == '\r') {
            --size;
        } else {
            ++size;
        }
    }
    return size;
}

std::size_t ByteText::ToText(std::string_view bytes, char16_t* out) const {
    char16_t* const start = out;
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\r' && i + 1 < n && bytes[i + 1] == '\n') {
            *out++ = kLineEnd;
            ++i;
        } else if (b == '\n') {
            *out++ = chars_[b];
            *out++ = kLineEnd;
        } else {
            *out++ = chars_[b];
        }
    }
    return static_cast<std::size_t>(out - start);
}

std::u16string ByteText::ToText(std::string_view bytes) const {
    std::u16string text(TextSize(bytes), u'\0');
    text.resize(ToText(bytes, text.data()));
    return text;
}

std::string ByteText::ToBytes(std::u16string_view text) const {
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsLineEnd(c)) {
            bytes += "\r\n";
            continue;
        }
        const short b = bytes_[c];
        // The line a lone LF ends.
        if (b == '\n' && i + 1 < text.size() && IsLineEnd(text[i + 1])) ++i;
        if (b >= 0) {
            bytes += static_cast<char>(b);
            continue;
        }
        // One '?' for a character beyond the 16-bit range, not one per half.
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
        bytes += '?';
    }
    return bytes;
}

bool ByteText::CanHold(std::u16string_view text) const {
    for (const char16_t c : text) {
        if (bytes_[c] < 0 && !IsLineEnd(c)) return false;
    }
    return true;
}

}  // namespace qim
