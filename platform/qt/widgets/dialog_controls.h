// Controls of a dialog resource by their numeric id. A form made in the designer gives
// each control the dynamic property "id" (and "id2" where one control stands for two
// resource ids, as an edit with its up-down buttons); "upperCase" and "digitsOnly" give
// an edit the behaviour of the edit styles of the same names.
#pragma once

#include <QSpinBox>
#include <QWidget>

class QLineEdit;

namespace platform {

// The control id of a widget, 0 when it has none.
int ControlId(const QObject* object);

// The first child of `dialog` (in creation order) with that id and of type T.
QWidget* FindControlWidget(const QWidget* dialog, int id, const QMetaObject& type);
template <typename T>
T* FindControl(const QWidget* dialog, int id) {
    return static_cast<T*>(FindControlWidget(dialog, id, T::staticMetaObject));
}

// Gives every edit of the dialog the styles its form asks for; run once after the form
// is set up.
void ApplyEditStyles(QWidget* dialog);
void MakeUpperCase(QLineEdit* edit);
// Shows a stored text as it stands: an upper-case edit turns what the user types into
// capitals, never the text it is given here.
void ShowStoredText(QLineEdit* edit, const QString& text);
void MakeDigitsOnly(QLineEdit* edit);

// A digits-only edit with an up-down control as its buddy. The up-down's range limits only
// what its arrows reach; any number the edit holds may be typed.
class UpDownEdit : public QSpinBox {
  public:
    explicit UpDownEdit(QWidget* parent = nullptr);
    void SetArrowRange(int low, int high);
    int ArrowMinimum() const { return arrowLow_; }
    int ArrowMaximum() const { return arrowHigh_; }

    void stepBy(int steps) override;

  protected:
    StepEnabled stepEnabled() const override;

  private:
    int arrowLow_ = 0;
    int arrowHigh_ = 100;
};

}  // namespace platform
