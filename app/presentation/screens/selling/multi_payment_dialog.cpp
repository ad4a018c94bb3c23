/*
 * Asks how the next part of a sale paid in several parts is settled, then starts that payment.
 * installMultiPayment() gives the screen state a callback that runs multiPaymentMethod(), which
 * presets the amount, shows the dialog and waits for it to close. The chosen method comes back as
 * the route's result, while the amount travels through the state's saleInProgress(), written as it
 * is typed. A branch per method then gathers what it needs, such as a reference or a mobile money
 * payment, and calls _makePayment(). The screen may go away during a wait, so the state is held by
 * QPointer and tested again before it is used.
 */
#include "app/presentation/screens/selling/multi_payment_dialog.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/custom_text_button.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/payment_image_button.h"
#include "app/presentation/components/payment_reference_dialog.h"
#include "app/presentation/components/sheet_header.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/payment/operator_list_message.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/screens/ticketing/ticket_payment_pages.h"
#include "app/utils/amount_rounding.h"
#include "app/utils/globals.h"
#include "app/data/permissions.h"
#include "app/utils/num_format.h"
#include "app/utils/typed_amount.h"
#include "app/utils/unawaited.h"
#include "app/data/signed_in_session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The "more" symbol: three dots in a row.
QIcon moreIcon()
{
    return iconFromPainter(24, [](QPainter& p, const QRectF& box) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // In a 24 wide box the centres are 24 / 3.2 = 7.5 apart, at 4.5, 12 and 19.5, which leaves
        // clear gaps between dots of radius 2.4.
        for (int i = -1; i <= 1; ++i)
            p.drawEllipse(QPointF(box.center().x() + i * box.width() / 3.2, box.center().y()), 2.4, 2.4);
    });
}

} // namespace

// The amount check keeps its own copy of remaining, so the upper limit stays the one given when
// the dialog was made.
MultiPaymentDialog::MultiPaymentDialog(SellProductsScreenState& state, double remaining, QWidget* parent)
    : AlertDialogBox(std::nullopt, new QWidget, parent)
    , m_state(&state)
    , m_amount(new RegisterFormField(QStringLiteral("multiPaymentAmount"),
                                     [remaining](const QString& text) { return checkAmount(text, remaining); }))
    , m_loyaltyBlock(new QWidget)
    , m_loyaltyCard(new QLineEdit)
{
    setObjectName(QStringLiteral("multiPaymentDialog"));
    setMinimumWidth(380);
    QWidget* body = findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    QWidget* header = sheetHeader({}, QStringLiteral("multiPaymentTitle"), Texts::nextPayment(), 18, QStringLiteral("multiPaymentClose"), [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->popRoute(this);
    });
    header->findChild<QToolButton*>(QStringLiteral("multiPaymentClose"))->setFocusPolicy(Qt::NoFocus); // the amount takes the focus
    column->addWidget(header);

    m_amount->setLabel(Texts::paidAmount());
    QLineEdit* amount = m_amount->line();
    amount->setInputMethodHints(Qt::ImhDigitsOnly);
    m_amount->checkAsTypedWhen([](const QString& text) { return TypedAmount::cannotTake(text); });
    const std::optional<double> preset = state.saleInProgress().amountGiven();
    // Filled before textChanged is connected, so showing the preset does not write it back to the
    // sale.
    amount->setText(preset ? TypedAmount::fieldText(*preset) : QString());
    // The sale follows each keystroke, even with an amount that checkAmount() refuses; what
    // protects the payment is that the buttons call validate() before choose().
    connect(amount, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_state)
            m_state->saleInProgress().setAmountGiven(TypedAmount::value(text));
    });
    column->addWidget(m_amount);
    // The screen's payment form is this dialog's amount while the dialog is shown.
    state.setPaymentFormValidation([self = QPointer<MultiPaymentDialog>(this)] { return !self || self->m_amount->validate(); });

    // The loyalty card paying the part: the card field of the screen, read-only here.
    auto* loyalty = new QVBoxLayout(m_loyaltyBlock);
    loyalty->setContentsMargins(0, 0, 0, 0);
    loyalty->addWidget(styledLabel(QStringLiteral("multiPaymentLoyaltyCardLabel"), 13, QFont::DemiBold, std::nullopt,
                                   Texts::loyaltyCard() + QStringLiteral(" *")));
    m_loyaltyCard->setObjectName(QStringLiteral("multiPaymentLoyaltyCard"));
    m_loyaltyCard->setReadOnly(true);
    m_loyaltyCard->setMinimumHeight(44);
    loyalty->addWidget(m_loyaltyCard);
    auto* validate = new CustomTextButton({.width = 200,
                                           .onPressed = [this] {
                                               // The only way this dialog returns fidelityCard; the
                                               // gift button below merely opens this block.
                                               if (m_amount->validate())
                                                   choose(PosPaymentMethod::fidelityCard);
                                           },
                                           .text = Texts::validate()});
    validate->setObjectName(QStringLiteral("multiPaymentLoyaltyValidate"));
    loyalty->addWidget(validate, 0, Qt::AlignHCenter);
    column->addWidget(m_loyaltyBlock);

    column->addWidget(styledLabel(QStringLiteral("multiPaymentSellWith"), 15, QFont::DemiBold, std::nullopt,
                                  Texts::sellWith()));
    // Two buttons a row: each shows its picture beside its label.
    auto* methods = new QGridLayout;
    methods->setSpacing(8);
    // count lives in the lambda and places the buttons in order: the third (count 2) goes to row
    // 1, column 0, the fifth to row 2, column 0. Reordering the calls reorders the buttons.
    auto add = [&, count = 0](const char* name, PaymentImageButton::Options options) mutable {
        auto* button = new PaymentImageButton(std::move(options));
        button->setObjectName(QString::fromLatin1(name));
        methods->addWidget(button, count / 2, count % 2);
        ++count;
    };
    // Every method first takes the sale back from the loyalty card, then checks the amount.
    auto pay = [this](PosPaymentMethod method) {
        return [this, method] {
            // Done even when the amount is then refused: the dialog stays open with the card block
            // hidden and the sale no longer of the loyalty type.
            showLoyaltyBlock(false);
            if (m_amount->validate())
                choose(method);
        };
    };
    add("multiPaymentCash", {.assetPath = QStringLiteral("assets/images/wallet.png"), .label = Texts::cash(),
                             .onTap = pay(PosPaymentMethod::cash)});
    add("multiPaymentMobileMoney", {.assetPath = QStringLiteral("assets/images/iphone.png"), .label = Texts::mobileMoney(),
                                    .onTap = pay(PosPaymentMethod::mobileMoney)});
    // The cheque button returns the method named card; multiPaymentMethod() handles that value by
    // asking for a cheque reference.
    add("multiPaymentCheque", {.icon = paintedIcon(PaintedIcon::cheque, Qt::white, 48), .label = Texts::cheque(),
                               .onTap = pay(PosPaymentMethod::card)});
    add("multiPaymentOther", {.icon = moreIcon(), .label = Texts::other(), .onTap = pay(PosPaymentMethod::other)});
    // Paying by loyalty card needs a customer on the sale and the CRM module; without either, the
    // grid ends with "other".
    if (state.saleInProgress().customer() && hasModule(QStringLiteral("CRM")))
        add("multiPaymentFidelityCard", {.assetPath = QStringLiteral("assets/images/gift.png"),
                                         .label = Texts::fidelityCard(),
                                         .color = QColor(Qt::white),
                                         .onTap = [this] { showLoyaltyBlock(true); }});
    column->addLayout(methods);
    // Opens in line with the sale's type and fills in the card text. multiPaymentMethod() sets the
    // type to normal beforehand, so from there the block starts hidden.
    showLoyaltyBlock(state.saleInProgress().saleType() == PosSaleType::fidelityCard);
}

// Asks isHidden() because isVisible() would also be false while the dialog itself is not on screen
// yet.
bool MultiPaymentDialog::isLoyaltyBlockShown() const
{
    return !m_loyaltyBlock->isHidden();
}

// Returns the message to show, or no value when the amount is accepted. Zero has its own test
// because it reads as a proper number yet pays nothing.
std::optional<QString> MultiPaymentDialog::checkAmount(const QString& text, double remaining)
{
    if (text.trimmed().isEmpty())
        return Texts::requiredData();
    const TypedAmount::Reading reading = TypedAmount::read(text);
    if (reading.ok() && reading.value == 0)
        return Texts::invalidData();
    if (!reading.ok())
        return reading.message();
    // Whole francs: a remainder of 2499.5 is paid by "2500" (the payment sent is the remainder).
    if (reading.value > roundedUpAmount(remaining))
        return Texts::theAmountMustBeLowerThan()
            + NumFormat::money(remaining, NumFormat::Rounding::up);
    return std::nullopt;
}

void MultiPaymentDialog::showLoyaltyBlock(bool shown)
{
    // Hiding resets the sale to normal only if it was of the loyalty type, so any other type is
    // left as it is.
    if (m_state) {
        m_state->setState([state = m_state.data(), shown] {
            if (shown)
                state->saleInProgress().setSaleType(PosSaleType::fidelityCard);
            else if (state->saleInProgress().saleType() == PosSaleType::fidelityCard)
                state->saleInProgress().setSaleType(PosSaleType::normal);
        });
        // The field is read-only, so its text is renewed from the sale here, whether the block is
        // being shown or hidden.
        m_loyaltyCard->setText(m_state->saleInProgress().loyaltyCardText());
    }
    m_loyaltyBlock->setVisible(shown);
}

// Does not check the amount itself; callers validate first. The method travels as an int, which
// multiPaymentMethod() casts back, while the close button pops the route without a result.
void MultiPaymentDialog::choose(PosPaymentMethod method)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->popRoute(this, int(method));
}

// Returns a reference to one shared function, so assigning to it replaces the page for all later
// payments. The default asks TicketPaymentPages::current() at each call, not once at the start.
MultiPaymentMobileMoneyPage& multiPaymentMobileMoneyPage()
{
    static MultiPaymentMobileMoneyPage page = [](QWidget* context, std::vector<OperatorModel> operators, double amount) {
        return TicketPaymentPages::current().mobileMoney(context, std::move(operators), amount);
    };
    return page;
}

namespace {

// state must be alive on entry, as it is used before the first wait; the callback in
// installMultiPayment() tests it just before.
QCoro::Task<> multiPaymentMethod(QPointer<SellProductsScreenState> state, double remaining, QString salesId)
{
    QWidget* owner = state->owner();
    Navigator* navigator = Navigator::of(owner);
    if (!navigator)
        co_return;
    // Must come before the dialog is built, whose constructor reads both values. A remainder of
    // 2499.5 is preset as 2500, and a loyalty type left from an earlier part is cleared.
    state->setState([s = state.data(), remaining] {
        s->saleInProgress().setAmountGiven(double(wholeFrancsUp(remaining)));
        s->saleInProgress().setSaleType(PosSaleType::normal);
    });
    const QVariant chosen = co_await navigator->showModal(new MultiPaymentDialog(*state, remaining), RouteKind::dialog);
    // An invalid result means the dialog was closed without choosing a method, so nothing is paid.
    if (!state || !chosen.isValid())
        co_return;
    const auto method = PosPaymentMethod(chosen.toInt());
    // A payment that needs its reference asks for it first; a closed dialog pays nothing.
    auto withReference = [](QPointer<SellProductsScreenState> s, double left, QString id, QString key, QString label,
                            bool askLabel) -> QCoro::Task<> {
        // The arguments are taken by value so that they live in the coroutine while the reference
        // dialog is open.
        const std::optional<PaymentMethodDetails> details = co_await askPaymentReference(s ? s->owner() : nullptr, key, label, askLabel);
        if (!s || !details)
            co_return;
        unawaited(s->_makePayment(id, QStringLiteral("03"), details->methodLabel, std::nullopt, details->paymentReference, left));
    };
    switch (method) {
    case PosPaymentMethod::cash:
    case PosPaymentMethod::gift:
        // remaining is passed on, not the typed amount, which stays in saleInProgress().
        unawaited(state->_makePayment(salesId, QStringLiteral("03"), QStringLiteral("Cash"), std::nullopt, QString(), remaining));
        break;
    case PosPaymentMethod::fidelityCard:
        unawaited(state->_makePayment(salesId, QStringLiteral("04"), QString(), std::nullopt, QString(), remaining));
        break;
    case PosPaymentMethod::card:
        co_await withReference(state, remaining, salesId, QStringLiteral("Cheque"), Texts::cheque(), false);
        break;
    case PosPaymentMethod::other:
        co_await withReference(state, remaining, salesId, QStringLiteral("Other"), Texts::other(), true);
        break;
    case PosPaymentMethod::mobileMoney: {
        // Without a signed-in record, or when canCashIn is unset or false, the mobile money
        // payment is entered by its reference instead of through the payment page.
        if (!signedInRecord() || !signedInRecord()->canCashIn.value_or(false)) {
            co_await withReference(state, remaining, salesId, QStringLiteral("MobileMoney"), Texts::mobileMoney(), false);
            break;
        }
        // The operators are fetched only if the state does not hold them yet. They are tested
        // again after the wait: if still absent, a message is shown and nothing is paid.
        if (!state->paymentProgress().activeProviders())
            co_await state->_getActiveProviders();
        if (!state)
            co_return;
        if (!state->paymentProgress().activeProviders()) {
            snackBar(state->owner(), operatorListMessage(state->paymentProgress().activeProviders()));
            break;
        }
        // The page asks the customer for exactly what this payment carries (see _makePayment).
        const double typed = state->saleInProgress().amountGivenOrZero();
        // Caps the typed amount at what is left: with 2499.5 remaining, a typed 2500 asks for
        // 2499.5 and a typed 1000 for 1000. With nothing remaining the typed amount is taken as it
        // is.
        const double amount = remaining > 0 ? std::min(typed, remaining) : typed;
        // Copied so that the page does not depend on the state's own list while it is open.
        const std::vector<OperatorModel> operators = *state->paymentProgress().activeProviders();
        std::optional<DirectPaymentModel> payment =
            co_await multiPaymentMobileMoneyPage()(state->owner(), operators, amount);
        // No payment from the page means there is nothing to record, so the sale keeps its
        // remainder.
        if (!state || !payment)
            co_return;
        const QString reference = payment->reference.value_or(QString());
        unawaited(state->_makePayment(salesId, QStringLiteral("01"), QStringLiteral("MobileMoney"), payment, reference, remaining));
        break;
    }
    }
}

} // namespace

void installMultiPayment(SellProductsScreenState& state)
{
    // The state keeps this callback, so it holds only a QPointer back to it. The task is not
    // awaited: the caller goes on while the dialog is open.
    state.setMultiPaymentMethod([s = QPointer<SellProductsScreenState>(&state)](double remaining, QString salesId) {
        if (s)
            unawaited(multiPaymentMethod(s, remaining, std::move(salesId)));
    });
}
