/*
 * Builds the sentences shown about a write whose answer never came or came late, in French or
 * English. The write's kind is first turned into a named action with its French gender, which the
 * sentences need for pronoun and participle. The payment sentences start from the cause of the
 * silence, a gateway status or no answer, and add what is known of the payment. Nothing is kept
 * between calls but the constant table of names.
 */
#include "app/presentation/components/unsettled_write_messages.h"

#include "app/config/app_localizations.h"

#include <QLocale>

namespace {

// The action as the subject of a sentence, article included, so it has to stand first; feminine
// drives the French agreement (elle, enregistrée).
struct ActionName {
    QString french;
    bool feminine = false;
    QString english;
};

// Looks the kind up row by row. A kind missing from the table still gives a usable sentence
// through the generic operation at the end, so a new kind needs a row here to be named.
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
        // The names hold accented letters, so they are decoded as UTF-8, while the kinds are
        // compared as Latin-1.
        if (kind == QLatin1String(row.kind))
            return {QString::fromUtf8(row.french), row.feminine, QString::fromUtf8(row.english)};
    }
    return {QStringLiteral("L'opération"), true, QStringLiteral("The operation")};
}

} // namespace

// Takes the deadline from the given record and the sending time from the write. Both are shown as
// local hours and minutes without a day, in the C locale, so their form does not follow the
// system's settings.
QString unsettledWriteNotice(const UnsettledWrite& write, const UnsettledWrites& record)
{
    const AppLocalizations& l = AppLocalizations::of();
    const ActionName name = actionName(write.kind);
    const QString time = QLocale::c().toString(record.settleDeadline(write).toLocalTime().time(), QStringLiteral("HH:mm"));
    // Said of the write just sent as of one sent long before (that now holds another back): its
    // sending time tells which it is, never "earlier".
    const QString sent = QLocale::c().toString(write.firstSent.toLocalTime().time(), QStringLiteral("HH:mm"));
    if (l.isFrench()) {
        const QString e = name.feminine ? QStringLiteral("e") : QString();
        // For a sale sent at 14:20 with its deadline at 14:35: "La vente est en cours de
        // vérification jusqu'à 14:35 : elle a peut-être déjà été enregistrée (envoi de 14:20)." A
        // masculine action gets "il" and an empty %4.
        return QStringLiteral("%1 est en cours de vérification jusqu'à %2 : %3 a peut-être déjà été enregistré%4 (envoi de %5).")
            .arg(name.french, time, name.feminine ? QStringLiteral("elle") : QStringLiteral("il"), e, sent);
    }
    return QStringLiteral("%1 is being checked until %2: it may already be recorded (sent at %3).").arg(name.english, time, sent);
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
    // An outcome that is neither done nor notDone leaves the write unknown, so it gets the notice,
    // with the deadline of the default record.
    return unsettledWriteNotice(write);
}

// Has no final punctuation, because the callers append the rest of the sentence. The status is
// filled in after the language is chosen, so both texts must keep their %1.
QString unansweredCause(std::optional<int> gatewayStatus)
{
    const AppLocalizations& l = AppLocalizations::of();
    if (gatewayStatus)
        return l.choose(QStringLiteral("La passerelle du serveur a répondu par une erreur (%1)"),
                        QStringLiteral("The server's gateway answered with an error (%1)"))
            .arg(*gatewayStatus);
    return l.choose(QStringLiteral("Le serveur n'a pas répondu"), QStringLiteral("The server did not answer"));
}

QString paymentRecordedWithoutAnswer(std::optional<int> gatewayStatus)
{
    return unansweredCause(gatewayStatus)
         + AppLocalizations::of().choose(QStringLiteral(", mais le paiement a bien été enregistré."),
                                         QStringLiteral(", but the payment was recorded."));
}

// With a status of 503 the English text is "The server's gateway answered with an error (503):
// checking the payment…". Without one a shorter sentence of its own is used rather than the cause.
// French puts a space before the colon, English does not.
QString checkingPaymentWithoutAnswer(std::optional<int> gatewayStatus)
{
    const AppLocalizations& l = AppLocalizations::of();
    if (gatewayStatus)
        return unansweredCause(gatewayStatus) + l.choose(QStringLiteral(" : vérification du paiement…"), QStringLiteral(": checking the payment…"));
    return l.choose(QStringLiteral("Pas de réponse du serveur : vérification du paiement…"),
                    QStringLiteral("No answer from the server: checking the payment…"));
}
