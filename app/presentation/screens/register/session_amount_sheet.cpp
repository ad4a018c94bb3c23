#include "app/presentation/screens/register/session_amount_sheet.h"

#include "app/config/app_localizations.h"
#include "app/data/requests/api_requests.h"
#include "app/data/sqlite/sqlite_statement.h"
#include "app/presentation/components/snack_bar.h"
#include "app/data/writes/write_notices.h"
#include "app/utils/app_log.h"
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

#include <algorithm>
#include <cmath>

namespace {

QString requiredText()
{
    return AppLocalizations::of().choose(QStringLiteral("Champ requis"), QStringLiteral("Required data"));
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
    // A zero or a negative amount is told in the sheet's own words; what is no amount at all
    // (letters, an exponent, cents, blanks out of place) with the reason the reader gives.
    if (reading.fault == TypedAmount::Fault::notPositive || reading.fault == TypedAmount::Fault::negative)
        return AppLocalizations::of().choose(QStringLiteral("Le montant doit être supérieur à zéro"),
                                             QStringLiteral("Amount must be greater than zero"));
    if (!reading.ok())
        return reading.message();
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
        // It may have been carried out: not sent again from this sheet, until the record settles it.
        m_unconfirmed = true;
        m_validate->button()->setEnabled(false);
        if (!m_target.isEmpty())
            RegisterWrites::whenSettled(this, m_target, [this](WriteOutcome settled) { onSettled(settled); });
    } else if (outcome == WriteOutcome::done) {
        if (Navigator* navigator = Navigator::of(this))
            navigator->popRoute(this);
    }
}

void SessionAmountSheet::onSettled(WriteOutcome outcome)
{
    if (!m_unconfirmed)
        return;
    if (outcome == WriteOutcome::done) {
        if (Navigator* navigator = Navigator::of(this))
            navigator->popRoute(this);
        return;
    }
    // Known not done: the amount typed may be sent again.
    m_unconfirmed = false;
    m_validate->button()->setEnabled(true);
}

namespace SessionOutcomeTexts {

QString closedWithoutSummary()
{
    return AppLocalizations::of().choose(QStringLiteral("Session fermée"), QStringLiteral("Session closed"));
}

} // namespace SessionOutcomeTexts

namespace RegisterWrites {

bool heldBack(QWidget* screen, const QString& target)
{
    UnsettledWrites* writes = UnsettledWrites::opened();
    const std::optional<UnsettledWrite> write = writes ? writes->on(target) : std::nullopt;
    if (write)
        snackBar(screen, unsettledWriteNotice(*write, *writes), messageOptions(MessageKind::failure));
    return write.has_value();
}

std::optional<qint64> enter(QWidget* screen, const char* kind, const QString& target, rec::Json identity)
{
    if (heldBack(screen, target))
        return std::nullopt;
    bool diskFull = false;
    try {
        // Opened here rather than through opened(), so that a disk with no room left is told as such.
        return UnsettledWrites::instance().enter(QString::fromLatin1(kind), target, std::move(identity));
    } catch (const std::exception& error) {
        qCWarning(appLog) << "The register's write was not sent: the record of unsettled writes cannot be written:" << error.what();
        diskFull = isDiskFull(error);
    }
    const AppLocalizations& texts = AppLocalizations::of();
    snackBar(screen,
             diskFull ? texts.choose(QStringLiteral("Le disque de cet ordinateur est plein : l'opération de caisse n'a pas été faite. "
                                                    "Libérez de la place, puis réessayez."),
                                     QStringLiteral("This computer's disk is full: the register operation was not made. Free some "
                                                    "space, then try again."))
                      : texts.choose(QStringLiteral("Une erreur est survenue. Veuillez réessayer s'il vous plaît."),
                                     QStringLiteral("Something went wrong. Please try again.")),
             messageOptions(MessageKind::failure));
    return std::nullopt;
}

WriteOutcome notEntered(const QString& target)
{
    const UnsettledWrites* writes = UnsettledWrites::existing();
    return writes && writes->on(target) ? WriteOutcome::unknown : WriteOutcome::notDone;
}

void whenSettled(QObject* follower, const QString& target, std::function<void(WriteOutcome)> then)
{
    UnsettledWrites* writes = UnsettledWrites::opened();
    if (!writes)
        return;
    QObject::connect(writes, &UnsettledWrites::settled, follower,
                     [target, then = std::move(then)](const UnsettledWrite& write, WriteOutcome outcome) {
                         if (write.target == target)
                             then(outcome);
                     });
}

WriteOutcome conclude(qint64 id, WriteOutcome answered, WriteOutcome lookedUp, const rec::Json& held)
{
    UnsettledWrites* writes = UnsettledWrites::opened();
    if (!writes)
        return answered;
    if (answered != WriteOutcome::unknown) {
        writes->settle(id, answered, held);
        return answered;
    }
    const WriteOutcome outcome = writes->judge(id, lookedUp, held);
    if (outcome == WriteOutcome::unknown)
        writes->markUnknown(id);
    return outcome;
}

} // namespace RegisterWrites
