/*
 * Runs the cancellation of a recorded sale from the check on earlier writes to the final message.
 * run() drives it: it turns away a sale already cancelled, asks mayChange() whether an earlier
 * write still holds the sale, gets a reason from askReason(), works out the identifiers, then
 * sends one order through the page's WriteAction. Each step waits, so run() tests a QPointer to
 * the screen before it goes on. The busy callback is the page's signal to turn its buttons off and
 * on.
 */
#include "app/presentation/screens/sale_details/sale_cancellation.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/writes/sale_cancellation_write.h"
#include "app/data/writes/write_notices.h"
#include "app/presentation/components/unsettled_write_prompts.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/utils/date_helpers.h"
#include "app/data/permissions.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor kRed = QColor::fromRgba(0xFFD32F2F);

// The backend's message in a cancellation's reply, when it has one.
QString messageIn(const rec::Json& reply)
{
    // A reply that is not an object gives end(), the same as an absent key, so the next test
    // covers both. A message of blanks trims to empty, and run() then shows its own text.
    const auto message = reply.is_object() ? reply.find("message") : reply.end();
    if (message == reply.end() || !message->is_string())
        return {};
    return QString::fromStdString(message->get<std::string>()).trimmed();
}

} // namespace

namespace SaleCancellation {

bool mayCancel(const SaleHistoryModel& sale, const QDate& today)
{
    // Stays a null date when parsing throws, and a null date does not equal a valid today.
    QDate day;
    try {
        day = parseDateTimeText(sale.date).date();
    } catch (const std::exception&) {
        // An unreadable date counts as an old one: the stricter right applies.
    }
    // The test is equality of days, so a sale dated tomorrow needs the second right just as one
    // from yesterday does.
    return can(QStringLiteral("MOB.Sale.Cancel")) && (day == today || can(QStringLiteral("MOB.Sale.CancelBeyondDelay")));
}

std::optional<QString> validateReason(const QString& reason)
{
    if (reason.trimmed().isEmpty())
        return Texts::requiredData();
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> askReason(QWidget* context)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    QLabel* question = styledLabel(QStringLiteral("cancelSaleQuestion"), 14, QFont::Normal, {},
                                   Texts::doYouReallyWantToCancel());
    question->setWordWrap(true);
    column->addWidget(question);
    column->addWidget(styledLabel(QStringLiteral("cancelSaleReasonLabel"), 13, QFont::Normal, {}, Texts::reason()));
    auto* reason = new QPlainTextEdit;
    reason->setObjectName(QStringLiteral("cancelSaleReason"));
    reason->setTabChangesFocus(true);
    // Room for two lines of text plus 24 pixels: a line spacing of 16 gives a height of 56.
    reason->setFixedHeight(reason->fontMetrics().lineSpacing() * 2 + 24);
    column->addWidget(reason);
    QLabel* error = styledLabel(QStringLiteral("cancelSaleReasonError"), 12, QFont::Normal, kRed, QString());
    error->hide();
    column->addWidget(error);

    auto* box = new AlertDialogBox(Texts::cancel(), body);
    box->setObjectName(QStringLiteral("cancelSaleDialog"));
    box->setMinimumWidth(360);
    QPushButton* no = box->addAction(Texts::no(), QStringLiteral("cancelSaleNo"));
    QPushButton* yes = box->addAction(Texts::yes(), QStringLiteral("cancelSaleYes"));
    Navigator* navigator = Navigator::of(context);
    // Without a navigator nothing would show or close the box, so it is deleted here and the
    // caller sees a declined question.
    if (!navigator) {
        delete box;
        co_return std::nullopt;
    }
    QPointer<AlertDialogBox> dialog(box);
    // Answers with a bool. The caller tells a refusal from a reason by the type of the answer, not
    // by its content.
    QObject::connect(no, &QPushButton::clicked, box, [dialog, navigator] {
        if (dialog)
            navigator->popRoute(dialog, false);
    });
    QObject::connect(yes, &QPushButton::clicked, box, [dialog, navigator, reason, error] {
        if (!dialog)
            return;
        // A blank reason leaves the dialog open with the error under the field; the route is
        // popped only with an acceptable text.
        if (const std::optional<QString> problem = validateReason(reason->toPlainText())) {
            error->setText(*problem);
            error->show();
            return;
        }
        navigator->popRoute(dialog, reason->toPlainText().trimmed());
    });
    const QVariant answer = co_await navigator->showModal(box, RouteKind::dialog);
    // Anything but a string means declined: the false of the No button, or an empty result.
    if (answer.typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return answer.toString();
}

QCoro::Task<bool> run(QWidget* screen, WriteAction* write, SaleHistoryModel sale, std::function<void(bool)> busy)
{
    QPointer<QWidget> self(screen);
    if (SaleCancellationWrite::isCancelled(sale)) {
        snackBar(screen, Texts::canceled(), messageOptions(MessageKind::failure));
        co_return false;
    }
    // Asked before the reason, so the user does not type one for a sale that may not be changed
    // now.
    const bool mayGoOn = co_await mayChange(write, sale.saleId);
    if (!self || !mayGoOn)
        co_return false;
    const std::optional<QString> reason = co_await askReason(screen);
    if (!self || !reason)
        co_return false;
    // The first of the three that is not blank wins. With reference " ", ticket "T18 " and id "55"
    // the order carries "T18".
    QString reference = sale.reference.trimmed();
    if (reference.isEmpty())
        reference = sale.referenceTicket.trimmed();
    if (reference.isEmpty())
        reference = sale.saleId.trimmed();
    // Comes before the identifier is looked up, so the buttons are already off during that wait.
    busy(true);
    const QString saleId = co_await SaleCancellationWrite::saleIdOf(sale.saleId, reference);
    if (!self)
        co_return false;
    // No order has left yet, so the page can be released at once.
    if (saleId.isEmpty()) {
        busy(false);
        snackBar(screen, Texts::cannotCancelTheSaleSIdentifier(),
                 messageOptions(MessageKind::failure));
        co_return false;
    }
    WriteOrder order = SaleCancellationWrite::recordedOrder(saleId, reference, *reason);
    const WriteResult result = co_await write->send(std::move(order));
    if (!self)
        co_return false;
    if (result.isDone()) {
        // A cancellation found by look-up shows the standard text; only a direct reply is searched
        // for the backend's message.
        QString done = result.foundByLookUp ? QString() : messageIn(result.record);
        if (done.isEmpty())
            done = Texts::saleCancelled();
        snackBar(screen, done, messageOptions(MessageKind::success));
        co_return true;
    }
    const WriteResultMessage message = writeResultMessage(result, QString::fromLatin1(SaleCancellationWrite::kind), QString());
    // The write is not done at this point, so a message of the standard kind is raised to a
    // failure.
    snackBar(screen, message.text, messageOptions(message.kind == MessageKind::standard ? MessageKind::failure : message.kind));
    // Cancel comes back only once nothing moved; while the outcome is unknown the sale is held,
    // and the page follows its settling.
    if (result.nothingMoved())
        busy(false);
    co_return false;
}

QCoro::Task<bool> mayChange(WriteAction* write, QString saleId)
{
    co_return co_await write->checkHeld(SaleCancellationWrite::target(saleId));
}

} // namespace SaleCancellation
