#include "app/presentation/screens/auth/register_form_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QColor kErrorColor = QColor::fromRgba(0xFFD32F2F);
constexpr int kInputHeight = 44;

} // namespace

RegisterFormField::RegisterFormField(const QString& objectName, Validator validator, QWidget* parent)
    : RegisterFormField(objectName, std::move(validator), new QLineEdit, parent)
{
}

RegisterFormField::RegisterFormField(const QString& objectName, Validator validator, QComboBox* dropDown, QWidget* parent)
    : RegisterFormField(objectName, std::move(validator), static_cast<QWidget*>(dropDown), parent)
{
}

RegisterFormField::RegisterFormField(const QString& objectName, Validator validator, QWidget* input, QWidget* parent)
    : QWidget(parent)
    , m_validator(std::move(validator))
    , m_label(new QLabel)
    , m_line(qobject_cast<QLineEdit*>(input))
    , m_dropDown(qobject_cast<QComboBox*>(input))
    , m_error(new QLabel)
{
    input->setObjectName(objectName);
    input->setMinimumHeight(kInputHeight);
    m_label->setObjectName(objectName + QStringLiteral("Label"));
    QFont labelFont = m_label->font();
    labelFont.setPixelSize(13);
    labelFont.setWeight(QFont::DemiBold);
    m_label->setFont(labelFont);
    m_error->setObjectName(objectName + QStringLiteral("Error"));
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, kErrorColor);
    m_error->setPalette(errorPalette);
    QFont errorFont = m_error->font();
    errorFont.setPixelSize(12);
    m_error->setFont(errorFont);
    m_error->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_label);
    column->addWidget(input);
    column->addWidget(m_error);
}

void RegisterFormField::setLabel(const QString& label)
{
    m_label->setText(label);
}

QString RegisterFormField::value() const
{
    if (m_line)
        return m_line->text();
    return m_dropDown ? m_dropDown->currentData().toString() : QString();
}

bool RegisterFormField::validate()
{
    const std::optional<QString> message = m_validator ? m_validator(value()) : std::nullopt;
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    return !message;
}

QString RegisterFormField::errorText() const
{
    return m_error->isVisible() ? m_error->text() : QString();
}
