// The payment of what is left of a recorded sale: the dialog, the dispatch by method and the
// request, as members of SaleDetailsScreen.
#include "app/presentation/screens/sale_details/sale_remaining_payment.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/sale_requests.h"
#include "app/data/writes/cash_in_look_up.h"
#include "app/data/writes/sale_payment_look_up.h"
#include "app/data/writes/pending_sale_edit_write.h"
#include "app/data/writes/sale_cancellation_write.h"
#include "app/data/writes/write_notices.h"
#include "app/data/writes/cart_sale_write.h"
#include "app/presentation/components/unsettled_write_prompts.h"
#include "app/presentation/components/write_action.h"
#include "app/utils/app_log.h"
#include "app/presentation/components/custom_text_button.h"
#include "app/presentation/components/full_screen_loader.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/payment_image_button.h"
#include "app/presentation/components/payment_reference_dialog.h"
#include "app/presentation/components/sheet_header.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/presentation/screens/payment/default_mobile_money_payment.h"
#include "app/presentation/screens/payment/operator_list_message.h"
#include "app/presentation/screens/sale_details/sale_details_route.h"
#include "app/presentation/screens/sale_details/sale_details_screen.h"
#include "app/presentation/screens/sale_details/sale_details_startup.h"
#include "app/utils/amount_rounding.h"
#include "app/utils/globals.h"
#include "app/data/permissions.h"
#include "app/utils/num_format.h"
#include "app/utils/typed_amount.h"
#include "app/utils/unawaited.h"
#include "app/data/signed_in_session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace SaleDetailsAmounts;

namespace {

// The typed amount: 0 when it does not read as an amount.
double typedAmount(const QString& text)
{
    // Text that does not read gives 0 rather than an error, so the callers need no failure path;
    // the dialog's own check is what keeps such text from being confirmed.
    return TypedAmount::value(text).value_or(0.0);
}

// What one payment of the remainder carries: the amount typed, at most what is left. The request
// and the mobile-money page take this same amount.
double partPaid(const QString& typed, double remaining)
{
    // The inner max keeps an overpaid sale, whose remainder is negative, from yielding a negative
    // payment. With 1250.4 left, a typed 1251 gives 1250.4 and a typed 500 gives 500, so the
    // rounding-up of the field does not overpay the sale.
    return std::min(typedAmount(typed), std::max(0.0, remaining));
}

// "Autre": an ellipsis on the tile.
QIcon otherMethodIcon()
{
    // The dots are placed as fractions of the box, so they scale with it: in a box 24 wide the
    // centres fall at 4.8, 12 and 19.2, each with a radius of about 2.2.
    return iconFromPainter(24, [](QPainter& painter, const QRectF& box) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        const qreal radius = box.width() / 11;
        for (const qreal x : {0.2, 0.5, 0.8})
            painter.drawEllipse(QPointF(box.left() + x * box.width(), box.center().y()), radius, radius);
    });
}

} // namespace

// Builds the whole dialog: the amount on top, then either the payment tiles or the loyalty card
// block. The two fields are created with their checks in the initializer list and placed in the
// layout below. The dialog sends nothing itself; it closes with the chosen method and reports
// typed text through its two edited signals.
RemainingPaymentDialog::RemainingPaymentDialog(double remaining, const QString& amount, const QString& loyaltyCard, QWidget* parent)
    : AlertDialogBox(std::nullopt, new QWidget, parent)
    , m_remaining(remaining)
    , m_amount(new RegisterFormField(QStringLiteral("remainingPaymentAmount"),
                                     [remaining](const QString& text) { return checkAmount(text, remaining); }))
    , m_loyaltyCard(new RegisterFormField(QStringLiteral("remainingPaymentLoyaltyCard"), &RemainingPaymentDialog::checkLoyaltyCard))
{
    setObjectName(QStringLiteral("remainingPaymentDialog"));
    setMinimumWidth(380);
    // The content widget was handed to the base class without keeping a pointer, so it is fetched
    // back as a direct child. This has to come before other child widgets are added; the two
    // fields above have no parent yet and cannot be picked up by mistake.
    QWidget* body = findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The close button pops the route without a method, which the screen treats as a cancelled
    // payment.
    QWidget* header = sheetHeader({}, QStringLiteral("remainingPaymentTitle"), Texts::pay() + QStringLiteral(":"), 18,
                                  QStringLiteral("remainingPaymentClose"), [this] {
                                      if (Navigator* navigator = Navigator::of(this))
                                          navigator->popRoute(this);
                                  });
    header->findChild<QToolButton*>(QStringLiteral("remainingPaymentClose"))->setFocusPolicy(Qt::NoFocus); // the amount takes the focus
    column->addWidget(header);

    m_amount->setLabel(Texts::paidAmount());
    QLineEdit* amountLine = m_amount->line();
    amountLine->setInputMethodHints(Qt::ImhDigitsOnly);
    m_amount->checkAsTypedWhen([](const QString& text) { return TypedAmount::cannotTake(text); });
    // The text is set before textChanged is connected, so the initial fill is not reported as an
    // edit. Connected earlier, an amount other than the remainder would also reach showLoyaltyCard
    // before the blocks it toggles exist.
    amountLine->setText(amount);
    // Both sides are compared in whole francs raised up: with 1250.4 left the field holds 1251,
    // which has to count as the full remainder although the numbers differ.
    connect(amountLine, &QLineEdit::textChanged, this, [this](const QString& text) {
        emit amountEdited(text);
        // The loyalty card pays exactly what is left: another amount brings the methods back.
        if (wholeFrancsUp(typedAmount(text)) != wholeFrancsUp(m_remaining))
            showLoyaltyCard(false);
    });
    column->addWidget(m_amount);

    m_loyaltyBlock = new QWidget;
    m_loyaltyBlock->setObjectName(QStringLiteral("remainingPaymentLoyaltyBlock"));
    auto* loyalty = new QVBoxLayout(m_loyaltyBlock);
    loyalty->setContentsMargins(0, 0, 0, 0);
    m_loyaltyCard->setLabel(Texts::loyaltyCard() + QStringLiteral(" *"));
    // Filled before the connection below for the same reason as the amount: restoring the earlier
    // card number is not an edit.
    m_loyaltyCard->line()->setText(loyaltyCard);
    connect(m_loyaltyCard->line(), &QLineEdit::textChanged, this, &RemainingPaymentDialog::loyaltyCardEdited);
    loyalty->addWidget(m_loyaltyCard);
    auto* validate = new CustomTextButton({.width = 200,
                                           .onPressed =
                                               [this] {
                                                   // The amount is validated into a variable first, so
                                                   // that both fields are checked. Written after the &&
                                                   // it would be skipped whenever the card is refused.
                                                   const bool amountOk = m_amount->validate();
                                                   if (m_loyaltyCard->validate() && amountOk)
                                                       closeWith(PosPaymentMethod::fidelityCard);
                                               },
                                           .text = Texts::validate()});
    validate->setObjectName(QStringLiteral("remainingPaymentLoyaltyValidate"));
    loyalty->addWidget(validate, 0, Qt::AlignHCenter);
    column->addWidget(m_loyaltyBlock);

    m_methods = new QWidget;
    m_methods->setObjectName(QStringLiteral("remainingPaymentMethods"));
    auto* grid = new QGridLayout(m_methods);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    // The running count lives inside the mutable lambda and places the tiles two to a row: the
    // third tile (count 2) goes to row 1, column 0, and the fifth (count 4) to row 2, column 0.
    // The order of the calls below is therefore the order on screen.
    auto add = [grid, count = 0](const char* name, PaymentImageButton::Options options) mutable {
        auto* button = new PaymentImageButton(std::move(options));
        button->setObjectName(QString::fromLatin1(name));
        grid->addWidget(button, count / 2, count % 2);
        ++count;
    };
    // Makes the tap handler of a tile that closes the dialog. A refused amount leaves the dialog
    // open, so a method returned from here comes with an amount that passed checkAmount.
    auto pay = [this](PosPaymentMethod method) {
        return [this, method] {
            if (m_amount->validate())
                closeWith(method);
        };
    };
    add("remainingPaymentCash", {.assetPath = QStringLiteral("assets/images/wallet.png"), .label = Texts::cash(),
                                 .onTap = pay(PosPaymentMethod::cash)});
    add("remainingPaymentMobileMoney", {.assetPath = QStringLiteral("assets/images/iphone.png"),
                                        .label = Texts::mobileMoney(), .onTap = pay(PosPaymentMethod::mobileMoney)});
    // The cheque tile returns the card enumerator; _setPaymentMethod handles that value as a
    // cheque, so the two places have to change together.
    add("remainingPaymentCheque", {.icon = paintedIcon(PaintedIcon::cheque, Qt::white, 48), .label = Texts::cheque(),
                                   .onTap = pay(PosPaymentMethod::card)});
    add("remainingPaymentOther", {.icon = otherMethodIcon(), .label = Texts::other(), .onTap = pay(PosPaymentMethod::other)});
    // This tile does not close the dialog: it swaps the tiles for the card field, and the block's
    // own validate button ends the choice. The amount is checked there, not on this tap.
    if (hasModule(QStringLiteral("CRM")))
        add("remainingPaymentFidelityCard", {.assetPath = QStringLiteral("assets/images/gift.png"),
                                             .label = Texts::fidelityCard(),
                                             .onTap = [this] { showLoyaltyCard(true); }});
    column->addWidget(m_methods);
    // Comes last because it toggles both blocks, which must exist by now. The dialog opens on the
    // tiles even when a card number was restored.
    showLoyaltyCard(false);
}

// Asks isHidden() rather than isVisible(): a child of a dialog not yet on screen is not visible
// even when it is meant to be shown, while isHidden() reflects the explicit choice made by
// showLoyaltyCard.
bool RemainingPaymentDialog::isLoyaltyCardShown() const
{
    return !m_loyaltyBlock->isHidden();
}

std::optional<QString> RemainingPaymentDialog::checkAmount(const QString& text, double remaining)
{
    if (text.trimmed().isEmpty())
        return Texts::requiredData();
    const TypedAmount::Reading reading = TypedAmount::read(text);
    if (!reading.ok())
        return reading.message();
    // Whole francs are typed: what is left is asked for raised to the next franc, as the field
    // is filled.
    if (reading.value > roundedUpAmount(remaining))
        return Texts::theAmountMustBeLowerThan()
            + NumFormat::money(remaining, NumFormat::Rounding::up);
    return std::nullopt;
}

// The text is measured as typed, without trimming, so spaces count: nine characters are refused
// and ten are accepted. The content is not checked further here.
std::optional<QString> RemainingPaymentDialog::checkLoyaltyCard(const QString& text)
{
    if (text.isEmpty())
        return Texts::requiredData();
    if (text.size() < 10)
        return Texts::atLeast10();
    return std::nullopt;
}

// Reads back what closeWith put into the route result. The type is tested first because an empty
// QVariant converts to 0 and could pass for an enumerator, turning a cancelled dialog into a
// payment.
std::optional<PosPaymentMethod> RemainingPaymentDialog::methodOf(const QVariant& result)
{
    if (result.typeId() != QMetaType::Int)
        return std::nullopt;
    return PosPaymentMethod(result.toInt());
}

// Keeps the rule that exactly one of the two blocks is shown. Both the loyalty tile and an edit of
// the amount go through here.
void RemainingPaymentDialog::showLoyaltyCard(bool shown)
{
    m_loyaltyBlock->setVisible(shown);
    m_methods->setVisible(!shown);
}

// The flag makes the first choice final: a second tap arriving before the route is gone would
// otherwise pop it again. The method travels as a plain int, which is the type methodOf accepts.
void RemainingPaymentDialog::closeWith(PosPaymentMethod method)
{
    if (m_closing)
        return;
    m_closing = true;
    if (Navigator* navigator = Navigator::of(this))
        navigator->popRoute(this, int(method));
}

// ---- SaleDetailsScreen: the payment of what is left ----------------------------------------------

SaleDetailsScreen::MobileMoneyPage& SaleDetailsScreen::mobileMoneyPage()
{
    // One function object shared by all sale details screens and returned by reference, so
    // assigning to it changes which page every later mobile-money payment opens.
    static MobileMoneyPage page = [](QWidget* context, std::vector<OperatorModel> operators, double amount) {
        return openMobileMoneyPayment(context, std::move(operators), amount);
    };
    return page;
}

// Builds the two buttons that share one place: Pay, and the one standing in for it while an
// earlier payment is being checked. Their texts and visibility are not set here; refreshPayState
// has to run afterwards.
QWidget* SaleDetailsScreen::buildPayButton()
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    m_payButton = new QPushButton(box);
    m_payButton->setObjectName(QStringLiteral("saleDetailsPayButton"));
    m_payButton->setCursor(Qt::PointingHandCursor);
    m_payButton->setMinimumHeight(36);
    QPointer<SaleDetailsScreen> self(this);
    // The state is tested again on the click, since the sale may have changed after the button was
    // last refreshed.
    connect(m_payButton, &QPushButton::clicked, this, [self] {
        if (!self || !self->offersPayment())
            return;
        // The page is passed as a parameter, not captured: parameters are copied into the
        // coroutine's frame, while the captures would die with this temporary lambda at the end of
        // the statement, leaving the code after a co_await reading freed memory.
        unawaited([](QPointer<SaleDetailsScreen> page) -> QCoro::Task<> {
            // The amount to pay is the backend's latest: a page showing data older than a payment
            // found since reads the sale again first.
            if (page->isStale()) {
                // Reading again can outlive the page, so the pointer is tested before use. The new
                // data may also show nothing left to pay, hence the second offersPayment().
                const bool fresh = co_await page->readAgain();
                if (!page || !fresh || !page->offersPayment())
                    co_return;
            }
            // Computed after the possible re-read, so the dialog opens with the remainder of the
            // sale as it is now shown.
            const double remaining = _resolvedRemainingAmount(page->amountInputs());
            co_await page->_setPaymentMethod(remaining);
        }(self));
    });
    row->addWidget(m_payButton);
    m_payCheckButton = new QPushButton(box);
    m_payCheckButton->setObjectName(QStringLiteral("saleDetailsPaymentCheck"));
    m_payCheckButton->setCursor(Qt::PointingHandCursor);
    m_payCheckButton->setMinimumHeight(36);
    connect(m_payCheckButton, &QPushButton::clicked, this, [self] {
        // Sends no payment: the earlier one is looked up at once (its notice told).
        if (self && self->unsettledPayment())
            unawaited(self->m_write->checkHeld());
    });
    row->addWidget(m_payCheckButton);
    return box;
}

// The match is by target and not by kind. Cancellations and edits of this sale carry the same
// target, so holding one of them counts here too and keeps Pay away. A sale without an id has
// nothing to match.
std::optional<UnsettledWrite> SaleDetailsScreen::unsettledPayment() const
{
    const QString saleId = transaction().saleId.trimmed();
    if (saleId.isEmpty() || !m_write)
        return std::nullopt;
    return m_write->heldOn(salePaymentTarget(saleId));
}

// Creates the write action and ties it to this sale. The other write methods rely on it: readAgain
// dereferences m_write without a test, which holds because isStale is false while there is none.
void SaleDetailsScreen::followWrites()
{
    m_write = new WriteAction(this, WriteAction::AfterDone::keepForm);
    m_write->setTarget(salePaymentTarget(transaction().saleId.trimmed()));
    m_write->tellResults(false); // the payment and the cancellation tell their own outcome
    m_write->setTell([this](const QString& text, MessageKind kind) { snackBar(this, text, messageOptions(kind)); });
    // With no write known to be included, a write already done on this sale makes the page stale,
    // so the first tap on Pay reads the sale again.
    m_freshSince.reset();
    connect(m_write, &WriteAction::changed, this, [this] {
        if (m_closing)
            return;
        if (_isPaying)
            refreshPayState();
        else
            rebuild(); // the actions that would contradict a write being checked are held
    });
    // Both slots receive every settled write and each returns early unless the kind is one of its
    // own, so a payment and a cancellation are not announced twice.
    connect(m_write, &WriteAction::settled, this, &SaleDetailsScreen::showSettledPayment);
    connect(m_write, &WriteAction::settled, this, &SaleDetailsScreen::showSettledChange);
}

// Compares write ids, not times. If the last write done on the sale has id 7 and the data shown
// was marked at 5, the page is stale; once marked at 7 it is fresh. Without a done write it is not
// stale.
bool SaleDetailsScreen::isStale() const
{
    const std::optional<UnsettledWrite> done = m_write ? m_write->follower()->lastDoneOn(m_write->target()) : std::nullopt;
    return done && (!m_freshSince || *m_freshSince != done->id);
}

// Declares the sale shown to include the last done write. Call it only right after the sale has
// been replaced by data that does, or a later Pay would start from an old remainder.
void SaleDetailsScreen::markFresh()
{
    const std::optional<UnsettledWrite> done = m_write ? m_write->follower()->lastDoneOn(m_write->target()) : std::nullopt;
    m_freshSince = done ? std::optional<qint64>(done->id) : std::nullopt;
}

// Reads the sale from the backend and shows it. The result is true only when this call replaced
// the sale; it is false when another read is running, the page is gone, or the reply is empty or
// for another sale. Pay is hidden meanwhile through m_readingAgain.
QCoro::Task<bool> SaleDetailsScreen::readAgain()
{
    QPointer<SaleDetailsScreen> self(this);
    if (m_readingAgain)
        co_return false;
    m_readingAgain = true;
    refreshPayState();
    // Noted before the request, not after. If write 7 is the last one now and write 8 settles
    // during the wait, the page is marked at 7 and stays stale, since the reply may predate write
    // 8. Calling markFresh afterwards would hide that.
    const std::optional<UnsettledWrite> done = m_write->follower()->lastDoneOn(m_write->target());
    const QString saleId = transaction().saleId.trimmed();
    const std::optional<SaleHistoryModel> reloaded = co_await SaleRequests::getSaleById(saleId);
    if (!self)
        co_return false;
    // Cleared before replaceTransaction, whose changed() signal makes the screen redraw: a redraw
    // with the flag still set would leave Pay out.
    m_readingAgain = false;
    const bool read = reloaded && reloaded->saleId.trimmed() == saleId;
    if (read) {
        m_freshSince = done ? std::optional<qint64>(done->id) : std::nullopt;
        m_startup->replaceTransaction(*reloaded);
    } else {
        snackBar(this, Texts::theSaleCouldNotBeRead(),
                 messageOptions(MessageKind::failure));
    }
    refreshPayState();
    co_return read;
}

// Applies a cancellation or an edit that was settled by a look-up. Writes run by this page, still
// in flight, of another kind or on another sale are left alone. When an edit's record holds no
// sale, the page keeps its old data and is not marked fresh, so Pay reads the sale again first.
void SaleDetailsScreen::showSettledChange(const UnsettledWrite& write, WriteOutcome outcome, const rec::Json& record)
{
    const bool cancellation = write.kind == QLatin1String(SaleCancellationWrite::kind);
    const bool edit = write.kind == QLatin1String(PendingSaleEditWrite::kind);
    if (m_ownWriteRunning || write.inFlight || (!cancellation && !edit) || write.target != salePaymentTarget(transaction().saleId))
        return;
    // Cleared for a refusal as well, so a failed cancellation does not leave the page in its
    // cancelling state.
    m_cancelling = false;
    if (outcome == WriteOutcome::done && cancellation) {
        m_startup->replaceTransaction(SaleCancellationWrite::cancelledSale(record, transaction()));
        markFresh();
    } else if (outcome == WriteOutcome::done && edit) {
        if (std::optional<SaleHistoryModel> edited = PendingSaleEditWrite::saleOf(record, transaction().saleId)) {
            m_startup->replaceTransaction(std::move(*edited));
            markFresh();
        }
    }
    snackBar(this, settledWriteMessage(write, outcome),
             messageOptions(outcome == WriteOutcome::done ? MessageKind::success : MessageKind::failure));
    rebuild();
}

void SaleDetailsScreen::showSettledPayment(const UnsettledWrite& write, WriteOutcome outcome, const rec::Json& record)
{
    // This page's own request tells its outcome itself; a cash-in at the cashier desk is a payment
    // towards the sale too.
    const bool payment = write.kind == QLatin1String(SalePaymentWrite::kind) || write.kind == QLatin1String(CashInWrite::kind);
    if (_isPaying || !payment || write.target != salePaymentTarget(transaction().saleId))
        return;
    if (outcome == WriteOutcome::done && record.is_object()) {
        // A record that does not parse is logged and dropped. markFresh is then not reached, so
        // the staleness test below starts a new read instead of leaving the old remainder on
        // screen.
        try {
            m_startup->replaceTransaction(SaleHistoryModel::fromMap(record));
            markFresh();
        } catch (const std::exception& error) {
            qCWarning(appLog) << "The sale read by the payment's look-up does not read:" << error.what();
        }
    }
    // Found without the sale as it now stands: it is read again before Pay is offered.
    if (outcome == WriteOutcome::done && isStale())
        unawaited(readAgain());
    snackBar(this, settledWriteMessage(write, outcome),
             messageOptions(outcome == WriteOutcome::done ? MessageKind::success : MessageKind::failure));
    refreshPayState();
}

// The single rule for showing Pay, used by the button, its click and the re-read. Staleness is
// deliberately not part of it: a stale page still shows the button, and the tap does the reading.
bool SaleDetailsScreen::offersPayment() const
{
    const QString status = transaction().statusCode.trimmed();
    const bool payableStatus = status != QLatin1String("02") && status != QLatin1String("OFFLINE");
    return payableStatus && _resolvedRemainingAmount(amountInputs()) > 0 && !_isPaying && !_paymentCompleted
        && !m_readingAgain && !unsettledPayment();
}

// Brings the pay area in line with the current state and can be called at any moment, even before
// the buttons exist. Call it after changing a flag that offersPayment reads.
void SaleDetailsScreen::refreshPayState()
{
    if (m_payButton) {
        m_payButton->setText(Texts::pay());
        m_payButton->setVisible(offersPayment());
    }
    if (m_payCheckButton) {
        // While this page is paying, the overlay stands for the payment in progress, so its own
        // write is not presented as an earlier one being checked.
        const std::optional<UnsettledWrite> write = _isPaying ? std::nullopt : unsettledPayment();
        if (write) {
            const QString until = settleMomentText(m_write->follower()->settleDeadline(*write));
            m_payCheckButton->setText(Texts::paymentBeingCheckedUntil().arg(until));
            m_payCheckButton->setToolTip(unsettledWriteNotice(*write));
        }
        m_payCheckButton->setVisible(write.has_value());
    }
    // Repeated calls during one payment keep the same overlay, and it is removed on the first call
    // after _isPaying is cleared.
    if (_isPaying && !m_payingOverlay) {
        m_payingOverlay = new FullScreenLoader(this);
        m_payingOverlay->setObjectName(QStringLiteral("saleDetailsPayingOverlay"));
        m_payingOverlay->show();
    } else if (!_isPaying && m_payingOverlay) {
        m_payingOverlay->deleteLater();
        m_payingOverlay = nullptr;
    }
}

// Asks for the amount and method, collects what the method needs (a mobile-money record or a typed
// reference), then hands over to _makePayment. Cancelling at any of these points ends the flow
// before anything is sent. The page is tested again after the waits, as it can be closed during
// them.
QCoro::Task<> SaleDetailsScreen::_setPaymentMethod(double remaining)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    QPointer<SaleDetailsScreen> self(this);
    _amountController = QString::number(wholeFrancsUp(remaining));
    auto* dialog = new RemainingPaymentDialog(remaining, _amountController, _loyaltyCardController);
    // The typed text is copied to the screen on each edit, because the payment is made after the
    // dialog has closed and reads it from there.
    connect(dialog, &RemainingPaymentDialog::amountEdited, this, [this](const QString& text) { _amountController = text; });
    connect(dialog, &RemainingPaymentDialog::loyaltyCardEdited, this, [this](const QString& text) { _loyaltyCardController = text; });
    const QVariant result = co_await navigator->showModal(dialog, RouteKind::dialog);
    const std::optional<PosPaymentMethod> method = RemainingPaymentDialog::methodOf(result);
    if (!self || !method)
        co_return;

    const bool mayCashIn = signedInRecord() && signedInRecord()->canCashIn.value_or(false);
    std::optional<PaymentMethodDetails> details;
    switch (*method) {
    case PosPaymentMethod::cash:
        co_await _makePayment(QStringLiteral("03"));
        co_return;
    case PosPaymentMethod::fidelityCard:
        co_await _makePayment(QStringLiteral("04"), QString());
        co_return;
    case PosPaymentMethod::mobileMoney:
        if (mayCashIn) {
            if (!m_startup->activeProviders()) {
                // Asked again in the background: a later tap can use the list.
                unawaited(m_startup->_getActiveProviders());
                snackBar(this, operatorListMessage(m_startup->activeProviders()));
                co_return;
            }
            // A copy, so the page keeps a stable list even if the start-up reloads the providers
            // while it is open.
            std::vector<OperatorModel> operators = *m_startup->activeProviders();
            // The same calculation as in _makePayment, so that the customer is asked for the
            // amount that will be recorded.
            const double part = partPaid(_amountController, _resolvedRemainingAmount(amountInputs()));
            QCoro::Task<std::optional<DirectPaymentModel>> page = mobileMoneyPage()(this, std::move(operators), part);
            std::optional<DirectPaymentModel> record = co_await std::move(page);
            if (!self || !record)
                co_return;
            // Taken out before the call: the order in which arguments are evaluated is not fixed,
            // so reading it beside std::move(record) could find the record already emptied.
            std::optional<QString> reference = record->reference;
            co_await _makePayment(QStringLiteral("01"), QStringLiteral("MobileMoney"), std::move(record), std::move(reference));
            co_return;
        }
        // Without the cash-in right no payment page is opened; a reference is asked for, and the
        // payment is recorded like a cheque.
        details = co_await askPaymentReference(this, QStringLiteral("MobileMoney"), Texts::mobileMoney());
        break;
    case PosPaymentMethod::card:
        details = co_await askPaymentReference(this, QStringLiteral("Cheque"), Texts::cheque());
        break;
    case PosPaymentMethod::other:
        details = co_await askPaymentReference(this, QStringLiteral("Other"), Texts::other(), true);
        break;
    // No tile of the dialog returns this method; the case ends the flow without a payment.
    case PosPaymentMethod::gift:
        co_return;
    }
    if (!self || !details)
        co_return;
    // Mobile money by reference, cheque and other share the type code of cash; the method label is
    // what tells them apart in the request.
    co_await _makePayment(QStringLiteral("03"), details->methodLabel, std::nullopt, details->paymentReference);
}

// Sends one payment and follows it to its end: snapshot of the sale, request, outcome, updated
// sale on screen, receipt, then the backend's own copy. The arguments are taken by value because
// they must survive the waits.
QCoro::Task<> SaleDetailsScreen::_makePayment(QString typeCode, QString method, std::optional<DirectPaymentModel> payment,
                                              std::optional<QString> paymentRef)
{
    if (_isPaying || _paymentCompleted)
        co_return;
    QPointer<SaleDetailsScreen> self(this);
    // A snapshot, since the sale on screen can be replaced during the waits; the request and the
    // new totals have to rest on the same starting point.
    const SaleHistoryModel before = transaction();
    const double remainingBefore = std::max(0.0, _resolvedRemainingAmount(amountInputs()));
    const double paidNow = partPaid(_amountController, remainingBefore);

    CreateTransactionModel request;
    request.transactionTypeCode = typeCode;
    request.amount = paidNow;
    request.method = method;
    request.paymentReference = paymentRef;
    if (!_loyaltyCardController.isEmpty())
        request.loyaltyCardReference = _loyaltyCardController;
    request.salesId = before.saleId;
    // Only the mobile-money page's own record goes with the request: an earlier customer's
    // reference, operator and phone must not ride on a cash, cheque or card payment.
    DirectPaymentModel part = payment.value_or(DirectPaymentModel());
    part.paidMode.reset();
    // What tells this payment among the sale's payments should its reply be lost: the mobile-money
    // page's reference, else the typed one, else its amount among the lines the sale did not hold.
    SalePaymentSent sentPayment;
    sentPayment.saleId = before.saleId;
    sentPayment.amount = paidNow;
    sentPayment.mobileMoneyPush = payment.has_value();
    sentPayment.reference = payment ? payment->reference.value_or(QString()) : paymentRef.value_or(QString());
    sentPayment.owedBefore = remainingBefore;
    sentPayment.linesBefore = SalePaymentSent::linesOf(before);

    // One payment towards the sale at a time while one is unsettled, from whatever page or run.
    if (const std::optional<UnsettledWrite> earlier = unsettledPayment()) {
        snackBar(this, unsettledWriteNotice(*earlier), messageOptions(MessageKind::failure));
        refreshPayState();
        co_return;
    }

    // Set only after the early returns above, which therefore need no finish(). From here on
    // showSettledPayment ignores payments and a second _makePayment returns at once.
    _isPaying = true;
    refreshPayState();
    // Whatever way the flow ends, the Pay button comes back while something is left.
    const auto finish = [self] {
        if (!self)
            return;
        // Both flags are cleared before the refresh, as either one would keep Pay hidden.
        self->_isPaying = false;
        self->_paymentCompleted = false;
        self->refreshPayState();
    };
    try {
        WriteOrder order = SalePaymentWrite::order(sentPayment, request, part);
        const WriteResult result = co_await m_write->send(std::move(order));
        if (!self)
            co_return;
        if (!result.isDone()) {
            // Refused (the backend's words), nothing sent, or still being checked: Pay comes back
            // only once the payment is known not recorded.
            const WriteResultMessage message =
                writeResultMessage(result, QString::fromLatin1(SalePaymentWrite::kind), QString());
            snackBar(this, message.text, messageOptions(message.kind == MessageKind::standard ? MessageKind::failure : message.kind));
            // Showing the sale again does not bring Pay back by itself: a payment still held keeps
            // offersPayment false after finish().
            if (result.outcome == WriteResult::Outcome::unknown) {
                // What the sale shows now (another payment may have lowered it meanwhile).
                if (const std::optional<SaleHistoryModel> reloaded = co_await SaleRequests::getSaleById(before.saleId); self && reloaded)
                    m_startup->replaceTransaction(*reloaded);
                if (!self)
                    co_return;
            }
            finish();
            co_return;
        }
        // Nothing is computed locally and no receipt is printed here. If the read fails, the sale
        // is not marked fresh.
        if (result.foundByLookUp) {
            // The reply was lost, a look-up found it: the sale read again shows it.
            _amountController.clear();
            _loyaltyCardController.clear();
            snackBar(this, settledWriteMessage(QString::fromLatin1(SalePaymentWrite::kind), WriteOutcome::done),
                     messageOptions(MessageKind::success));
            if (const std::optional<SaleHistoryModel> reloaded = co_await SaleRequests::getSaleById(before.saleId); self && reloaded) {
                m_startup->replaceTransaction(*reloaded);
                markFresh();
            }
            finish();
            co_return;
        }
        const std::optional<TransactionResponseModel> answer = answerOfWrite(result.record);
        if (!answer) {
            finish();
            co_return;
        }
        snackBar(this, answer->message, messageOptions(MessageKind::success));
        // Shown at once, without waiting for the backend. With 1250.4 left and 500 paid, 750.4
        // remains, the total paid grows by 500 and the sale is not fully paid; paying 1250.4
        // leaves 0 and marks it paid.
        const double remainingAfter = std::max(0.0, remainingBefore - paidNow);
        SaleHistoryModel paid = before;
        paid.totalPaid = saleAsDouble(before.totalPaid) + paidNow;
        paid.remainingAmount = remainingAfter;
        paid.isFullyPaid = remainingAfter <= 0;
        _amountController.clear();
        _loyaltyCardController.clear();
        // Set before replaceTransaction redraws the page, so Pay stays away during printing and
        // the final read even when part of the sum is still owed.
        _paymentCompleted = true;
        m_startup->replaceTransaction(paid);
        markFresh();

        if (typeCode != QLatin1String("01"))
            co_await _printWithAutoDetect(*answer);
        if (!self)
            co_return;
        // The backend's copy replaces the locally computed one, which carries new totals but still
        // has the payment lines from before.
        const std::optional<SaleHistoryModel> reloaded = co_await SaleRequests::getSaleById(before.saleId);
        if (!self)
            co_return;
        if (!reloaded) {
            // Paid, not cancelled: the list reads the sale again.
            finish();
            // The route result tells the caller that the sale changed. finish() runs first, while
            // the page is still open.
            closeWith(SaleDetailsRoute::changed());
            co_return;
        }
        m_startup->replaceTransaction(*reloaded);
        markFresh();
    } catch (...) {
        // Without this an exception would leave _isPaying set, with the overlay covering the page
        // and Pay gone. The exception still goes on to whoever awaits the payment.
        finish();
        throw;
    }
    finish();
}
