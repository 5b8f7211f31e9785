// The station's secrets as they must never be shown: the passwords it holds and the
// answers it has sent to a BBS's or a node's challenge. With the monitor's transmit bit
// on, the station's own frames come back from the engine to the panes: in those copies a
// secret that the station sent is hidden where it stands as a whole word. Every other
// text (frames of other stations, status texts, boxes) shows as it is, and what goes on
// the air is never masked.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace qim {

// What a hidden secret shows as, whatever its length.
inline constexpr std::string_view kSecretShown = "*****";

class SecretMask {
  public:
    void AddPassword(std::string_view password);
    // A CR at the answer's end is dropped.
    void AddAnswer(std::string_view answer);
    // A frame the station sends: the secrets it carries as whole words are hidden in the
    // monitor's copies of the station's frames from now on.
    void Sent(std::string_view frame);
    // The answers of the last session, also as sent; the passwords stay.
    void ForgetAnswers();

    // A monitor copy of a frame this station sent, with every secret it has sent that
    // stands in it as a whole word replaced by kSecretShown.
    std::string Mask(std::string_view text) const;

  private:
    std::set<std::string, std::less<>> passwords_;
    std::set<std::string, std::less<>> answers_;
    std::set<std::string, std::less<>> sent_;
};

}  // namespace qim
