// PREPARE4SEND: the modeless "Preparing Message" box shown while a file is split into
// parts or rebuilt from them. It has no owner window and is shown and hidden by the work
// itself.
#pragma once

#include <QDialog>
#include <memory>

#include "lister/lister_host.h"

namespace Ui {
class PREPARE4SEND;
}

namespace qim {

class Prepare4SendDialog final : public QDialog, public PartProgress {
    Q_OBJECT

  public:
    Prepare4SendDialog();
    ~Prepare4SendDialog() override;

    void Open() override;
    void SetText(std::string_view text) override;
    void Close() override;

    QString Text() const;

  private:
    // The work does not return to the event loop until it ends, so each change is painted
    // at once.
    void PaintNow();

    std::unique_ptr<Ui::PREPARE4SEND> ui_;
};

}  // namespace qim
