#include "platform/qt/widgets/dialog_controls.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVariant>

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
        if (edit->property("digitsOnly").toBool()) MakeDigitsOnly(edit);
    }
}

}  // namespace platform
