/*
 * Finds a form's controls by the numbers kept in their dynamic properties and turns the form's
 * edit flags into validators. ControlId reads "id" alone, while FindControlWidget also accepts
 * "id2". UpDownEdit keeps two ranges: the spin box's own for typing and a separate one for the
 * arrows.
 */
#include "platform/qt/widgets/dialog_controls.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVariant>
#include <algorithm>
#include <limits>

namespace platform {

namespace {

bool HasId(const QObject* object, int id) {
    for (const char* name : {"id", "id2"}) {
        const QVariant value = object->property(name);
        if (value.isValid() && value.toInt() == id) return true;
    }
    return false;
}

// Upper-cases what the user types, keeping the caret where it was.
class UpperCaseValidator final : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

}  // namespace

int ControlId(const QObject* object) {
    const QVariant value = object != nullptr ? object->property("id") : QVariant();
    return value.isValid() ? value.toInt() : 0;
}

QWidget* FindControlWidget(const QWidget* dialog, int id, const QMetaObject& type) {
    const QList<QWidget*> children = dialog->findChildren<QWidget*>();
    for (QWidget* child : children) {
        // FindControl's static_cast relies on this type check; a widget with the id but another
        // type is passed over.
        if (HasId(child, id) && type.cast(child) != nullptr) return child;
    }
    return nullptr;
}

void MakeUpperCase(QLineEdit* edit) {
    edit->setValidator(new UpperCaseValidator(edit));
}

void MakeDigitsOnly(QLineEdit* edit) {
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

void ApplyEditStyles(QWidget* dialog) {
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
        if (edit->property("upperCase").toBool()) MakeUpperCase(edit);
        // An edit holds one validator, so with both flags set the digits rule replaces the
        // upper-case one.
        if (edit->property("digitsOnly").toBool()) MakeDigitsOnly(edit);
    }
}

UpDownEdit::UpDownEdit(QWidget* parent) : QSpinBox(parent) {
    setRange(0, std::numeric_limits<int>::max());
}

// `low` must not exceed `high`, as stepBy hands both to std::clamp.
void UpDownEdit::SetArrowRange(int low, int high) {
    arrowLow_ = low;
    arrowHigh_ = high;
}

void UpDownEdit::stepBy(int steps) {
    // Summed in long long so that a step up from the largest int cannot overflow. With arrows
    // limited to 0 to 100 and 500 typed, one step down gives 499, which is clamped to 100.
    const long long next = static_cast<long long>(value()) + steps;
    setValue(static_cast<int>(std::clamp<long long>(next, arrowLow_, arrowHigh_)));
}

QAbstractSpinBox::StepEnabled UpDownEdit::stepEnabled() const {
    StepEnabled enabled = StepNone;
    if (value() < arrowHigh_) enabled |= StepUpEnabled;
    if (value() > arrowLow_) enabled |= StepDownEnabled;
    return enabled;
}

}  // namespace platform
