// The station's secrets as they must never be shown: the passwords it holds and the
// answers it has sent to a BBS's or a node's challenge. With the monitor's transmit bit
// on, the station's own frames come back from the engine to the panes; every text shown
// goes through Mask first. What goes on the air is never masked.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace qim {

class SecretMask {
  public:
    // A password is hidden wherever it stands.
    void AddPassword(std::string_view password);
    // An answer is a few of the password's characters: hidden where it stands as a word
    // of its own at the end of a line (as the frame that carried it shows it), so that a
    // short answer does not blot the same letters out of every other text. A CR at its
    // end is dropped.
    void AddAnswer(std::string_view answer);
    // The answers of the last session; the passwords stay.
    void ForgetAnswers();

    // The text with every byte of every secret found replaced by '*'; same length.
    std::string Mask(std::string_view text) const;

  private:
    std::set<std::string, std::less<>> passwords_;
    std::set<std::string, std::less<>> answers_;
};

}  // namespace qim
