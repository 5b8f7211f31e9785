// A splitter of two panes that keeps the first pane's share of the room as the window is
// resized, the way the "BBS List" window's pane splitter divides its area.
#pragma once

#include <QSplitter>

namespace qim {

class ShareSplitter : public QSplitter {
    Q_OBJECT

  public:
    ShareSplitter(Qt::Orientation orientation, double share, QWidget* parent = nullptr);

    // The first pane's share of the room (the stored share until the panes have a size).
    double Share() const { return share_; }
    void SetShare(double share);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ApplyShare();
    void Moved();

    double share_;
    bool applying_ = false;
};

}  // namespace qim
