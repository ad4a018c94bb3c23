/*
 * Runs one cash-in at the desk as a coroutine: it fills a private sale state, shows the selling
 * screen's payment dialog over it, copies the choices out, asks for a payment reference when the
 * method has one, and returns a single result. The state is deleted before the reference is asked,
 * so whatever later steps need is copied into plain values first. The context widget can be
 * destroyed while a dialog is open, so it is held in a QPointer and checked after both waits. A
 * change credit is only handed back to the caller, not sent from here.
 */
#include "app/presentation/screens/cashier/cashier_payment_dialog.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/expansion_entry.h"
#include "app/presentation/components/payment_reference_dialog.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/custom_painters/shell_icons.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/selling/change_credit_dialog.h"
#include "app/presentation/screens/selling/payment_dialog.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/presentation/screens/selling/sell_payment_flow.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/utils/amount_rounding.h"
#include "app/utils/text_helpers.h"
#include "app/utils/num_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// "Détail de la vente", closed at first: one row per line, name " x" quantity, and its amount.
QWidget* saleLinesSection(const std::vector<SoldProductModel>& lines)
{
    auto* section = new ExpansionEntry(QStringLiteral("cashierPaymentLines"),
                                       SettingsTile::Options{.icon = shellIcon(ShellIcon::receipt, appColor, 20),
                                                             .title = Texts::saleDetails()});
    for (const SoldProductModel& line : lines) {
        const double quantity = saleAsDouble(line.quantity);
        auto* row = new QHBoxLayout;
        // The name wraps and takes the spare width, so a long product name grows downwards and
        // leaves the amount readable on the right.
        auto* name = styledLabel(QStringLiteral("cashierPaymentLineName"), 13, QFont::Normal, std::nullopt,
                                 line.productName + QStringLiteral(" x") + trimZero(quantity));
        name->setWordWrap(true);
        row->addWidget(name, 1);
        // The amount is worked out here from quantity and unit price: 3 at 250 shows 750.
        row->addWidget(styledLabel(QStringLiteral("cashierPaymentLineAmount"), 13, QFont::DemiBold, std::nullopt,
                                   NumFormat::money(quantity * saleAsDouble(line.sellingprice))));
        section->body()->addLayout(row);
    }
    return section;
}

// The dialog's hooks; the change goes on the state as a pending credit.
PaymentDialog::Hooks dialogHooks(QWidget* context, SellProductsScreenState& state, double amountDue)
{
    QPointer<QWidget> owner(context);
    QPointer<SellProductsScreenState> watched(&state);
    PaymentDialog::Hooks hooks;
    // Decided once, when the hooks are built, so the customer must already be chosen on the state.
    // Without a loyalty card there is nowhere to credit the change and the hook stays unset.
    if (state.saleInProgress().customerLoyaltyCard()) {
        hooks.giveChange = [owner, watched, amountDue]() -> QCoro::Task<bool> {
            if (!owner || !watched)
                co_return false;
            // The amount given is read when the hook runs, since the cashier may have edited it
            // after the dialog opened. With 5000 given on 4200 due the change is 800; with 4000
            // given the max makes it 0 instead of -200.
            const double given = PaymentAmounts::of(watched->saleInProgress().amountGiven(), amountDue).given;
            const bool settled = co_await ChangeCreditDialog::ask(owner, *watched, std::max(0.0, given - amountDue), {});
            // Only a local is read after the wait: the captures belong to the hook object, not to
            // the coroutine's frame.
            co_return settled;
        };
    }
    hooks.scanLoyaltyCard = [owner] { return scanLoyaltyCard(owner.data()); };
    // Counts as online once the state is gone, so the dead pointer is not followed.
    hooks.isOnline = [watched] { return !watched || watched->isOnline(); };
    return hooks;
}

// What askPaymentReference is told about a method; askLabel is set for the "other" method alone.
struct MethodReference {
    QString key;
    QString label;
    bool askLabel = false;
};

// No value means that no reference is asked, which is the case of cash, gift and loyalty card. The
// card method is presented as a cheque.
std::optional<MethodReference> referenceFor(PosPaymentMethod method)
{
    switch (method) {
    case PosPaymentMethod::mobileMoney: return MethodReference{QStringLiteral("MobileMoney"), QStringLiteral("Mobile money")};
    case PosPaymentMethod::card: return MethodReference{QStringLiteral("Cheque"), Texts::cheque()};
    case PosPaymentMethod::other: return MethodReference{QStringLiteral("Other"), Texts::other(), true};
    default: return std::nullopt;
    }
}

} // namespace

// Works only from its arguments and leaves changeCredit empty; the caller fills that in
// afterwards.
CashierPaymentResult _cashierResultOf(const _CashierPaymentOutcome& outcome, double amountDue, const QString& method,
                                      std::optional<QString> paymentReference)
{
    CashierPaymentResult result;
    const bool gift = outcome.saleType == PosSaleType::gift;
    switch (outcome.method) {
    // A gift travels as "Cash" too. What tells it apart is isGift and the zero amount, both taken
    // from the sale type and not from the method.
    case PosPaymentMethod::cash:
    case PosPaymentMethod::gift: result.method = QStringLiteral("Cash"); break;
    case PosPaymentMethod::fidelityCard: result.method = QString(); break;
    // An empty text falls back to "Other", because an empty method is what a loyalty card payment
    // carries.
    default: result.method = method.isEmpty() ? QStringLiteral("Other") : method; break;
    }
    result.transactionTypeCode = outcome.method == PosPaymentMethod::fidelityCard ? QStringLiteral("04") : QStringLiteral("03");
    result.paymentReference = std::move(paymentReference);
    // With 4200 due, 5000 given counts as 4200 and 3000 stays 3000. The inner max keeps the upper
    // bound from falling below 0, which std::clamp requires.
    result.amount = gift ? 0.0 : std::clamp(outcome.paidAmount, 0.0, std::max(0.0, amountDue));
    result.isGift = gift;
    result.loyaltyCardReference = outcome.loyaltyCardReference;
    return result;
}

// The customer, lines and reference are taken by value so that the coroutine's frame owns them
// across the waits.
QCoro::Task<std::optional<CashierPaymentResult>> showCashierPaymentDialog(QWidget* context, AppOwners owners,
                                                                          std::optional<CustomerModel> customer,
                                                                          std::vector<SoldProductModel> salesProducts,
                                                                          std::optional<QString> saleReference,
                                                                          double totalAmount, double amountDue)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    QPointer<QWidget> self(context);
    // The dialog works on a state of its own, made for it and released when it closes (or with
    // the desk).
    QPointer<SellProductsScreenState> state(new SellProductsScreenState(context, owners));
    state->saleInProgress().setAmountDue(amountDue);
    // The dialog opens with the amount due, in whole francs, already proposed as the amount given.
    state->saleInProgress().setAmountGiven(double(wholeFrancsUp(amountDue)));
    if (customer)
        state->saleInProgress().chooseCustomer(*customer);
    // Must follow chooseCustomer, which is where the card comes from. The text is read back once
    // the dialog has closed.
    state->saleInProgress().setLoyaltyCardText(state->saleInProgress().customerLoyaltyCard().value_or(QString()));

    // Capturing by reference works because these locals live in the coroutine's frame, which is
    // kept while the modal is awaited.
    const Navigator::ModalBuilder build = [&](QWidget* barrier) {
        auto* dialog = new PaymentDialog(*state, dialogHooks(context, *state, amountDue), barrier);
        dialog->setObjectName(QStringLiteral("cashierPaymentDialog"));
        PaymentDialog::Framing framing;
        const QString reference = saleReference.value_or(QString());
        // Reference "A12" gives "Encaisser A12 :"; without one the title is just "Encaisser :".
        framing.title = reference.isEmpty() ? QStringLiteral("Encaisser :") : QStringLiteral("Encaisser ") + reference + QStringLiteral(" :");
        framing.shownTotal = totalAmount;
        framing.mobileMoneyNeedsNetwork = true;
        if (!salesProducts.empty())
            framing.aboveAmount << saleLinesSection(salesProducts);
        // With a total of 10000 and 4000 left to collect, both figures are shown; when they are
        // equal the second would only repeat the first.
        if (totalAmount != amountDue)
            framing.aboveAmount << styledLabel(QStringLiteral("cashierPaymentDue"), 15, QFont::Bold, std::nullopt,
                                               QStringLiteral("Reste a encaisser: ") + NumFormat::money(amountDue));
        dialog->frame(framing);
        return dialog;
    };
    const QVariant closed = co_await navigator->showModal(build, RouteKind::dialog);
    const std::optional<PosPaymentMethod> method = PaymentDialog::methodOf(closed);
    if (!self || !state || !method) {
        // The state may already be gone together with its parent; data() is then null and the
        // delete does nothing.
        delete state.data();
        co_return std::nullopt;
    }
    _CashierPaymentOutcome outcome;
    outcome.method = *method;
    outcome.saleType = state->saleInProgress().saleType();
    // This is the full amount handed over and may exceed what is due; _cashierResultOf caps it.
    outcome.paidAmount = double(PaymentAmounts::of(state->saleInProgress().amountGiven(), amountDue).given);
    const QString card = state->saleInProgress().loyaltyCardText().trimmed();
    // The card text was prefilled for any customer who has a card, so the sale type decides: a
    // normal sale to a card holder carries no card reference.
    if (outcome.saleType == PosSaleType::fidelityCard && !card.isEmpty())
        outcome.loyaltyCardReference = card;
    const QString reason = state->saleInProgress().giftReason().trimmed();
    if (!reason.isEmpty())
        outcome.giftReason = reason;
    std::optional<CashierChangeCredit> credit;
    if (state->saleInProgress().pendingChangeCredit()) {
        // This is a reference into the state, so its fields are copied into credit before the
        // state is deleted.
        const SellSaleInProgress::PendingChangeCredit& pending = *state->saleInProgress().pendingChangeCredit();
        credit = CashierChangeCredit{pending.cardReference, pending.amount};
        outcome.changeHandled = true;
        outcome.changeAmount = credit->amount;
    }
    delete state.data();

    QString methodText;
    std::optional<QString> paymentReference;
    if (const std::optional<MethodReference> asked = referenceFor(outcome.method)) {
        // A tap handler that finishes at once and leaves the field alone.
        PaymentFieldTap onFieldTap = [](QWidget*, QLineEdit*, QString) -> QCoro::Task<> { co_return; };
        const std::optional<PaymentMethodDetails> details =
            co_await askPaymentReference(self, asked->key, asked->label, asked->askLabel, std::move(onFieldTap));
        // Giving up the reference gives up the whole cash-in: the choices made in the first
        // dialog, a pending credit included, are dropped.
        if (!self || !details)
            co_return std::nullopt;
        methodText = details->methodLabel;
        paymentReference = details->paymentReference;
    }
    // For cash, gift and loyalty card no reference was asked, so methodText is still empty here
    // and the method text comes from the outcome alone.
    CashierPaymentResult result = _cashierResultOf(outcome, amountDue, methodText, paymentReference);
    result.changeCredit = credit;
    co_return result;
}
