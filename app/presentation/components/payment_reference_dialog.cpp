/*
 * Asks for a payment reference, and on request a name for the means of payment, and hands both
 * back through the navigator. askPaymentReference shows the dialog as a modal route and waits;
 * _submit checks the reference and pops the route with a map, which detailsOf turns back into
 * PaymentMethodDetails. Presses on the text lines are also passed to the host's field handler,
 * when there is one.
 */
#include "app/presentation/components/payment_reference_dialog.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/custom_text_button.h"
#include "app/presentation/components/sheet_header.h"
#include "app/presentation/components/spacers.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/utils/unawaited.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// _submit writes the result map under these keys and detailsOf reads it with them, so both have to
// use the same ones.
const QString kMethodKey = QStringLiteral("method");
const QString kReferenceKey = QStringLiteral("reference");

} // namespace

PaymentReferenceDialog::PaymentReferenceDialog(const QString& methodKey, const QString& label, bool askLabel,
                                               PaymentFieldTap onFieldTap, QWidget* parent)
    : AlertDialogBox(std::nullopt, namedWidget(QStringLiteral("paymentReferenceBody")), parent)
    , m_methodKey(methodKey)
    , m_askLabel(askLabel)
    , m_onFieldTap(std::move(onFieldTap))
    , m_reference(new RegisterFormField(QStringLiteral("paymentReferenceField"), [](const QString& text) -> std::optional<QString> {
        // A reference made only of spaces counts as missing, in line with the trimming in _submit.
        if (text.trimmed().isEmpty())
            return Texts::requiredData();
        return std::nullopt;
    }))
{
    setObjectName(QStringLiteral("paymentReferenceDialog"));
    setMinimumWidth(360);
    // The base class was given this widget as an empty body; it is found again by the name set in
    // the initialiser list, so the two names must match.
    QWidget* body = findChild<QWidget*>(QStringLiteral("paymentReferenceBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    QWidget* header = sheetHeader({}, QStringLiteral("paymentReferenceTitle"), label, 18, QStringLiteral("paymentReferenceClose"), [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->popRoute(this);
    });
    header->findChild<QToolButton*>(QStringLiteral("paymentReferenceClose"))->setFocusPolicy(Qt::NoFocus); // the first field takes the focus; Escape closes too
    column->addWidget(header);

    // Without askLabel, m_label stays null, which eventFilter and _submit test for. The field's
    // check accepts any text because the name is optional.
    if (askLabel) {
        m_label = new RegisterFormField(QStringLiteral("paymentMethodLabelField"), [](const QString&) { return std::nullopt; });
        m_label->setLabel(Texts::paymentMethod());
        m_label->line()->installEventFilter(this);
        // Enter in the name moves on to the reference, and Enter there submits.
        connect(m_label->line(), &QLineEdit::returnPressed, m_reference->line(), qOverload<>(&QWidget::setFocus));
        column->addWidget(m_label);
    }
    m_reference->setLabel(Texts::paymentReference());
    m_reference->line()->installEventFilter(this);
    connect(m_reference->line(), &QLineEdit::returnPressed, this, &PaymentReferenceDialog::_submit);
    column->addWidget(m_reference);

    auto* validate = new CustomTextButton({.width = 200, .onPressed = [this] { _submit(); }, .text = Texts::validate()});
    validate->setObjectName(QStringLiteral("paymentReferenceValidate"));
    column->addWidget(validate, 0, Qt::AlignHCenter);
}

void PaymentReferenceDialog::showEvent(QShowEvent* event)
{
    AlertDialogBox::showEvent(event);
    // When the name field is shown too, the focus is left as the base class set it, so the
    // reference does not take it from the field above.
    if (!m_askLabel)
        m_reference->line()->setFocus(Qt::OtherFocusReason);
}

// The constructor installs this filter on the text lines, so a press that is not on the name's
// line is taken as one on the reference.
bool PaymentReferenceDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && m_onFieldTap) {
        const bool isLabel = m_label && watched == m_label->line();
        QLineEdit* field = isLabel ? m_label->line() : m_reference->line();
        const QString fieldLabel = isLabel ? Texts::paymentMethod()
                                           : Texts::paymentReference();
        // An event filter cannot wait, so the handler's task runs on by itself while the press
        // goes on to the base class.
        unawaited(m_onFieldTap(this, field, fieldLabel));
    }
    return AlertDialogBox::eventFilter(watched, event);
}

void PaymentReferenceDialog::_submit()
{
    if (!m_reference->validate())
        return;
    const QString typedLabel = m_label ? m_label->value().trimmed() : QString();
    // A typed name wins over the key: " Chèque " gives "Chèque", while a blank name gives
    // m_methodKey.
    const QString method = m_askLabel && !typedLabel.isEmpty() ? typedLabel : m_methodKey;
    const QVariantMap result{{kMethodKey, method}, {kReferenceKey, m_reference->value().trimmed()}};
    if (Navigator* navigator = Navigator::of(this))
        navigator->popRoute(this, result);
}

std::optional<PaymentMethodDetails> PaymentReferenceDialog::detailsOf(const QVariant& result)
{
    // A close without a result arrives as another type than a map and gives none.
    if (result.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = result.toMap();
    return PaymentMethodDetails{map.value(kMethodKey).toString(), map.value(kReferenceKey).toString()};
}

// The texts and the handler are taken by value because a coroutine outlives the call's arguments
// once it waits; context is read only before the wait.
QCoro::Task<std::optional<PaymentMethodDetails>> askPaymentReference(QWidget* context, QString methodKey, QString label,
                                                                     bool askLabel, PaymentFieldTap onFieldTap)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    // Built only once a navigator is known, so no dialog is made that could not be shown.
    auto* dialog = new PaymentReferenceDialog(methodKey, label, askLabel, std::move(onFieldTap));
    const QVariant result = co_await navigator->showModal(dialog, RouteKind::dialog);
    co_return PaymentReferenceDialog::detailsOf(result);
}
