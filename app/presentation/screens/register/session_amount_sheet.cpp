/*
 * Runs a sheet that takes one amount and optional notes, checks the amount and hands both to a
 * submit coroutine supplied by its maker. The button and the Return key both enter validate(),
 * which starts submitAmount() without waiting for it. Two things bar a second send: m_submitting,
 * raised here for the length of the coroutine, and the WriteAction, which knows of a write that is
 * sending or unsettled. Reading accepts a sign, so refusing one is the task of the check given to
 * the field.
 */
#include "app/presentation/screens/register/session_amount_sheet.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/custom_button.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/utils/typed_amount.h"
#include "app/utils/unawaited.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString requiredText()
{
    return Texts::requiredData();
}

} // namespace

SessionAmountSheet::SessionAmountSheet(const Labels& texts, Check check, Submit submit, QWidget* parent)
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
    // The sign is left to the check; anything else the reader cannot take is told at once.
    m_amount->checkAsTypedWhen([](const QString& text) { return TypedAmount::cannotTake(text, {.negativeAllowed = true}); });
    m_notes->setObjectName(texts.objectName + QStringLiteral("Notes"));
    m_notes->setPlaceholderText(texts.notesLabel);
    // Two lines of the current font and a fixed 18 pixels: a line spacing of 17 gives 17 * 2 + 18
    // = 52.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 2 + 18);
    m_validate = new BusyButton(texts.objectName + QStringLiteral("Validate"), [this] { validate(); }, 48);
    m_validate->setText(Texts::validate());
    // Return does not pass through the button, so a disabled button does not stop it; validate()
    // tests the same conditions itself.
    connect(m_amount->line(), &QLineEdit::returnPressed, this, [this] { validate(); });
    // What the write became is told by whoever opened the sheet; the sheet closes once it is done.
    m_write = new WriteAction(this, WriteAction::AfterDone::closeForm);
    m_write->setTell([](const QString&, MessageKind) {});
    // The condition is a function that reads m_submitting when asked, so a change of the flag
    // alone does not update the button; submitAmount() calls refresh() for that.
    m_write->bindButton(m_validate->button(), [this] { return !m_submitting; });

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
    // Blank text, spaces included, is told as a missing entry before the reader can call it a
    // wrong one.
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
    // A zero or a negative amount is told in the sheet's own words; what is no amount at all
    // (letters, an exponent, cents, blanks out of place) with the reason the reader gives.
    if (reading.fault == TypedAmount::Fault::notPositive || reading.fault == TypedAmount::Fault::negative)
        return Texts::amountMustBeGreaterThanZero();
    if (!reading.ok())
        return reading.message();
    return std::nullopt;
}

void SessionAmountSheet::setUnsettledTarget(const QString& target)
{
    m_write->setTarget(target);
}

// Covers the whole submit coroutine as well as the write inside it. The sheet cannot be dismissed
// while this is true.
bool SessionAmountSheet::isSubmitting() const
{
    return m_submitting || m_write->isSending();
}

// A held write that is still in flight counts as sending, not as unconfirmed; only one that has
// left flight without being settled does.
bool SessionAmountSheet::isUnconfirmed() const
{
    const std::optional<UnsettledWrite> held = m_write->heldBy();
    return held && !held->inFlight;
}

void SessionAmountSheet::validate()
{
    // The field's own check comes last, so a press during a send does not touch the message under
    // the input.
    if (m_submitting || !m_write->mayPress() || !m_amount->validate())
        return;
    const QString notes = m_notes->toPlainText().trimmed();
    // A text that passes the check but cannot be read would go out as 0, so a Check must refuse
    // whatever readAmount() cannot read. Blank notes are sent as none, not as an empty string.
    unawaited(submitAmount(readAmount(m_amount->value()).value_or(0),
                           notes.isEmpty() ? std::nullopt : std::optional<QString>(notes)));
}

QCoro::Task<> SessionAmountSheet::submitAmount(double amount, std::optional<QString> notes)
{
    // The sheet may be closed and deleted while the submit is awaited, so no member may be used
    // afterwards until this pointer has been tested.
    QPointer<SessionAmountSheet> self(this);
    // Raised before the await: a second Return pressed meanwhile finds it set and is ignored.
    m_submitting = true;
    m_validate->setBusy(true);
    co_await m_submit(amount, std::move(notes), m_write->sender());
    if (!self)
        co_return;
    m_submitting = false;
    m_validate->setBusy(false);
    // Comes after the flag is lowered, as the button's condition reads it and would otherwise
    // still say no.
    m_write->refresh();
}

namespace SessionOutcomeTexts {

QString closedWithoutSummary()
{
    return Texts::sessionClosed();
}

} // namespace SessionOutcomeTexts
