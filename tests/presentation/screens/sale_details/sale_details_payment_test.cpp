// Paying what is left of a recorded sale from its details, against the local test backend, with
// the receipt on a serial pseudo-terminal; and the receipt shared as a picture.
#include "app/presentation/screens/sale_details/receipt_image_share.h"
#include "app/presentation/screens/sale_details/sale_details_route.h"
#include "app/presentation/screens/sale_details/sale_details_screen.h"
#include "app/presentation/screens/sale_details/sale_details_startup.h"
#include "app/presentation/screens/sale_details/sale_remaining_payment.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/presentation/components/payment_image_button.h"
#include "app/presentation/components/payment_reference_dialog.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/state/last_direct_payment.h"
#include "app/services/printing/print_notice.h"
#include "app/utils/globals.h"
#include "app/utils/now_source.h"
#include "app/utils/unawaited.h"
#include "platform/share_sheet.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/page_result.h"
#include "support/sale_details_fixture.h"
#include "support/sale_history_samples.h"
#include "support/screenshots.h"
#include "support/share_fakes.h"
#include "support/socat_pty_pair.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

using namespace SaleSamples;
using namespace std::chrono_literals;

namespace {

// SetUp answers this address with a 500, so a test starts without an operator list unless it
// registers a better answer itself.
const QString kProvidersAddress = QStringLiteral("https://hub.merchant-services.test/api/CreditLoaders/GetActiveProviderV2");
const char* const kGeneric = "Une erreur est survenue. Veuillez réessayer s'il vous plaît.";

// The signed-in merchant: may cash in or not, with these modules (none: no list).
ResultModel merchant(bool canCashIn, std::optional<QStringList> modules = std::nullopt, bool withContact = true)
{
    // A merchant signed in for a test. canCashIn decides which way a mobile-money payment goes:
    // true leads to the payment page, false to the dialog that asks for a reference.
    rec::Json m{{"isSuccess", true}, {"token", "tok-SECRET-pay"}, {"beneficiaryId", "B-7"}, {"login", "awa"},
                {"tpeRole", "Manager"}, {"canCashIn", canCashIn}, {"beneficiaryName", "Boutique Awa"},
                {"address", "Rue 12, Lomé"}};
    // The telephone and closing message are left out altogether, not sent empty, so that the
    // receipt picture can be checked without them.
    if (withContact) {
        m["telephone"] = "22 21 00 00";
        m["beneficiaryMessage"] = "Merci et à bientôt";
    }
    // No value leaves the key out, while an empty list still writes an empty array. The two are
    // different sessions, and the dialog test uses the empty one.
    if (modules) {
        m["erpModules"] = rec::Json::array();
        for (const QString& module : *modules)
            m["erpModules"].push_back(rec::toStd(module));
    }
    return ResultModel::fromMap(m);
}

// A sale of total in two equal lines, paid `paid` of it.
rec::Json owing(const QString& id, double total, double paid)
{
    // The ticket number is built from the id without its first two characters: "S-4" gives
    // "10004", the number the receipt picture is checked for. Ids here must therefore keep the
    // "S-" form.
    rec::Json s = sale(id, QStringLiteral("1000") + id.mid(2), QStringLiteral("2026-12-16T10:05:00"), total, QStringLiteral("01"), paid);
    // Stays false even when paid equals total, so a test that wants a settled sale has to set
    // isFullyPaid to true itself.
    s["isFullyPaid"] = false;
    // For example 3000 with 1500 paid leaves 1500, the amount the dialog then proposes.
    s["remainingAmount"] = total - paid;
    return s;
}

// The backend's reply to a payment. The reference given here, 10000005, is the ticket number the
// cash test looks for on the printed receipt, and the message is what the snack bar must show.
QByteArray answer(bool success, const QString& message)
{
    return rec::dumpUtf8(rec::Json{{"isSuccess", success}, {"message", rec::toStd(message)}, {"transactionDate", "2026-12-16T15:30:00"},
                                   {"resteTransaction", 0}, {"salesId", "S-5"}, {"reference", "10000005"}});
}

// Finds a child by its object name, at any depth. It returns null when there is none, so with the
// default type it also serves to check that a widget is absent.
template <typename T = QWidget>
T* named(const QObject* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

// Fixture for payments from the details screen. It adds to the base fixture a signed-in merchant,
// an operator list that fails, helpers that drive the payment dialog, and a reading of the payment
// requests the backend recorded. Tests shape a sale with owing(), open it, choose a method, then
// check both the screen and the bodies sent.
class SaleDetailsPaymentTest : public SaleDetailsTest {
protected:
    void SetUp() override
    {
        SaleDetailsTest::SetUp();
        // The default merchant has no cash-in right and no module list; tests that need another
        // one replace the session again.
        SignedInSession::instance().replace(merchant(false));
        backend->on("GET", kProvidersAddress).reply(500, "{}");
    }
    void TearDown() override
    {
        // The last direct payment and the time limit below are shared by the whole process, so a
        // value left here would reach the next test.
        LastDirectPayment::instance().forget();
        // Puts 15 seconds back after the tests that shorten the limit to 1 or 2.5 seconds.
        saleReplyTimeLimit = 15000ms;
        SaleDetailsTest::TearDown();
    }

    // Presses "Payer" and waits for the dialog.
    RemainingPaymentDialog* openDialog(SaleDetailsScreen* screen)
    {
        auto* pay = named<QPushButton>(screen, "saleDetailsPayButton");
        // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns
        // nothing. The null check after it ends the helper instead.
        EXPECT_TRUE(pay && pay->isVisible());
        if (!pay)
            return nullptr;
        pay->click();
        // The dialog may appear some turns of the event loop after the click. If it never does,
        // the wait ends and the lookup below returns null, which callers can assert on.
        waitUntil([&] { return root->findChild<RemainingPaymentDialog*>() != nullptr; });
        return root->findChild<RemainingPaymentDialog*>();
    }
    // The method is the object name of a button in the dialog. It must exist, as the lookup is not
    // checked.
    void choose(RemainingPaymentDialog* dialog, const char* method) { named<PaymentImageButton>(dialog, method)->click(); }
    // The bodies of the payment requests sent so far, oldest first. The list grows over a whole
    // test, so a test with several rounds compares its size with the size it noted before the
    // round.
    std::vector<nlohmann::ordered_json> paymentBodies() const
    {
        std::vector<nlohmann::ordered_json> bodies;
        for (const RecordedRequest& r : backend->requests())
            if (r.address.startsWith(QString::fromLatin1(kCreateAddress)))
                bodies.push_back(r.json());
        return bodies;
    }
    // Returns the route for reading one sale, so the caller can chain its reply. A later call for
    // the same id changes what the next reads get.
    Route& saleById(const QString& id) { return backend->on("GET", QString::fromLatin1(kSaleByIdAddress) + QStringLiteral("/") + id); }
};

// Follows the dialog alone, without any payment: the proposed amount, the checks on the amount and
// the card number, closing, and whether the loyalty card is offered.
TEST_F(SaleDetailsPaymentTest, TheDialogProposesWhatIsLeftAndChecksTheAmountAndTheCard)
{
    // 2468.4 less 1234.2 leaves 1234.2, which is not a whole number of francs. The dialog must
    // propose 1235, and that is also the highest amount it takes.
    SaleDetailsScreen* screen = open(owing(QStringLiteral("S-9"), 2468.4, 1234.2));
    RemainingPaymentDialog* dialog = openDialog(screen);
    ASSERT_NE(dialog, nullptr);
    RegisterFormField* amount = dialog->amountField();
    EXPECT_EQ(amount->line()->text(), QStringLiteral("1235")) << "what is left, rounded up";
    EXPECT_TRUE(amount->validate()) << "whole francs: the next franc pays what is left";
    // One franc above the limit of 1235. Choosing a method then runs the check, shows the error
    // and sends nothing.
    amount->line()->setText(QStringLiteral("1236"));
    choose(dialog, "remainingPaymentCash");
    // The expected text has a narrow no-break space between thousands and a no-break space before
    // and inside the currency. Ordinary spaces would not match.
    EXPECT_EQ(amount->errorText(), QString::fromUtf8("Le montant doit être inférieur ou égal à 1\u202F235\u00A0F\u00A0CFA"));
    // Below the limit but with decimals, so only the whole-number rule can refuse it.
    amount->line()->setText(QStringLiteral("1234,2"));
    EXPECT_FALSE(amount->validate());
    EXPECT_EQ(amount->errorText(), QStringLiteral("Montant entier attendu : le F CFA n'a pas de centimes"));
    amount->line()->setText(QStringLiteral("1 234"));
    EXPECT_TRUE(amount->validate()) << "grouped as the application writes it";

    // The loyalty card: at least 10 characters; another amount brings the methods back.
    choose(dialog, "remainingPaymentFidelityCard");
    EXPECT_TRUE(dialog->isLoyaltyCardShown());
    RegisterFormField* card = dialog->loyaltyCardField();
    // Nine characters, one short of the minimum; the ten further down are the shortest number
    // accepted.
    card->line()->setText(QStringLiteral("123456789"));
    EXPECT_FALSE(card->validate());
    EXPECT_EQ(card->errorText(), QStringLiteral("Au moins 10"));
    card->line()->setText(QStringLiteral("1234567890"));
    EXPECT_TRUE(card->validate());
    // Changing the amount takes the dialog back from the card number to the choice of methods.
    amount->line()->setText(QStringLiteral("1000"));
    EXPECT_FALSE(dialog->isLoyaltyCardShown());
    // Lets pending events run, so the pictures show the dialog after its last change.
    QTest::qWait(50);
    saveScreenshots(*root, QStringLiteral("sale_details_payment_dialog"));
    named<QToolButton>(dialog, "remainingPaymentClose")->click();
    // The dialog leaves the tree some time after the click, so its absence is waited for. It also
    // has to be gone before openDialog runs again, or the old one would be found.
    ASSERT_TRUE(waitUntil([&] { return root->findChild<RemainingPaymentDialog*>() == nullptr; }));
    EXPECT_TRUE(paymentBodies().empty()) << "closing pays nothing";

    // The loyalty card is offered with the loyalty module or without any module list.
    const std::pair<std::optional<QStringList>, bool> modules[] = {
        {QStringList{QStringLiteral("POS")}, false}, {QStringList{}, true}, {QStringList{QStringLiteral("POS"), QStringLiteral("CRM")}, true}};
    // A list without CRM hides the card, while an empty list or one that holds CRM offers it. Each
    // round opens a new dialog, since the session is replaced before the press on Pay.
    for (const auto& [list, offered] : modules) {
        SignedInSession::instance().replace(merchant(false, list));
        RemainingPaymentDialog* again = openDialog(screen);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(named(again, "remainingPaymentFidelityCard") != nullptr, offered) << list->join(QLatin1Char(',')).toStdString();
        // Removes the dialog without choosing anything, so no payment is started between the
        // rounds.
        root->navigator().popRoute(again);
        ASSERT_TRUE(waitUntil([&] { return root->findChild<RemainingPaymentDialog*>() == nullptr; }));
    }
}

// Follows a cash payment from end to end: the request, the sale updated on screen, the receipt on
// the serial line, the reload, and lastly a reload that fails.
TEST_F(SaleDetailsPaymentTest, CashIsPaidShownPrintedAndTheSaleReadAgain)
{
    // An earlier mobile-money page left its values: a cash payment must not carry them.
    LastDirectPayment::instance().paidWith(QStringLiteral("MM-OLD-1"));
    LastDirectPayment::instance().typed(QStringLiteral("90112233"));
    // With the reference and phone number above, this fills each of the remembered values that the
    // request must leave out.
    OperatorModel flooz;
    flooz.name = QStringLiteral("Flooz");
    flooz.serviceProviderId = 7;
    LastDirectPayment::instance().picked(flooz);

    SocatPtyPair line;
    ASSERT_TRUE(line.isReady()) << line.error().toStdString();
    // Reads the far end of the pair. What the application writes to the port configured below
    // arrives here.
    PtyReader reader(line);
    // Both settings are waited for, so the printer is configured before the payment prints its
    // receipt.
    QCoro::waitFor(LocalStorage(StorageKeys::printerLastConfigType).setData(QStringLiteral("windows_bt_com")));
    QCoro::waitFor(LocalStorage(StorageKeys::winBtComPort).setData(line.sendEnd()));

    backend->on("POST", QString::fromLatin1(kCreateAddress)).reply(200, answer(true, QStringLiteral("Paiement enregistré")));
    // The sale as the backend holds it after the payment. The changed seller name is the mark that
    // tells this copy from the one the screen updates by itself.
    rec::Json reloaded = owing(QStringLiteral("S-5"), 3000, 3000);
    reloaded["isFullyPaid"] = true;
    reloaded["sellerName"] = "Relu";
    // The delay leaves a gap in which the payment is already shown but the sale has not been read
    // again. The checks after the snack bar rely on that gap.
    saleById(QStringLiteral("S-5")).reply(200, rec::dumpUtf8(reloaded)).after(1500ms);

    SaleDetailsScreen* screen = open(owing(QStringLiteral("S-5"), 3000, 1500));
    RemainingPaymentDialog* dialog = openDialog(screen);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->amountField()->line()->text(), QStringLiteral("1500"));
    choose(dialog, "remainingPaymentCash");
    // The text is the backend's own message, so it proves the reply has arrived.
    ASSERT_TRUE(waitUntil([&] { return snackText() == QStringLiteral("Paiement enregistré"); }));

    // Shown at once, before the sale is read again.
    EXPECT_EQ(named<QLabel>(screen, "saleDetailsPaidAmount")->text(), QString::fromUtf8("3\u202F000\u00A0F\u00A0CFA"));
    // 1500 already paid and 1500 now make 3000, so nothing is left and Pay disappears before the
    // reload.
    EXPECT_EQ(named<QLabel>(screen, "saleDetailsRemainingAmount")->text(), QString::fromUtf8("0\u00A0F\u00A0CFA"));
    EXPECT_TRUE(screen->transaction().isFullyPaid);
    EXPECT_FALSE(named<QPushButton>(screen, "saleDetailsPayButton")->isVisible());
    // A payment counts as running until the sale has been read again, not just until the reply to
    // it.
    EXPECT_TRUE(screen->isPaying());
    // The seller is still the old one, which shows that the amounts above did not come from the
    // reload.
    EXPECT_NE(screen->transaction().sellerName, std::optional<QString>(QStringLiteral("Relu")));

    const std::vector<nlohmann::ordered_json> bodies = paymentBodies();
    ASSERT_EQ(bodies.size(), 1u);
    const nlohmann::ordered_json& body = bodies.front();
    EXPECT_EQ(body["Transactiontypecode"], "03");
    EXPECT_EQ(body["Method"], "Cash");
    EXPECT_EQ(body["SalesId"], "S-5");
    // Read as a number, so that 1500 and 1500.0 count as the same amount.
    EXPECT_EQ(body["Amount"].get<double>(), 1500.0);
    // The keys must be missing altogether; an empty value would fail too.
    for (const char* absent : {"PaidMode", "Reference", "Operator", "TransactionPhoneNumber", "Number", "ServiceProviderId"})
        EXPECT_FALSE(body.contains(absent)) << absent << " in " << body.dump();

    // The receipt can arrive in several pieces, so they are joined across the polls before the
    // ticket number is searched for.
    QByteArray received;
    ASSERT_TRUE(waitUntil([&] {
        received += reader.takeEverythingSent();
        return received.contains("No Ticket : 10000005");
    }));
    EXPECT_FALSE(received.contains("COPIE")) << "the receipt of a payment is no copy";

    // The reload is seen first, then the end of the payment. Only after both is the state of the
    // Pay button final.
    ASSERT_TRUE(waitUntil([&] { return screen->transaction().sellerName == std::optional<QString>(QStringLiteral("Relu")); }));
    ASSERT_TRUE(waitUntil([&] { return !screen->isPaying(); }));
    EXPECT_FALSE(named<QPushButton>(screen, "saleDetailsPayButton")->isVisible()) << "nothing left to pay";
    // A screen that closes gives a result, so no value here means the details stay open after a
    // payment.
    EXPECT_FALSE(result.has_value());

    // A typed 0 is sent as 0; a sale that no longer comes back closes the screen as changed (the
    // list reads it again), never as cancelled.
    saleById(QStringLiteral("S-6")).reply(404, "{}");
    SaleDetailsScreen* gone = open(owing(QStringLiteral("S-6"), 2000, 500));
    RemainingPaymentDialog* zero = openDialog(gone);
    ASSERT_NE(zero, nullptr);
    // The dialog proposes 1500 here. The typed 0 must win over it and not be taken for an empty
    // field.
    zero->amountField()->line()->setText(QStringLiteral("0"));
    choose(zero, "remainingPaymentCash");
    // The result is set when the screen closes. The wait is longer than the default because the
    // payment and the failed reload come first.
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 8000));
    EXPECT_EQ(*result, SaleDetailsRoute::changed());
    EXPECT_EQ(paymentBodies().back()["Amount"].get<double>(), 0.0);
}

// The copy the product hydration asked for before a payment arrives after it: the sale shown
// stays the one the payment left and the reload brought.
TEST_F(SaleDetailsPaymentTest, AHydrationCopyOlderThanAPaymentIsNotShown)
{
    // Opened from a list whose payment lines have no amounts: the details hydrate the sale.
    rec::Json listed = owing(QStringLiteral("S-7"), 3000, 1000);
    // A zero amount with no amountString makes the line look like one from a list without amounts,
    // which is what starts the hydration.
    listed["beneficiaryTransactions"][0]["amount"] = 0;
    listed["beneficiaryTransactions"][0].erase("amountString");
    const rec::Json before = owing(QStringLiteral("S-7"), 3000, 1000);
    // owing() works out what is left but always marks the sale as not fully paid, so that flag is
    // set by hand.
    rec::Json after = owing(QStringLiteral("S-7"), 3000, 3000);
    after["isFullyPaid"] = true;
    after["remainingAmount"] = 0;
    // Tells the reads of the sale apart: the first is the hydration, the second comes just before
    // the payment and the third after it.
    int reads = 0;
    saleById(QStringLiteral("S-7")).answerWith([&](const RecordedRequest&) {
        // The hydration's read is answered only when the test says, with the sale before the payment.
        return ++reads == 1 ? Route{}.reply(200, rec::dumpUtf8(before)).holdUntilReleased()
                            : Route{}.reply(200, rec::dumpUtf8(after));
    });
    backend->on("POST", QString::fromLatin1(kCreateAddress)).reply(200, answer(true, QStringLiteral("Paiement enregistré")));

    SaleDetailsScreen* screen = open(listed);
    // The hydration must have asked for its copy before the payment starts, otherwise that copy
    // would not be older than the payment.
    ASSERT_TRUE(waitUntil([&] { return reads == 1; }));
    ASSERT_TRUE(screen->startup().isHydratingProducts());
    RemainingPaymentDialog* dialog = openDialog(screen);
    ASSERT_NE(dialog, nullptr);
    choose(dialog, "remainingPaymentCash");
    // Read just before the payment, then again after it.
    ASSERT_TRUE(waitUntil([&] { return reads == 3 && !screen->isPaying(); }));
    ASSERT_TRUE(screen->transaction().isFullyPaid);

    // The old copy, with 2000 still owed, arrives only now. The flag is waited for next, so the
    // checks run after the screen has dealt with it.
    backend->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !screen->startup().isHydratingProducts(); }));
    EXPECT_TRUE(screen->transaction().isFullyPaid);
    // These would show 2000 left and a Pay button if the late copy had replaced the sale.
    EXPECT_EQ(screen->transaction().remainingAmount.toDouble(), 0.0);
    EXPECT_EQ(named<QLabel>(screen, "saleDetailsRemainingAmount")->text(), QString::fromUtf8("0\u00A0F\u00A0CFA"));
    EXPECT_FALSE(named<QPushButton>(screen, "saleDetailsPayButton")->isVisible()) << "nothing left to pay";
    EXPECT_EQ(paymentBodies().size(), 1u);
}

// Takes both ways of mobile money on one screen: with the cash-in right the payment page gives the
// record, without it the cashier types a reference. The first tap comes before the operator list
// is there.
TEST_F(SaleDetailsPaymentTest, MobileMoneyGoesThroughThePageOrAReference)
{
    QStringList notices;
    // Collects the print notices instead of showing them. The presenter is shared by the process,
    // so the previous one is kept and put back at the end.
    const print_notice::Presenter previous = print_notice::setPresenter([&](QWidget*, const QString& text) { notices << text; });
    std::vector<std::pair<size_t, double>> pages;
    // Stands in for the payment page: it notes how many operators and what amount it was given,
    // then answers at once with a finished payment.
    SaleDetailsScreen::mobileMoneyPage() = [&](QWidget*, std::vector<OperatorModel> operators,
                                               double amount) -> QCoro::Task<std::optional<DirectPaymentModel>> {
        pages.emplace_back(operators.size(), amount);
        DirectPaymentModel record;
        record.reference = QStringLiteral("MM-77");
        record.serviceProviderId = 7;
        record.operatorName = QStringLiteral("Flooz");
        record.transactionPhoneNumber = QStringLiteral("90000001");
        record.paidMode = PaidMode::wallet;
        // A value that can be recognised, searched for in the log lines after the payment.
        record.codeOtp = QStringLiteral("OTP-SECRET-981");
        co_return record;
    };
    SignedInSession::instance().replace(merchant(true));
    backend->on("POST", QString::fromLatin1(kCreateAddress)).reply(200, answer(true, QStringLiteral("Paiement reçu")));
    // The reload still owes 1000, so Pay stays on the screen for the second payment of this test.
    saleById(QStringLiteral("S-5")).reply(200, rec::dumpUtf8(owing(QStringLiteral("S-5"), 3000, 2000)));
    SaleDetailsScreen* screen = open(owing(QStringLiteral("S-5"), 3000, 1500));

    // No operator list yet: said, and asked again in the background for the next tap.
    backend->on("GET", kProvidersAddress).reply(200, R"([{"name":"Flooz","serviceProviderId":7,"countryCode":"TG","otpLength":0,"otpRequired":false}])");
    choose(openDialog(screen), "remainingPaymentMobileMoney");
    ASSERT_TRUE(waitUntil([&] { return snackText() == QStringLiteral("La liste des opérateurs n'a pas pu être lue. Réessayez."); }));
    // The next tap would fail like the first if it came before the list has arrived.
    ASSERT_TRUE(waitUntil([&] { return screen->startup().activeProviders().has_value(); }));
    EXPECT_TRUE(pages.empty());

    RemainingPaymentDialog* dialog = openDialog(screen);
    // Less than the 1500 owed, so the page must be given the amount typed and not what is left.
    dialog->amountField()->line()->setText(QStringLiteral("1000"));
    choose(dialog, "remainingPaymentMobileMoney");
    ASSERT_TRUE(waitUntil([&] { return paymentBodies().size() == 1 && !screen->isPaying(); }));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages.front(), std::make_pair(size_t(1), 1000.0)) << "the page asks for the part being paid, as the request";
    const nlohmann::ordered_json body = paymentBodies().front();
    // A payment made through the page goes with code 01, while the typed reference below goes with
    // 03. The method is MobileMoney in both.
    EXPECT_EQ(body["Transactiontypecode"], "01");
    EXPECT_EQ(body["Method"], "MobileMoney");
    EXPECT_EQ(body["PaymentReference"], "MM-77");
    EXPECT_EQ(body["Reference"], "MM-77");
    EXPECT_EQ(body["Operator"], "Flooz");
    EXPECT_EQ(body["Amount"].get<double>(), 1000.0);
    // The record carries a paid mode, but it must not reach the request.
    EXPECT_FALSE(body.contains("PaidMode"));
    EXPECT_FALSE(logs->contains(QStringLiteral("OTP-SECRET-981"))) << "the one-time code in a log line";
    // A missing notice can only be checked after some time has passed, so a late one gets 200 ms
    // to appear.
    QTest::qWait(200);
    EXPECT_TRUE(notices.isEmpty()) << "the page's payment prints nothing here";

    // Without the cash-in right: the reference is asked and sent.
    SignedInSession::instance().replace(merchant(false));
    choose(openDialog(screen), "remainingPaymentMobileMoney");
    ASSERT_TRUE(waitUntil([&] { return root->findChild<PaymentReferenceDialog*>() != nullptr; }));
    auto* reference = root->findChild<PaymentReferenceDialog*>();
    reference->referenceField()->line()->setText(QStringLiteral("REF-55"));
    // Calls the dialog's submit step directly, with the reference already in its field.
    reference->_submit();
    ASSERT_TRUE(waitUntil([&] { return paymentBodies().size() == 2 && !screen->isPaying(); }));
    EXPECT_EQ(paymentBodies().back()["Transactiontypecode"], "03");
    EXPECT_EQ(paymentBodies().back()["Method"], "MobileMoney");
    EXPECT_EQ(paymentBodies().back()["PaymentReference"], "REF-55");
    // Still one call, the one from the first payment: the page was not opened this time.
    EXPECT_EQ(pages.size(), 1u);
    print_notice::setPresenter(previous);
}

// Runs the remaining methods from a table, on one screen, and compares each request with its row.
TEST_F(SaleDetailsPaymentTest, ChequeOtherAndLoyaltyCardSendTheirCodesAndReferences)
{
    backend->on("POST", QString::fromLatin1(kCreateAddress)).reply(200, answer(true, QStringLiteral("ok")));
    // The reload always owes 1500 again, so every round finds Pay and the same proposed amount.
    saleById(QStringLiteral("S-5")).reply(200, rec::dumpUtf8(owing(QStringLiteral("S-5"), 3000, 1500)));
    // For the label, null and empty differ: null means the dialog has no such field, while ""
    // means the field is there and left empty, in which case the method sent is "Other".
    struct Case {
        const char* button;
        const char* label;     // typed in the reference dialog's label field; none: no field
        const char* reference; // typed in the reference dialog; none: no dialog
        const char* code;
        // No value means that the request must not contain a Method at all, as for the loyalty
        // card.
        std::optional<const char*> method;
    } cases[] = {
        {"remainingPaymentCheque", nullptr, "CHQ-0042", "03", "Cheque"},
        {"remainingPaymentOther", "Virement", "VIR-9", "03", "Virement"},
        {"remainingPaymentOther", "", "VIR-10", "03", "Other"},
        {"remainingPaymentFidelityCard", nullptr, nullptr, "04", std::nullopt},
    };
    SaleDetailsScreen* screen = open(owing(QStringLiteral("S-5"), 3000, 1500));
    for (const Case& c : cases) {
        // Taken before the round, so the wait below looks for exactly one more request.
        const size_t sent = paymentBodies().size();
        RemainingPaymentDialog* dialog = openDialog(screen);
        ASSERT_NE(dialog, nullptr);
        choose(dialog, c.button);
        if (c.reference) {
            ASSERT_TRUE(waitUntil([&] { return root->findChild<PaymentReferenceDialog*>() != nullptr; })) << c.button;
            auto* asked = root->findChild<PaymentReferenceDialog*>();
            // Checks both directions: the label field is there for the "other" method and missing
            // for a cheque.
            ASSERT_EQ(asked->labelField() != nullptr, c.label != nullptr) << c.button;
            if (c.label)
                asked->labelField()->line()->setText(QString::fromUtf8(c.label));
            asked->referenceField()->line()->setText(QString::fromUtf8(c.reference));
            asked->_submit();
        } else {
            // Choosing the card only brings up its number field. The payment starts with the
            // separate button that validates it.
            dialog->loyaltyCardField()->line()->setText(QStringLiteral("4000123456"));
            named<QAbstractButton>(dialog, "remainingPaymentLoyaltyValidate")->click();
        }
        // The request alone is not enough: the payment must also have ended, or the next round
        // would find no Pay button.
        ASSERT_TRUE(waitUntil([&] { return paymentBodies().size() == sent + 1 && !screen->isPaying(); })) << c.button;
        const nlohmann::ordered_json body = paymentBodies().back();
        EXPECT_EQ(body["Transactiontypecode"], c.code) << c.button;
        EXPECT_EQ(body["Amount"].get<double>(), 1500.0) << c.button;
        if (c.method)
            EXPECT_EQ(body["Method"], *c.method) << c.button;
        else
            EXPECT_FALSE(body.contains("Method")) << c.button;
        if (c.reference)
            EXPECT_EQ(body["PaymentReference"], c.reference) << c.button;
        else
            EXPECT_EQ(body["LoyaltyCardReference"], "4000123456");
    }
    EXPECT_EQ(paymentBodies().size(), std::size(cases));
}

// Separates two kinds of failure. A refusal leaves the sale as it was and offers Pay again. A lost
// reply leaves the outcome unknown, so the sale is read again and Pay is withheld until the
// payment is found.
TEST_F(SaleDetailsPaymentTest, AFailedPaymentLeavesTheSaleAndAMissingReplyReadsItAgain)
{
    // Far above a reply's time on a busy machine; a late reply is held until the limit has passed.
    saleReplyTimeLimit = 2500ms;
    const rec::Json owed = owing(QStringLiteral("S-5"), 3000, 1500);
    // Read again after a reply that tells nothing, the sale still owes what it did.
    saleById(QStringLiteral("S-5")).reply(200, rec::dumpUtf8(owed));
    // Refusals the backend stands behind: Pay comes back at once.
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        const char* message;
    } cases[] = {
        {"refused", 200, answer(false, QStringLiteral("Solde insuffisant")), "Solde insuffisant"},
        {"400", 400, R"({"message":"Montant invalide"})", "Montant invalide"},
    };
    for (const Case& c : cases) {
        backend->on("POST", QString::fromLatin1(kCreateAddress)).reply(c.status, c.body);
        SaleDetailsScreen* screen = open(owed);
        choose(openDialog(screen), "remainingPaymentCash");
        ASSERT_TRUE(waitUntil([&] { return snackText() == QString::fromUtf8(c.message); })) << c.name;
        ASSERT_TRUE(waitUntil([&] { return !screen->isPaying(); })) << c.name;
        // Compares the whole sale, so a refused payment may not leave any changed field behind.
        EXPECT_EQ(screen->transaction(), SaleHistoryModel::fromMap(owed)) << c.name;
        EXPECT_TRUE(named<QPushButton>(screen, "saleDetailsPayButton")->isVisible()) << c.name;
        EXPECT_FALSE(result.has_value()) << c.name;
        // A refusal is a definite answer, so no record of an unsettled payment is kept.
        EXPECT_TRUE(UnsettledWrites::instance().all().empty()) << c.name;
        // Without this the message of one case could still be showing and satisfy the wait of the
        // next.
        root->navigator().messages().removeCurrentSnackBar();
    }

    // The reply is lost and the sale read again tells the payment by a line it did not hold
    // before, of the amount sent, never by what it owes alone: another payment (the cashier desk
    // cashing it in, another seller) may have lowered it while this one is not recorded.
    const QString recorded = QStringLiteral("Le paiement a bien été enregistré.");
    // Builds the sale read after a lost reply: the lines it already had and one new line. For
    // example 3000 paid with a line of 1500 is the payment just sent, while 2500 with a line of
    // 1000 is someone else's.
    const auto withLine = [&owed](double paid, const char* id, double amount) {
        rec::Json s = owing(QStringLiteral("S-5"), 3000, paid);
        s["isFullyPaid"] = paid == 3000;
        // The earlier lines are copied as they were, so the line added next is the only new one.
        s["beneficiaryTransactions"] = owed["beneficiaryTransactions"];
        s["beneficiaryTransactions"].push_back(rec::Json{{"beneficiaryTransactionId", id}, {"amount", amount}, {"transactionstatus", "01"}});
        return s;
    };
    // A lost reply (a closed connection, the time limit, a gateway's answer) is unknown: until the
    // payment is found, or the settle time has passed with the sale still owing what it did, Pay is
    // not offered again; the page says until when it is checked.
    const QString checking = QStringLiteral("Le paiement est en cours de vérification jusqu'à");
    // The sale reads as it was until the payment reaches the backend.
    auto posted = std::make_shared<bool>(false);
    // Registers one of three ways to lose a reply: the connection closes, the answer is held past
    // the time limit, or any other word gives a 503 page in HTML. The flag is set first in each
    // case, since the request did reach the backend.
    const auto lose = [this, posted](const char* how) {
        const QByteArray lost(how);
        backend->on("POST", QString::fromLatin1(kCreateAddress)).answerWith([posted, lost](const RecordedRequest&) {
            *posted = true;
            Route route;
            if (lost == "closed")
                route.closeWithoutAnswer();
            else if (lost == "late")
                route.reply(200, answer(true, QStringLiteral("ok"))).holdUntilReleased();
            else
                route.reply(503, "<html>bad gateway</html>", "text/html");
            return route;
        });
    };
    // Only the first case finds the payment. In the second the sale owes 500 instead of 1500, yet
    // the new line is of another amount, so the payment stays unknown.
    const struct {
        const char* name;
        const char* lost;
        rec::Json after; // the sale read once the reply is lost; null: it cannot be read
        bool recorded;
    } lookUps[] = {
        {"a new line of the amount sent", "closed", withLine(3000, "P-2", 1500), true},
        {"a new line of another amount", "closed", withLine(2500, "P-3", 1000), false},
        {"no new line, the sale owing what it did", "closed", owed, false},
        {"after the time limit, no new line yet", "late", owed, false},
        {"a gateway's answer, no new line yet", "gateway", owed, false},
        {"the sale cannot be read again", "closed", nullptr, false},
    };
    for (const auto& c : lookUps) {
        SCOPED_TRACE(c.name);
        // A record left by the previous case would keep Pay hidden on the same sale, and the case
        // could not start.
        UnsettledWrites::instance().removeAll();
        *posted = false;
        const QByteArray before = rec::dumpUtf8(owed);
        // Empty bytes stand for a sale that cannot be read, which the route below turns into a
        // 500.
        const QByteArray after = c.after.is_null() ? QByteArray() : rec::dumpUtf8(c.after);
        // Reads before the payment get the old sale, reads after it get the case's own. The switch
        // is the flag and not a count, so the number of reads does not matter.
        saleById(QStringLiteral("S-5")).answerWith([posted, before, after](const RecordedRequest&) {
            if (!*posted)
                return Route().reply(200, before);
            return after.isEmpty() ? Route().reply(500, "{}") : Route().reply(200, after);
        });
        lose(c.lost);
        SaleDetailsScreen* screen = open(owed);
        const size_t sentBefore = paymentBodies().size();
        choose(openDialog(screen), "remainingPaymentCash");
        // Either message ends the wait, and the next line checks that it was the right one. A
        // wrong outcome then fails at once instead of running out of time.
        ASSERT_TRUE(waitUntil([&] { return snackText() == recorded || snackText().startsWith(checking); }));
        EXPECT_EQ(snackText() == recorded, c.recorded);
        ASSERT_TRUE(waitUntil([&] { return !screen->isPaying(); }));
        if (!c.after.is_null()) {
            EXPECT_EQ(screen->transaction(), SaleHistoryModel::fromMap(c.after));
        }
        // Hidden in each case, but for two reasons: the sale found paid owes nothing, and the
        // others hold a payment still being checked.
        EXPECT_FALSE(named<QPushButton>(screen, "saleDetailsPayButton")->isVisible());
        // The button that asks for a check shows only while the payment is unknown, which is also
        // when one unsettled record is kept.
        EXPECT_EQ(named<QPushButton>(screen, "saleDetailsPaymentCheck")->isVisible(), !c.recorded);
        EXPECT_EQ(paymentBodies().size(), sentBefore + 1);
        EXPECT_EQ(UnsettledWrites::instance().all().size(), c.recorded ? 0u : 1u);
        root->navigator().messages().removeCurrentSnackBar();
        backend->releaseHeld(); // the late reply, to a request given up
    }
    UnsettledWrites::instance().removeAll();

    // A second press while the first runs sends nothing more.
    QTest::qWait(1000);
    // The delay keeps the first payment running while the second call is made.
    backend->on("POST", QString::fromLatin1(kCreateAddress)).reply(200, answer(false, QStringLiteral("non"))).after(300ms);
    const size_t sent = paymentBodies().size();
    SaleDetailsScreen* twice = open(owed);
    // Both calls start without being waited for, the second before the first can have had its
    // reply. Calling the method directly leaves the refusal to the method and not to a hidden
    // button.
    unawaited(twice->_makePayment(QStringLiteral("03")));
    unawaited(twice->_makePayment(QStringLiteral("03")));
    // Waits for the start before the end, as the second wait would pass at once if the payment had
    // not begun.
    ASSERT_TRUE(waitUntil([&] { return twice->isPaying(); }));
    ASSERT_TRUE(waitUntil([&] { return !twice->isPaying(); }));
    EXPECT_EQ(paymentBodies().size(), sent + 1);
}

// The issue's path: the backend takes the payment, holds it past the client's limit and records it
// later. Pay is never offered again meanwhile (on the page, on the page opened again, nor by a
// direct call); the page says until when it is checked; once the record's look-up finds the
// payment, the page shows it. The backend holds one payment.
TEST_F(SaleDetailsPaymentTest, APaymentRecordedAfterTheClientGaveUpIsNeverSentTwiceAndIsShownOnceFound)
{
    // Well below the default, so the client gives up quickly on the reply that is held below.
    saleReplyTimeLimit = 1000ms;
    const rec::Json owed = owing(QStringLiteral("S-5"), 3000, 1500);
    saleById(QStringLiteral("S-5")).reply(200, rec::dumpUtf8(owed)); // not recorded yet
    backend->on("POST", QString::fromLatin1(kCreateAddress)).reply(200, answer(true, QStringLiteral("ok"))).holdUntilReleased();
    const QString checking = QStringLiteral("Le paiement est en cours de vérification jusqu'à");

    SaleDetailsScreen* first = open(owed);
    choose(openDialog(first), "remainingPaymentCash");
    ASSERT_TRUE(waitUntil([&] { return snackText().startsWith(checking); }));
    ASSERT_TRUE(waitUntil([&] { return !first->isPaying(); }));
    // The payment has ended for the screen, but its outcome is unknown, so the sale still owes
    // 1500 and yet takes no payment.
    EXPECT_FALSE(first->offersPayment());
    auto* check = named<QPushButton>(first, "saleDetailsPaymentCheck");
    ASSERT_TRUE(check->isVisible());
    EXPECT_TRUE(check->text().contains(QStringLiteral("jusqu'à"))) << check->text().toStdString();
    root->navigator().messages().removeCurrentSnackBar();

    // The page opened again, and a payment asked for directly: nothing is sent.
    SaleDetailsScreen* again = open(owed);
    EXPECT_FALSE(named<QPushButton>(again, "saleDetailsPayButton")->isVisible());
    EXPECT_TRUE(named<QPushButton>(again, "saleDetailsPaymentCheck")->isVisible());
    // Goes past the hidden button, so the method itself must refuse. The snack bar was cleared
    // just before, so the text awaited next comes from this call.
    unawaited(again->_makePayment(QStringLiteral("03")));
    ASSERT_TRUE(waitUntil([&] { return snackText().startsWith(checking); }));
    EXPECT_EQ(paymentBodies().size(), 1u);
    root->navigator().messages().removeCurrentSnackBar();

    // The backend records it; the merchant asks for a check: the page shows the payment.
    backend->releaseHeld();
    rec::Json paid = owing(QStringLiteral("S-5"), 3000, 3000);
    paid["isFullyPaid"] = true;
    paid["beneficiaryTransactions"] = owed["beneficiaryTransactions"];
    // The sale's own lines are kept and one of 1500 is added: the new line of the amount sent by
    // which the payment is recognised.
    paid["beneficiaryTransactions"].push_back(rec::Json{{"beneficiaryTransactionId", "P-2"}, {"amount", 1500}, {"transactionstatus", "01"}});
    saleById(QStringLiteral("S-5")).reply(200, rec::dumpUtf8(paid));
    // The route already gives the paid sale, so this one check is enough to find the payment.
    named<QPushButton>(again, "saleDetailsPaymentCheck")->click();
    ASSERT_TRUE(waitUntil([&] { return again->transaction() == SaleHistoryModel::fromMap(paid); }));
    EXPECT_EQ(snackText(), QStringLiteral("Le paiement a bien été enregistré."));
    EXPECT_FALSE(named<QPushButton>(again, "saleDetailsPaymentCheck")->isVisible());
    EXPECT_FALSE(named<QPushButton>(again, "saleDetailsPayButton")->isVisible()); // nothing left to pay
    // Finding the payment also removes its record, and in the whole test a single request was
    // sent.
    EXPECT_TRUE(UnsettledWrites::instance().all().empty());
    EXPECT_EQ(paymentBodies().size(), 1u);
}


// A mobile-money payment whose reply is lost is told by its own reference among the sale's
// payments, never by what the sale owes: its push to the customer's phone may be held, pending,
// while the sale owes what it did, and the sale may owe less through another payment. Until its
// reference is found, Pay is not offered again: a second push could charge the customer twice.
TEST_F(SaleDetailsPaymentTest, AMobileMoneyPaymentWhoseReplyIsLostIsFoundByItsReferenceAlone)
{
    // Answers at once with a payment whose reference is MM-77, the value the sale's lines are
    // searched for afterwards.
    SaleDetailsScreen::mobileMoneyPage() = [](QWidget*, std::vector<OperatorModel>, double) -> QCoro::Task<std::optional<DirectPaymentModel>> {
        DirectPaymentModel record;
        record.reference = QStringLiteral("MM-77");
        record.serviceProviderId = 7;
        record.operatorName = QStringLiteral("Flooz");
        record.transactionPhoneNumber = QStringLiteral("90000001");
        co_return record;
    };
    SignedInSession::instance().replace(merchant(true));
    // Set before the screen opens, so the operator list loads with it and the first tap can go to
    // the page.
    backend->on("GET", kProvidersAddress).reply(200, R"([{"name":"Flooz","serviceProviderId":7,"countryCode":"TG","otpLength":0,"otpRequired":false}])");
    // The sale reads as it was until the payment reaches the backend.
    auto posted = std::make_shared<bool>(false);
    // Notes that the payment arrived, then closes the connection: the backend has it, but the
    // client cannot know.
    backend->on("POST", QString::fromLatin1(kCreateAddress)).answerWith([posted](const RecordedRequest&) {
        *posted = true;
        return Route().closeWithoutAnswer();
    });
    const auto payment = [](const char* id, double amount, const char* reference) {
        return rec::Json{{"beneficiaryTransactionId", id}, {"amount", amount}, {"reference", reference}, {"transactionstatus", "01"}};
    };
    // Replaces the sale's lines altogether, so each case states exactly which payments and
    // references the sale holds.
    const auto owingWith = [](double paid, std::vector<rec::Json> payments) {
        rec::Json s = owing(QStringLiteral("S-5"), 3000, paid);
        s["beneficiaryTransactions"] = payments;
        return s;
    };
    const rec::Json owed = owingWith(1500, {payment("P-1", 1500, "CASH-1")});
    const QString recorded = QStringLiteral("Le paiement a bien été enregistré.");
    const QString unknown = QStringLiteral("Le paiement est en cours de vérification jusqu'à");
    // In the first case the sale still owes 1500, but a line holds MM-77, so the payment is found.
    // In the last it owes only 500, but through CHQ-9, so the payment stays unknown.
    const struct {
        const char* name;
        rec::Json after; // the sale read once the reply is lost
        QString message;
    } cases[] = {
        {"its payment is held, the sale owing what it did", owingWith(1500, {payment("P-1", 1500, "CASH-1"), payment("P-2", 1500, "MM-77")}),
         recorded},
        {"no payment of its reference, the sale owing what it did", owed, unknown},
        {"the sale owing less through another payment", owingWith(2500, {payment("P-1", 1500, "CASH-1"), payment("P-3", 1000, "CHQ-9")}),
         unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UnsettledWrites::instance().removeAll();
        *posted = false;
        const QByteArray before = rec::dumpUtf8(owed);
        const QByteArray after = rec::dumpUtf8(c.after);
        saleById(QStringLiteral("S-5")).answerWith([posted, before, after](const RecordedRequest&) {
            return Route().reply(200, *posted ? after : before);
        });
        SaleDetailsScreen* screen = open(owed);
        // A tap before the list has arrived would only show the message about operators and send
        // no payment.
        ASSERT_TRUE(waitUntil([&] { return screen->startup().activeProviders().has_value(); }));
        const size_t sent = paymentBodies().size();
        choose(openDialog(screen), "remainingPaymentMobileMoney");
        // The general error also ends the wait, so that outcome fails on the next line with its
        // text instead of a timeout.
        ASSERT_TRUE(waitUntil([&] { return snackText() == recorded || snackText().startsWith(unknown) || snackText() == QString::fromUtf8(kGeneric); }));
        // Compared by its beginning, because the checking message goes on with a time that
        // changes.
        EXPECT_TRUE(snackText().startsWith(c.message)) << snackText().toStdString();
        ASSERT_TRUE(waitUntil([&] { return !screen->isPaying(); }));
        EXPECT_EQ(paymentBodies().size(), sent + 1);
        if (c.message == unknown) {
            EXPECT_FALSE(named<QPushButton>(screen, "saleDetailsPayButton")->isVisible()) << "the payment offered again";
        }
        root->navigator().messages().removeCurrentSnackBar();
    }
}

// Reads the texts of the receipt picture directly, with and without the merchant's contact, then
// shares it in two ways and checks the files handed over.
TEST_F(SaleDetailsPaymentTest, TheReceiptPictureShowsTheSaleAndIsSharedUnderANewName)
{
    // The sheet keeps what is shared instead of showing it. It lives in this test only, so it is
    // taken out again at the end.
    RecordingShareSheet sheet;
    platform::ShareSheet::setCurrent(&sheet);
    rec::Json pending = owing(QStringLiteral("S-4"), 8500, 5000);
    // A sale not cashed in must carry the mark "NON ENCAISSÉ" on its receipt.
    pending["isCashedIn"] = false;
    // Long enough that the name cannot fit its column and has to be cut.
    pending["salesProducts"][0]["productName"] = "Riz parfumé long grain de la vallée du fleuve, sac de cinquante kilos";
    SaleDetailsScreen* screen = open(pending);
    std::optional<ReceiptPictureInput> in = screen->receiptPictureInput();
    ASSERT_TRUE(in.has_value());
    {
        ReceiptPictureView view(*in);
        const QStringList texts = view.texts();
        EXPECT_TRUE(texts.contains(QStringLiteral("NON ENCAISSÉ")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Tel : 22 21 00 00")));
        EXPECT_TRUE(texts.contains(QStringLiteral("No Ticket : 10004")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Date: 16/12/2026 10:05:00"))) << texts.join(QLatin1Char('|')).toStdString();
        const QString name = view.table()->shownText(0, 0);
        // The cut name ends with a single ellipsis character. Without it, its first ten characters
        // must still be the start of the product's name.
        EXPECT_TRUE(name.endsWith(QChar(0x2026))) << name.toStdString();
        EXPECT_TRUE(QStringLiteral("Riz parfumé long grain").startsWith(name.chopped(1).left(10)));
        // Total, paid and what is really left of a partly paid sale.
        const int total = int(texts.indexOf(QStringLiteral("Total : ")));
        ASSERT_GE(total, 0);
        // Labels and values follow each other in this order: 8500 in total, 5000 paid and 3500
        // left, grouped but without the currency.
        EXPECT_EQ(texts.mid(total, 6), QStringList({QStringLiteral("Total : "), QString::fromUtf8("8\u202F500"), QStringLiteral("Payé : "),
                                                     QString::fromUtf8("5\u202F000"), QStringLiteral("Reste a payer : "),
                                                     QString::fromUtf8("3\u202F500")}));
        EXPECT_EQ(texts.back(), QStringLiteral("Merci et à bientôt"));
    }
    // Without telephone nor closing message.
    SignedInSession::instance().replace(merchant(false, std::nullopt, false));
    {
        // The input is asked for again, as the merchant's details are taken from the session when
        // it is built.
        ReceiptPictureView view(*screen->receiptPictureInput());
        const QStringList texts = view.texts();
        EXPECT_FALSE(texts.join(QLatin1Char('\n')).contains(QStringLiteral("Tel : ")));
        EXPECT_EQ(texts.back(), QString::fromUtf8("3\u202F500")) << "the picture ends with the totals";
    }

    // Shared from the menu and from the bottom bar of a cashed-in sale, each under a new name.
    SignedInSession::instance().replace(merchant(false));
    auto* menu = screen->findChild<QMenu*>(QStringLiteral("saleDetailsMenu"));
    // The menu is not opened here, so its signal is sent by hand, and the share entry is looked up
    // only after it.
    emit menu->aboutToShow();
    auto* share = menu->findChild<QAction*>(QStringLiteral("saleDetailsMenuShare"));
    EXPECT_EQ(share->text(), QStringLiteral("Partager"));
    share->trigger();
    ASSERT_TRUE(waitUntil([&] { return sheet.shared.size() == 1; }));
    SaleDetailsScreen* cashed = open(owing(QStringLiteral("S-8"), 8500, 5000));
    named<QPushButton>(cashed, "saleDetailsShareButton")->click();
    ASSERT_TRUE(waitUntil([&] { return sheet.shared.size() == 2; }));
    // The form of a random UUID in lower case: the third group starts with 4 and the fourth with
    // 8, 9, a or b.
    const QRegularExpression uuidName(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.png$"));
    QStringList names;
    for (int i = 0; i < 2; ++i) {
        const platform::ShareRequest& request = sheet.shared[i];
        EXPECT_EQ(request.subject, QStringLiteral("Ticket de caisse"));
        EXPECT_EQ(request.mimeType, QStringLiteral("image/png"));
        EXPECT_TRUE(request.text.isEmpty());
        ASSERT_EQ(request.files.size(), 1);
        names << QFileInfo(request.files.front()).fileName();
        EXPECT_TRUE(uuidName.match(names.back()).hasMatch()) << names.back().toStdString();
        EXPECT_FALSE(sheet.pictures[i].isNull()) << "a decodable PNG";
        // The picture is drawn at twice the width of the view.
        EXPECT_EQ(sheet.pictures[i].width(), 2 * ReceiptPictureView::kWidth);
    }
    // Two shares in a row must not use the same file name.
    EXPECT_NE(names[0], names[1]);
    sheet.pictures[0].save(screenshotFolder() + QStringLiteral("/sale_receipt_picture.png"));
    // The sheet is about to go out of scope, so the pointer to it must not stay behind.
    platform::ShareSheet::setCurrent(nullptr);
}

TEST_F(SaleDetailsPaymentTest, PayIsOfferedOnlyForASaleWhoseStatusTakesAPayment)
{
    struct Case {
        const char* status;
        bool offered;
    } cases[] = {{"01", true}, {"03", true}, {"02", false}, {"OFFLINE", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // 2000 is left to pay in each case, so only the status can hide the button.
        rec::Json sale = owing(QStringLiteral("S-5"), 3000, 1000);
        sale["statusCode"] = c.status;
        SaleDetailsScreen* screen = open(sale);
        EXPECT_EQ(named<QPushButton>(screen, "saleDetailsPayButton")->isVisible(), c.offered);
    }
}

