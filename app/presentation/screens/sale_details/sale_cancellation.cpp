#include "app/presentation/screens/sale_details/sale_cancellation.h"

#include "app/config/app_localizations.h"
#include "app/data/requests/api_requests.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/utils/date_helpers.h"
#include "app/utils/permissions.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor kRed = QColor::fromRgba(0xFFD32F2F);

QString choose(const char* french, const char* english)
{
    return AppLocalizations::of().choose(QString::fromUtf8(french), QString::fromUtf8(english));
}

} // namespace

namespace SaleCancellation {

bool mayCancel(const SaleHistoryModel& sale, const QDate& today)
{
    QDate day;
    try {
        day = parseDateTimeText(sale.date).date();
    } catch (const std::exception&) {
        // An unreadable date counts as an old one: the stricter right applies.
    }
    return can(QStringLiteral("MOB.Sale.Cancel")) && (day == today || can(QStringLiteral("MOB.Sale.CancelBeyondDelay")));
}

std::optional<QString> validateReason(const QString& reason)
{
    if (reason.trimmed().isEmpty())
        return choose("Champ requis", "Required data");
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> askReason(QWidget* context)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    QLabel* question = styledLabel(QStringLiteral("cancelSaleQuestion"), 14, QFont::Normal, {},
                                   AppLocalizations::of().choose(QStringLiteral("Voulez-vous vraiment annuler cette vente et rembourser le reçu ?"), QStringLiteral("Do you really want to cancel this sale and refund the receipt?")));
    question->setWordWrap(true);
    column->addWidget(question);
    column->addWidget(styledLabel(QStringLiteral("cancelSaleReasonLabel"), 13, QFont::Normal, {}, AppLocalizations::of().choose(QStringLiteral("Motif *"), QStringLiteral("Reason *"))));
    auto* reason = new QPlainTextEdit;
    reason->setObjectName(QStringLiteral("cancelSaleReason"));
    reason->setTabChangesFocus(true);
    reason->setFixedHeight(reason->fontMetrics().lineSpacing() * 2 + 24);
    column->addWidget(reason);
    QLabel* error = styledLabel(QStringLiteral("cancelSaleReasonError"), 12, QFont::Normal, kRed, QString());
    error->hide();
    column->addWidget(error);

    auto* box = new AlertDialogBox(choose("Annuler", "Cancel"), body);
    box->setObjectName(QStringLiteral("cancelSaleDialog"));
    box->setMinimumWidth(360);
    QPushButton* no = box->addAction(choose("Non", "No"), QStringLiteral("cancelSaleNo"));
    QPushButton* yes = box->addAction(choose("Oui", "Yes"), QStringLiteral("cancelSaleYes"));
    Navigator* navigator = Navigator::of(context);
    if (!navigator) {
        delete box;
        co_return std::nullopt;
    }
    QPointer<AlertDialogBox> dialog(box);
    QObject::connect(no, &QPushButton::clicked, box, [dialog, navigator] {
        if (dialog)
            navigator->popRoute(dialog, false);
    });
    QObject::connect(yes, &QPushButton::clicked, box, [dialog, navigator, reason, error] {
        if (!dialog)
            return;
        if (const std::optional<QString> problem = validateReason(reason->toPlainText())) {
            error->setText(*problem);
            error->show();
            return;
        }
        navigator->popRoute(dialog, reason->toPlainText().trimmed());
    });
    const QVariant answer = co_await navigator->showModal(box, RouteKind::dialog);
    if (answer.typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return answer.toString();
}

QCoro::Task<bool> run(QWidget* screen, SaleHistoryModel sale, std::function<void(bool)> busy)
{
    QPointer<QWidget> self(screen);
    if (sale.statusCode == QLatin1String("02")) {
        snackBar(screen, choose("Annulée", "Canceled"), messageOptions(MessageKind::failure));
        co_return false;
    }
    const std::optional<QString> reason = co_await askReason(screen);
    if (!self || !reason)
        co_return false;
    QString reference = sale.reference.trimmed();
    if (reference.isEmpty())
        reference = sale.referenceTicket.trimmed();
    const QString saleId = sale.saleId.trimmed();
    if (reference.isEmpty() && saleId.isEmpty()) {
        snackBar(screen, AppLocalizations::of().choose(QStringLiteral("Impossible d'annuler: identifiant de vente introuvable (saleId/reference)."), QStringLiteral("Cannot cancel: the sale's identifier is missing (saleId/reference).")),
                 messageOptions(MessageKind::failure));
        co_return false;
    }
    if (reference.isEmpty())
        reference = saleId;
    busy(true);
    TransactionResponseModel answer;
    QString failure;
    bool answered = true;
    try {
        ApiRequests::CancellationReply reply = co_await ApiRequests::cancelTransaction(saleId, reference, *reason);
        answer = std::move(reply.record);
        answered = reply.answered;
    } catch (const std::exception& error) {
        failure = AppLocalizations::of().choose(QStringLiteral("Erreur: "), QStringLiteral("Error: ")) + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return false;
    if (failure.isEmpty() && !answered) {
        // No answer is not a refusal: the sale itself tells whether it was cancelled.
        WriteLookUp<SaleHistoryModel> held = WriteLookUp<SaleHistoryModel>::noAnswer();
        if (!saleId.isEmpty())
            held = co_await ApiRequests::lookUpSaleById(saleId);
        if (!self)
            co_return false;
        if (held.outcome == WriteOutcome::done && held.record->statusCode == QLatin1String("02")) {
            snackBar(screen, choose("Vente annulée", "Sale cancelled"), messageOptions(MessageKind::success));
            co_return true;
        }
        if (held.outcome != WriteOutcome::done) {
            // Cancel stays disabled: a second request could not be told from the first.
            snackBar(screen,
                     choose("L'annulation n'a pas pu être vérifiée, vérifiez dans l'historique avant d'annuler à nouveau.",
                            "The cancellation could not be checked: check the history before cancelling again."),
                     messageOptions(MessageKind::failure));
            co_return false;
        }
        answer.isSuccess = false;
        answer.message = choose("L'annulation n'a pas abouti. Réessayez.", "The cancellation did not go through. Try again.");
    }
    if (failure.isEmpty() && !answer.isSuccess) {
        failure = answer.message;
        if (failure.isEmpty())
            failure = choose("Une erreur est survenue. Veuillez réessayer s'il vous plaît.", "Something went wrong. Please try again.");
    }
    if (!failure.isEmpty()) {
        busy(false);
        snackBar(screen, failure, messageOptions(MessageKind::failure));
        co_return false;
    }
    snackBar(screen, answer.message, messageOptions(MessageKind::success));
    co_return true;
}

} // namespace SaleCancellation
