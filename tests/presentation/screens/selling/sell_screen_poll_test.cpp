// The selling screen's 30 s pending-payment poll in the main screen, against the local test
// backend: a mobile-money sale the backend validates is printed once on a private cupsd's ticket
// queue, however long its print takes; a sale not validated keeps the overlay; a sale started
// while a receipt prints keeps its id; a backend that never answers does not stop the poll.
#include "app/config/app_localizations.h"
#include "app/presentation/screens/selling/sell_last_sale.h"
#include "app/presentation/screens/selling/sell_printer_sheet.h"
#include "app/presentation/screens/selling/sell_screen_startup.h"

#include "app/presentation/screens/shell/tab_screens.h"
#include "app/services/printing/document_printer.h"
#include "app/services/printing/landi_print_service.h"
#include "app/services/printing/receipt_print_service.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/utils/device_helpers.h"
#include "app/utils/globals.h"

#include "support/printing_fakes.h"
#include "support/printing_sell_screen.h"
#include "support/screenshots.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QTcpServer>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

class SellScreenPollTest : public PrintingSellScreenFixture {
protected:
    static void SetUpTestSuite() { startQueues(QStringLiteral("POS-58"), QStringLiteral("office-laserjet")); }
    static void TearDownTestSuite() { stopQueues(); }

    void SetUp() override
    {
        m_savedDevice = currentDeviceType;
        PrintingSellScreenFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(QStringLiteral("POS-58")));
        // The terminal's printer check answers "no" only when the test lets it (on a clock of its
        // own), so that a receipt stays on its way for as long as the test wants.
        channel->replies.insert(QStringLiteral("isPrinterAvailable"), false);
        TabScreens::factory(TabScreen::sellProducts) = [this] {
            auto* page = new SellProductsScreen(clock);
            page->state().setSaleParts({.receipts = &receipts});
            return page;
        };
    }
    void TearDown() override
    {
        PrintingSellScreenFixture::TearDown();
        currentDeviceType = m_savedDevice;
    }

    // On a terminal whose printer check waits: S-1 pending, the backend validating it, one tick;
    // its receipt is then on its way until releasePrint().
    void holdTheReceiptOfAValidatedSale()
    {
        open();
        currentDeviceType = DeviceType::zcs;
        channel->delays.insert(QStringLiteral("isPrinterAvailable"), 1s);
        backend->on("GET", saleAddress("S-1")).reply(200, saleReply("S-1", "01", true));
        awaitSale();
        tick();
        ASSERT_TRUE(waitUntil([&] { return printHeld(); }));
    }
    // Sale S-1 awaiting its mobile-money payment, as the sale step leaves it (not fetched yet).
    void awaitSale()
    {
        state().setState([&] {
            state().lastSale().setPendingSale(std::nullopt);
            state().lastSale().setPendingSaleId(QStringLiteral("S-1"));
            state().paymentProgress().setAwaitingPayment(true);
        });
        settle();
    }
    // Whether the printer check of a receipt is waiting.
    bool printHeld() const { return printClock.pendingCount() > 0; }
    void releasePrint() { printClock.advance(1s); }
    // No further job reaches the ticket queue for a while.
    bool noMoreJobs()
    {
        return !waitUntil([&] { return queues().ticketDevice().hasPendingConnections(); }, 700);
    }

    ManualClock printClock;
    std::shared_ptr<FakeTerminalChannel> channel = std::make_shared<FakeTerminalChannel>(printClock);
    LandiPrintService landi{channel};
    ReceiptPrintService receipts{{std::make_shared<WindowsRawPrinterService>(), std::make_shared<FakeBluetoothConnector>(),
                                  &landi, DocumentPrinter::system(), &printClock}};

private:
    DeviceType m_savedDevice = DeviceType::generic;
};

TEST_F(SellScreenPollTest, AValidatedSaleIsPrintedOnceAlthoughItsPrintOutlastsSeveralTicks)
{
    ASSERT_NO_FATAL_FAILURE(holdTheReceiptOfAValidatedSale());
    EXPECT_FALSE(state().paymentProgress().awaitingPayment()) << "the overlay goes as soon as the sale is validated";

    // While the receipt is on its way, ticks do nothing: no second fetch, no second print.
    for (int i = 0; i < 3; ++i)
        tick();
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(requestsTo(saleAddress("S-1")), 1);
    EXPECT_FALSE(queues().ticketDevice().hasPendingConnections());

    releasePrint();
    const QByteArray receipt = nextJob(queues().ticketDevice());
    EXPECT_TRUE(receipt.contains("V-0001")) << receipt.toStdString();
    ASSERT_TRUE(waitUntil([&] { return !state().lastSale().pendingSaleId(); }));
    EXPECT_FALSE(state().lastSale().pendingSale());
    tick();
    tick();
    EXPECT_TRUE(noMoreJobs());
    EXPECT_EQ(requestsTo(saleAddress("S-1")), 1) << "nothing pending, nothing fetched";
}

TEST_F(SellScreenPollTest, ASaleNotValidatedKeepsItsOverlayAndIsNotPrinted)
{
    struct Case {
        const char* name;
        std::optional<const char*> status;
        bool fullyPaid;
        const char* text;
        const char* button; // nullptr: none shown
        const char* screenshot;
    };
    const std::vector<Case> cases = {
        {"validated, not fully paid", "01", false, "Etat de la vente: Vente validée", "Imprimer ticket",
         "sell_sale_status_validated"},
        {"fully paid, no payment at all", std::nullopt, true, "Etat de la vente: Demande envoyée, en attente du client",
         nullptr, nullptr},
        {"awaiting validation", "03", true, "Etat de la vente: En attente de validation", "Terminer la vente",
         "sell_sale_status_pending"},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend->on("GET", saleAddress("S-1")).reply(200, saleReply("S-1", c.status, c.fullyPaid, c.fullyPaid ? 0 : 2000));
        awaitSale();
        const int fetches = requestsTo(saleAddress("S-1"));
        tick();
        ASSERT_TRUE(waitUntil([&] { return requestsTo(saleAddress("S-1")) > fetches && state().lastSale().pendingSale(); }));
        settle();
        EXPECT_TRUE(state().paymentProgress().awaitingPayment());
        EXPECT_EQ(state().lastSale().pendingSaleId(), QStringLiteral("S-1"));
        EXPECT_TRUE(shown("saleStatusOverlay"));
        EXPECT_EQ(find<QLabel>("saleStatusText")->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(shown("saleStatusButton"), c.button != nullptr);
        if (c.button) {
            EXPECT_EQ(find("saleStatusButton")->text(), QString::fromUtf8(c.button));
        }
        // While the payment may still change, the wait moves and offers to check now or to stop.
        const bool waiting = !c.status || std::string(*c.status) == "03";
        EXPECT_EQ(shown("saleStatusProgress"), waiting);
        EXPECT_EQ(shown("saleStatusCheckNow"), waiting);
        EXPECT_EQ(shown("saleStatusStopWaiting"), waiting);
        if (c.screenshot)
            saveScreenshots(*root, QString::fromLatin1(c.screenshot));
    }
    EXPECT_TRUE(noMoreJobs());
}

TEST_F(SellScreenPollTest, TheWaitSaysWhatItAwaitsChecksAtOnceWhenAskedAndCanBeLeft)
{
    open();
    OperatorModel moov;
    moov.code = QStringLiteral("MOOV");
    moov.name = QStringLiteral("Moov Money");
    CreateTransactionModel request;
    request.transactionTypeCode = QStringLiteral("01");
    request.method = QStringLiteral("MobileMoney");
    request.amount = 12500;
    request.provider = QStringLiteral("MOOV");
    request.number = QStringLiteral("90000001");
    state().setState([&] {
        state().paymentProgress().setActiveProviders(std::vector<OperatorModel>{moov});
        state().lastSale().setPendingRequest(request);
    });
    awaitSale();

    // Before any answer: the operator, the amount and the number, a moving bar, both ways out.
    ASSERT_TRUE(shown("saleStatusOverlay"));
    EXPECT_EQ(find<QLabel>("saleStatusTitle")->text(), "Paiement mobile money");
    EXPECT_EQ(find<QLabel>("saleStatusDetail")->text(), QString::fromUtf8("Moov Money · 12\u202F500\u00A0F\u00A0CFA · 90000001"));
    EXPECT_EQ(find<QLabel>("saleStatusText")->text(), QString::fromUtf8("Etat de la vente: Demande envoyée, en attente du client"));
    EXPECT_TRUE(shown("saleStatusProgress"));
    EXPECT_FALSE(shown("saleStatusButton"));
    saveScreenshots(*root, QStringLiteral("sell_sale_status_waiting"));

    // "Check now" asks at once, without the tick; the state follows each answer, and the wait
    // stops moving once the payment has failed.
    const struct {
        const char* status;
        const char* text;
        bool waiting;
    } answers[] = {{"03", "Etat de la vente: En attente de validation", true},
                   {"04", "Etat de la vente: Echec de la transaction", false}};
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.status);
        backend->on("GET", saleAddress("S-1")).reply(200, saleReply("S-1", answer.status, true));
        const int fetches = requestsTo(saleAddress("S-1"));
        QTest::mouseClick(find("saleStatusCheckNow"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] {
            return requestsTo(saleAddress("S-1")) == fetches + 1 && find<QLabel>("saleStatusText")->text() == QString::fromUtf8(answer.text);
        }));
        ASSERT_TRUE(waitUntil([&] { return !answer.waiting || find("saleStatusCheckNow")->isEnabled(); }));
        EXPECT_EQ(shown("saleStatusProgress"), answer.waiting);
        EXPECT_EQ(shown("saleStatusStopWaiting"), answer.waiting);
    }

    // Leaving the wait, by its button or by Escape, forgets the pending sale here (the backend
    // keeps it; nothing calls it failed) and says where it is.
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "the button");
        backend->on("GET", saleAddress("S-1")).reply(200, saleReply("S-1", "03", true));
        awaitSale();
        ASSERT_TRUE(shown("saleStatusStopWaiting"));
        if (byEscape) {
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : find<QWidget>("saleStatusOverlay"), Qt::Key_Escape);
        } else {
            QTest::mouseClick(find("saleStatusStopWaiting"), Qt::LeftButton);
        }
        EXPECT_TRUE(snackShows(QString::fromUtf8("La vente reste en attente de paiement : retrouvez-la dans l'historique des ventes.")));
        EXPECT_TRUE(waitUntil([&] { return !shown("saleStatusOverlay"); }));
        EXPECT_FALSE(state().paymentProgress().awaitingPayment());
        EXPECT_FALSE(state().lastSale().pendingSaleId());
        EXPECT_FALSE(state().lastSale().pendingRequest());
        const int fetches = requestsTo(saleAddress("S-1"));
        tick();
        EXPECT_TRUE(noMoreJobs());
        EXPECT_EQ(requestsTo(saleAddress("S-1")), fetches) << "nothing pending, nothing fetched";
    }

    // Escape never ends a wait whose payment went through: only the overlay's own button does.
    backend->on("GET", saleAddress("S-1")).reply(200, saleReply("S-1", "01", false, 2000));
    awaitSale();
    const int fetches = requestsTo(saleAddress("S-1"));
    QTest::mouseClick(find("saleStatusCheckNow"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return requestsTo(saleAddress("S-1")) > fetches && shown("saleStatusButton"); }));
    QTest::keyClick(find<QWidget>("saleStatusOverlay"), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown("saleStatusOverlay"));
    EXPECT_EQ(state().lastSale().pendingSaleId(), QStringLiteral("S-1"));
}

TEST_F(SellScreenPollTest, ASaleStartedWhileAReceiptPrintsKeepsItsIdAndOverlay)
{
    ASSERT_NO_FATAL_FAILURE(holdTheReceiptOfAValidatedSale());

    // The next customer pays by mobile money while the receipt of S-1 is still printing.
    sell(QStringLiteral("01"), QStringLiteral("S-2"));
    ASSERT_TRUE(waitUntil([&] { return state().lastSale().pendingSaleId() == QStringLiteral("S-2"); }));
    const std::optional<CreateTransactionModel> request = state().lastSale().pendingRequest();
    ASSERT_TRUE(request.has_value());

    releasePrint();
    const QByteArray receipt = nextJob(queues().ticketDevice());
    EXPECT_TRUE(receipt.contains("V-0001")) << receipt.toStdString();
    EXPECT_TRUE(waitUntil([&] { return !state().lastSale().pendingSale(); })) << "the printed sale is forgotten";
    EXPECT_EQ(state().lastSale().pendingSaleId(), QStringLiteral("S-2"));
    EXPECT_TRUE(state().paymentProgress().awaitingPayment());
    EXPECT_EQ(state().lastSale().pendingRequest(), request);
    EXPECT_TRUE(shown("saleStatusOverlay"));

    // The poll now follows S-2.
    backend->on("GET", saleAddress("S-2")).reply(200, saleReply("S-2", "03", false, 5000));
    tick();
    EXPECT_TRUE(waitUntil([&] { return requestsTo(saleAddress("S-2")) == 1; }));
}

TEST_F(SellScreenPollTest, ABackendThatNeverAnswersDoesNotStopTheLaterTicks)
{
    saleReplyTimeLimit = 10s;
    open();
    backend->on("GET", saleAddress("S-1")).hang();
    awaitSale();
    tick();
    ASSERT_TRUE(waitUntil([&] { return requestsTo(saleAddress("S-1")) == 1; }));
    // The fetch gives up after its limit; the next tick asks again.
    const auto nextTick = [&] {
        clock.advance(saleReplyTimeLimit);
        settle();
        clock.advance(SellScreenStartup::pollPeriod - saleReplyTimeLimit);
        settle();
    };
    nextTick();
    ASSERT_TRUE(waitUntil([&] { return requestsTo(saleAddress("S-1")) == 2; }));
    EXPECT_FALSE(state().lastSale().pendingSale());
    EXPECT_EQ(state().lastSale().pendingSaleId(), QStringLiteral("S-1"));
    EXPECT_TRUE(shown("saleStatusOverlay"));

    // Once the backend answers, the validated sale is printed.
    backend->on("GET", saleAddress("S-1")).reply(200, saleReply("S-1", "01", true));
    nextTick();
    const QByteArray receipt = nextJob(queues().ticketDevice());
    EXPECT_TRUE(receipt.contains("V-0001")) << receipt.toStdString();
    EXPECT_TRUE(waitUntil([&] { return !state().lastSale().pendingSaleId(); }));
}

TEST_F(SellScreenPollTest, ALostReplyKeepsTheStatusAlreadyKnown)
{
    saleReplyTimeLimit = 10s;
    open();
    backend->on("GET", saleAddress("S-1")).reply(200, saleReply("S-1", "04", true));
    awaitSale();
    tick();
    const QString failed = QString::fromUtf8("Etat de la vente: Echec de la transaction");
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>("saleStatusText")->text() == failed; }));

    // The next tick's reply never comes: the failure stays shown once the fetch gives up.
    backend->on("GET", saleAddress("S-1")).hang();
    tick();
    ASSERT_TRUE(waitUntil([&] { return requestsTo(saleAddress("S-1")) == 2; }));
    clock.advance(saleReplyTimeLimit);
    settle();
    // The tick after asks again only once that fetch has given up.
    clock.advance(SellScreenStartup::pollPeriod - saleReplyTimeLimit);
    settle();
    ASSERT_TRUE(waitUntil([&] { return requestsTo(saleAddress("S-1")) == 3; }));
    EXPECT_EQ(find<QLabel>("saleStatusText")->text(), failed);
    ASSERT_TRUE(state().lastSale().pendingSale());
    EXPECT_EQ(state().lastSale().pendingSale()->beneficiaryTransactions.back().transactionstatus, QStringLiteral("04"));
}

TEST_F(SellScreenPollTest, AReplyForASaleNoLongerPendingIsDropped)
{
    open();
    backend->on("GET", saleAddress("S-1")).reply(200, saleReply("S-1", "01", true)).after(400ms);
    awaitSale();
    tick();
    ASSERT_TRUE(waitUntil([&] { return requestsTo(saleAddress("S-1")) == 1; }));

    // Another mobile-money sale begins before the backend's copy of S-1 arrives.
    sell(QStringLiteral("01"), QStringLiteral("S-2"));
    ASSERT_TRUE(waitUntil([&] { return state().lastSale().pendingSaleId() == QStringLiteral("S-2"); }));
    waitUntil([] { return false; }, 800); // the late copy of S-1 arrives meanwhile
    EXPECT_EQ(state().lastSale().pendingSaleId(), QStringLiteral("S-2"));
    EXPECT_TRUE(state().paymentProgress().awaitingPayment());
    EXPECT_FALSE(state().lastSale().pendingSale()) << "S-1's status is not shown as S-2's";
    EXPECT_TRUE(noMoreJobs());
}

// A mobile-money sale answered "awaiting validation": once the poll reads it confirmed, the last
// sale's state (the printer sheet's "Etat de la vente") is the one the backend holds; a read of
// another sale changes nothing.
TEST(SellLastSaleTest, TheLastSaleTakesTheStateThePollRead)
{
    AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
    SellLastSale last;
    TransactionResponseModel answer;
    answer.salesId = QStringLiteral("S-1");
    answer.status = QStringLiteral("03");
    last.recorded(answer);
    const auto read = [](const char* saleId, const char* status) {
        return SaleHistoryModel::fromMap(rec::Json{{"saleId", saleId}, {"totalAmount", 1500}, {"remainingAmount", 0},
                                                   {"beneficiaryTransactions", rec::Json::array({{{"amount", 1500}, {"transactionstatus", status}}})}});
    };
    last.setPendingSale(read("S-2", "01"));
    EXPECT_EQ(last.transaction()->status, QStringLiteral("03"));
    last.setPendingSale(read("S-1", "01"));
    EXPECT_EQ(last.transaction()->status, QStringLiteral("01"));
    EXPECT_EQ(SellPrinterSheet::sheetStatusText(last.transaction()->status.value_or(QString())), QStringLiteral("Vente validée"));
    last.setPendingSale(std::nullopt);
    EXPECT_EQ(last.transaction()->status, QStringLiteral("01")) << "the sale stays as last read";
}
