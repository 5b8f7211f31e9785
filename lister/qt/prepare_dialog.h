// The modeless "Prepare Message" dialog (form PREPAREMSG) of an outgoing message being
// prepared: three detail lines, the current step, a progress bar from 0 to 100. It has no
// owner window and is shown and hidden by the preparation itself.
#pragma once

#include <QDialog>
#include <memory>

#include "lister/lister_host.h"

namespace Ui {
class PREPAREMSG;
}

namespace qim {

class PrepareMsgDialog final : public QDialog, public PrepareProgress {
    Q_OBJECT

  public:
    PrepareMsgDialog();
    ~PrepareMsgDialog() override;

    void Open() override;
    void SetDetails(std::string_view lines) override;
    void SetStep(std::string_view step) override;
    void SetPosition(int percent) override;
    void Close() override;

    QString Details() const;
    QString Step() const;
    int Position() const;

  private:
    // The preparation does not return to the event loop until it ends, so each change is
    // painted at once.
    void PaintNow();

    std::unique_ptr<Ui::PREPAREMSG> ui_;
};

}  // namespace qim
