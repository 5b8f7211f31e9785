// ABOUTDIAL: the modeless about box, which closes itself after its delay or on OK.
#pragma once

#include <QDialog>
#include <QTimer>

namespace qim {

class ABOUTDIAL : public QDialog {
    Q_OBJECT

  public:
    ABOUTDIAL(QWidget* parent, int delayMs);

    int DelayMs() const { return delayMs_; }
    bool TimerRunning() const { return timer_.isActive(); }
    // Stops the timer, then closes with result 1.
    void CloseWindow();

  private:
    int delayMs_;
    QTimer timer_;
};

}  // namespace qim
