// Repair of a 7PLUS line that lost, gained or changed one character on its way.
#include "sevenplus/converter_window.h"

namespace qim {

int TConverterWindow::RebuildLine(std::string& line, int kind) {
    // A last line may come without its line end; it is judged by its characters alone.
    const bool hadEnd = !line.empty() && line.back() == '\n';
    const std::string text = hadEnd ? line.substr(0, line.size() - 1) : line;
    const std::size_t length = text.size();
    if (length < kLineChars - 1 || length > kLineChars + 1) return 0;

    // Headers and footers hold blanks: for them the blank takes the place of the last
    // candidate.
    std::array<std::uint8_t, 216> candidates = CodeTable;
    if (kind != 0) candidates[215] = ' ';

    std::string trial(kLineChars, ' ');
    auto passes = [&]() { return kind == 0 ? DataLineGood(trial) : HeaderCheckOk(trial) == 1; };
    auto accept = [&]() {
        line = trial;
        if (hadEnd) line.push_back('\n');
        return 1;
    };
    // The LineCrc runs from position 66 down to 0: the register over the unchanged end
    // of the line is kept while the position under trial moves towards the start.
    auto crcDown = [&](std::uint16_t reg, std::size_t from) {
        for (std::size_t j = from; j-- > 0;) reg = CrcStep(reg, static_cast<std::uint8_t>(text[j]));
        return reg;
    };

    if (length == kLineChars - 1) {  // one character lost: insert one
        // The stored LineCrc has moved one place to the left.
        const unsigned stored = Digit(text, 66) + 216 * Digit(text, 67);
        std::uint16_t tail = 0;  // trial positions 66 down to i + 1, i.e. text[65..i]
        for (std::size_t i = 67; i-- > 0;) {
            if (i < 66) tail = CrcStep(tail, static_cast<std::uint8_t>(text[i]));
            for (std::uint8_t c : candidates) {
                if ((crcDown(CrcStep(tail, c), i) & 0x7FFF) != stored) continue;
                trial.assign(text, 0, i);
                trial.push_back(static_cast<char>(c));
                trial.append(text, i, std::string::npos);
                if (passes()) return accept();
            }
        }
        return 0;
    }
    if (length == kLineChars) {  // one character changed: replace it
        const unsigned stored = Digit(text, 67) + 216 * Digit(text, 68);
        std::uint16_t tail = 0;  // positions 66 down to i + 1
        for (std::size_t i = 67; i-- > 0;) {
            if (i < 66) tail = CrcStep(tail, static_cast<std::uint8_t>(text[i + 1]));
            for (std::uint8_t c : candidates) {
                if ((crcDown(CrcStep(tail, c), i) & 0x7FFF) != stored) continue;
                trial = text;
                trial[i] = static_cast<char>(c);
                if (passes()) return accept();
            }
        }
        return 0;
    }
    // One character added: remove one. The stored LineCrc stands one place further right.
    const unsigned stored = Digit(text, 68) + 216 * Digit(text, 69);
    for (std::size_t i = 68; i-- > 0;) {
        trial.assign(text, 0, i);
        trial.append(text, i + 1, std::string::npos);
        std::uint16_t reg = 0;
        for (std::size_t j = 67; j-- > 0;) reg = CrcStep(reg, static_cast<std::uint8_t>(trial[j]));
        if ((reg & 0x7FFF) == stored && passes()) return accept();
    }
    return 0;
}

}  // namespace qim
