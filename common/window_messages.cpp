/*
 * Hands out the five message names as one constant array that lives for the whole run.
 */
#include "common/window_messages.h"

namespace qim {

const std::array<std::string_view, 5>& StationMessageNames() {
    static constexpr std::array<std::string_view, 5> kNames = {BBSREADNOW, ISQIMFWDACTIVE,
                                                               YESQIMFWD, BBSLISTUPDATE, SEPTAWIN};
    return kNames;
}

}  // namespace qim
