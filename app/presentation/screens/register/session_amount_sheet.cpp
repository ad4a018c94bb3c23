#include "app/presentation/screens/register/session_amount_sheet.h"

#include "app/config/app_localizations.h"
#include "app/data/requests/api_requests.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/unsettled_write_messages.h"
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

WriteOutcome closedByNow(const std::optional<CashRegisterSessionModel>& closing,
                         const WriteLookUp<CashRegisterSessionModel>& current)
{
    if (current.outcome != WriteOutcome::done)
        return current.outcome == WriteOutcome::notDone ? WriteOutcome::done : WriteOutcome::unknown;
    const bool sameSession = closing && current.record->id == closing->id;
    const bool stillAsItWas = sameSession && (current.record->isOpen() || !closing->isOpen());
    return stillAsItWas ? WriteOutcome::notDone : WriteOutcome::done;
}

namespace RegisterWrites {

namespace {

QString text(const rec::Json& identity, const char* key)
{
    const auto value = identity.find(key);
    return value != identity.end() && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
}

} // namespace

QString sessionTarget(const QString& sessionId)
{
    return QStringLiteral("register:") + sessionId;
}

QString registerTarget()
{
    return QStringLiteral("register");
}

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
    try {
        if (UnsettledWrites* writes = UnsettledWrites::opened())
            return writes->enter(QString::fromLatin1(kind), target, std::move(identity));
    } catch (const std::exception& error) {
        qCWarning(appLog) << "The register's write was not sent: the record of unsettled writes cannot be written:" << error.what();
    }
    snackBar(screen, AppLocalizations::of().choose(QStringLiteral("Une erreur est survenue. Veuillez réessayer s'il vous plaît."),
                                                   QStringLiteral("Something went wrong. Please try again.")),
             messageOptions(MessageKind::failure));
    return std::nullopt;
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

rec::Json openingIdentity(const std::optional<CashRegisterSessionModel>& before)
{
    return rec::Json{{"sessionBefore", before ? rec::Json(before->id.toStdString()) : rec::Json()}};
}

rec::Json closingIdentity(const std::optional<CashRegisterSessionModel>& closing)
{
    return rec::Json{{"closing", closing ? closing->toMap() : rec::Json()}};
}

rec::Json movementIdentity(const QString& sessionId, const QString& type, double amount, const std::optional<QString>& description,
                           const std::optional<std::vector<BeneficiaryFinanceModel>>& listedBefore)
{
    rec::Json identity = rec::Json::object();
    identity["sessionId"] = sessionId.toStdString();
    identity["type"] = type.toStdString();
    identity["amount"] = amount;
    identity["description"] = description ? rec::Json(description->toStdString()) : rec::Json();
    if (listedBefore) {
        rec::Json ids = rec::Json::array();
        for (const BeneficiaryFinanceModel& operation : *listedBefore)
            ids.push_back(operation.beneficiaryFinanceId.toStdString());
        identity["listedBefore"] = std::move(ids);
    } else {
        identity["listedBefore"] = rec::Json();
    }
    return identity;
}

QCoro::Task<WriteLookUp<rec::Json>> lookUpOpening(UnsettledWrite write)
{
    const QString before = text(write.identity, "sessionBefore");
    const WriteLookUp<CashRegisterSessionModel> current = co_await ApiRequests::lookUpCurrentCashRegisterSession();
    if (current.outcome == WriteOutcome::unknown)
        co_return WriteLookUp<rec::Json>::noAnswer();
    if (current.record && current.record->isOpen() && current.record->id != before)
        co_return WriteLookUp<rec::Json>::found(current.record->toMap());
    co_return WriteLookUp<rec::Json>::absent();
}

QCoro::Task<WriteLookUp<rec::Json>> lookUpClosing(UnsettledWrite write)
{
    std::optional<CashRegisterSessionModel> closing;
    if (const auto held = write.identity.find("closing"); held != write.identity.end() && held->is_object())
        closing = CashRegisterSessionModel::fromMap(*held);
    const WriteLookUp<CashRegisterSessionModel> current = co_await ApiRequests::lookUpCurrentCashRegisterSession();
    switch (closedByNow(closing, current)) {
    case WriteOutcome::done:
        co_return WriteLookUp<rec::Json>::found(rec::Json::object());
    case WriteOutcome::notDone:
        co_return WriteLookUp<rec::Json>::absent();
    case WriteOutcome::unknown:
        break;
    }
    co_return WriteLookUp<rec::Json>::noAnswer();
}

QCoro::Task<WriteLookUp<rec::Json>> lookUpMovement(UnsettledWrite write)
{
    const auto listedBefore = write.identity.find("listedBefore");
    if (listedBefore == write.identity.end() || !listedBefore->is_array())
        co_return WriteLookUp<rec::Json>::noAnswer(); // nothing tells it from an earlier one alike
    const std::optional<std::vector<BeneficiaryFinanceModel>> operations = co_await ApiRequests::getFinances();
    if (!operations)
        co_return WriteLookUp<rec::Json>::noAnswer();
    const double amount = write.identity.value("amount", 0.0);
    const QString description = text(write.identity, "description");
    for (const BeneficiaryFinanceModel& operation : *operations) {
        const bool listed = std::find(listedBefore->begin(), listedBefore->end(), rec::Json(operation.beneficiaryFinanceId.toStdString()))
                         != listedBefore->end();
        if (!listed && operation.amount.toDouble() == amount && operation.description.value_or(QString()) == description)
            co_return WriteLookUp<rec::Json>::found(operation.toMap());
    }
    co_return WriteLookUp<rec::Json>::absent();
}

} // namespace RegisterWrites
