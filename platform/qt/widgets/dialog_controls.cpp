/*
 * Looks up the widgets of a form by number and gives its edits their input rules. The ids and
 * styles are dynamic properties on the widgets, so the form must have set them before anything
 * here reads them. Capitals are made by a validator that remembers the last text it saw;
 * ShowStoredText updates that memory before it sets a text.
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
        // A property that is not set gives an invalid QVariant, so a widget without an id does not
        // match a search for 0.
        const QVariant value = object->property(name);
        if (value.isValid() && value.toInt() == id) return true;
    }
    return false;
}

// Upper-cases what the user types, keeping the caret where it was. Only the characters
// that differ from the text seen last are typed ones: a stored text the edit is given
// (ShowStoredText) stays as it is.
class UpperCaseValidator final : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        const qsizetype common = std::min(input.size(), last_.size());
        qsizetype head = 0;
        while (head < common && input[head] == last_[head]) ++head;
        qsizetype tail = 0;
        // The limit keeps head and tail from overlapping on repeated characters. With "AB" seen
        // last and "AxB" now, head is 1, tail is 1, and only the "x" is raised.
        while (tail < common - head &&
               input[input.size() - 1 - tail] == last_[last_.size() - 1 - tail])
            ++tail;
        const qsizetype typed = input.size() - head - tail;
        const QString upper = input.mid(head, typed).toUpper();
        // Capitals can be longer than what was typed: "ß" becomes "SS", so a caret behind it moves
        // on by one.
        if (pos >= head + typed) pos += static_cast<int>(upper.size() - typed);
        input.replace(head, typed, upper);
        last_ = input;
        return Acceptable;
    }
    // Const because QLineEdit hands out its validator as const; last_ is mutable for the same
    // reason.
    void Keep(const QString& text) const { last_ = text; }

  private:
    mutable QString last_;
};

}  // namespace

int ControlId(const QObject* object) {
    const QVariant value = object != nullptr ? object->property("id") : QVariant();
    return value.isValid() ? value.toInt() : 0;
}

QWidget* FindControlWidget(const QWidget* dialog, int id, const QMetaObject& type) {
    const QList<QWidget*> children = dialog->findChildren<QWidget*>();
    for (QWidget* child : children) {
        // The type check lets widgets of different types share an id, and makes the static_cast in
        // FindControl valid.
        if (HasId(child, id) && type.cast(child) != nullptr) return child;
    }
    return nullptr;
}

void MakeUpperCase(QLineEdit* edit) {
    edit->setValidator(new UpperCaseValidator(edit));
}

void ShowStoredText(QLineEdit* edit, const QString& text) {
    if (const auto* upper = dynamic_cast<const UpperCaseValidator*>(edit->validator()))
        upper->Keep(text);
    edit->setText(text);
}

void MakeDigitsOnly(QLineEdit* edit) {
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

void ApplyEditStyles(QWidget* dialog) {
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
        if (edit->property("upperCase").toBool()) MakeUpperCase(edit);
        // An edit holds one validator, so with both properties set the digits rule replaces the
        // capitals rule.
        if (edit->property("digitsOnly").toBool()) MakeDigitsOnly(edit);
    }
}

UpDownEdit::UpDownEdit(QWidget* parent) : QSpinBox(parent) {
    setRange(0, std::numeric_limits<int>::max());
}

void UpDownEdit::SetArrowRange(int low, int high) {
    arrowLow_ = low;
    arrowHigh_ = high;
}

void UpDownEdit::stepBy(int steps) {
    // Added in 64 bits, since a typed value may be the largest int. With arrows limited to 0 to
    // 100, a typed 150 stepped down by 1 gives 149 and lands on 100.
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
