#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

// One labelled field of the sign-in and sign-up forms: its label, the input (a text line or a
// drop-down, 44 high) and the message under it. The message shows once the form has been
// submitted and from then on follows the value as it is edited. Its line keeps its room while
// empty, so that a message appearing moves nothing below it.
class RegisterFormField : public QWidget {
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(const QString&)>;

    // A text line named objectName.
    RegisterFormField(const QString& objectName, Validator validator, QWidget* parent = nullptr);
    // A drop-down named objectName; its value is the chosen item's data.
    RegisterFormField(const QString& objectName, Validator validator, QComboBox* dropDown, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QLineEdit* line() const { return m_line; }
    QComboBox* dropDown() const { return m_dropDown; }
    QString value() const;
    // Checks the value and shows its message (or hides the old one); true when it passes.
    bool validate();
    // Checks again when a message was shown already (the rule's inputs changed).
    void revalidate();
    // As before the first check: no message, and edits check nothing until validate().
    void forgetChecks();
    // Checks as soon as an edit leaves a text that refused says the field cannot take (a typed
    // amount is told, never cut short); from then on the message follows the value.
    void checkAsTypedWhen(std::function<bool(const QString&)> refused);
    QString errorText() const;
    // Names the message line otherwise than objectName + "Error".
    void setErrorObjectName(const QString& name);
    // Places widget (an icon button) inside the text line, at its right end.
    void setTrailingWidget(QWidget* widget);

private:
    RegisterFormField(const QString& objectName, Validator validator, QWidget* input, QWidget* parent);

    Validator m_validator;
    QLabel* m_label;
    QLineEdit* m_line = nullptr;
    QComboBox* m_dropDown = nullptr;
    QLabel* m_error;
    bool m_checked = false; // validated once: the message follows the value
};
