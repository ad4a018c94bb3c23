/*
 * Builds one form row from a label, an input and a message line, and decides when the message is
 * seen. Both public constructors hand their input to the private one, where two casts sort it into
 * m_line or m_dropDown; the other methods branch on those pointers. validate() sets m_checked, and
 * from then on each change signal reaches revalidate(), which runs the validator again.
 * forgetChecks() clears that flag.
 */
#include "app/presentation/screens/auth/register_form_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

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
    m_error->setForegroundRole(QPalette::BrightText); // the theme's error colour
    QFont errorFont = m_error->font();
    errorFont.setPixelSize(12);
    m_error->setFont(errorFont);
    // Hidden widgets normally give up their place in a layout. The height of one text line
    // together with the retained size keeps the column equally tall with and without a message.
    m_error->setFixedHeight(QFontMetrics(errorFont).height());
    QSizePolicy keepsRoom = m_error->sizePolicy();
    keepsRoom.setRetainSizeWhenHidden(true);
    m_error->setSizePolicy(keepsRoom);
    m_error->hide();
    if (m_line)
        connect(m_line, &QLineEdit::textChanged, this, &RegisterFormField::revalidate);
    if (m_dropDown)
        connect(m_dropDown, &QComboBox::currentIndexChanged, this, &RegisterFormField::revalidate);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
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
    // With no item chosen currentData() is invalid and reads as the empty text, which a
    // required-field rule refuses.
    return m_dropDown ? m_dropDown->currentData().toString() : QString();
}

bool RegisterFormField::validate()
{
    // Set whether or not the value passes, so a later edit that breaks a good value shows its
    // message at once.
    m_checked = true;
    const std::optional<QString> message = m_validator ? m_validator(value()) : std::nullopt;
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    return !message;
}

void RegisterFormField::forgetChecks()
{
    m_checked = false;
    m_error->clear();
    m_error->hide();
}

void RegisterFormField::revalidate()
{
    if (m_checked)
        validate();
}

void RegisterFormField::checkAsTypedWhen(std::function<bool(const QString&)> refused)
{
    if (!m_line)
        return;
    // textEdited comes from the user's edits and not from setText(), so a text set by code does
    // not start the checks here. Once m_checked is set, the textChanged connection takes over.
    connect(m_line, &QLineEdit::textEdited, this, [this, refused = std::move(refused)](const QString& text) {
        if (!m_checked && refused(text))
            validate();
    });
}

void RegisterFormField::setErrorObjectName(const QString& name)
{
    m_error->setObjectName(name);
}

void RegisterFormField::setTrailingWidget(QWidget* widget)
{
    if (!m_line)
        return;
    auto* row = new QHBoxLayout(m_line);
    row->setContentsMargins(0, 0, 6, 0);
    row->addStretch();
    row->addWidget(widget);
    // Keeps typed text from running under the widget: one 20 wide reserves 26.
    m_line->setTextMargins(0, 0, widget->sizeHint().width() + 6, 0);
}

QString RegisterFormField::errorText() const
{
    // isVisible() is also false while a parent is hidden, so a message on a page not on show reads
    // as empty.
    return m_error->isVisible() ? m_error->text() : QString();
}
