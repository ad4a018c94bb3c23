#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

// One field of the sign-up's identity step: its label, the input (a text line or a drop-down)
// and the message under it, shown only once the form has been submitted.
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
    QString errorText() const;

private:
    RegisterFormField(const QString& objectName, Validator validator, QWidget* input, QWidget* parent);

    Validator m_validator;
    QLabel* m_label;
    QLineEdit* m_line = nullptr;
    QComboBox* m_dropDown = nullptr;
    QLabel* m_error;
};
