// ABOUTDIAL (form ABOUT): the modeless about box over the desktop; each About command
// opens one more, and OK closes it.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class ABOUT;
}

namespace qim {

class ABOUTDIAL final : public QDialog {
    Q_OBJECT

  public:
    explicit ABOUTDIAL(QWidget* parent);
    ~ABOUTDIAL() override;

  private:
    std::unique_ptr<Ui::ABOUT> ui_;
};

}  // namespace qim
