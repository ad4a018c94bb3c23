/*
 * Builds the single table of write kinds and answers questions about it by name. The table is made
 * on the first call of all() and stays unchanged; find() searches it, and claim(), followsUp() and
 * keepFollowUp() go through find(), so an unknown name has nothing to claim or to show. Claiming a
 * record and keeping a follow-up log a standard exception instead of passing it on.
 * registerUnsettledWriteLookUps() walks the same table to hand its look-ups to a checker.
 */
#include "app/data/writes/write_kinds.h"

#include "app/data/writes/cart_sale_write.h"
#include "app/data/writes/cash_in_look_up.h"
#include "app/data/writes/catalogue_creation_write.h"
#include "app/data/writes/catalogue_update_write.h"
#include "app/data/writes/change_credit_check.h"
#include "app/data/writes/finance_operation_write.h"
#include "app/data/writes/late_change_credit.h"
#include "app/data/writes/offline_sale_write.h"
#include "app/data/writes/order_action_look_up.h"
#include "app/data/writes/payout_write.h"
#include "app/data/writes/pending_sale_edit_write.h"
#include "app/data/writes/product_edit_write.h"
#include "app/data/writes/register_writes.h"
#include "app/data/writes/sale_cancellation_write.h"
#include "app/data/writes/sale_payment_look_up.h"
#include "app/data/writes/stock_supply_write.h"
#include "app/data/writes/pos_switch_write.h"
#include "app/data/writes/sellable_switch_write.h"
#include "app/data/writes/service_package_use_write.h"
#include "app/data/writes/terminal_switch_write.h"
#include "app/data/writes/ticket_check_in_write.h"
#include "app/data/writes/ticket_sale_write.h"
#include "app/utils/app_log.h"
#include "app/utils/clock.h"

namespace {

// Names have to differ from one entry to the next: with two entries of one name, find() returns
// the first, while the registration loop below calls setLookUp for both.
std::vector<WriteKind> declareAll()
{
    // One line per kind.
    return {
        CartSaleWrite::writeKind(),
        SalePaymentWrite::writeKind(),
        CashInWrite::writeKind(),
        ChangeCreditWrite::writeKind(),
        TicketSaleWrite::writeKind(),
        PayoutWrite::writeKind(),
        OrderActionWrite::writeKind(),
        RegisterWrites::openingWriteKind(),
        RegisterWrites::closingWriteKind(),
        RegisterWrites::depositWriteKind(),
        RegisterWrites::withdrawalWriteKind(),
        FinanceOperationWrite::writeKind(),
        StockSupplyWrite::writeKind(),
        CatalogueCreation::writeKind(CatalogueCreation::productCreation),
        CatalogueCreation::writeKind(CatalogueCreation::packageCreation),
        CatalogueCreation::writeKind(CatalogueCreation::customerCreation),
        CatalogueCreation::writeKind(CatalogueCreation::categoryCreation),
        CatalogueCreation::writeKind(CatalogueCreation::servicePackageCreation),
        TicketCheckInWrite::writeKind(),
        OfflineSaleWrite::writeKind(),
        SaleCancellationWrite::writeKind(),
        PendingSaleEditWrite::writeKind(),
        ProductEditWrite::writeKind(),
        TerminalSwitchWrite::writeKind(),
        PosSwitchWrite::writeKind(),
        SellableSwitchWrite::productWriteKind(),
        SellableSwitchWrite::supplementWriteKind(),
        ServicePackageUseWrite::writeKind(),
        CatalogueUpdate::writeKind(CatalogueUpdate::categoryUpdate),
        CatalogueUpdate::writeKind(CatalogueUpdate::customerUpdate),
        CatalogueUpdate::writeKind(CatalogueUpdate::packageUpdate),
        CatalogueUpdate::writeKind(CatalogueUpdate::servicePackageUpdate),
        CatalogueUpdate::writeKind(CatalogueUpdate::servicePackageDeletion),
        CatalogueUpdate::writeKind(CatalogueUpdate::unitCreation),
        CatalogueUpdate::writeKind(CatalogueUpdate::unitUpdate),
        CatalogueUpdate::writeKind(CatalogueUpdate::unitDeletion),
        CatalogueUpdate::writeKind(CatalogueUpdate::cardAffiliation),
    };
}

} // namespace

// The other fields keep their defaults: empty callables, so no look-up, nothing read before the
// send and no record id to claim, and flags at false.
WriteKind WriteKind::named(const char* name, const char* french, bool feminine, const char* english)
{
    WriteKind kind;
    // The name is read as Latin-1 but the words as UTF-8, which keeps the accents of the French
    // text.
    kind.name = QString::fromLatin1(name);
    kind.french = QString::fromUtf8(french);
    kind.feminine = feminine;
    kind.english = QString::fromUtf8(english);
    return kind;
}

WriteKind WriteKind::namedAmong(const char* name, std::initializer_list<Words> declared)
{
    for (const Words& words : declared) {
        // qstrcmp compares characters, not pointers, so the same name held in two separate
        // literals still matches.
        if (qstrcmp(words.name, name) == 0)
            return named(name, words.french, words.feminine, words.english);
    }
    // A name absent from the list still gives a usable kind, with empty words. The notices test
    // the French words for emptiness and then take their general wording, with its own gender, so
    // the flag passed here has no effect on them.
    return named(name, "", true, "");
}

namespace WriteKinds {

const std::vector<WriteKind>& all()
{
    // Initialised once, even with concurrent first callers. The vector is const, so the pointers
    // find() hands out stay valid until the program ends.
    static const std::vector<WriteKind> kinds = declareAll();
    return kinds;
}

// The comparison is exact, case included. The pointer leads into the table itself, so the caller
// must not free it, and has to test it for null.
const WriteKind* find(const QString& name)
{
    for (const WriteKind& kind : all()) {
        if (kind.name == name)
            return &kind;
    }
    return nullptr;
}

void claim(UnsettledWrites& writes, const QString& kind, const rec::Json& record)
{
    const WriteKind* declared = find(kind);
    // A kind without recordIdOf claims nothing, and calling an empty std::function would throw.
    // The null test must come first, as the next one reads through the pointer.
    if (!declared || !declared->recordIdOf || !record.is_object())
        return;
    // The try covers reading the id as well as storing it, so a record without the expected field
    // ends in the log and the caller carries on.
    try {
        writes.claim(kind, declared->recordIdOf(record));
    } catch (const std::exception& error) {
        qCWarning(appLog) << "A found record could not be kept as claimed:" << kind << error.what();
    }
}

bool followsUp(const UnsettledWrite& write)
{
    const WriteKind* declared = find(write.kind);
    if (!declared || !declared->hasFollowUp)
        return false;
    // For an identity that is not an object this is end(), and the test below returns before it
    // could be dereferenced.
    const auto said = write.identity.is_object() ? write.identity.find("followUp") : write.identity.end();
    // Only a stored false turns the follow-up off: {"followUp": false} gives false, while {},
    // {"followUp": true} or an identity that is not an object gives true. The end() test has to
    // stay ahead of the dereference.
    return !write.identity.is_object() || said == write.identity.end() || *said != false;
}

void keepFollowUp(UnsettledWrites& writes, const UnsettledWrite& write, const rec::Json& record)
{
    if (!followsUp(write))
        return;
    try {
        writes.keepFollowUp(write, record);
    } catch (const std::exception& error) {
        qCWarning(appLog) << "What follows a write found done could not be kept:" << write.kind << error.what();
    }
}

} // namespace WriteKinds

void registerUnsettledWriteLookUps(UnsettledWriteChecker& checker)
{
    for (const WriteKind& kind : WriteKinds::all()) {
        // An empty look-up is not registered, so the checker is never given a callable that would
        // throw when called.
        if (kind.lookUp)
            checker.setLookUp(kind.name, kind.lookUp);
    }
    // A sale found later credits the change it holds for a loyalty card: its look-up reads the
    // card's balance before the sale leaves the record.
    (new LateChangeCredit(checker.record(), checker.clock(), &checker))->follow(checker);
}
