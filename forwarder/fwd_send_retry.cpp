/*
 * Rebuilds the failure counts of the waiting files at a session's end and tells whether one of
 * them still deserves an early connect.
 */
#include "forwarder/fwd_send_retry.h"

#include <utility>

namespace qim {

bool SendRetry::SessionEnded(const std::vector<std::string>& waiting,
                             const std::set<std::string>& proposed, bool download) {
    // Files gone (sent, failed for good, taken back) are forgotten.
    std::map<std::string, Failures> kept;
    bool soon = false;
    for (const std::string& file : waiting) {
        const auto held = files_.find(file);
        Failures failures = held != files_.end() ? held->second : Failures{};
        const bool wasProposed = proposed.contains(file);
        if (!download || wasProposed) {
            // A file proposed in three sessions running counts 1, 2, 3, and at 3 stops asking for
            // an early connect; a failure of the other kind starts again at 1.
            const bool sameWay = failures.sessions > 0 && failures.proposed == wasProposed;
            failures = {wasProposed, sameWay ? failures.sessions + 1 : 1};
        }
        if (failures.sessions < kSendRetrySessions) soon = true;
        kept[file] = failures;
    }
    files_ = std::move(kept);
    return soon;
}

}  // namespace qim
