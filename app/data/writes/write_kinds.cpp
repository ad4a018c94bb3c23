#include "app/data/writes/write_kinds.h"

#include "app/data/requests/api_requests.h"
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

// A kind with its words and look-up, nothing read before it.
WriteKind plainKind(const char* name, const char* french, bool feminine, const char* english, UnsettledWriteChecker::LookUp lookUp)
{
    WriteKind kind;
    kind.name = QString::fromLatin1(name);
    kind.french = QString::fromUtf8(french);
    kind.feminine = feminine;
    kind.english = QString::fromUtf8(english);
    kind.lookUp = std::move(lookUp);
    return kind;
}

// A kind whose screen asks before sending it again, past its settle time.
WriteKind askedByItsScreen(WriteKind kind)
{
    kind.askedByItsScreen = true;
    return kind;
}

// A kind declared in its own file, given its words here when its file leaves them out.
WriteKind worded(WriteKind kind, const char* french, bool feminine, const char* english)
{
    kind.french = QString::fromUtf8(french);
    kind.feminine = feminine;
    kind.english = QString::fromUtf8(english);
    return kind;
}

std::vector<WriteKind> declareAll()
{
    // One line per kind.
    return {
        askedByItsScreen(worded(CartSaleWrite::writeKind(), "La vente", true, "The sale")),
        worded(SalePaymentWrite::writeKind(), "Le paiement", false, "The payment"),
        worded(CashInWrite::writeKind(), "L'encaissement", false, "The cash-in"),
        worded(ChangeCreditWrite::writeKind(), "Le crédit de la monnaie", false, "The change credit"),
        worded(TicketSaleWrite::writeKind(), "La vente de tickets", true, "The ticket sale"),
        worded(PayoutWrite::writeKind(), "La demande de reversement", true, "The payout request"),
        plainKind(UnsettledKind::orderAction, "Le changement d'état de la commande", false, "The order's change",
                  &lookUpRecordedOrderAction),
        worded(RegisterWrites::openingWriteKind(), "L'ouverture de la caisse", true, "The register opening"),
        worded(RegisterWrites::closingWriteKind(), "La fermeture de la caisse", true, "The register closing"),
        worded(RegisterWrites::depositWriteKind(), "Le dépôt", false, "The deposit"),
        worded(RegisterWrites::withdrawalWriteKind(), "Le retrait", false, "The withdrawal"),
        worded(FinanceOperationWrite::writeKind(), "L'opération", true, "The operation"),
        askedByItsScreen(worded(StockSupplyWrite::writeKind(), "L'approvisionnement", false, "The stock supply")),
        worded(CatalogueCreation::writeKind(UnsettledKind::productCreation), "La création du produit", true, "The product creation"),
        worded(CatalogueCreation::writeKind(UnsettledKind::packageCreation), "La création du package", true, "The package creation"),
        worded(CatalogueCreation::writeKind(UnsettledKind::customerCreation), "La création du client", true, "The customer creation"),
        worded(CatalogueCreation::writeKind(UnsettledKind::categoryCreation), "La création de la catégorie", true, "The category creation"),
        worded(CatalogueCreation::writeKind(UnsettledKind::servicePackageCreation), "La création du package de service", true,
               "The service package creation"),
        worded(TicketCheckInWrite::writeKind(), "La validation du ticket", true, "The ticket check-in"),
        OfflineSaleWrite::writeKind(),
        worded(SaleCancellationWrite::writeKind(), "L'annulation de la vente", true, "The sale's cancellation"),
        worded(PendingSaleEditWrite::writeKind(), "La modification de la vente", true, "The sale's change"),
        askedByItsScreen(worded(ProductEditWrite::writeKind(), "La modification du produit", true, "The product's change")),
        worded(TerminalSwitchWrite::writeKind(), "Le changement de statut du terminal", false, "The terminal's status change"),
        worded(PosSwitchWrite::writeKind(), "Le changement d'état du point de vente", false, "The point of sale's state change"),
        worded(SellableSwitchWrite::productWriteKind(), "Le changement de statut du produit", false, "The product's status change"),
        worded(SellableSwitchWrite::supplementWriteKind(), "Le changement de statut du supplément", false,
               "The supplement's status change"),
        worded(ServicePackageUseWrite::writeKind(), "La consommation", true, "The use"),
        worded(CatalogueUpdate::writeKind(UnsettledKind::categoryUpdate), "La modification de la catégorie", true, "The category's change"),
        worded(CatalogueUpdate::writeKind(UnsettledKind::customerUpdate), "La modification du client", true, "The customer's change"),
        worded(CatalogueUpdate::writeKind(UnsettledKind::packageUpdate), "La modification du package", true, "The package's change"),
        worded(CatalogueUpdate::writeKind(UnsettledKind::servicePackageUpdate), "La modification du package de service", true,
               "The service package's change"),
        worded(CatalogueUpdate::writeKind(UnsettledKind::servicePackageDeletion), "La suppression du package de service", true,
               "The service package's deletion"),
        worded(CatalogueUpdate::writeKind(UnsettledKind::unitCreation), "La création de l'unité", true, "The unit's creation"),
        worded(CatalogueUpdate::writeKind(UnsettledKind::unitUpdate), "La modification de l'unité", true, "The unit's change"),
        worded(CatalogueUpdate::writeKind(UnsettledKind::unitDeletion), "La suppression de l'unité", true, "The unit's deletion"),
        worded(CatalogueUpdate::writeKind(UnsettledKind::cardAffiliation), "L'affiliation de la carte", true, "The card's affiliation"),
    };
}

} // namespace

namespace WriteKinds {

const std::vector<WriteKind>& all()
{
    static const std::vector<WriteKind> kinds = declareAll();
    return kinds;
}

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
    if (!declared || !declared->recordIdOf || !record.is_object())
        return;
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
    const auto said = write.identity.is_object() ? write.identity.find("followUp") : write.identity.end();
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
        if (kind.lookUp)
            checker.setLookUp(kind.name, kind.lookUp);
    }
    // A sale found later credits the change it holds for a loyalty card: its look-up reads the
    // card's balance before the sale leaves the record.
    (new LateChangeCredit(checker.record(), checker.clock(), &checker))->follow(checker);
}
