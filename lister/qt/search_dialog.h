// SEARCHDIAL (form SEARCHDIAL, "Search Msg List"): the criteria of a search over the whole
// index. Closes with 1 after OK and 2 after Cancel.
#pragma once

#include <QDialog>
#include <memory>

#include "lister/folder_record.h"

namespace Ui {
class SEARCHDIAL;
}

namespace qim {

inline constexpr int SEARCH_OK = 1;
inline constexpr int SEARCH_CANCEL = 2;

class SEARCHDIAL final : public QDialog {
    Q_OBJECT

  public:
    // With `preset` the source, destination and @BBS words start in their edits; no box
    // is ticked at the start.
    SEARCHDIAL(QWidget* parent, FOLDERREC& criteria, bool preset);
    ~SEARCHDIAL() override;

    void reject() override;

  private:
    void CmOk();

    std::unique_ptr<Ui::SEARCHDIAL> ui_;
    FOLDERREC& criteria_;
};

}  // namespace qim
