/*
 * Lays out two panes from a stored fraction: each resize computes the sizes from it again, and a
 * move of the handle writes it back, so rounding does not add up over many resizes.
 */
#include "lister/qt/share_splitter.h"

#include <algorithm>
#include <cmath>

namespace qim {

ShareSplitter::ShareSplitter(Qt::Orientation orientation, double share, QWidget* parent)
    : QSplitter(orientation, parent), share_(share) {
    setChildrenCollapsible(false);
    connect(this, &QSplitter::splitterMoved, this, &ShareSplitter::Moved);
}

void ShareSplitter::SetShare(double share) {
    share_ = share;
    ApplyShare();
}

void ShareSplitter::resizeEvent(QResizeEvent* event) {
    QSplitter::resizeEvent(event);
    ApplyShare();
}

void ShareSplitter::ApplyShare() {
    if (count() != 2) return;
    const QList<int> current = sizes();
    const int room = current[0] + current[1];
    // Without room there is nothing to divide, and the stored share waits for the next resize.
    if (room <= 0) return;
    // A share outside 0..1 (only by editing the settings file) gives one pane all.
    const int first = static_cast<int>(std::lround(room * std::clamp(share_, 0.0, 1.0)));
    // While this is set Moved leaves share_ alone, so rounded pixel sizes cannot replace the exact
    // share.
    applying_ = true;
    setSizes({first, room - first});
    applying_ = false;
}

void ShareSplitter::Moved() {
    if (applying_) return;
    const QList<int> current = sizes();
    const int room = current[0] + current[1];
    if (room > 0) share_ = static_cast<double>(current[0]) / room;
}

}  // namespace qim
