/*
 * Uploads one queued cash sale when the user asks for it and shows how that went. retryOfflineSale
 * finds the sale in the queue by its reference, stops early when it is missing, malformed or
 * already being uploaded, and otherwise hands a copy of it to the shared uploader behind a
 * progress dialog. The uploader's outcome is turned into one message, which showRetryResult puts
 * in a dialog. The widgets and cubits can go away while the upload is awaited, so the coroutine
 * holds them in QPointers and looks at the view again before it reports.
 */
#include "app/presentation/screens/history/offline_sale_retry.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/models/numeric_payment/direct_payment_model.h"
#include "app/data/models/pos/create_transaction_model.h"
#include "app/data/offline_sale_upload_guard.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/services/offline_sales_uploader.h"
#include "app/presentation/state/connectivity_cubit.h"
#include "app/presentation/state/pos_offline_cash_sale_cubit.h"
#include "app/utils/app_log.h"
#include "app/utils/unawaited.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor kSuccessGreen = QColor::fromRgba(0xFF2E7D32);
const QColor kFailureRed = QColor::fromRgba(0xFFD32F2F);
QString retryNoConfirmationText()
{
    // The last resort among the failure messages: the sale was neither confirmed nor held, and the
    // outcome carries no refusal words.
    return Texts::theServerDidNotConfirmThe();
}

QString retryBeingCheckedText()
{
    // Goes with an outcome that is held, which is reported apart from a failure.
    return Texts::theServerMayAlreadyHoldThis();
}

// The queued sale whose first present reference equals ref.
const rec::Json* findQueuedSale(const std::vector<rec::Json>& queue, const QString& ref)
{
    for (const rec::Json& row : queue) {
        if (!row.is_object() || !row.contains("transaction") || !row["transaction"].is_object())
            continue;
        // Only the queue's text is trimmed here, so ref must come in trimmed. A stored " R-12 "
        // matches "R-12", but "r-12" does not: case counts.
        const auto value = rec::anyText(rec::fallback(row["transaction"], {"Reference", "Referenceticket", "reference", "referenceTicket"}));
        if (value && value->trimmed() == ref)
            return &row;
    }
    return nullptr;
}

QWidget* progressDialog()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("offlineRetryProgress"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(loader(), 0, Qt::AlignCenter);
    return box;
}

QLabel* resultIcon(bool success)
{
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("offlineRetryResultIcon"));
    const QColor color = success ? kSuccessGreen : kFailureRed;
    // The lambda captures by value, so it does not depend on this function's locals when it
    // paints.
    icon->setPixmap(iconFromPainter(26, [success, color](QPainter& painter, const QRectF& box) {
                        painter.setRenderHint(QPainter::Antialiasing);
                        if (success) {
                            painter.setPen(Qt::NoPen);
                            painter.setBrush(color);
                            painter.drawEllipse(box);
                            paintIcon(painter, PaintedIcon::check, box.adjusted(5, 5, -5, -5), Qt::white);
                            return;
                        }
                        painter.setPen(QPen(color, 2));
                        painter.setBrush(Qt::NoBrush);
                        // The pen is 2 wide and centred on the outline, so 1 of it falls outside;
                        // the inset of 1.5 keeps the ring within the box.
                        painter.drawEllipse(box.adjusted(1.5, 1.5, -1.5, -1.5));
                        const QPointF c = box.center();
                        // An exclamation mark: in a box of 26 by 26 the stroke runs from y = 6 to
                        // 15 and the dot sits at 19.
                        painter.drawLine(QPointF(c.x(), box.top() + 6), QPointF(c.x(), c.y() + 2));
                        painter.drawPoint(QPointF(c.x(), box.bottom() - 7));
                    }).pixmap(26, 26));
    return icon;
}

} // namespace

void showRetryResult(QWidget* view, bool success, const QString& message, bool beingChecked)
{
    // A null view or one without a navigator shows nothing, and the message is dropped.
    Navigator* navigator = view ? Navigator::of(view) : nullptr;
    if (!navigator)
        return;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(resultIcon(success));
    // Success takes precedence over beingChecked. The icon knows success only, so a sale being
    // checked has the red icon under its own title.
    heading->addWidget(styledLabel(QStringLiteral("offlineRetryResultTitle"), 20, QFont::Bold, std::nullopt,
                                   success        ? Texts::synchronised()
                                   : beingChecked ? Texts::beingChecked2()
                                                  : Texts::synchronisationFailed()));
    heading->addStretch(1);
    column->addLayout(heading);
    QLabel* text = styledLabel(QStringLiteral("offlineRetryResultMessage"), 14, QFont::Normal, std::nullopt, message);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* box = new AlertDialogBox(std::nullopt, body);
    box->setObjectName(QStringLiteral("offlineRetryResult"));
    QPushButton* ok = box->addAction(QStringLiteral("OK"), QStringLiteral("offlineRetryResultOk"));
    // The navigator is looked up at the click instead of captured, and box as the context ends the
    // connection when the dialog is destroyed.
    QObject::connect(ok, &QPushButton::clicked, box, [box] {
        if (Navigator* owner = Navigator::of(box))
            owner->popRoute(box);
    });
    // Not awaited: the caller goes on while the dialog is still open.
    unawaited(navigator->showModal(box, RouteKind::dialog));
}

QCoro::Task<> retryOfflineSale(QWidget* view, AppOwners owners, QString reference, std::function<void()> onSuccess)
{
    QPointer<QWidget> self(view);
    QPointer<ConnectivityCubit> connectivity = owners.connectivity.get();
    QPointer<PosOfflineCashSaleCubit> queue = owners.offlineCashSales.get();
    if (!queue || !connectivity)
        co_return;
    const QString ref = reference.trimmed();
    const rec::Json* found = findQueuedSale(queue->state(), ref);
    if (!found) {
        showRetryResult(view, false, Texts::saleNotFoundInTheLocal());
        co_return;
    }
    // A copy, since the queue may change during the upload and found would then point at a row
    // that is gone.
    const rec::Json row = *found;
    // findQueuedSale already requires the transaction map, so the payment is what can fail here.
    if (!row["transaction"].is_object() || !row.contains("payment") || !row["payment"].is_object()) {
        showRetryResult(view, false, Texts::invalidSaleData());
        co_return;
    }
    // Already being uploaded (by the selling side's uploader, or a retry a moment ago).
    const std::optional<QString> claimKey = OfflineSaleUploadGuard::keyOf(row);
    // A sale without a key skips this check; the uploader's busy outcome still covers an upload
    // that is under way. Checked before the progress dialog opens, so that a snack bar is enough.
    if (claimKey && OfflineSaleUploadGuard::isInFlight(*claimKey)) {
        qCInfo(appLog).noquote() << "The queued sale is already being uploaded; the retry waits for it.";
        snackBar(view, Texts::thisSaleIsAlreadyBeingSent());
        co_return;
    }

    QPointer<Navigator> navigator = Navigator::of(view);
    QPointer<QWidget> progress = progressDialog();
    ModalOptions options;
    // A tap outside must not close the dialog; closeProgress takes it down once the upload ends.
    options.barrierDismissible = false;
    if (navigator)
        unawaited(navigator->showModal(progress, RouteKind::dialog, options));
    // Capturing by reference holds across the co_await because these locals live in the
    // coroutine's frame.
    const auto closeProgress = [&] {
        if (self && navigator && progress)
            navigator->popRoute(progress);
    };

    // The uploader's own handling: a sale that may have reached the backend already is looked up
    // before it is posted again, so a retry never doubles a sale.
    OfflineSalesUploader& uploader = OfflineSalesUploader::shared(*queue, *connectivity);
    // These values stand when the upload throws: a failure that is not being checked.
    bool success = false;
    bool beingChecked = false;
    QString message;
    try {
        const OfflineSalesUploader::SingleUpload outcome = co_await uploader.uploadOne(row);
        closeProgress();
        if (outcome.busy)
            co_return; // another upload of it started meanwhile
        success = outcome.confirmed;
        // The order decides the message: another shop first, then success, held, and last the
        // refusal. The single "=" in the held branch is an assignment, reached only when the first
        // two do not apply, so beingChecked stays false for them.
        if (outcome.otherShop)
            message = Texts::thisSaleWasNotMadeIn();
        else if (success)
            message = Texts::saleSynchronisedSuccessfully();
        else if ((beingChecked = outcome.held))
            message = retryBeingCheckedText();
        else
            message = outcome.refusal.isEmpty() ? retryNoConfirmationText() : outcome.refusal;
    } catch (const std::exception& error) {
        // A throw from uploadOne skips the close in the try block, so the progress dialog is
        // closed here too.
        closeProgress();
        message = Texts::errorWhileSynchronising() + QString::fromUtf8(error.what());
    }
    // With the view gone, onSuccess is not called either, even for a confirmed sale.
    if (!self)
        co_return;
    showRetryResult(self, success, message, beingChecked);
    if (success && onSuccess)
        onSuccess();
}
