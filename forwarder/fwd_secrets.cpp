#include "forwarder/fwd_secrets.h"

namespace qim {
namespace {

bool IsWordChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool EndsLine(std::string_view text, std::size_t at) {
    return at == text.size() || text[at] == '\r' || text[at] == '\n' || text[at] == '\0';
}

void Blank(std::string& out, std::size_t at, std::size_t length) {
    out.replace(at, length, length, '*');
}

}  // namespace

void SecretMask::AddPassword(std::string_view password) {
    if (!password.empty()) passwords_.emplace(password);
}

void SecretMask::AddAnswer(std::string_view answer) {
    if (answer.ends_with('\r')) answer.remove_suffix(1);
    if (!answer.empty()) answers_.emplace(answer);
}

void SecretMask::ForgetAnswers() {
    answers_.clear();
}

std::string SecretMask::Mask(std::string_view text) const {
    std::string out(text);
    // Found in the text as received, so that one secret overlapping another is hidden
    // whole.
    for (const std::string& password : passwords_) {
        for (std::size_t at = text.find(password); at != std::string_view::npos;
             at = text.find(password, at + 1))
            Blank(out, at, password.size());
    }
    for (const std::string& answer : answers_) {
        for (std::size_t at = text.find(answer); at != std::string_view::npos;
             at = text.find(answer, at + 1)) {
            if (at > 0 && IsWordChar(text[at - 1])) continue;
            if (!EndsLine(text, at + answer.size())) continue;
            Blank(out, at, answer.size());
        }
    }
    return out;
}

}  // namespace qim
