/*
 * Stands between a creation form and the write pipeline so that one item is not created twice.
 * beforeSending() comes first: it looks for an unsettled write on the item's target, has it
 * checked, and asks the merchant if the check cannot tell; Next::send is the answer on which the
 * caller may go on to send(). sendForSheet() wraps send() and turns the result into the reply a
 * sheet reads. A set of targets shared by all calls marks the items whose earlier write is being
 * looked at.
 */
#include "app/presentation/screens/catalogue/catalogue_creation_flow.h"

#include "app/config/app_localizations.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/presentation/components/snack_bar.h"
#include "app/data/writes/write_notices.h"
#include "app/presentation/components/unsettled_write_prompts.h"
#include "app/presentation/screens/catalogue/catalogue_messages.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

namespace CatalogueCreationFlow {

namespace {

QCoro::Task<bool> confirmSendingAgain(QWidget* context, QString name)
{
    const AppLocalizations& l = AppLocalizations::of();
    co_return co_await askSendingAgain(
        context, QStringLiteral("creationAgain"), l.choose(QStringLiteral("Création non vérifiée"), QStringLiteral("Creation not verified")),
        l.choose(QStringLiteral("La création précédente de « %1 » n'a pas pu être vérifiée : elle a peut-être été enregistrée. "
                                "Vérifiez la liste. Créer à nouveau ?"),
                 QStringLiteral("The earlier creation of \"%1\" could not be verified: it may have been recorded. "
                                "Check the list. Create it again?"))
            .arg(name),
        l.choose(QStringLiteral("Créer"), QStringLiteral("Create")));
}

// The creations whose earlier write is being looked at: a second press while one is looked at asks
// nothing and sends nothing (the first one tells), so that two answers to one question never make
// two creations.
QSet<QString>& beingLookedAt()
{
    static QSet<QString> targets;
    return targets;
}

// Keeps a target in the set for as long as the object lives, so every later co_return of
// beforeSending() clears the mark, a refused question included.
class LookingAt {
public:
    explicit LookingAt(QString target) : m_target(std::move(target)) { beingLookedAt().insert(m_target); }
    ~LookingAt() { beingLookedAt().remove(m_target); }
    // A copy would remove the target when it dies, while the original still needs it there.
    LookingAt(const LookingAt&) = delete;
    LookingAt& operator=(const LookingAt&) = delete;

private:
    QString m_target;
};

} // namespace

std::optional<UnsettledWrite> earlierOf(const CatalogueCreation::Sent& sent)
{
    return unsettledWriteOn(sent.target());
}

QCoro::Task<Next> beforeSending(QWidget* context, CatalogueCreation::Sent sent)
{
    const std::optional<UnsettledWrite> earlier = earlierOf(sent);
    if (!earlier)
        co_return Next::send;
    if (beingLookedAt().contains(sent.target()))
        co_return Next::told;
    // Must come after the test above: the set keeps one entry per target, so a second call's
    // object would take away the first call's mark when it ends. No co_await stands between the
    // two, so no other call can slip in.
    const LookingAt lookingAt(sent.target());
    QPointer<QWidget> self(context);
    if (earlier->inFlight) {
        snackBar(context, unsettledWriteNotice(*earlier));
        co_return Next::told;
    }
    const WriteOutcome outcome = (co_await UnsettledWriteChecker::instance().checkNow(earlier->id)).outcome;
    if (!self)
        co_return Next::told;
    if (outcome == WriteOutcome::done)
        co_return Next::made;
    if (outcome == WriteOutcome::notDone) {
        CatalogueMessages::showFailure(context, settledWriteMessage(*earlier, WriteOutcome::notDone));
        co_return Next::told;
    }
    // Read again, because the record may have been settled or replaced during the check.
    const std::optional<UnsettledWrite> still = earlierOf(sent);
    if (!still)
        co_return Next::told; // settled meanwhile, and said by whoever settled it
    if (still->inFlight || !UnsettledWrites::instance().isPastSettleTime(*still)) {
        snackBar(context, unsettledWriteNotice(*still));
        co_return Next::told;
    }
    const bool again = co_await confirmSendingAgain(context, sent.name);
    if (!self || !again)
        co_return Next::told;
    // The merchant checked the list and judged the earlier creation not made.
    if (const std::optional<UnsettledWrite> now = earlierOf(sent); now && now->id == still->id)
        UnsettledWrites::instance().settle(still->id, WriteOutcome::notDone);
    // If a newer write with another id was recorded while the question was open, it is not settled
    // above, is found again here, and nothing is sent.
    co_return earlierOf(sent) ? Next::told : Next::send;
}

QCoro::Task<WriteResult> send(CatalogueCreation::Sent sent, std::function<QCoro::Task<SentWrite>()> request)
{
    WriteOrder order = CatalogueCreation::order(sent, std::move(request));
    const WriteResult result = co_await WritePipeline::instance().send(std::move(order));
    co_return result;
}

QCoro::Task<std::optional<rec::Json>> sendForSheet(CatalogueCreation::Sent sent, std::function<QCoro::Task<SentWrite>()> request)
{
    // Kept aside because sent is moved from on the next line, and the reply needs the kind after
    // the wait.
    const QString kind = sent.kind;
    const WriteResult result = co_await send(std::move(sent), std::move(request));
    co_return std::optional<rec::Json>(CatalogueMessages::replyOfWrite(result, kind));
}

} // namespace CatalogueCreationFlow
