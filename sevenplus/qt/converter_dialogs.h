// The converter's dialogs on the forms of resources/sevenplus/: the About box, the file
// dialog, the Encode and Decode option dialogs, and the process dialog whose three lines
// show the engine's texts. Each ends with the result the front end reads.
#pragma once

#include <QDialog>
#include <memory>

#include "sevenplus/converter_front.h"

class QLabel;

namespace Ui {
class ABOUT;
class SELECTFILE;
class ENCODE;
class DECODE;
class PROCESS;
}  // namespace Ui

namespace qim {

// ABOUT, modeless; OK clears the flag it is given and closes the box.
class CONVABOUTDIAL final : public QDialog {
    Q_OBJECT

  public:
    CONVABOUTDIAL(int* shownFlag, QWidget* parent = nullptr);
    ~CONVABOUTDIAL() override;

  private:
    int* ShownFlag;
    std::unique_ptr<Ui::ABOUT> ui_;
};

// SELECTFILE: Browse picks CONVOPTIONS.FileName and checks an action by its extension;
// OK ends with the checked action (IDOK when none is checked), Cancel with IDCANCEL.
class SELECTFILEDIAL final : public QDialog {
    Q_OBJECT

  public:
    SELECTFILEDIAL(CONVOPTIONS* options, QWidget* parent = nullptr);
    ~SELECTFILEDIAL() override;

    void Browse();

  private:
    void Ok();

    CONVOPTIONS* Options;
    std::unique_ptr<Ui::SELECTFILE> ui_;
};

// ENCODE: split mode and count, the option flags; OK (IDOK), Defaults (IDC_OPT_DEFAULTS),
// Cancel (IDCANCEL).
class ENCODEDIAL final : public QDialog {
    Q_OBJECT

  public:
    ENCODEDIAL(CONVOPTIONS* options, QWidget* parent = nullptr);
    ~ENCODEDIAL() override;

  private:
    void Ok();

    CONVOPTIONS* Options;
    std::unique_ptr<Ui::ENCODE> ui_;
};

// DECODE: extract with a filter, assume yes, kill; the same three results as ENCODE.
class DECODEDIAL final : public QDialog {
    Q_OBJECT

  public:
    DECODEDIAL(CONVOPTIONS* options, QWidget* parent = nullptr);
    ~DECODEDIAL() override;

  private:
    void Ok();

    CONVOPTIONS* Options;
    std::unique_ptr<Ui::DECODE> ui_;
};

// PROCESS, modeless: the "Main File:", Status and Action lines.
class ConvProcessDialog final : public QDialog {
    Q_OBJECT

  public:
    explicit ConvProcessDialog(QWidget* parent = nullptr);
    ~ConvProcessDialog() override;

    // A text of the engine (DOS bytes, with its bells and line ends) on line `id`.
    void SetLine(int id, std::string_view text);
    QString LineText(int id) const;

  private:
    QLabel* Line(int id) const;

    std::unique_ptr<Ui::PROCESS> ui_;
};

}  // namespace qim
