// The selling screen's payment step through the real dialogs: the payment dialog, the reference
// dialog, the change dialog and the mobile-money page, down to the sale request _makeSale makes;
// and the container choice that puts a product in a returnable container into the cart.
#include "app/presentation/screens/selling/change_credit_dialog.h"
#include "app/presentation/screens/selling/container_choice.h"
#include "app/presentation/screens/selling/payment_dialog.h"
#include "app/presentation/screens/selling/sell_payment_flow.h"

#include "app/config/app_localizations.h"
#include "app/presentation/components/payment_reference_dialog.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/screens/payment/default_mobile_money_payment.h"
#include "app/presentation/state/connectivity_cubit.h"
#include "app/presentation/state/country_list.h"
#include "app/presentation/state/last_direct_payment.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_offline_cash_sale_cubit.h"
#include "app/main/root_registry.h"
#include "app/presentation/screens/selling/customer_picker.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/utils/globals.h"

#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/manual_clock.h"
#include "support/named_child.h"
#include "support/screenshots.h"
#include "support/wait_until.h"
#include "support/signed_in_edit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using rec::Json;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kCreate = kApi + "BeneficiaireTransaction/CreateTransaction";
const QString kChange = kApi + "BeneficiaireTransaction/RenduMonnaie";

CustomerModel customerWithCard()
{
    CustomerModel customer;
    customer.customerid = QStringLiteral("C-1");
    customer.firstname = QStringLiteral("Ama");
    customer.name = QStringLiteral("Mensah");
    LoyaltyCardAssignment card;
    card.points = 12;
    card.loyaltycard.reference = QStringLiteral("LC-9");
    customer.loyaltyCardAssignment.push_back(card);
    return customer;
}

OperatorModel flooz()
{
    OperatorModel op;
    op.name = QStringLiteral("Flooz");
    op.serviceProviderId = 7;
    op.otpRequired = false;
    return op;
}

} // namespace

class SellPaymentTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signIn();
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        editSignedIn([&](ResultModel& record) { record.isAutomaticCashRegister = true; });
        editSignedIn([&](ResultModel& record) { record.canCashIn = false; });
        PosTaxes::instance().take({}); // a shop without taxes
        root = makeAppRoot(network);
        root->navigator().pushAndRemoveAll(new QWidget);
        screen = new SellProductsScreen(clock, &carts);
        root->navigator().push(screen);
        state = &screen->state();
        // The sales see a network of their own, offline unless a test needs it: a queued sale
        // then stays in the queue (its upload is not under test here).
        connectivity = std::make_unique<ConnectivityCubit>(saleNetwork, saleNetwork, QStringList{});
        state->setSaleParts({.connectivity = connectivity.get()});
        setOnline(false);
        QObject::connect(state, &SellProductsScreenState::messageShown, state,
                         [this](const QString& text, MessageKind) { messages.push_back(text); });
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        root.reset();
        connectivity.reset();
        LastDirectPayment::instance().forget();
        CountryList::instance().clear();
        BackendTest::TearDown();
    }

    // Opens the payment dialog for a cart of one line at price.
    PaymentDialog* sell(double price)
    {
        carts.activeCart().clearProducts();
        SaleProduct line;
        line.productId = QStringLiteral("P-1");
        line.name = QStringLiteral("Riz");
        line.quantity = 1;
        line.productAmount = price;
        line.isFromPos = true;
        carts.activeCart().addProduct(line);
        state->_showSale(carts.activeCart());
        state->lastSale().setPendingRequest(std::nullopt);
        screen->hooks()._setPaymentMethod(price);
        QCoreApplication::processEvents();
        return dialog();
    }
    PaymentDialog* dialog() { return shownChild<PaymentDialog>(&root->navigator()); }
    // The part of that name on screen, else a hidden one.
    template <typename T = QWidget>
    T* part(const char* name)
    {
        return shownChildFirst<T>(&root->navigator(), name);
    }
    bool shown(const char* name)
    {
        QWidget* widget = part(name);
        return widget && widget->isVisible();
    }
    void typeAmount(const QString& text)
    {
        QLineEdit* line = dialog()->amountField()->line();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, text);
    }
    void click(const char* name)
    {
        auto* button = part<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
        QCoreApplication::processEvents();
    }
    // The sale request _makeSale made, once it has ended.
    std::optional<CreateTransactionModel> madeSale()
    {
        EXPECT_TRUE(waitUntil([&] { return state->lastSale().pendingRequest() && !state->paymentProgress().isSubmitting(); }));
        return state->lastSale().pendingRequest();
    }
    QString label(const char* name) { return part<QLabel>(name)->text(); }
    void setOnline(bool online)
    {
        saleNetwork.setOnline(online);
        ASSERT_TRUE(waitUntil([&] { return connectivity->state() == online; }, 5000));
    }

    SimulatedNetwork network;
    ManualClock clock;
    SimulatedNetwork saleNetwork;
    std::unique_ptr<ConnectivityCubit> connectivity;
    PosCartManager carts;
    std::unique_ptr<RootView> root;
    SellProductsScreen* screen = nullptr;
    SellProductsScreenState* state = nullptr;
    std::vector<QString> messages;
};

TEST_F(SellPaymentTest, TheDialogPresetsTheRoundedUpTotalAndTheAmountTypedDecidesTheSaleType)
{
    ASSERT_NE(sell(1234.40), nullptr);
    EXPECT_EQ(dialog()->amountField()->line()->text(), "1235");
    EXPECT_EQ(label("paymentTotal"), QString::fromUtf8("Montant total: 1\u202F235\u00A0F\u00A0CFA")) << "whole francs, as asked for";
    EXPECT_TRUE(shown("paymentCash"));
    EXPECT_FALSE(shown("paymentChangeSection"));
    saveScreenshots(*root, QStringLiteral("payment_dialog"));

    // Emptied: a credit sale that no method may close.
    typeAmount(QString());
    EXPECT_EQ(state->saleInProgress().saleType(), PosSaleType::credit);
    EXPECT_TRUE(shown("paymentSaleTypeHeading"));
    EXPECT_EQ(label("paymentSaleTypeHeading"), "Type de vente");
    EXPECT_TRUE(shown("paymentMultiPaymentRadio"));
    for (const char* method : {"paymentCash", "paymentMobileMoney", "paymentCheque", "paymentOther"}) {
        click(method);
        EXPECT_EQ(dialog()->amountField()->errorText(), "Champ requis") << method;
    }

    // No customer: below the total is a multi-payment sale, the total a normal one, 0 nobody's.
    const std::pair<const char*, PosSaleType> typed[] = {
        {"1000", PosSaleType::multiPayment}, {"1235", PosSaleType::normal}, {"0", PosSaleType::credit}};
    for (const auto& [text, type] : typed) {
        typeAmount(QString::fromLatin1(text));
        EXPECT_EQ(state->saleInProgress().saleType(), type) << text;
    }
    click("paymentCash");
    EXPECT_EQ(dialog()->amountField()->errorText(), "Donnée invalide");
    ASSERT_NE(dialog(), nullptr) << "a credit sale without a customer is refused";

    // Above the total: only the change section.
    typeAmount(QStringLiteral("2000"));
    EXPECT_FALSE(shown("paymentMethodsHeading"));
    EXPECT_TRUE(shown("paymentChangeSection"));
    EXPECT_EQ(label("paymentChange"), QString::fromUtf8("Monnaie : 765\u00A0F\u00A0CFA")) << "2000 given for 1235 asked";
    saveScreenshots(*root, QStringLiteral("payment_dialog_change"));
    click("paymentDialogClose");
    EXPECT_TRUE(waitUntil([&] { return !state->paymentProgress().isPaymentDialogOpen(); }));
    EXPECT_FALSE(state->paymentProgress().isSubmitting());
}

TEST_F(SellPaymentTest, AnAmountThatIsNotOneIsRefusedAtTheFieldAndNothingIsSent)
{
    // A scanner emptying a long code into the field, a sign, an exponent: never a sale.
    const std::pair<const char*, const char*> refused[] = {
        {"1234567890123", "Montant trop long (12 chiffres au plus)"},
        {"99999999999999999999", "Montant trop long (12 chiffres au plus)"},
        {"9223372036854775808", "Montant trop long (12 chiffres au plus)"},
        {"1e9", "Montant invalide : chiffres seulement (ex. 1 500)"},
        {"abc", "Montant invalide : chiffres seulement (ex. 1 500)"},
        {"12,50", "Montant entier attendu : le F CFA n'a pas de centimes"},
        {"-5", "Le montant ne peut pas être négatif"},
    };
    for (const auto& [text, message] : refused) {
        ASSERT_NE(sell(1500), nullptr);
        typeAmount(QString::fromLatin1(text)); // as a keyboard-wedge scanner types it
        // Kept as typed, never read as what is left of it ("19", "5"), and told at once.
        EXPECT_EQ(dialog()->amountField()->line()->text(), QString::fromLatin1(text));
        EXPECT_EQ(dialog()->amountField()->errorText(), QString::fromUtf8(message)) << text;
        EXPECT_EQ(state->saleInProgress().saleType(), PosSaleType::normal) << text;
        // Nor any change given on it (should its button be reached while the field refuses it).
        // This dialog's button: the dialogs of the earlier rows may still be there, hidden.
        auto* giveChange = dialog()->findChild<QAbstractButton*>(QStringLiteral("paymentGiveChange"));
        ASSERT_NE(giveChange, nullptr);
        giveChange->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(root->navigator().findChild<ChangeCreditDialog*>(), nullptr) << text;
        EXPECT_EQ(dialog()->amountField()->errorText(), QString::fromUtf8(message)) << text;
        for (const char* method : {"paymentCash", "paymentMobileMoney", "paymentCheque", "paymentOther"}) {
            click(method);
            ASSERT_NE(dialog(), nullptr) << text << " " << method;
            EXPECT_EQ(dialog()->amountField()->errorText(), QString::fromUtf8(message)) << text << " " << method;
        }
        ASSERT_NE(dialog(), nullptr);
        click("paymentDialogClose");
        ASSERT_TRUE(waitUntil([&] { return !state->paymentProgress().isPaymentDialogOpen(); }));
    }
    EXPECT_FALSE(state->lastSale().pendingRequest());
    for (const RecordedRequest& request : backend->requests())
        EXPECT_NE(request.address, kCreate);
}

// An amount grouped by three as the application writes amounts is that amount: it decides the
// sale type, stays as typed in the field and reaches the sale request as a number.
TEST_F(SellPaymentTest, AnAmountTypedInGroupsOfThreeReachesTheSaleAsThatAmount)
{
    setOnline(true);
    backend->on("POST", kCreate).reply(200, R"({"isSuccess":true,"message":"ok","salesId":"S-4","status":"00","reference":"R-4",
                                                     "transactionDate":"2026-12-15T01:00:00.000","resteTransaction":500})");
    ASSERT_NE(sell(1500), nullptr);
    // Beyond the total, grouped with a no-break space: the change is what was given beyond it.
    typeAmount(QString::fromUtf8("2\u00A0000"));
    EXPECT_EQ(state->saleInProgress().amountGiven(), 2000.0);
    EXPECT_TRUE(shown("paymentChangeSection"));
    EXPECT_EQ(label("paymentChange"), QString::fromUtf8("Monnaie : 500\u00A0F\u00A0CFA"));
    // Refused: the sale holds no amount, never what is left of the text.
    typeAmount(QStringLiteral("1234567890123"));
    EXPECT_EQ(state->saleInProgress().amountGiven(), std::nullopt);

    typeAmount(QString::fromUtf8("1 000"));
    EXPECT_EQ(state->saleInProgress().saleType(), PosSaleType::multiPayment);
    EXPECT_EQ(state->saleInProgress().amountGiven(), 1000.0);
    EXPECT_EQ(dialog()->amountField()->line()->text(), QString::fromUtf8("1 000")) << "kept as the seller typed it";
    click("paymentCash");
    std::optional<CreateTransactionModel> sale = madeSale();
    ASSERT_TRUE(sale);
    EXPECT_EQ(sale->amount, 1000.0);
}

TEST_F(SellPaymentTest, TheMobileMoneyPageAsksForThePartTypedOfAMultiPaymentSale)
{
    editSignedIn([&](ResultModel& record) { record.canCashIn = true; });
    setOnline(true);
    backend->on("POST", kCreate).reply(200, R"({"isSuccess":true,"message":"ok","salesId":"S-3","status":"00","reference":"R-3",
                                                     "transactionDate":"2026-12-15T01:00:00.000","resteTransaction":500})");
    sell(1500);
    typeAmount(QStringLiteral("1000"));
    ASSERT_EQ(state->saleInProgress().saleType(), PosSaleType::multiPayment);
    state->paymentProgress().setActiveProviders(std::vector<OperatorModel>{flooz()});
    click("paymentMobileMoney");
    DefaultMobileMoneyPayment* page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = root->navigator().findChild<DefaultMobileMoneyPayment*>()) != nullptr; }));
    auto* amount = page->findChild<QLabel*>(QStringLiteral("mobileMoneyAmount"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->text(), QString::fromUtf8("1\u202F000\u00A0F\u00A0CFA")) << "the customer approves the part this payment carries";
    page->selectOperator(0);
    QTest::keyClicks(page->phoneField()->line(), QStringLiteral("90112233"));
    page->pay();
    std::optional<CreateTransactionModel> sale = madeSale();
    ASSERT_TRUE(sale);
    EXPECT_EQ(sale->amount, 1000.0) << "the sale records the amount the page asked for";
}

TEST_F(SellPaymentTest, ACustomerMayBuyOnCreditOrReceiveAGiftWithAReason)
{
    state->saleInProgress().chooseCustomer(customerWithCard());
    sell(1500);
    typeAmount(QStringLiteral("0"));
    EXPECT_TRUE(shown("paymentCreditRadio"));
    EXPECT_TRUE(part<QRadioButton>("paymentCreditRadio")->isChecked());
    EXPECT_EQ(label("paymentRemaining"), QString::fromUtf8("Reste a payer: 1\u202F500\u00A0F\u00A0CFA"));
    EXPECT_FALSE(shown("paymentMethodsHeading"));
    click("paymentCreditConfirm");
    std::optional<CreateTransactionModel> sale = madeSale();
    ASSERT_TRUE(sale);
    EXPECT_EQ(sale->transactionTypeCode, "03");
    EXPECT_EQ(sale->method, "Cash");
    EXPECT_EQ(sale->amount, 0.0);

    state->saleInProgress().chooseCustomer(customerWithCard());
    sell(1500);
    EXPECT_TRUE(shown("paymentGiftRadio"));
    click("paymentGiftRadio");
    EXPECT_TRUE(dialog()->amountField()->line()->isReadOnly());
    auto* reason = part<QLineEdit>("paymentGiftReason");
    ASSERT_NE(reason, nullptr);
    QTest::keyClicks(reason, QStringLiteral("123456789"));
    click("paymentGiftValidate");
    EXPECT_EQ(label("paymentGiftReasonError"), "Au moins 10");
    saveScreenshots(*root, QStringLiteral("payment_dialog_gift"));
    QTest::keyClicks(reason, QStringLiteral("0"));
    click("paymentGiftValidate");
    sale = madeSale();
    ASSERT_TRUE(sale);
    EXPECT_TRUE(sale->isGift);
    EXPECT_EQ(sale->amount, 0.0);
}

TEST_F(SellPaymentTest, ChequeAndOtherAskTheirReferenceAndSellAtOnce)
{
    struct Case {
        const char* button;
        const char* label;
        const char* reference;
        const char* method;
    };
    const Case cases[] = {{"paymentCheque", nullptr, "CHQ-1", "Cheque"}, {"paymentOther", "Wave pro", " W-2 ", "Wave pro"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        sell(1500);
        click(c.button);
        ASSERT_TRUE(waitUntil([&] { return part<PaymentReferenceDialog>("paymentReferenceDialog") != nullptr; }));
        auto* reference = part<PaymentReferenceDialog>("paymentReferenceDialog");
        if (c.label)
            QTest::keyClicks(reference->labelField()->line(), QString::fromUtf8(c.label));
        QTest::keyClicks(reference->referenceField()->line(), QString::fromUtf8(c.reference));
        reference->_submit();
        std::optional<CreateTransactionModel> sale = madeSale();
        ASSERT_TRUE(sale);
        EXPECT_EQ(sale->transactionTypeCode, "03");
        EXPECT_EQ(sale->method, QString::fromUtf8(c.method));
        EXPECT_EQ(sale->paymentReference, QString::fromUtf8(c.reference).trimmed());
    }

    // A reference dialog left: nothing is sold and Sell works again.
    sell(1500);
    click("paymentCheque");
    ASSERT_TRUE(waitUntil([&] { return part("paymentReferenceDialog") != nullptr; }));
    click("paymentReferenceClose");
    EXPECT_TRUE(waitUntil([&] { return !state->paymentProgress().isSubmitting(); }));
    EXPECT_FALSE(state->lastSale().pendingRequest());
    EXPECT_EQ(carts.activeCart().products().size(), 1u);
}

TEST_F(SellPaymentTest, OneDialogForTwoTapsAndNoneForACashierModeSeller)
{
    sell(1500);
    screen->hooks()._setPaymentMethod(1500);
    QCoreApplication::processEvents();
    EXPECT_EQ(root->navigator().findChildren<PaymentDialog*>().size(), 1);
    click("paymentDialogClose");
    ASSERT_TRUE(waitUntil([&] { return !state->paymentProgress().isPaymentDialogOpen(); }));

    setOnline(true);
    editSignedIn([&](ResultModel& record) { record.isCashierMode = true; });
    editSignedIn([&](ResultModel& record) { record.tpeRole = QStringLiteral("Vendeur"); });
    backend->on("POST", kCreate).reply(200, R"({"isSuccess":true,"message":"ok","salesId":"S-1","status":"01","reference":"R-1",
                                                     "transactionDate":"2026-12-15T01:00:00.000","resteTransaction":0})");
    EXPECT_EQ(sell(1500), nullptr);
    std::optional<CreateTransactionModel> sale = madeSale();
    ASSERT_TRUE(sale);
    EXPECT_EQ(sale->transactionTypeCode, "03");
    EXPECT_EQ(sale->method, "");
    EXPECT_EQ(state->saleInProgress().amountGiven(), 0.0);
    EXPECT_NE(std::find(messages.begin(), messages.end(), "ok"), messages.end()) << "the backend recorded it";
}

namespace {

// What a payment dialog shows of itself: each named part, whether it shows, its text, its
// checks, the keyboard focus and how far it is scrolled.
QStringList lookOf(PaymentDialog& dialog)
{
    QStringList look;
    for (QWidget* part : dialog.findChildren<QWidget*>()) {
        if (part->objectName().isEmpty() && !qobject_cast<QLabel*>(part))
            continue;
        QString line = part->objectName() + (part->isVisibleTo(&dialog) ? QStringLiteral(" shown") : QStringLiteral(" hidden"));
        if (auto* label = qobject_cast<QLabel*>(part))
            line += QStringLiteral(" text=") + label->text();
        if (auto* field = qobject_cast<QLineEdit*>(part))
            line += QStringLiteral(" text=%1 readOnly=%2 undo=%3").arg(field->text()).arg(field->isReadOnly()).arg(field->isUndoAvailable());
        if (auto* button = qobject_cast<QAbstractButton*>(part))
            line += QStringLiteral(" checked=%1 enabled=%2 down=%3").arg(button->isChecked()).arg(button->isEnabled()).arg(button->isDown());
        if (auto* scroll = qobject_cast<QScrollArea*>(part))
            line += QStringLiteral(" scrolled=%1").arg(scroll->verticalScrollBar()->value());
        look << line;
    }
    QWidget* focused = QApplication::focusWidget();
    look << QStringLiteral("focus ") + (focused && dialog.isAncestorOf(focused) ? focused->objectName() : QStringLiteral("outside"));
    return look;
}

} // namespace

// The screen keeps its payment dialog between sales: each Sell shows it as new, whatever the sale
// before left in it (a refused amount and its message, a sale type, a scrolled view, the sale it
// closed with), its sale still reaches the screen, and a dialog of another language is built again.
TEST_F(SellPaymentTest, EachSellShowsTheDialogAsNewWhateverTheSaleBeforeLeftInIt)
{
    PaymentDialog* first = sell(1500);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(waitUntil([&] { return first->amountField()->line()->hasFocus(); }));
    const QStringList fresh = lookOf(*first);
    saveScreenshots(*root, QStringLiteral("payment_dialog_first_sale"));

    typeAmount(QStringLiteral("1e9"));
    click("paymentCash");
    EXPECT_FALSE(dialog()->amountField()->errorText().isEmpty());
    typeAmount(QStringLiteral("1000"));
    EXPECT_TRUE(part<QRadioButton>("paymentMultiPaymentRadio")->isChecked());
    typeAmount(QString());
    click("paymentCash");
    EXPECT_EQ(dialog()->amountField()->errorText(), "Champ requis");
    if (auto* scroll = first->findChild<QScrollArea*>())
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QTest::keyClick(dialog()->amountField()->line(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !state->paymentProgress().isPaymentDialogOpen(); }));

    setOnline(true);
    backend->on("POST", kCreate).reply(200, R"({"isSuccess":true,"message":"ok","salesId":"S-1","status":"01","reference":"R-1",
                                                     "transactionDate":"2026-12-15T01:00:00.000","resteTransaction":0})");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        PaymentDialog* again = sell(1500);
        ASSERT_EQ(again, first) << "the dialog is kept";
        ASSERT_TRUE(waitUntil([&] { return again->amountField()->line()->hasFocus(); }));
        EXPECT_EQ(lookOf(*again), fresh);
        if (round == 1)
            saveScreenshots(*root, QStringLiteral("payment_dialog_next_sale"));
        EXPECT_EQ(state->saleInProgress().saleType(), PosSaleType::normal);
        // A part paid in cash, sent to the backend through the write pipeline; the sale closed
        // with in the round before leaves Cash pressable.
        const size_t told = std::count(messages.begin(), messages.end(), QStringLiteral("ok"));
        typeAmount(QString());
        EXPECT_EQ(dialog()->amountField()->errorText(), QString()) << "nothing told before a method is pressed";
        typeAmount(QStringLiteral("1000"));
        click("paymentCash");
        const std::optional<CreateTransactionModel> sale = madeSale();
        ASSERT_TRUE(sale);
        EXPECT_EQ(sale->amount, 1000.0);
        EXPECT_TRUE(waitUntil([&] { return size_t(std::count(messages.begin(), messages.end(), QStringLiteral("ok"))) == told + 1; }))
            << "the backend's answer reaches the screen";
        EXPECT_TRUE(waitUntil([&] { return !state->paymentProgress().isPaymentDialogOpen(); }));
    }

    AppLocalizations::setActiveLanguage(QStringLiteral("en"));
    ASSERT_NE(sell(1500), nullptr);
    EXPECT_TRUE(label("paymentTotal").startsWith("Total amount: ")) << label("paymentTotal").toStdString();
    EXPECT_EQ(part<QAbstractButton>("paymentCash")->text(), "Cash");
    EXPECT_EQ(lookOf(*dialog()).filter(QStringLiteral("paymentDialogTitle")).value(0), QStringLiteral("paymentDialogTitle shown text=Sell:"));
}

// At the till's keyboard: Escape leaves the dialog without a sale; Enter in the amount takes it in
// cash, the exact amount as it stands, or the amount given with the change to hand back.
TEST_F(SellPaymentTest, EnterSellsInCashAndEscapeLeavesWithoutASale)
{
    ASSERT_NE(sell(1500), nullptr);
    QTest::keyClick(dialog()->amountField()->line(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !state->paymentProgress().isPaymentDialogOpen(); }));
    QTest::qWait(20);
    EXPECT_FALSE(state->lastSale().pendingRequest()) << "no sale";

    for (const char* typed : {"1500", "2000"}) {
        SCOPED_TRACE(typed);
        ASSERT_NE(sell(1500), nullptr);
        typeAmount(QString::fromLatin1(typed));
        QTest::keyClick(dialog()->amountField()->line(), Qt::Key_Return);
        const std::optional<CreateTransactionModel> sale = madeSale();
        ASSERT_TRUE(sale);
        EXPECT_EQ(sale->method, "Cash");
        EXPECT_EQ(state->saleInProgress().saleType(), PosSaleType::normal);
        EXPECT_TRUE(waitUntil([&] { return !state->paymentProgress().isPaymentDialogOpen(); }));
    }
}

TEST_F(SellPaymentTest, MobileMoneyNeedsOperatorsAndTheNetworkThenSellsThePagesPayment)
{
    editSignedIn([&](ResultModel& record) { record.canCashIn = true; });
    // Offline: the dialog stays.
    sell(1500);
    click("paymentMobileMoney");
    EXPECT_NE(dialog(), nullptr);
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "Nous n'avons pas pu accéder au serveur. Vérifiez votre accès à inernet puis réessayer."),
              messages.end());
    click("paymentDialogClose");
    ASSERT_TRUE(waitUntil([&] { return !state->paymentProgress().isPaymentDialogOpen(); }));

    // No operators to be had: the list could not be read, which is not a country without any.
    setOnline(true);
    sell(1500);
    click("paymentMobileMoney");
    ASSERT_TRUE(waitUntil([&] { return !state->paymentProgress().isSubmitting() && !state->paymentProgress().isPaymentDialogOpen(); }));
    EXPECT_NE(std::find(messages.begin(), messages.end(), "La liste des opérateurs n'a pas pu être lue. Réessayez."),
              messages.end());

    // The page's payment becomes a pending "01" sale.
    state->paymentProgress().setActiveProviders(std::vector<OperatorModel>{flooz()});
    backend->on("POST", kCreate).reply(200, R"({"isSuccess":true,"message":"ok","salesId":"S-2","status":"00","reference":"R-2",
                                                     "transactionDate":"2026-12-15T01:00:00.000","resteTransaction":0})");
    sell(1500);
    click("paymentMobileMoney");
    DefaultMobileMoneyPayment* page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = root->navigator().findChild<DefaultMobileMoneyPayment*>()) != nullptr; }));
    page->selectOperator(0);
    QTest::keyClicks(page->phoneField()->line(), QStringLiteral("90112233"));
    page->pay();
    std::optional<CreateTransactionModel> sale = madeSale();
    ASSERT_TRUE(sale);
    EXPECT_EQ(sale->transactionTypeCode, "01");
    EXPECT_EQ(sale->method, "MobileMoney");
    ASSERT_TRUE(LastDirectPayment::instance().reference());
    EXPECT_EQ(sale->paymentReference, *LastDirectPayment::instance().reference());
    // This sale's request, known by its method: an offline sale of an earlier step may be
    // sent to the same address once the network is back.
    const auto sentSale = [&]() -> std::optional<Json> {
        for (const RecordedRequest& request : backend->requests())
            if (request.address == kCreate && request.json().value("Method", std::string()) == "MobileMoney")
                return request.json();
        return std::nullopt;
    };
    ASSERT_TRUE(waitUntil([&] { return sentSale().has_value(); })) << "the sale reaches the backend";
    const Json sent = *sentSale();
    EXPECT_EQ(sent.dump().find("90112233") != std::string::npos, true) << sent.dump();
    EXPECT_TRUE(state->paymentProgress().awaitingPayment());
}

TEST_F(SellPaymentTest, ChangeCreditedToTheCardLeavesOnlyAfterTheSale)
{
    state->saleInProgress().chooseCustomer(customerWithCard());
    backend->on("POST", kChange).reply(200, R"({"isSuccess":true})");
    // The card's balance, read just before the credit.
    backend->on("GET", kApi + "BeneficiaryCustomers/SearchCustomerByPhoneOrLoyaltyCard/LC-9")
        .reply(200, R"([{"customerId":"C-1","loyaltyCardAssignment":[{"points":0,"balance":1000,"loyaltycard":{"reference":"LC-9"}}]}])");
    sell(1450);
    typeAmount(QStringLiteral("2000"));
    EXPECT_EQ(label("paymentChange"), QString::fromUtf8("Monnaie : 550\u00A0F\u00A0CFA"));
    click("paymentGiveChange");
    ChangeCreditDialog* change = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (change = root->navigator().findChild<ChangeCreditDialog*>()) != nullptr; }));
    EXPECT_EQ(change->amountField()->text(), QString::fromUtf8("550\u00A0F\u00A0CFA"));
    EXPECT_EQ(change->customerPicker(), nullptr) << "the sale's customer is used";
    saveScreenshots(*root, QStringLiteral("change_credit_dialog"));
    change->validate();
    std::optional<CreateTransactionModel> sale = madeSale();
    ASSERT_TRUE(sale);
    EXPECT_EQ(sale->transactionTypeCode, "03");
    int credits = 0;
    for (const RecordedRequest& request : backend->requests())
        if (request.address == kChange) {
            ++credits;
            EXPECT_EQ(request.json(), Json::parse(R"({"customerCardReference":"LC-9","Amount":550.0})"));
        }
    EXPECT_EQ(credits, 1);
}

// More than the total typed with no customer reads as a multi-payment; the customer picked in the
// change dialog takes the change on a card and the rest is a cash sale paid in full: queued, as
// any cash sale, never sent as a multi-payment.
TEST_F(SellPaymentTest, ChangeCreditedToACardPickedInTheChangeDialogIsACashSaleQueued)
{
    auto& queue = RootRegistry::of(screen)->get<PosOfflineCashSaleCubit>();
    QCoro::waitFor(queue.init()); // the rows an earlier test left in the process's store
    const std::size_t queuedBefore = queue.state().size();
    backend->on("POST", kChange).reply(200, R"({"isSuccess":true})");
    sell(1450);
    typeAmount(QStringLiteral("2000"));
    ASSERT_EQ(state->saleInProgress().saleType(), PosSaleType::multiPayment);
    click("paymentGiveChange");
    ChangeCreditDialog* change = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (change = root->navigator().findChild<ChangeCreditDialog*>()) != nullptr; }));
    ASSERT_NE(change->customerPicker(), nullptr);
    emit change->customerPicker()->customerChosen(customerWithCard());
    change->validate();
    std::optional<CreateTransactionModel> sale = madeSale();
    ASSERT_TRUE(sale);
    EXPECT_EQ(sale->transactionTypeCode, "03");
    EXPECT_EQ(sale->customerId, QStringLiteral("C-1"));
    EXPECT_EQ(sale->amount, 1450.0);
    EXPECT_EQ(queue.state().size(), queuedBefore + 1) << "one queued row";
    for (const RecordedRequest& request : backend->requests())
        EXPECT_NE(request.address, kCreate);
}

TEST_F(SellPaymentTest, AContainerIsRefilledOrHandedOverUnderADepositForAKnownCustomer)
{
    const auto product = [](const char* id, std::optional<double> deposit, double discount) {
        ProductModel p;
        p.productId = QString::fromLatin1(id);
        p.name = QStringLiteral("Gaz 12 kg");
        p.sellingPrice = 6500;
        p.discountPrice = discount;
        p.containerProductId = QStringLiteral("BTL-12");
        p.containerProductName = QStringLiteral("Bouteille 12 kg");
        if (deposit)
            p.containerConsigneAmount = rec::Number(*deposit);
        return p;
    };
    // Opens the choice for p, gives the deposit option's subtitle and picks option.
    const auto choose = [&](const ProductModel& p, const char* option) {
        screen->hooks()._addCatalogProductWithContainer(p);
        EXPECT_TRUE(waitUntil([&] { return part("containerChoiceSheet") != nullptr; }));
        QString subtitle;
        if (QWidget* deposit = part("containerChoiceDeposit"))
            subtitle = deposit->findChild<QLabel*>(QStringLiteral("consigneOptionSubtitle"))->text();
        click(option);
        EXPECT_TRUE(waitUntil([&] { return part("containerChoiceSheet") == nullptr; }));
        QCoreApplication::processEvents();
        return subtitle;
    };
    const auto& lines = [&]() -> const std::vector<SaleProduct>& { return carts.activeCart().products(); };

    // No customer: the deposit is refused, a refill is sold at the selling price and its promo.
    screen->hooks()._addCatalogProductWithContainer(product("G-1", 500, 6000));
    ASSERT_TRUE(waitUntil([&] { return part("containerChoiceSheet") != nullptr; }));
    EXPECT_TRUE(shown("containerChoiceNeedsCustomer"));
    saveScreenshots(*root, QStringLiteral("container_choice_sheet"));
    click("containerChoiceDeposit");
    EXPECT_TRUE(waitUntil([&] { return part("containerChoiceSheet") == nullptr; }));
    EXPECT_NE(std::find(messages.begin(), messages.end(), QString::fromUtf8(ContainerChoiceSheet::needsCustomer)), messages.end());
    EXPECT_TRUE(lines().empty());
    choose(product("G-1", 500, 6000), "containerChoiceRefill");
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].productAmount, 6500.0);
    EXPECT_EQ(lines()[0].promoPrice, 6000.0);
    EXPECT_FALSE(lines()[0].withConsigne);
    EXPECT_FALSE(lines()[0].containerProductId);

    // A customer: the deposit line carries the container and its deposit, and grows.
    state->saleInProgress().chooseCustomer(customerWithCard());
    EXPECT_EQ(choose(product("G-1", 500, 6000), "containerChoiceDeposit"), QString::fromUtf8("Caution contenant : 500\u00A0F\u00A0CFA"));
    EXPECT_EQ(choose(product("G-1", 500, 6000), "containerChoiceDeposit"), QString::fromUtf8("Caution contenant : 500\u00A0F\u00A0CFA"));
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_TRUE(lines()[1].withConsigne);
    EXPECT_EQ(lines()[1].containerProductId, "BTL-12");
    EXPECT_EQ(lines()[1].unitDeposit, 500.0);
    EXPECT_EQ(lines()[1].quantity, rec::Number(2));
    EXPECT_EQ(lines()[0].quantity, rec::Number(1)) << "the refill line keeps its own count";

    // No deposit amount: the container is lent and the line has no unit deposit.
    EXPECT_EQ(choose(product("G-2", std::nullopt, 0), "containerChoiceDeposit"), "Contenant mis à disposition (sans caution).");
    ASSERT_EQ(lines().size(), 3u);
    EXPECT_EQ(lines()[2].containerProductId, "BTL-12");
    EXPECT_FALSE(lines()[2].unitDeposit);
    EXPECT_FALSE(lines()[2].promoPrice);
}
