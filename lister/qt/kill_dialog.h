// KILLDIAL: the kill confirmation (form KILLMSG, caption "Kill Msg") that the "BBS List"
// and the "Send List" ask before a message file is deleted: the question, OK, Cancel, a
// Help button without a handler, and "Kill All", disabled when one row is selected.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <string_view>

#include "lister/lister_host.h"

namespace Ui {
class KILLMSG;
}

namespace qim {

class KILLDIAL final : public QDialog {
    Q_OBJECT

  public:
    KILLDIAL(QWidget* parent, std::string_view question, int selectedCount);
    ~KILLDIAL() override;

    // Runs modally: KILL_OK, KILL_CANCEL (also when closed) or KILL_ALL.
    int Run();

    QString Question() const;
    int SelectedCount() const { return selectedCount_; }
    bool KillAllEnabled() const;

    void CmKillAll();

  private:
    void SetupWindow(std::string_view question);

    std::unique_ptr<Ui::KILLMSG> ui_;
    int selectedCount_;
};

// KillQuestion on the desktop: each question is one KILLDIAL over `parent`.
class KillDialogQuestion final : public KillQuestion {
  public:
    explicit KillDialogQuestion(QWidget* parent) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    int AskKill(std::string_view question, int selectedCount) override;

  private:
    QWidget* parent_;
};

}  // namespace qim
