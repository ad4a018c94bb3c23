#include "app/presentation/screens/selling/sell_payment_flow.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/navigation/modal_overlay.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/payment/operator_list_message.h"
#include "app/presentation/screens/selling/change_credit_dialog.h"
#include "app/presentation/screens/selling/payment_dialog.h"
#include "app/presentation/screens/selling/receipt_ticket_builder.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/screens/payment/default_mobile_money_payment.h"
#include "app/presentation/state/last_direct_payment.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/utils/amount_rounding.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"
#include "app/data/signed_in_session.h"

#include <QApplication>
#include <QDebug>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <vector>

namespace {

// A cash or gift sale still running after this is logged; it is never abandoned, so that the
// same cart cannot be sold twice.
constexpr int kSlowSaleMs = 60000;

// The change dialog for the change beyond total; true when a credit was recorded.
QCoro::Task<bool> giveChange(QPointer<SellProductsScreen> self, double total)
{
    if (!self)
        co_return false;
    SellProductsScreenState& state = self->state();
    const double given = state.saleInProgress().amountGivenOrZero();
    auto chosen = [self](const CustomerModel& customer) {
        if (self)
            self->onCustomerChosen(customer);
    };
    // Whole francs: the change is what was given beyond the total raised to the next franc, the
    // change the payment dialog and the receipt show.
    const bool settled = co_await ChangeCreditDialog::ask(self, state, std::max(0.0, given - roundedUpAmount(total)), chosen);
    co_return settled;
}

// The dialog's hooks. Each coroutine takes its values as arguments, so that it never reads a
// capture of a hook that went with its dialog.
PaymentDialog::Hooks dialogHooks(SellProductsScreen& screen, double total)
{
    QPointer<SellProductsScreen> self(&screen);
    PaymentDialog::Hooks hooks;
    hooks.giveChange = [self, total] { return giveChange(self, total); };
    hooks.scanLoyaltyCard = [self] { return scanLoyaltyCard(self.data()); };
    hooks.onAmountTap = [self](QLineEdit* field) {
        unawaited(_openFieldKeyboardWithFallback(field, self, false, Qt::ImhDigitsOnly));
    };
    hooks.isOnline = [self] { return !self || self->state().isOnline(); };
    return hooks;
}

// The selling screen's payment dialog with its barrier, built once and opened again at each Sell:
// building it and styling its widgets under the application's style sheet was a good part of
// the screen's work at every sale. Each opening starts the dialog anew; a dialog built in
// another language or theme than the one shown now is built again.
class KeptPaymentDialog : public QObject {
public:
    explicit KeptPaymentDialog(SellProductsScreen& screen)
        : QObject(&screen)
    {
        setObjectName(QStringLiteral("keptPaymentDialog"));
    }
    ~KeptPaymentDialog() override
    {
        if (!m_overlay)
            return;
        if (Navigator* navigator = Navigator::of(m_overlay))
            navigator->popRoute(m_overlay);
        delete m_overlay.data();
    }

    static KeptPaymentDialog& of(SellProductsScreen& screen)
    {
        auto* kept = screen.findChild<KeptPaymentDialog*>(QStringLiteral("keptPaymentDialog"), Qt::FindDirectChildrenOnly);
        return kept ? *kept : *new KeptPaymentDialog(screen);
    }

    // The barrier holding the dialog, started anew for a sale of total; nullptr while it is open.
    ModalOverlay* forSale(Navigator& navigator, SellProductsScreen& screen, double total)
    {
        if (m_overlay && navigator.holdsRoute(m_overlay))
            return nullptr;
        const QString language = AppLocalizations::of().languageCode();
        const QString styleSheet = qApp->styleSheet();
        if (m_overlay && (m_overlay->parentWidget() != &navigator || language != m_language || styleSheet != m_styleSheet))
            delete m_overlay.data();
        if (!m_overlay) {
            SellProductsScreenState& state = screen.state();
            m_overlay = navigator.makeKeptModal(
                [&state, &screen, total](QWidget* barrier) { return new PaymentDialog(state, dialogHooks(screen, total), barrier); },
                RouteKind::dialog);
            m_language = language;
            m_styleSheet = styleSheet;
            return m_overlay;
        }
        static_cast<PaymentDialog*>(m_overlay->content())->startAnew(dialogHooks(screen, total));
        return m_overlay;
    }

private:
    QPointer<ModalOverlay> m_overlay;
    QString m_language;
    QString m_styleSheet;
};

// The sale that follows the dialog's choice; false when nothing was handed to _makeSale (a
// follow-up dialog or page was left, or no operator is offered).
QCoro::Task<bool> dispatchPayment(SellProductsScreen& screen, PosPaymentMethod method, double total)
{
    QPointer<SellProductsScreen> self(&screen);
    SellProductsScreenState& state = screen.state();
    switch (method) {
    case PosPaymentMethod::cash:
    case PosPaymentMethod::gift: {
        QPointer<SellProductsScreenState> watched(&state);
        QTimer::singleShot(kSlowSaleMs, &state, [watched] {
            if (watched && watched->paymentProgress().isSubmitting())
                qWarning().noquote() << "[POS] the sale is still being recorded after 60 s";
        });
        co_await state._makeSale(QStringLiteral("03"));
        co_return true;
    }
    case PosPaymentMethod::fidelityCard:
        co_await state._makeSale(QStringLiteral("04"), QString());
        co_return true;
    case PosPaymentMethod::card:
    case PosPaymentMethod::other: {
        const bool other = method == PosPaymentMethod::other;
        const QString key = other ? QStringLiteral("Other") : QStringLiteral("Cheque");
        const QString label = other ? Texts::other() : Texts::cheque();
        const std::optional<PaymentMethodDetails> details = co_await _askSalePaymentReference(screen, key, label, other);
        if (!self || !details)
            co_return false;
        co_await state._makeSale(QStringLiteral("03"), details->methodLabel, std::nullopt, details->paymentReference);
        co_return true;
    }
    case PosPaymentMethod::mobileMoney:
        break;
    }

    if (!signedInRecord() || !signedInRecord()->canCashIn.value_or(false)) {
        const std::optional<PaymentMethodDetails> details =
            co_await _askSalePaymentReference(screen, QStringLiteral("MobileMoney"), Texts::mobileMoney());
        if (!self || !details)
            co_return false;
        co_await state._makeSale(QStringLiteral("03"), details->methodLabel, std::nullopt, details->paymentReference);
        co_return true;
    }
    if (!state.paymentProgress().activeProviders()) {
        co_await state._getActiveProviders();
        if (!self)
            co_return false;
    }
    if (!state.paymentProgress().activeProviders() || state.paymentProgress().activeProviders()->empty()) {
        state.tell(operatorListMessage(state.paymentProgress().activeProviders()), MessageKind::failure);
        co_return false;
    }
    const std::vector<OperatorModel> operators = *state.paymentProgress().activeProviders();
    // The customer approves what this payment carries: the part typed for a multi-payment sale.
    const double carried = state.saleInProgress().carriedTowards(total);
    const std::optional<DirectPaymentModel> payment = co_await openMobileMoneyPayment(&screen, operators, carried);
    if (!self || !payment)
        co_return false;
    const QString reference = payment->reference.value_or(QString());
    LastDirectPayment::instance().paidWith(reference);
    co_await state._makeSale(QStringLiteral("01"), QStringLiteral("MobileMoney"), payment, reference);
    co_return true;
}

} // namespace

CodeScannerOpener& codeScannerOpener()
{
    static CodeScannerOpener opener;
    return opener;
}

QCoro::Task<std::optional<QString>> scanLoyaltyCard(QWidget* context)
{
    CodeScannerOpener& opener = codeScannerOpener();
    if (!opener) {
        qInfo().noquote() << "[POS] no code scanner page: no loyalty card read";
        co_return std::nullopt;
    }
    std::optional<QString> code = co_await opener(context, PosScanType::fidelityCard);
    co_return code;
}

QCoro::Task<> _openFieldKeyboardWithFallback(QLineEdit*, QWidget*, bool, Qt::InputMethodHints, std::function<void(const QString&)>)
{
    co_return;
}

QCoro::Task<std::optional<PaymentMethodDetails>> _askSalePaymentReference(SellProductsScreen& screen, QString methodKey,
                                                                          QString label, bool askLabel)
{
    PaymentFieldTap onFieldTap = [](QWidget* context, QLineEdit* field, QString) -> QCoro::Task<> {
        co_await _openFieldKeyboardWithFallback(field, context);
    };
    std::optional<PaymentMethodDetails> details =
        co_await askPaymentReference(&screen, std::move(methodKey), std::move(label), askLabel, std::move(onFieldTap));
    co_return details;
}

QCoro::Task<> _setPaymentMethod(SellProductsScreen& screen, double total)
{
    SellProductsScreenState& state = screen.state();
    if (state.paymentProgress().isSubmitting() || state.paymentProgress().isPaymentDialogOpen())
        co_return;
    QPointer<SellProductsScreen> self(&screen);
    // Earlier sales whose outcome is unknown come first: this cart's is looked up and never sent
    // again while unknown, another cart's needs the seller's word. The Sell action waits meanwhile.
    state.setState([&state] { state.paymentProgress().setPaymentDialogOpen(true); });
    bool mayStart = false;
    try {
        mayStart = co_await state._mayStartSale();
    } catch (const std::exception& error) {
        // Nothing is sold while the record cannot tell what is unsettled.
        qWarning().noquote() << QStringLiteral("The earlier sales cannot be checked: %1").arg(QString::fromUtf8(error.what()));
        if (self)
            state.tell(Texts::somethingWentWrongPleaseTryAgain(),
                       MessageKind::failure);
    }
    if (!self)
        co_return;
    state.setState([&state] { state.paymentProgress().setPaymentDialogOpen(false); });
    if (!mayStart)
        co_return;
    if (_isCashierModeSeller()) {
        state.setState([&state] {
            state.saleInProgress().setAmountGiven(0.0);
            state.saleInProgress().setSaleType(PosSaleType::normal);
        });
        co_await state._makeSale(QStringLiteral("03"), QString());
        co_return;
    }
    Navigator* navigator = Navigator::of(&screen);
    if (!navigator)
        co_return;
    const qint64 wholeTotal = wholeFrancsUp(total);
    state.setState([&state, wholeTotal] {
        state.saleInProgress().setAmountGiven(double(wholeTotal));
        state.saleInProgress().setSaleType(PosSaleType::normal);
        state.saleInProgress().setPendingChangeCredit(std::nullopt);
        state.paymentProgress().setPaymentDialogOpen(true);
    });
    ModalOverlay* kept = KeptPaymentDialog::of(screen).forSale(*navigator, screen, total);
    if (!kept) {
        state.setState([&state] { state.paymentProgress().setPaymentDialogOpen(false); });
        co_return;
    }
    // While it is open the dialog stands for the cart's total: a change of the cart or of the taxes
    // that changes the total closes it, and the seller is told the new total.
    auto changedTotal = std::make_shared<std::optional<double>>();
    const auto followTotal = [guard = QPointer<SellProductsScreenState>(&state), overlay = QPointer<ModalOverlay>(kept),
                              navigator = QPointer<Navigator>(navigator), changedTotal] {
        PosCartManager* carts = guard ? guard->cartManager() : nullptr;
        if (!carts || !overlay || !navigator || *changedTotal)
            return;
        if (const std::optional<double> newTotal = guard->_totalChangedSinceShown(carts->activeCart().products())) {
            *changedTotal = newTotal;
            navigator->popRoute(overlay);
        }
    };
    std::vector<QMetaObject::Connection> watches{QObject::connect(&PosTaxes::instance(), &PosTaxes::changed, &state, followTotal)};
    if (PosCartManager* carts = state.cartManager())
        watches.push_back(QObject::connect(carts, &PosCartManager::changed, &state, followTotal));
    const QVariant result = co_await navigator->showKeptModal(kept);
    for (const QMetaObject::Connection& watch : watches)
        QObject::disconnect(watch);
    if (!self)
        co_return;
    if (*changedTotal) {
        state.setState([&state] { state.paymentProgress().setPaymentDialogOpen(false); });
        state._tellTotalChanged(**changedTotal);
        co_return;
    }
    const std::optional<PosPaymentMethod> method = PaymentDialog::methodOf(result);
    // A paying choice holds the screen from here: a second Sell tap cannot open another dialog
    // before the sale has started.
    state.setState([&state, method] {
        state.paymentProgress().setPaymentDialogOpen(false);
        if (method)
            state.paymentProgress().setSubmitting(true);
    });
    if (!method)
        co_return;
    const bool started = co_await dispatchPayment(screen, *method, total);
    if (self && !started)
        state.setState([&state] { state.paymentProgress().setSubmitting(false); });
}

void installPaymentHooks(SellProductsScreen& screen)
{
    QPointer<SellProductsScreen> self(&screen);
    screen.hooks()._setPaymentMethod = [self](double total) {
        if (self)
            unawaited(_setPaymentMethod(*self, total));
    };
}
