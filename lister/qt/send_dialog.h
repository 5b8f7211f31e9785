// SENDMESSAGEDIALOG ("Send A file as Msg", form SENDMESGDIAL): the file to send, its
// destination, @BBS and title, private or bulletin, and how it is sent (text, binary file
// in parts, 7PLUS). OK writes the header's To, AtBbs, Title and Type and the kind; it
// checks nothing (a blank destination is caught by the preparation).
#pragma once

#include <QDialog>
#include <memory>
#include <string_view>

#include "common/out_header.h"
#include "lister/send_list.h"

namespace Ui {
class SENDMESGDIAL;
}

namespace qim {

class SENDMESSAGEDIALOG final : public QDialog {
    Q_OBJECT

  public:
    // Starts on "File Bin" when `kind` is SEND_KIND_BINARY, else on "Text".
    SENDMESSAGEDIALOG(QWidget* parent, std::string_view path, OUTHEADER& header, SendKind& kind);
    ~SENDMESSAGEDIALOG() override;

    void CmOk();

  private:
    std::unique_ptr<Ui::SENDMESGDIAL> ui_;
    OUTHEADER& header_;
    SendKind& kind_;
};

}  // namespace qim
