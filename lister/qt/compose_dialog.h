// WRITEMESSAGEDIALOG ("Write Message", form WRITEMSG with MENU 110): destination, @BBS,
// title, private or bulletin, the "OemToAnsi" check box and an editor on the draft file.
// Used by "&Write New Msg" of the "Send List" and by Reply of the "BBS List":
//
//     std::string draft = "SEND\\11.TXT";
//     WRITEMESSAGEDIALOG dialog(parent, draft, header, false);
//     if (dialog.exec() == QDialog::Accepted) PrepareOutgoingMsg(draft, header, ...);
//
// OK saves the draft (the dialog stays open when that fails) and fills Type, To, AtBbs
// and Title of the header; New, Open and Save As change `draft` in place.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "common/out_header.h"
#include "lister/compose_draft.h"

class QMenuBar;
class QPlainTextEdit;

namespace Ui {
class WRITEMSG;
}

namespace qim {

// Command ids of MENU 110.
enum ComposeCommand : int {
    CM_EDITUNDO = 24321,
    CM_EDITCUT = 24322,
    CM_EDITCOPY = 24323,
    CM_EDITPASTE = 24324,
    CM_EDITDELETE = 24325,
    CM_EDITCLEAR = 24326,
    CM_FILENEW = 24331,
    CM_FILEOPEN = 24332,
    CM_FILESAVE = 24333,
    CM_FILESAVEAS = 24334,
};

class WRITEMESSAGEDIALOG final : public QDialog, private DraftHost {
    Q_OBJECT

  public:
    // `isReply`: the draft is loaded into the editor when the dialog opens. The To,
    // AtBbs and Title of `header` fill the edits unless empty or starting with a blank.
    WRITEMESSAGEDIALOG(QWidget* parent, std::string& draftName, OUTHEADER& header, bool isReply);
    ~WRITEMESSAGEDIALOG() override;

    // A command of the menu bar.
    void Command(int id);
    void CmOk();

    QPlainTextEdit* Body() const;
    QMenuBar* MenuBar() const { return menuBar_; }
    ComposeDraft& Draft() { return draft_; }

  private:
    // The size rule: frame and editor follow the client's width, the editor its height.
    void EvSize();
    bool ToDos() const;
    void CmFileOpen();
    void CmFileSaveAs();

    std::string EditorText() const override;
    void SetEditorText(std::string_view text) override;
    bool EditorModified() const override;
    void SetEditorModified(bool modified) override;
    void ShowDraftName(std::string_view text) override;
    void ShowMessage(std::string_view text, std::string_view caption, BoxIcon icon) override;
    SaveAnswer AskSave(std::string_view text, std::string_view caption) override;

    std::unique_ptr<Ui::WRITEMSG> ui_;
    QMenuBar* menuBar_ = nullptr;
    OUTHEADER& header_;
    ComposeDraft draft_;
};

// The draft file filters of the open and save dialogs.
QStringList DraftFileFilters();

}  // namespace qim
