#include "app/data/writes/late_change_credit.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/sale_requests.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/data/writes/write_notices.h"
#include "app/data/writes/cart_sale_write.h"
#include "app/data/writes/change_credit_check.h"
#include "app/utils/app_log.h"
#include "app/utils/num_format.h"
#include "app/utils/text_helpers.h"
#include "app/utils/time_limit.h"
#include "app/utils/unawaited.h"

namespace {

// How long the credit may take.
constexpr std::chrono::milliseconds kCreditTimeLimit{20000};

QString notCredited(const CartSaleSent::ChangeCredit& change)
{
    return Texts::theChangeOfOfASale().arg(NumFormat::money(change.amount), change.cardReference);
}

std::optional<CartSaleSent::ChangeCredit> changeOf(const UnsettledWrite& sale)
{
    try {
        return CartSaleSent::fromIdentity(sale.identity).changeCredit;
    } catch (const std::exception& error) {
        qCWarning(appLog) << "A recorded sale's change cannot be read:" << error.what();
        return std::nullopt;
    }
}

} // namespace

LateChangeCredit::LateChangeCredit(UnsettledWrites& record, Clock& clock, QObject* parent)
    : QObject(parent), m_record(record), m_clock(clock)
{
    setObjectName(QStringLiteral("lateChangeCredit"));
}

void LateChangeCredit::follow(UnsettledWriteChecker& checker)
{
    checker.setLookUp(CartSaleWrite::kind, [self = QPointer<LateChangeCredit>(this)](UnsettledWrite sale) {
        return self ? self->lookUpSale(std::move(sale)) : lookUpCartSaleWrite(sale.identity);
    });
    connect(&checker, &UnsettledWriteChecker::settledByLookUp, this, [this](const UnsettledWrite& write, WriteOutcome outcome) {
        if (outcome == WriteOutcome::done && write.kind == QLatin1String(CartSaleWrite::kind))
            unawaited(credit(write));
        m_balancesBefore.remove(write.id);
    });
}

QCoro::Task<WriteLookUp<rec::Json>> LateChangeCredit::lookUpSale(UnsettledWrite sale)
{
    QPointer<LateChangeCredit> self(this);
    WriteLookUp<rec::Json> answer = co_await lookUpCartSaleWrite(sale.identity);
    const std::optional<CartSaleSent::ChangeCredit> change = changeOf(sale);
    // Found, or found as a look-alike the merchant may take as this sale: the card is read first.
    if (!self || (answer.outcome != WriteOutcome::done && !answer.ambiguous) || !change)
        co_return answer;
    const std::optional<double> before = co_await ChangeCreditCheck::cardBalance(change->cardReference, m_clock);
    if (self)
        m_balancesBefore.insert(sale.id, before);
    co_return answer;
}

QCoro::Task<> LateChangeCredit::credit(UnsettledWrite sale)
{
    const std::optional<CartSaleSent::ChangeCredit> change = changeOf(sale);
    if (!change)
        co_return;
    QPointer<LateChangeCredit> self(this);
    // The card's balance before the credit: what tells, if its reply is lost, whether it landed.
    // The sale's look-up read it already when it found the sale.
    std::optional<double> before;
    if (const auto known = m_balancesBefore.constFind(sale.id); known != m_balancesBefore.cend()) {
        before = *known;
        m_balancesBefore.erase(known);
    } else {
        before = co_await ChangeCreditCheck::cardBalance(change->cardReference, m_clock);
        if (!self)
            co_return;
    }
    const QString target = ChangeCreditCheck::target(change->cardReference);
    std::optional<qint64> entry;
    try {
        entry = m_record.enter(ChangeCreditWrite::kind, target,
                               ChangeCreditCheck::identity(change->cardReference, change->amount, before));
    } catch (const std::exception& error) {
        qCWarning(appLog) << "The change credit is not entered in the record of unsettled writes:" << error.what();
    }
    if (!entry) {
        // Another credit to that card is unsettled: nothing is sent.
        const std::optional<UnsettledWrite> earlier = m_record.on(target);
        emit told((earlier ? unsettledWriteNotice(*earlier, m_record) + QLatin1Char('\n') : QString()) + notCredited(*change),
                  MessageKind::failure);
        co_return;
    }
    // Sent as the pipeline sends a credit, its reply judged the one way (write_reply.h); its entry
    // was made above, in the same step as the sale settled, with the card's balance read before.
    const std::optional<SentWrite> raced = co_await withTimeLimit(SaleRequests::sendChangeCredit(change->cardReference, change->amount),
                                                                 kCreditTimeLimit, m_clock);
    const SentWrite sent = raced ? *raced : SentWrite::unknown();
    if (sent.verdict == SentWrite::Verdict::unknown) {
        // No answer that tells is not a refusal: the checker follows the credit, and tells when it
        // settles.
        m_record.markUnknown(*entry);
        if (!self)
            co_return;
        if (const std::optional<UnsettledWrite> write = m_record.find(*entry))
            emit told(unsettledWriteNotice(*write, m_record), MessageKind::failure);
        co_return;
    }
    const bool success = sent.verdict == SentWrite::Verdict::done;
    m_record.settle(*entry, success ? WriteOutcome::done : WriteOutcome::notDone);
    if (!self)
        co_return;
    if (success) {
        emit told(Texts::theChangeOfOfASale2().arg(NumFormat::money(change->amount), change->cardReference),
                  MessageKind::success);
    } else {
        // Refused: the backend's words first, when it gave some.
        emit told((sent.reason.trimmed().isEmpty() ? QString() : sent.reason.trimmed() + QLatin1Char('\n')) + notCredited(*change),
                  MessageKind::failure);
    }
}
