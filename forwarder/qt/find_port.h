// FINDPORT, the radio-port picker: the reported ports in a list, the current one
// selected; OK gives the selected index, Cancel, Escape, the close box (or no selection)
// FINDPORT_NONE.
#pragma once

#include <QDialog>
#include <array>
#include <string>

#include "forwarder/fwd_host.h"

class QListWidget;

namespace qim {

class FINDPORT : public QDialog {
    Q_OBJECT

  public:
    FINDPORT(QWidget* parent, const std::array<std::string, kMaxPorts>& names, int count,
             int current);

    // Runs modally; the index chosen or FINDPORT_NONE.
    int Execute();
    QListWidget* List() const { return list_; }

    // The buttons, as the user presses them.
    void CmOk();
    void CmCancel();
    // Escape and the close box: no choice, never port 0.
    void reject() override;

  private:
    QListWidget* list_;
};

// The port names as the Radio page and FINDPORT list them: each reported port, or only
// the first name slot when the engine reported none.
QStringList PortListLines(const std::array<std::string, kMaxPorts>& names, int count);

}  // namespace qim
