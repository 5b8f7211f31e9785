// FOLDERSDIAL (form FOLDERS): edits one folder in place. It closes with 1 after
// "Edit This", 101 after "New Folder", 102 after "Delete Folder" and 2 after "Cancel".
#pragma once

#include <QDialog>
#include <memory>

#include "lister/folder_record.h"

namespace Ui {
class FOLDERS;
}

namespace qim {

// The status check boxes of the folder and search forms, by control id.
struct StatusBox {
    int id;
    std::int32_t bit;
};
inline constexpr StatusBox kStatusBoxes[] = {
    {116, FOLDER_MASK_RECEIVED}, {117, FOLDER_MASK_KILLED}, {118, FOLDER_MASK_READ},
    {119, FOLDER_MASK_MOVED},    {120, FOLDER_MASK_GET},
};
// Ticks the boxes of the mask's bits; reads a mask back from the boxes.
void ShowStatusMask(QWidget* dialog, std::int32_t mask);
std::int32_t ReadStatusMask(const QWidget* dialog);

class FOLDERSDIAL final : public QDialog {
    Q_OBJECT

  public:
    // With `fill` the record's fields start in the edits.
    FOLDERSDIAL(QWidget* parent, FOLDERREC& record, bool fill);
    ~FOLDERSDIAL() override;

    void reject() override;

  private:
    void ReadBack();
    void CmOk();
    void CmNewFolder();
    void CmDeleteFolder();

    std::unique_ptr<Ui::FOLDERS> ui_;
    FOLDERREC& record_;
};

}  // namespace qim
