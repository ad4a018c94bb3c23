#include "app/presentation/screens/register/session_amount_sheet.h"

#include "app/config/app_localizations.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/custom_button.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/utils/typed_amount.h"
#include "app/utils/unawaited.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString requiredText()
{
    return AppLocalizations::of().choose(QStringLiteral("Champ requis"), QStringLiteral("Required data"));
}

} // namespace

SessionAmountSheet::SessionAmountSheet(const Texts& texts, Check check, Submit submit, QWidget* parent)
    : SheetFrame(parent)
    , m_submit(std::move(submit))
    , m_amount(new RegisterFormField(texts.objectName + QStringLiteral("Amount"), std::move(check)))
    , m_notes(new QPlainTextEdit)
{
    setObjectName(texts.objectName);
    QLabel* title = styledLabel(texts.objectName + QStringLiteral("Title"), 18, QFont::Bold, std::nullopt, texts.title);
    title->setAlignment(Qt::AlignCenter);
    m_amount->setLabel(texts.amountLabel);
    m_amount->line()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_notes->setObjectName(texts.objectName + QStringLiteral("Notes"));
    m_notes->setPlaceholderText(texts.notesLabel);
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 2 + 18);
    m_validate = new BusyButton(texts.objectName + QStringLiteral("Validate"), [this] { validate(); }, 48);
    m_validate->setText(AppLocalizations::of().choose(QStringLiteral("Valider"), QStringLiteral("Validate")));
    connect(m_amount->line(), &QLineEdit::returnPressed, this, [this] { validate(); });

    QVBoxLayout* column = content();
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(m_amount);
    column->addWidget(m_notes);
    column->addWidget(m_validate);
}

std::optional<double> SessionAmountSheet::readAmount(const QString& text)
{
    // The sign is left to each field's own check.
    return TypedAmount::value(text, {.negativeAllowed = true});
}

std::optional<QString> SessionAmountSheet::checkCountedAmount(const QString& text)
{
    if (text.trimmed().isEmpty())
        return requiredText();
    // Counted cash is never below 0.
    return TypedAmount::refusal(text);
}

std::optional<QString> SessionAmountSheet::checkMovementAmount(const QString& text)
{
    if (text.trimmed().isEmpty())
        return requiredText();
    const TypedAmount::Reading reading = TypedAmount::read(text, TypedAmount::positive);
    if (reading.fault == TypedAmount::Fault::tooLong)
        return reading.message();
    if (!reading.ok())
        return AppLocalizations::of().choose(QStringLiteral("Le montant doit être supérieur à zéro"),
                                             QStringLiteral("Amount must be greater than zero"));
    return std::nullopt;
}

void SessionAmountSheet::validate()
{
    if (m_submitting || m_unconfirmed || !m_amount->validate())
        return;
    const QString notes = m_notes->toPlainText().trimmed();
    unawaited(submitAmount(readAmount(m_amount->value()).value_or(0),
                           notes.isEmpty() ? std::nullopt : std::optional<QString>(notes)));
}

QCoro::Task<> SessionAmountSheet::submitAmount(double amount, std::optional<QString> notes)
{
    QPointer<SessionAmountSheet> self(this);
    m_submitting = true;
    m_validate->setBusy(true);
    const WriteOutcome outcome = co_await m_submit(amount, std::move(notes));
    if (!self)
        co_return;
    m_submitting = false;
    m_validate->setBusy(false);
    if (outcome == WriteOutcome::unknown) {
        // It may have been carried out: not sent again from this sheet.
        m_unconfirmed = true;
        m_validate->button()->setEnabled(false);
    } else if (outcome == WriteOutcome::done) {
        if (Navigator* navigator = Navigator::of(this))
            navigator->popRoute(this);
    }
}

namespace SessionOutcomeTexts {

QString openingUnconfirmed()
{
    return AppLocalizations::of().choose(QStringLiteral("Ouverture non confirmée : vérifiez la session de caisse avant de recommencer"),
                                         QStringLiteral("Opening not confirmed: check the register session before trying again"));
}

QString closingUnconfirmed()
{
    return AppLocalizations::of().choose(QStringLiteral("Fermeture non confirmée : vérifiez la session de caisse avant de recommencer"),
                                         QStringLiteral("Closing not confirmed: check the register session before trying again"));
}

QString closedWithoutSummary()
{
    return AppLocalizations::of().choose(QStringLiteral("Session fermée"), QStringLiteral("Session closed"));
}

} // namespace SessionOutcomeTexts

WriteOutcome closedByNow(const std::optional<CashRegisterSessionModel>& closing,
                         const WriteLookUp<CashRegisterSessionModel>& current)
{
    if (current.outcome != WriteOutcome::done)
        return current.outcome == WriteOutcome::notDone ? WriteOutcome::done : WriteOutcome::unknown;
    const bool sameSession = closing && current.record->id == closing->id;
    const bool stillAsItWas = sameSession && (current.record->isOpen() || !closing->isOpen());
    return stillAsItWas ? WriteOutcome::notDone : WriteOutcome::done;
}
