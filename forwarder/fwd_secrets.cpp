/*
 * Gathers the station's passwords and challenge answers, notes which of them a sent frame really
 * carried, and hides those in text meant for display. A secret is only a candidate until Sent
 * finds it in an outgoing frame, and Mask looks at the noted ones alone. A secret must therefore
 * be added before its frame is passed to Sent, or Mask will not hide it.
 */
#include "forwarder/fwd_secrets.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qim {
namespace {

bool IsWordChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Where `word` stands in `text` with no letter or digit right before or after it.
std::vector<std::pair<std::size_t, std::size_t>> WholeWords(std::string_view text,
                                                            std::string_view word) {
    // The search moves on by one character, so overlapping places are found too. With the word
    // "AB", the text "AB1 AB" gives only the range 4 to 6, because a digit follows the first "AB".
    std::vector<std::pair<std::size_t, std::size_t>> found;
    if (word.empty()) return found;
    for (std::size_t at = text.find(word); at != std::string_view::npos;
         at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if (at > 0 && IsWordChar(text[at - 1])) continue;
        if (end < text.size() && IsWordChar(text[end])) continue;
        found.emplace_back(at, end);
    }
    return found;
}

}  // namespace

void SecretMask::AddPassword(std::string_view password) {
    if (!password.empty()) passwords_.emplace(password);
}

void SecretMask::AddAnswer(std::string_view answer) {
    if (answer.ends_with('\r')) answer.remove_suffix(1);
    if (!answer.empty()) answers_.emplace(answer);
}

void SecretMask::Sent(std::string_view frame) {
    for (const auto* secrets : {&passwords_, &answers_}) {
        for (const std::string& secret : *secrets)
            if (!WholeWords(frame, secret).empty()) sent_.insert(secret);
    }
}

void SecretMask::ForgetAnswers() {
    // An answer that equals a password stays in sent_, since the password outlives the session.
    for (const std::string& answer : answers_)
        if (!passwords_.contains(answer)) sent_.erase(answer);
    answers_.clear();
}

std::string SecretMask::Mask(std::string_view text) const {
    std::vector<std::pair<std::size_t, std::size_t>> hidden;
    for (const std::string& secret : sent_) {
        const auto found = WholeWords(text, secret);
        hidden.insert(hidden.end(), found.begin(), found.end());
    }
    // Sorting by start lets one pass join overlaps: 2 to 6 and 4 to 9 become 2 to 9.
    std::sort(hidden.begin(), hidden.end());
    // One secret overlapping another is hidden with it, as one.
    std::string out;
    std::size_t done = 0;
    for (std::size_t i = 0; i < hidden.size();) {
        std::size_t end = hidden[i].second;
        const std::size_t begin = hidden[i].first;
        for (++i; i < hidden.size() && hidden[i].first < end; ++i)
            end = std::max(end, hidden[i].second);
        out.append(text.substr(done, begin - done));
        out.append(kSecretShown);
        done = end;
    }
    out.append(text.substr(done));
    return out;
}

}  // namespace qim
