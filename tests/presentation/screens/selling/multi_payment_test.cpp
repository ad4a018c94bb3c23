// The payments that follow the first one of a multi-payment sale, through the real dialog and the
// selling screen's state against the test backend: the amount the dialog lets through, what each
// balance payment sends, the partial and final receipts on a stand-in terminal printer or spooler,
// and a payment the backend took without answering.
#include "app/presentation/screens/selling/multi_payment_dialog.h"

#include "app/config/app_localizations.h"
#include "app/data/storage_keys.h"
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/config/app_settings.h"
#include "app/main/root_view.h"
#include "app/presentation/components/payment_reference_dialog.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/components/unsettled_write_prompts.h"
#include "app/presentation/components/write_follow_ups.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/data/today_sales_cache.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/services/printing/landi_print_service.h"
#include "app/services/printing/receipt_print_service.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/presentation/state/double_print_provider.h"
#include "app/utils/globals.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/manual_clock.h"
#include "support/printing_fakes.h"
#include "support/screenshots.h"
#include "support/wait_until.h"
#include "support/signed_in_edit.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using rec::Json;
using namespace std::chrono_literals;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
// creates() counts the requests to this address, which is how the tests prove that a payment was
// sent once.
const QString kCreate = kApi + "BeneficiaireTransaction/CreateTransaction";
const QString kSale = kApi + "TransactionsDays/GetSaleTransaction/S-1";
const QString kPrintLandi = QStringLiteral("printLandiReceipt");

// The total is fixed at 8000, so a test sets up what was paid through the remainder: 3000 owed
// means 5000 paid. The date is the present one, which lets the sale count as one of today's.
Json saleDetail(double remaining)
{
    Json detail = Json::object();
    detail["saleId"] = "S-1";
    detail["date"] = rec::toStd(QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
    detail["totalAmount"] = 8000.0;
    detail["remainingAmount"] = remaining;
    detail["isFullyPaid"] = remaining == 0;
    return detail;
}

// The remainder is given twice, by itself and inside the sale's detail, and both carry the same
// number so that the answer is consistent whichever is read.
QByteArray paymentAnswer(double remaining)
{
    Json answer = Json::object();
    answer["message"] = "Paiement effectue";
    answer["status"] = "01";
    answer["isSuccess"] = true;
    answer["transactionDate"] = rec::toStd(QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
    answer["reference"] = "SRV-REF";
    answer["resteTransaction"] = remaining;
    answer["salesId"] = "S-1";
    answer["saleHistoryDetail"] = saleDetail(remaining);
    return rec::dumpUtf8(answer);
}

// Sale S-1 owing `remaining`, with its payment lines.
Json saleWithLines(double remaining, const std::vector<Json>& lines)
{
    Json detail = saleDetail(remaining);
    detail["totalPaid"] = 8000 - remaining;
    detail["beneficiaryTransactions"] = lines;
    return detail;
}

// The status defaults to that of a recorded payment; the tests pass "03" for a push that is still
// pending.
Json paymentLine(const char* id, double amount, const char* reference, const char* status = "01")
{
    return Json{{"beneficiaryTransactionId", id}, {"amount", amount}, {"reference", reference}, {"transactionstatus", status}};
}

// The texts are matched in French, the language TearDown puts back for the next test.
const QString kRecordedWithoutAnswer = QStringLiteral("Le serveur n'a pas répondu, mais le paiement a bien été enregistré.");
// An unsettled payment: "Le paiement est en cours de vérification jusqu'à <time> : ..."
const QString kNotChecked = QStringLiteral("Le paiement est en cours de vérification jusqu'à");

} // namespace

// Holds a signed-in merchant, a selling state on a bare page, and fakes for the terminal and the
// spooler. Payments start either through the dialog, with openDialog(), typeAmount() and press(),
// or directly through _makePayment(). Their effects are read from creates(), terminalPrints(), the
// messages and the state. Time limits that run on the manual clock pass only when a test moves it,
// which until() does and waitUntil() by itself does not.
class MultiPaymentTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signIn();
        grantPrinting(true);
        // The limit is a global that several tests shorten, so its value is kept here and put back
        // in TearDown.
        m_savedLimit = saleReplyTimeLimit;
        // The terminal's answers are set before a payment is made: a 384-dot printer that is
        // present and accepts the print. One test later delays the last of them.
        channel->replies[QStringLiteral("getPrinterWidth")] = 384;
        channel->replies[QStringLiteral("getPrinterStatus")] = 0;
        channel->replies[QStringLiteral("isPrinterAvailable")] = true;
        channel->replies[kPrintLandi] = true;
        root = makeAppRoot(network);
        owner = new QWidget;
        root->navigator().pushAndRemoveAll(owner);
        state = new SellProductsScreenState(owner, appOwners(), clock);
        state->followCarts(&carts);
        state->setSaleParts({.doublePrint = &doublePrint, .receipts = &receipts});
        installMultiPayment(*state);
        // Messages pile up in order in one list. Tests that run several cases clear it, or they
        // would find the words of an earlier case.
        QObject::connect(state, &SellProductsScreenState::messageShown, state,
                         [this](const QString& text, MessageKind) { messages << text; });
    }
    void TearDown() override
    {
        // The widgets go first, while the device type, time limit and language they ran under are
        // still in force.
        root.reset();
        currentDeviceType = DeviceType::generic;
        saleReplyTimeLimit = m_savedLimit;
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        BackendTest::TearDown();
    }

    void grantPrinting(bool granted)
    {
        // The permissions are replaced as a whole, so false leaves the merchant with none.
        editSignedIn([&](ResultModel& record) { record.permissions = std::make_shared<const QStringList>(granted ? QStringList{QStringLiteral("MOB.Sale.Print")} : QStringList{}); });
    }
    // Opens the dialog for the remainder of sale S-1 and gives it.
    MultiPaymentDialog* openDialog(double remaining)
    {
        state->continueMultiPayment(remaining, QStringLiteral("S-1"));
        return dialog();
    }
    // The dialog shown once `before` is done with. A new dialog can take the address the old one
    // freed, so the old one is followed by a guarded pointer, never compared by address alone.
    MultiPaymentDialog* dialogAfter(const QPointer<MultiPaymentDialog>& before)
    {
        MultiPaymentDialog* next = nullptr;
        // Once the old dialog is destroyed its guarded pointer reads null, and a new dialog
        // differs from null even at the same address. While the old one still lives, it is
        // skipped. When the wait runs out the result is null, which callers must check.
        waitUntil([&] {
            for (MultiPaymentDialog* shown : root->findChildren<MultiPaymentDialog*>())
                if (shown != before.data())
                    return (next = shown) != nullptr;
            return false;
        });
        return next;
    }
    MultiPaymentDialog* dialog()
    {
        // This takes the first dialog found. After a payment that may leave an old dialog closing,
        // dialogAfter() is the one to use.
        MultiPaymentDialog* shown = nullptr;
        waitUntil([&] { return (shown = root->findChild<MultiPaymentDialog*>()) != nullptr; });
        return shown;
    }
    void typeAmount(MultiPaymentDialog* shown, const QString& text)
    {
        // The field opens filled with the remainder, so typing without clearing would add digits
        // to it.
        shown->amountField()->line()->clear();
        QTest::keyClicks(shown->amountField()->line(), text);
    }
    void press(QWidget* in, const char* name) { QTest::mouseClick(in->findChild<QAbstractButton*>(QString::fromLatin1(name)), Qt::LeftButton); }
    // Runs the event loop and the clock until the condition holds (a busy machine gets up to
    // half a minute).
    bool until(const std::function<bool()>& condition)
    {
        // Each turn moves the manual clock by 10 ms but waits about 2 ms, so fake time can run
        // ahead of real time: a pause of 2000 ms on the clock needs 200 turns. The condition is
        // looked at once more after the deadline, in case the last turn fulfilled it.
        for (QDeadlineTimer deadline(30s); !deadline.hasExpired();) {
            if (condition())
                return true;
            QCoreApplication::processEvents();
            clock.advance(10ms);
            QTest::qWait(2);
        }
        return condition();
    }
    // A request is listed as soon as the backend receives it, so payments that get no answer count
    // too.
    std::vector<Json> creates() const
    {
        std::vector<Json> bodies;
        for (const RecordedRequest& r : backend->requests())
            if (r.address == kCreate)
                bodies.push_back(r.json());
        return bodies;
    }
    // Sale S-1 as the backend holds it: `before` until a payment's request reaches it, `after` from
    // then on (what the payment's evidence, read just before the send, and its look-ups see).
    void saleHolds(const Json& before, const Json& after)
    {
        // The count is taken at the time of this call, so payments of earlier cases do not trip
        // the switch. With two sent before, the sale changes when the third arrives.
        const size_t sent = creates().size();
        // The bodies are captured by value because the route goes on answering after this function
        // has returned.
        backend->on("GET", kSale).answerWith([this, sent, before, after](const RecordedRequest&) {
            return Route().reply(200, rec::dumpUtf8(creates().size() > sent ? after : before));
        });
    }
    QList<FakeTerminalChannel::Call> terminalPrints() const
    {
        QList<FakeTerminalChannel::Call> prints;
        // The channel also records calls for the printer's width and state; these are left out so
        // that the size is the number of receipts.
        for (const auto& call : channel->calls)
            if (call.method == kPrintLandi)
                prints << call;
        return prints;
    }

    // The order of these members matters: the channel takes the clock, the print service takes the
    // channel, and the receipt service takes the addresses of both. Each must be declared after
    // what it uses, and is then destroyed before it.
    ManualClock clock;
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
    QWidget* owner = nullptr;
    SellProductsScreenState* state = nullptr;
    PosCartManager carts;
    QStringList messages;
    // The setting has no stored value to read, and its update reports success, so a test can
    // switch double printing on without a backend.
    DoublePrintProvider doublePrint{DoublePrintSetting{.read = {}, .update = [](bool) -> QCoro::Task<bool> { co_return true; }}};
    std::shared_ptr<FakeTerminalChannel> channel = std::make_shared<FakeTerminalChannel>(clock);
    LandiPrintService landi{channel};
    std::shared_ptr<RecordingSpooler> spooler = std::make_shared<RecordingSpooler>();
    ReceiptPrintService receipts{{std::make_shared<WindowsRawPrinterService>(spooler, nullptr),
                                  std::make_shared<FakeBluetoothConnector>(), &landi,
                                  std::make_shared<FakeDocumentPrinter>(), &clock}};

private:
    std::chrono::milliseconds m_savedLimit{};
};

TEST_F(MultiPaymentTest, TheDialogLetsThroughWholeFrancsUpToTheRemainderAndPaysTheChosenMethod)
{
    grantPrinting(false); // the final receipt is not the point here
    // Each case first tries a refused amount, then a good one. A remainder of 2499.5 is offered as
    // 2500, since francs are whole, and 2501 is refused; typing 2500 still sends 2499.5, so no
    // more than the debt is paid. An empty typed value means that the preset is typed again.
    const struct {
        double remaining;
        const char* preset;
        const char* refused;
        const char* message;
        const char* typed;
        const char* button;
        double sent;
        const char* method;
    } cases[] = {
        {3000, "3000", "0", "Donnée invalide", "3000", "multiPaymentCash", 3000.0, "Cash"},
        {2499.5, "2500", "2501", "Le montant doit être inférieur ou égal à 2\u202F500\u00A0F\u00A0CFA", "2500", "multiPaymentCash", 2499.5, "Cash"},
        {3000, "3000", "3001", "Le montant doit être inférieur ou égal à 3\u202F000\u00A0F\u00A0CFA", "", "multiPaymentCheque", 3000.0, "Cheque"},
    };
    backend->on("POST", kCreate).reply(200, paymentAnswer(0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        MultiPaymentDialog* shown = openDialog(c.remaining);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->amountField()->line()->text(), QString::fromLatin1(c.preset));
        typeAmount(shown, QString::fromLatin1(c.refused));
        press(shown, c.button);
        EXPECT_EQ(shown->amountField()->errorText(), QString::fromUtf8(c.message));
        // A refused amount must leave the same dialog open with its error, and not close it or
        // open another.
        EXPECT_EQ(root->findChild<MultiPaymentDialog*>(), shown);
        typeAmount(shown, QString::fromLatin1(*c.typed ? c.typed : c.preset));
        press(shown, c.button);
        if (QString::fromLatin1(c.method) == QStringLiteral("Cheque")) {
            // A cheque needs a reference, asked for in a second dialog before anything is sent.
            PaymentReferenceDialog* reference = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (reference = root->findChild<PaymentReferenceDialog*>()) != nullptr; }));
            QTest::keyClicks(reference->referenceField()->line(), QStringLiteral("CHQ-77"));
            press(reference, "paymentReferenceValidate");
        }
        // The count is read after the click, so this relies on the request reaching the backend
        // only once until() runs the event loop.
        const size_t before = creates().size();
        ASSERT_TRUE(until([&] { return creates().size() == before + 1 && !state->paymentProgress().paymentSubmitting(); }));
        const Json body = creates().back();
        EXPECT_EQ(body["Transactiontypecode"], "03");
        // Compared as text, so that the form counts as well as the value: 3000 francs must leave
        // as 3000.0.
        EXPECT_EQ(body["Amount"].dump(), Json(c.sent).dump());
        EXPECT_EQ(body["Method"], c.method);
        EXPECT_EQ(body["SalesId"], "S-1");
        EXPECT_EQ(body["SalesProducts"].dump(), "[]");
        EXPECT_EQ(body["TaxeCodes"].dump(), "[]");
        // The empty typed value also marks the cheque case here. For cash the reference is absent
        // or null.
        EXPECT_EQ(body.value("PaymentReference", Json()), *c.typed ? Json() : Json("CHQ-77"));
        // Paid in full without the right to print: told, back to a normal sale, nothing pending.
        EXPECT_TRUE(messages.contains(QStringLiteral("Vente enregistrée.")));
        EXPECT_EQ(state->saleInProgress().saleType(), PosSaleType::normal);
        EXPECT_FALSE(state->lastSale().pendingSaleId().has_value());
        messages.clear();
    }
    // Without the print permission neither path may have been used, over the three payments
    // together.
    EXPECT_TRUE(terminalPrints().isEmpty());
    EXPECT_TRUE(spooler->jobs.isEmpty());
}

TEST_F(MultiPaymentTest, TheLoyaltyCardBlockComesAndGoesAndTheTitleFollowsTheLanguage)
{
    // The language is chosen before the dialog is opened, since its title is read from it.
    AppLocalizations::setActiveLanguage(QStringLiteral("en"));
    grantPrinting(false);
    CustomerModel customer;
    customer.customerid = QStringLiteral("C-1");
    state->saleInProgress().chooseCustomer(customer);
    // The card's text is put into the sale and not into the dialog; the dialog has to pick it up
    // from there.
    state->saleInProgress().setLoyaltyCardText(QStringLiteral("LC-9"));
    backend->on("POST", kCreate).reply(200, paymentAnswer(0));
    MultiPaymentDialog* shown = openDialog(1500);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("multiPaymentTitle"))->text(), QStringLiteral("Next payment:"));
    EXPECT_FALSE(shown->isLoyaltyBlockShown());
    // This button sends nothing: it shows the card and marks the sale as a card sale.
    press(shown, "multiPaymentFidelityCard");
    EXPECT_TRUE(shown->isLoyaltyBlockShown());
    EXPECT_EQ(state->saleInProgress().saleType(), PosSaleType::fidelityCard);
    EXPECT_EQ(shown->findChild<QLineEdit*>(QStringLiteral("multiPaymentLoyaltyCard"))->text(), QStringLiteral("LC-9"));
    EXPECT_TRUE(shown->findChild<QLineEdit*>(QStringLiteral("multiPaymentLoyaltyCard"))->isReadOnly());
    saveScreenshots(*root, QStringLiteral("multi_payment_dialog"));
    press(shown, "multiPaymentCash");
    ASSERT_TRUE(until([&] { return creates().size() == 1 && !state->paymentProgress().paymentSubmitting(); }));
    // Cash pressed after the card wins. The payment goes out as plain cash, although the sale type
    // had been moved to the card.
    EXPECT_EQ(creates().back()["Transactiontypecode"], "03");
    EXPECT_EQ(creates().back()["Method"], "Cash");
}

TEST_F(MultiPaymentTest, MobileMoneyGoesThroughThePageWithTheOperatorsOrSaysThereAreNone)
{
    grantPrinting(false);
    editSignedIn([&](ResultModel& record) { record.canCashIn = true; });
    // The list of operators fails first. The press must then end in a message, with no payment
    // created.
    backend->on("GET", QString::fromLatin1(TestHosts::paymentHub) + "/CreditLoaders/GetActiveProviderV2").reply(500, "{}");
    MultiPaymentDialog* shown = openDialog(2000);
    press(shown, "multiPaymentMobileMoney");
    ASSERT_TRUE(until([&] {
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        return bar && bar->text() == QStringLiteral("La liste des opérateurs n'a pas pu être lue. Réessayez.");
    }));
    EXPECT_TRUE(creates().empty());

    OperatorModel mobile;
    mobile.name = QStringLiteral("Flooz");
    // The hub still answers 500, so the list put here is what lets the second attempt reach the
    // page.
    state->paymentProgress().setActiveProviders(std::vector<OperatorModel>{mobile});
    double pageAmount = 0;
    // The page is a replaceable function shared by the whole program, so the real one is kept and
    // put back after the payment.
    const MultiPaymentMobileMoneyPage saved = multiPaymentMobileMoneyPage();
    multiPaymentMobileMoneyPage() = [&](QWidget*, std::vector<OperatorModel> operators, double amount)
        -> QCoro::Task<std::optional<DirectPaymentModel>> {
        // The amount is recorded only if exactly one operator came through. Otherwise -1 is kept
        // and the check for 1500 fails, which tests the list and the amount together.
        pageAmount = operators.size() == 1 ? amount : -1;
        DirectPaymentModel payment;
        payment.reference = QStringLiteral("MM-1");
        payment.paidMode = PaidMode::cardOrMobileMoney;
        co_return payment;
    };
    backend->on("POST", kCreate).reply(200, paymentAnswer(500));
    shown = openDialog(2000);
    typeAmount(shown, QStringLiteral("1500"));
    press(shown, "multiPaymentMobileMoney");
    ASSERT_TRUE(until([&] { return creates().size() == 1 && !state->paymentProgress().paymentSubmitting(); }));
    multiPaymentMobileMoneyPage() = saved;
    EXPECT_EQ(pageAmount, 1500);
    const Json body = creates().back();
    EXPECT_EQ(body["Transactiontypecode"], "01");
    EXPECT_EQ(body["Method"], "MobileMoney");
    EXPECT_EQ(body["PaymentReference"], "MM-1");
    // The operator's reference goes out under both names; the paid mode set by the page must stay
    // out of the body.
    EXPECT_EQ(body["Reference"], "MM-1");
    EXPECT_EQ(body["Amount"].get<double>(), pageAmount) << "the customer approved what the payment carries";
    EXPECT_FALSE(body.contains("PaidMode"));
    // The answer still reports 500 owed, so the push is held as awaiting payment.
    EXPECT_TRUE(state->paymentProgress().awaitingPayment());
}

TEST_F(MultiPaymentTest, APartialPaymentPrintsItsReceiptAndTheDialogAsksForWhatTheBackendReports)
{
    currentDeviceType = DeviceType::landi;
    backend->on("POST", kCreate).reply(200, paymentAnswer(3000));
    MultiPaymentDialog* shown = openDialog(5000);
    // The guard is taken before the payment, because the dialog may be destroyed while it is under
    // way.
    const QPointer<MultiPaymentDialog> first = shown;
    typeAmount(shown, QStringLiteral("2000"));
    press(shown, "multiPaymentCash");
    ASSERT_TRUE(until([&] { return !terminalPrints().isEmpty(); }));
    // The arguments are searched as one text, since the receipt's place inside them does not
    // matter here.
    const QString printed = rec::dump(terminalPrints().front().arguments);
    EXPECT_TRUE(printed.contains(QStringLiteral("Reste à Payer"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("2 000")) || printed.contains(QStringLiteral("2000"))) << printed.toStdString();
    MultiPaymentDialog* next = dialogAfter(first);
    ASSERT_NE(next, nullptr);
    // The next amount comes from the backend's answer. Here it equals 5000 - 2000 = 3000, and the
    // pending sale keeps its identifier for the payment to come.
    EXPECT_EQ(next->amountField()->line()->text(), QStringLiteral("3000"));
    EXPECT_EQ(creates().size(), 1u);
    EXPECT_EQ(terminalPrints().size(), 1); // no copy of a partial receipt
    EXPECT_EQ(state->lastSale().pendingSaleId(), QStringLiteral("S-1"));

    // More than the known remainder is sent as the remainder.
    state->lastSale().setPendingSale(SaleHistoryModel::fromMap(saleDetail(3000)));
    // 6000 is given against a known debt of 3000. This path does not pass through the dialog,
    // whose field would have refused the amount, so the payment itself must lower it.
    state->saleInProgress().setAmountGiven(6000);
    QCoro::waitFor(state->_makePayment(QStringLiteral("S-1"), QStringLiteral("03")));
    EXPECT_EQ(creates().back()["Amount"].dump(), "3000.0");

    // A mobile-money push that leaves a remainder stays pending and prints nothing.
    channel->calls.clear();
    state->saleInProgress().setAmountGiven(1000);
    QCoro::waitFor(state->_makePayment(QStringLiteral("S-1"), QStringLiteral("01"), QStringLiteral("MobileMoney")));
    EXPECT_EQ(creates().back()["Transactiontypecode"], "01");
    EXPECT_TRUE(state->paymentProgress().awaitingPayment());
    EXPECT_TRUE(terminalPrints().isEmpty());
}

TEST_F(MultiPaymentTest, TheFinalReceiptTakesTheCopyOnTheTerminalAndTodaysCacheOnTheOtherPath)
{
    // Double printing is switched on for both halves of the test, which differ only by the device
    // type.
    QCoro::waitFor(doublePrint.updateDoubleImpression(true));
    ASSERT_TRUE(doublePrint.doubleImpression());
    // The second half goes to the spooler, which needs to know a printer by name.
    QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(QStringLiteral("POS-58")));
    backend->on("POST", kCreate).reply(200, paymentAnswer(0));
    state->saleInProgress().setAmountGiven(2000);

    currentDeviceType = DeviceType::landi;
    // The payment is held and not awaited at once. The copy follows after a pause on the manual
    // clock, which until() moves; waiting for the payment straight away would leave that clock
    // standing still.
    auto paying = state->_makePayment(QStringLiteral("S-1"), QStringLiteral("03"));
    ASSERT_TRUE(until([&] { return terminalPrints().size() == 2; }));
    QCoro::waitFor(std::move(paying));
    // The times are those of the manual clock, so the pause between receipt and copy can be
    // checked exactly.
    EXPECT_EQ(terminalPrints()[1].at - terminalPrints()[0].at, 2000ms);
    EXPECT_TRUE(spooler->jobs.isEmpty());
    EXPECT_EQ(state->saleInProgress().saleType(), PosSaleType::normal);
    EXPECT_FALSE(state->lastSale().pendingSaleId().has_value());

    currentDeviceType = DeviceType::generic;
    // The two terminal receipts are dropped, so that the list shows whether the other path prints
    // there as well.
    channel->calls.clear();
    paying = state->_makePayment(QStringLiteral("S-1"), QStringLiteral("03"));
    ASSERT_TRUE(until([&] { return !state->paymentProgress().paymentSubmitting(); }));
    QCoro::waitFor(std::move(paying));
    // One job reaches the spooler, although double printing is still on.
    EXPECT_EQ(spooler->jobs.size(), 1);
    EXPECT_TRUE(terminalPrints().isEmpty());
    const std::vector<SaleHistoryModel> today = QCoro::waitFor(TodaySalesCache::readToday());
    // Two payments were made towards S-1, but the cache must hold the sale once.
    ASSERT_EQ(today.size(), 1u);
    EXPECT_EQ(today.front().saleId, QStringLiteral("S-1"));
}

TEST_F(MultiPaymentTest, APaymentLeftWithoutAnswerIsLookedUpOnTheSaleAndNotAskedAgain)
{
    // The limit is shortened so that the test does not wait for the real one. dialogAfter() does
    // not move the manual clock.
    saleReplyTimeLimit = 300ms;
    backend->on("POST", kCreate).hang();
    const Json first = paymentLine("P-1", 5000, "CASH-1");
    state->lastSale().setPendingSale(SaleHistoryModel::fromMap(saleWithLines(3000, {first})));
    // The look-up sees one line more than before the send: P-2 of 2000, without a reference. The
    // debt falls from 3000 to 1000, and that is the amount the next dialog must offer.
    saleHolds(saleWithLines(3000, {first}), saleWithLines(1000, {first, paymentLine("P-2", 2000, "")}));
    MultiPaymentDialog* shown = openDialog(3000);
    const QPointer<MultiPaymentDialog> firstDialog = shown;
    typeAmount(shown, QStringLiteral("2000"));
    press(shown, "multiPaymentCash");
    MultiPaymentDialog* next = dialogAfter(firstDialog);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->amountField()->line()->text(), QStringLiteral("1000"));
    EXPECT_EQ(creates().size(), 1u);
    EXPECT_TRUE(messages.contains(kRecordedWithoutAnswer));

    // The sale cannot be read either: the payment is neither claimed done nor failed, and the
    // Sell button comes back.
    backend->on("GET", kSale).reply(500, "{}");
    state->saleInProgress().setAmountGiven(500);
    QCoro::waitFor(state->_makePayment(QStringLiteral("S-1"), QStringLiteral("03"), QStringLiteral("Cash"), std::nullopt, QString(), 3000.0));
    // The second payment did leave. The third call below must add no request while this one is
    // open, so the count stays at 2.
    EXPECT_EQ(creates().size(), 2u);
    EXPECT_TRUE(messages.last().startsWith(kNotChecked)) << messages.last().toStdString();
    EXPECT_FALSE(state->paymentProgress().paymentSubmitting());

    // Not sent again while it is unsettled, whatever the screen asks.
    QCoro::waitFor(state->_makePayment(QStringLiteral("S-1"), QStringLiteral("03"), QStringLiteral("Cash"), std::nullopt, QString(), 3000.0));
    EXPECT_EQ(creates().size(), 2u);
    EXPECT_TRUE(messages.last().startsWith(kNotChecked)) << messages.last().toStdString();
}

// After a lost reply the payment is told by its own line among those the sale did not hold: a
// mobile-money push by its reference (it may be held, pending, while the sale owes what it did),
// a typed reference by that reference, never by what the sale owes alone. Anything else is not
// checked: the payment is not asked for again, lest it be paid twice.
TEST_F(MultiPaymentTest, APaymentLeftWithoutAnswerIsFoundByItsOwnLineOnly)
{
    saleReplyTimeLimit = 300ms;
    backend->on("POST", kCreate).hang();
    const Json first = paymentLine("P-1", 5000, "CASH-1");
    const Json before = saleWithLines(3000, {first});
    // The cases part the two signs that could be trusted. In the first the debt stays at 3000 but
    // the line carries MM-9, so the push counts as recorded and is waited for. In the third the
    // debt falls by the right 2000, yet under CHQ-8 instead of CHQ-7, so the payment stays
    // unchecked. A found cheque asks for the remaining 1000; an unchecked payment asks for
    // nothing.
    const struct {
        const char* name;
        const char* code;
        const char* method;
        const char* reference;
        Json after; // the sale read once the reply is lost
        QString message;
        bool awaiting;     // the push is waited for (the overlay and the poll take over)
        double nextDialog; // the next payment asked for; 0: none
    } cases[] = {
        {"a pending push with its reference", "01", "MobileMoney", "MM-9",
         saleWithLines(3000, {first, paymentLine("P-2", 2000, "MM-9", "03")}), kRecordedWithoutAnswer, true, 0},
        {"a cheque with its reference", "03", "Cheque", "CHQ-7", saleWithLines(1000, {first, paymentLine("P-2", 2000, "CHQ-7")}),
         kRecordedWithoutAnswer, false, 1000},
        {"the remainder lowered by another reference", "03", "Cheque", "CHQ-7",
         saleWithLines(1000, {first, paymentLine("P-3", 2000, "CHQ-8")}), kNotChecked, false, 0},
        {"nothing found", "03", "Cash", "", before, kNotChecked, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UnsettledWrites::instance().removeAll(); // each case pays towards the same sale
        // The state is shared by the cases, so the pending sale, its identifier and the awaiting
        // flag are put back to where a payment starts.
        state->lastSale().setPendingSale(SaleHistoryModel::fromMap(before));
        state->lastSale().setPendingSaleId(std::nullopt);
        state->paymentProgress().setAwaitingPayment(false);
        state->saleInProgress().setAmountGiven(2000);
        saleHolds(before, c.after);
        // Only a mobile-money push carries a payment model. The cheque passes its reference as
        // plain text, and cash passes an empty one.
        std::optional<DirectPaymentModel> push;
        if (QLatin1String(c.code) == QLatin1String("01")) {
            push = DirectPaymentModel{};
            push->reference = QString::fromLatin1(c.reference);
        }
        const size_t sent = creates().size();
        QCoro::waitFor(state->_makePayment(QStringLiteral("S-1"), QString::fromLatin1(c.code), QString::fromLatin1(c.method), push,
                                           QString::fromLatin1(c.reference), 3000.0));
        EXPECT_EQ(creates().size(), sent + 1);
        // The unchecked message goes on with a time, so its beginning is compared.
        EXPECT_TRUE(messages.last().startsWith(c.message)) << messages.last().toStdString();
        EXPECT_FALSE(messages.contains(QStringLiteral("Une erreur est survenue. Veuillez réessayer s'il vous plaît.")));
        EXPECT_EQ(state->paymentProgress().awaitingPayment(), c.awaiting);
        if (c.message == kRecordedWithoutAnswer) {
            // A payment that was found leaves the sale pending exactly as the look-up read it, new
            // line included.
            EXPECT_EQ(state->lastSale().pendingSaleId(), QStringLiteral("S-1"));
            EXPECT_EQ(state->lastSale().pendingSale(), SaleHistoryModel::fromMap(c.after));
        }
        // No wait is needed: _makePayment() has finished, so a dialog it asked for is there
        // already.
        MultiPaymentDialog* shown = root->findChild<MultiPaymentDialog*>();
        if (c.nextDialog > 0) {
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->amountField()->line()->text(), QString::number(c.nextDialog));
            root->navigator().popRoute(shown);
            // The closed dialog must be gone before the next case, whose search would otherwise
            // find it.
            ASSERT_TRUE(waitUntil([&] { return root->findChild<MultiPaymentDialog*>() == nullptr; }));
        } else {
            EXPECT_EQ(shown, nullptr) << "the payment asked for again";
        }
        EXPECT_FALSE(state->paymentProgress().paymentSubmitting());
        messages.clear();
    }
}

// The final receipt is printed after the backend recorded the payment: a print that never ends
// is told as a print failure, and the sale is finished all the same.
TEST_F(MultiPaymentTest, AFinalReceiptThatNeverPrintsStillFinishesTheSale)
{
    currentDeviceType = DeviceType::landi;
    // The delay runs on the manual clock and is far longer than the test advances it, so the
    // print's own limit ends the wait.
    channel->delays[kPrintLandi] = 24h; // the terminal never answers the print
    backend->on("POST", kCreate).reply(200, paymentAnswer(0));
    state->saleInProgress().setAmountGiven(2000);
    auto paying = state->_makePayment(QStringLiteral("S-1"), QStringLiteral("03"));
    // The print's time limit runs out on the clock.
    ASSERT_TRUE(waitUntil([&] {
        // Steps of one second reach the print's limit in few turns; the 10 ms of until() would
        // need a hundred times as many.
        clock.advance(1s);
        return !state->paymentProgress().paymentSubmitting();
    }));
    QCoro::waitFor(std::move(paying));
    // Both messages are due: the payment succeeded in the backend's words, and the print failed.
    // Neither may invite the seller to try again, which could lead to a second payment.
    EXPECT_TRUE(messages.contains(QStringLiteral("Paiement effectue")));
    EXPECT_TRUE(messages.contains(QStringLiteral("Impression échouée. Vérifiez la configuration imprimante.")));
    for (const QString& message : messages)
        EXPECT_FALSE(message.contains(QStringLiteral("Reessayez")) || message.contains(QStringLiteral("réessayer"))) << message.toStdString();
    // The sale is back to normal with nothing pending, just as if the receipt had come out.
    EXPECT_EQ(state->saleInProgress().saleType(), PosSaleType::normal);
    EXPECT_FALSE(state->lastSale().pendingSaleId().has_value());
    EXPECT_FALSE(state->paymentProgress().awaitingPayment());
}

// The backend records a balance payment after the client gave up and after the screen's own
// look-ups: the background checker finds it, and the screen goes on as after an answer: the
// partial receipt, then the rest of the sale asked for, once.
TEST_F(MultiPaymentTest, ABalancePaymentFoundByTheCheckerStillAsksForTheRestWithItsReceipt)
{
    currentDeviceType = DeviceType::landi;
    saleReplyTimeLimit = 300ms;
    backend->on("POST", kCreate).closeWithoutAnswer();
    const Json first = paymentLine("P-1", 5000, "CASH-1");
    const Json before = saleWithLines(3000, {first});
    // The route reads this flag at each request, so one assignment later changes what the backend
    // shows, without a new route.
    bool recorded = false;
    backend->on("GET", kSale).answerWith([&](const RecordedRequest&) {
        return Route().reply(200, rec::dumpUtf8(recorded ? saleWithLines(1000, {first, paymentLine("P-2", 2000, "")}) : before));
    });
    state->lastSale().setPendingSale(SaleHistoryModel::fromMap(before));
    MultiPaymentDialog* shown = openDialog(3000);
    const QPointer<MultiPaymentDialog> firstDialog = shown;
    typeAmount(shown, QStringLiteral("2000"));
    press(shown, "multiPaymentCash");
    // The submitting flag falls only after the screen's own look-ups have failed, so the state
    // checked next is the one left to the background checker.
    ASSERT_TRUE(until([&] { return creates().size() == 1u && !state->paymentProgress().paymentSubmitting(); }));
    EXPECT_TRUE(messages.last().startsWith(kNotChecked)) << messages.last().toStdString();
    EXPECT_EQ(root->findChild<MultiPaymentDialog*>(), nullptr) << "nothing asked while the payment is checked";
    EXPECT_TRUE(terminalPrints().isEmpty());

    recorded = true; // the backend holds it now
    // The checker works on the record shared with the screen, which is how the screen learns of
    // the find. It runs on the manual clock, so the until() below is what makes its pauses pass.
    UnsettledWriteChecker checker(UnsettledWrites::instance(), clock);
    // The look-ups have to be registered before the start, or the checker would not know how to
    // ask about a payment.
    registerUnsettledWriteLookUps(checker);
    checker.setPauses({50ms});
    checker.start();
    // The record empties when the payment is settled; the dialog and the receipt follow from that
    // and are waited for one after the other.
    ASSERT_TRUE(until([&] { return UnsettledWrites::instance().all().empty(); })) << "the checker never found it";
    MultiPaymentDialog* next = dialogAfter(firstDialog);
    ASSERT_NE(next, nullptr) << "the rest of the sale never asked for";
    EXPECT_EQ(next->amountField()->line()->text(), QStringLiteral("1000"));
    ASSERT_TRUE(until([&] { return terminalPrints().size() == 1; }));
    EXPECT_TRUE(rec::dump(terminalPrints().front().arguments).contains(QStringLiteral("Reste à Payer")));
    EXPECT_TRUE(UnsettledWrites::instance().all().empty());
    EXPECT_TRUE(UnsettledWrites::instance().followUps().empty()) << "shown, then forgotten";
    // The checker is stopped and the event loop runs a little longer, so that a second receipt,
    // dialog or request would have time to show.
    checker.stop();
    QTest::qWait(50);
    EXPECT_EQ(terminalPrints().size(), 1);
    EXPECT_EQ(root->findChildren<MultiPaymentDialog*>().size(), 1);
    EXPECT_EQ(creates().size(), 1u);
}

// A balance payment left unknown is found while no selling screen is open (after a restart): the
// next selling screen shows what follows it (the final receipt, the sale finished) once, and the
// one after it nothing.
TEST_F(MultiPaymentTest, ABalancePaymentFoundAcrossARestartIsFollowedUpOnce)
{
    currentDeviceType = DeviceType::landi;
    saleReplyTimeLimit = 300ms;
    backend->on("POST", kCreate).hang();
    const Json first = paymentLine("P-1", 6000, "CASH-1");
    const Json before = saleWithLines(2000, {first});
    // The sale reads the same before and after the send, so the screen's own look-up finds no new
    // line and leaves the payment unsettled.
    saleHolds(before, before);
    state->lastSale().setPendingSale(SaleHistoryModel::fromMap(before));
    state->saleInProgress().setAmountGiven(2000);
    QCoro::waitFor(state->_makePayment(QStringLiteral("S-1"), QStringLiteral("03"), QStringLiteral("Cash"), std::nullopt, QString(), 2000.0));
    ASSERT_EQ(creates().size(), 1u);
    ASSERT_TRUE(messages.last().startsWith(kNotChecked)) << messages.last().toStdString();

    // The program restarts; the backend shows the payment, the first look-up finds it.
    backend->on("GET", kSale).reply(200, rec::dumpUtf8(saleWithLines(0, {first, paymentLine("P-2", 2000, "")})));
    const QString file = OfflineSalesQueueRepository::instance().databasePath();
    // A second record opened on the same file plays the restarted program: it knows what was
    // written to disk and nothing of the first one's memory.
    auto reopened = std::make_unique<UnsettledWrites>(file);
    UnsettledWriteChecker checker(*reopened, clock);
    registerUnsettledWriteLookUps(checker);
    ASSERT_EQ(reopened->all().size(), 1u);
    // No selling state is tied to this record yet, so the find cannot be shown and is kept as a
    // follow-up, counted on the next line.
    EXPECT_EQ(QCoro::waitFor(checker.checkNow(reopened->all().front().id)).outcome, WriteOutcome::done);
    ASSERT_EQ(reopened->followUps().size(), 1u);

    const auto openSellingScreen = [&](UnsettledWrites& record) {
        auto* page = new QWidget;
        // The new page replaces the earlier one. The record and the checker are passed in, so that
        // the state works on the reopened file and not on the shared record.
        root->navigator().pushAndRemoveAll(page);
        auto* restarted = new SellProductsScreenState(page, appOwners(), clock);
        restarted->followCarts(&carts);
        restarted->setSaleParts({.doublePrint = &doublePrint, .receipts = &receipts, .record = &record, .checker = &checker});
        installMultiPayment(*restarted);
        // The sale is put back as it stood when the payment was made. A follow-up that does its
        // work then shows by turning it to normal.
        restarted->saleInProgress().setSaleType(PosSaleType::multiPayment);
        restarted->lastSale().setPendingSaleId(QStringLiteral("S-1"));
        restarted->saleFollowUps().showKept(); // as the screen does once it is shown
        return restarted;
    };
    SellProductsScreenState* restarted = openSellingScreen(*reopened);
    // The receipt and the end of the sale are waited for together, since they come from the same
    // follow-up.
    ASSERT_TRUE(until([&] { return terminalPrints().size() == 1 && !restarted->lastSale().pendingSaleId(); }));
    EXPECT_TRUE(rec::dump(terminalPrints().front().arguments).contains(QStringLiteral("2 000"))
                || rec::dump(terminalPrints().front().arguments).contains(QStringLiteral("2000")));
    EXPECT_EQ(restarted->saleInProgress().saleType(), PosSaleType::normal) << "the sale is paid: finished";
    EXPECT_EQ(root->findChild<MultiPaymentDialog*>(), nullptr);

    // Once more: nothing is left to show.
    reopened.reset();
    // Reading the file afresh shows that the follow-up was removed from disk, and not merely from
    // the other record's memory.
    UnsettledWrites again(file);
    EXPECT_TRUE(again.followUps().empty());
    SellProductsScreenState* third = openSellingScreen(again);
    // There is nothing to wait for when nothing should happen, so a short time is given for a
    // stray receipt to appear.
    QTest::qWait(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(terminalPrints().size(), 1);
    // This state was opened as a multi-payment sale and must stay so: a follow-up shown twice
    // would have turned it to normal.
    EXPECT_EQ(third->saleInProgress().saleType(), PosSaleType::multiPayment);
    EXPECT_EQ(creates().size(), 1u);
}

// A balance payment that ends not recorded gives the rest of the sale back where it was made: the
// dialog asks again for what the sale still owes, on the selling screen, whether the backend
// refused it, could not be reached, was found without it past the settle time, or the merchant
// said it was not recorded. Paid from there, it is sent once and the sale goes on.
TEST_F(MultiPaymentTest, ABalancePaymentNotRecordedGivesTheRestOfTheSaleBackOnTheSellingScreen)
{
    enum class End { refused, unreachable, notFoundPastTheSettleTime, merchantSaysNotRecorded };
    const struct {
        const char* name;
        End end;
    } ends[] = {
        {"refused with the backend's words", End::refused},
        {"the backend cannot be reached", End::unreachable},
        {"lost, not found once the settle time has passed", End::notFoundPastTheSettleTime},
        {"lost, nothing tells, the merchant says not recorded", End::merchantSaysNotRecorded},
    };
    saleReplyTimeLimit = 300ms;
    const Json first = paymentLine("P-1", 5000, "CASH-1");
    const Json before = saleWithLines(3000, {first});
    // The settings are kept because the case with an unreachable backend has to be undone before
    // the sale can be paid.
    const AppSettings reachable = AppSettings::current();
    for (const auto& e : ends) {
        SCOPED_TRACE(e.name);
        UnsettledWrites::instance().removeAll();
        // The usual settle time is put back for each case, since one of them sets it to zero.
        UnsettledWrites::instance().setSettleTime(std::nullopt);
        // Each case starts from a sale that reads with 3000 owed, whatever route the case before
        // left behind.
        backend->on("GET", kSale).reply(200, rec::dumpUtf8(before));
        state->lastSale().setPendingSale(SaleHistoryModel::fromMap(before));
        switch (e.end) {
        case End::refused:
            backend->on("POST", kCreate).reply(400, R"({"isSuccess":false,"message":"Caisse fermée"})");
            break;
        case End::unreachable:
            backend->refuse(QUrl(kCreate).host());
            break;
        case End::notFoundPastTheSettleTime:
            backend->on("POST", kCreate).closeWithoutAnswer();
            break;
        case End::merchantSaysNotRecorded:
            backend->on("POST", kCreate).closeWithoutAnswer();
            saleHolds(before, Json()); // once sent, the sale no longer reads: nothing tells
            break;
        }
        const size_t sentBefore = creates().size();
        MultiPaymentDialog* shown = openDialog(3000);
        const QPointer<MultiPaymentDialog> firstDialog = shown;
        typeAmount(shown, QStringLiteral("2000"));
        press(shown, "multiPaymentCash");
        // These two endings leave the payment held and need a further step to close it. A refusal
        // or an unreachable backend tells at once that nothing was recorded, so those cases go
        // straight on.
        if (e.end == End::notFoundPastTheSettleTime || e.end == End::merchantSaysNotRecorded) {
            ASSERT_TRUE(until([&] { return creates().size() == sentBefore + 1 && !state->paymentProgress().paymentSubmitting(); }));
            const std::vector<UnsettledWrite> held = UnsettledWrites::instance().all();
            ASSERT_EQ(held.size(), 1u) << "being checked";
            EXPECT_EQ(root->findChild<MultiPaymentDialog*>(), nullptr) << "nothing asked while the payment is checked";
            if (e.end == End::notFoundPastTheSettleTime) {
                // With no settle time left, a look-up that does not find the payment may conclude
                // that it was not recorded. With the usual time it would have to go on waiting.
                UnsettledWrites::instance().setSettleTime(0s);
                QCoro::waitFor(UnsettledWriteChecker::instance().checkNow(held.front().id));
            } else {
                // This is the merchant's own answer that the payment was not recorded; the record
                // takes it without a look-up.
                answerUndecidedWrite(UnsettledWrites::instance(), held.front().id, true);
            }
        }
        MultiPaymentDialog* again = dialogAfter(firstDialog);
        ASSERT_NE(again, nullptr) << "the rest of the sale is not payable from the selling screen";
        // The 2000 did not count, so the debt is still the full 3000, on the same pending sale.
        EXPECT_EQ(again->amountField()->line()->text(), QStringLiteral("3000"));
        EXPECT_EQ(state->lastSale().pendingSaleId(), QStringLiteral("S-1"));
        EXPECT_TRUE(UnsettledWrites::instance().all().empty());
        if (e.end == End::refused) {
            EXPECT_TRUE(messages.contains(QStringLiteral("Caisse fermée")));
        }

        // Paid from there: sent once, the sale goes on with what the backend reports.
        AppSettings::setCurrent(reachable);
        // Counted anew, because three of the four endings may already have a request of their own
        // in the list.
        const size_t sentThen = creates().size();
        backend->on("POST", kCreate).reply(200, paymentAnswer(1000));
        const QPointer<MultiPaymentDialog> givenBack = again;
        typeAmount(again, QStringLiteral("2000"));
        press(again, "multiPaymentCash");
        MultiPaymentDialog* next = dialogAfter(givenBack);
        ASSERT_NE(next, nullptr);
        // The 1000 is what the backend's answer reports. It shows that the new payment was taken
        // as an ordinary one, and not as a retry of the lost one.
        EXPECT_EQ(next->amountField()->line()->text(), QStringLiteral("1000"));
        EXPECT_EQ(creates().size(), sentThen + 1);
        const QPointer<MultiPaymentDialog> last = next;
        root->navigator().popRoute(next);
        // The next case opens its dialog through dialog(), which takes the first one it finds, so
        // this one must be destroyed first.
        ASSERT_TRUE(until([&] { return last.isNull(); }));
    }
    // The settle time belongs to the shared record and would otherwise carry over into later
    // tests.
    UnsettledWrites::instance().setSettleTime(std::nullopt);
}
