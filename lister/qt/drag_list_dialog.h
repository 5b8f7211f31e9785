// TDragListDial (form VIEWCONTROLER, "BBS List Header Order"): the order of the list's
// columns as nine rows of a drag list. TExampleDragList is its list box 104: the first
// row never moves and takes no drop (a drop on it sounds the stop beep).
#pragma once

#include <QDialog>
#include <QListWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "lister/column_table.h"

namespace Ui {
class VIEWCONTROLER;
}

namespace qim {

class TExampleDragList final : public QListWidget {
    Q_OBJECT

  public:
    explicit TExampleDragList(QWidget* parent = nullptr);

    // The stop beep of a refused drop; the system's beep unless replaced.
    void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void Drop(const QPoint& point);

    int dragged_ = -1;  // the row being dragged, -1 when none
    bool moving_ = false;
    QPoint pressedAt_;
    std::function<void()> beep_;
};

class TDragListDial final : public QDialog {
    Q_OBJECT

  public:
    using OrderNames = std::array<std::string, kColumnCount>;

    // OK reads the rows back into `names` in list order.
    TDragListDial(QWidget* parent, OrderNames& names);
    ~TDragListDial() override;

    TExampleDragList* List() const;

  private:
    void CmOk();

    std::unique_ptr<Ui::VIEWCONTROLER> ui_;
    OrderNames& names_;
};

}  // namespace qim
