#include "app/presentation/components/unsettled_write_messages.h"

#include "app/config/app_localizations.h"

#include <QLocale>

namespace {

struct ActionName {
    QString french;
    bool feminine = false;
    QString english;
};

ActionName actionName(const QString& kind)
{
    struct Row {
        const char* kind;
        const char* french;
        bool feminine;
        const char* english;
    };
    static const Row rows[] = {
        {UnsettledKind::sale, "La vente", true, "The sale"},
        {UnsettledKind::salePayment, "Le paiement", false, "The payment"},
        {UnsettledKind::cashIn, "L'encaissement", false, "The cash-in"},
        {UnsettledKind::changeCredit, "Le crédit de la monnaie", false, "The change credit"},
        {UnsettledKind::ticketSale, "La vente de tickets", true, "The ticket sale"},
        {UnsettledKind::payout, "La demande de reversement", true, "The payout request"},
        {UnsettledKind::orderAction, "Le changement d'état de la commande", false, "The order's change"},
        {UnsettledKind::registerOpen, "L'ouverture de la caisse", true, "The register opening"},
        {UnsettledKind::registerClose, "La fermeture de la caisse", true, "The register closing"},
        {UnsettledKind::registerDeposit, "Le dépôt", false, "The deposit"},
        {UnsettledKind::registerWithdrawal, "Le retrait", false, "The withdrawal"},
        {UnsettledKind::stockSupply, "L'approvisionnement", false, "The stock supply"},
        {UnsettledKind::productCreation, "La création du produit", true, "The product creation"},
        {UnsettledKind::packageCreation, "La création du package", true, "The package creation"},
        {UnsettledKind::customerCreation, "La création du client", true, "The customer creation"},
        {UnsettledKind::offlineSale, "La vente hors ligne", true, "The offline sale"},
    };
    for (const Row& row : rows) {
        if (kind == QLatin1String(row.kind))
            return {QString::fromUtf8(row.french), row.feminine, QString::fromUtf8(row.english)};
    }
    return {QStringLiteral("L'opération"), true, QStringLiteral("The operation")};
}

} // namespace

QString unsettledWriteNotice(const UnsettledWrite& write, const UnsettledWrites& record)
{
    const AppLocalizations& l = AppLocalizations::of();
    const ActionName name = actionName(write.kind);
    const QString time = QLocale::c().toString(record.settleDeadline(write).toLocalTime().time(), QStringLiteral("HH:mm"));
    if (l.isFrench()) {
        return QStringLiteral("%1 précédent%2 est en cours de vérification jusqu'à %3 : %4 a peut-être déjà été enregistré%2.")
            .arg(name.french, name.feminine ? QStringLiteral("e") : QString(), time,
                 name.feminine ? QStringLiteral("elle") : QStringLiteral("il"));
    }
    return QStringLiteral("%1 sent earlier is being checked until %2: it may already be recorded.").arg(name.english, time);
}

QString settledWriteMessage(const UnsettledWrite& write, WriteOutcome outcome)
{
    const AppLocalizations& l = AppLocalizations::of();
    const ActionName name = actionName(write.kind);
    const QString e = name.feminine ? QStringLiteral("e") : QString();
    if (outcome == WriteOutcome::done)
        return l.choose(QStringLiteral("%1 a bien été enregistré%2.").arg(name.french, e),
                        QStringLiteral("%1 was recorded.").arg(name.english));
    if (outcome == WriteOutcome::notDone)
        return l.choose(QStringLiteral("%1 n'a pas été enregistré%2 : vous pouvez recommencer.").arg(name.french, e),
                        QStringLiteral("%1 was not recorded: you may do it again.").arg(name.english));
    return unsettledWriteNotice(write);
}
