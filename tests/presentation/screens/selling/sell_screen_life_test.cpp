// The selling screen's life in the main screen, against the local test backend: its start-up
// (automatic register, session, customer display), the 30 s pending-payment poll on a manual
// clock, the printer sheet and the sale-status overlay, the printer set-up wizard (a private
// cupsd's raw queues, a scripted Bluetooth connector), back requests and its release.
#include "app/presentation/screens/selling/printer_setup_wizard.h"
#include "app/presentation/screens/selling/sell_barcode_input.h"
#include "app/presentation/screens/selling/sell_printer_sheet.h"
#include "app/presentation/screens/selling/sell_printer_startup.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/screens/selling/sell_screen_startup.h"

#include "app/config/app_localizations.h"
#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/presentation/state/pos_taxes.h"
#include "app/services/display/customer_display_service.h"
#include "app/services/printing/bluetooth_printer_service.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/presentation/state/automatic_cash_register_provider.h"
#include "app/presentation/state/double_print_provider.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"

#include "support/app_root.h"
#include "support/register_owner.h"
#include "support/cart_lines.h"
#include "support/fixtures.h"
#include "support/printing_sell_screen.h"
#include "support/private_cups_server.h"
#include "support/replies_received.h"
#include "support/screenshots.h"
#include "support/sell_screen_fixture.h"
#include "support/socat_pty_pair.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"
#include "support/signed_in_edit.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

using rec::Json;
using namespace std::chrono_literals;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kCurrentSession = kApi + QStringLiteral("CashRegisterSession/GetCurrentSession");
// The tests append "/BEN-1", the beneficiaryId that SetUp gives the signed-in record. requestsTo
// compares whole addresses, so a count needs that suffix, while the start-up test looks for this
// prefix only.
const QString kAutomatic = kApi + QStringLiteral("Beneficiarys/GetIsAutomaticCashRegister");
const QString kSale = kApi + QStringLiteral("TransactionsDays/GetSaleTransaction/S-1");
const QString kCreate = kApi + QStringLiteral("BeneficiaireTransaction/CreateTransaction");
const QString kDoublePrint = kApi + QStringLiteral("Beneficiarys/GetAllowedDoublePrintValue");

// Builds the body the backend would give for sale S-1, the id awaitSale leaves pending. The
// overlay test parses it straight into the state instead of serving it to a poll, so the shown
// status does not depend on a request.
QByteArray saleReply(std::optional<const char*> status, bool fullyPaid, double remaining = 0)
{
    return PrintingSellScreenFixture::saleReply(QStringLiteral("S-1"), status, fullyPaid, remaining);
}

QByteArray createAnswer()
{
    return PrintingSellScreenFixture::createAnswer(QStringLiteral("S-9"));
}

// A Bluetooth connector whose searches and background discovery give what the test scripts.
class ScriptedBluetooth final : public platform::BluetoothPrinterConnector {
public:
    // What search() returns: this list for a classic search, the other for a low-energy one. Both
    // are read when the search runs, so a test fills them before it calls _startBtScan.
    std::vector<platform::BluetoothPrinterDevice> classic;
    std::vector<platform::BluetoothPrinterDevice> ble;
    int searches = 0;
    // Lets a test see whether the wizard fell back on background discovery: it stays 0 while a
    // search finds something and becomes 1 once both lists are empty.
    int discoveries = 0;

    // Connecting and sending fail, so no test ends up with a live Bluetooth printer. A stored
    // device can be selected on the screen but must remain unconnected, which the wizard test
    // checks last.
    QCoro::Task<bool> connect(platform::BluetoothPrinterDevice, bool) override { co_return false; }
    QCoro::Task<bool> send(QByteArray) override { co_return false; }
    QCoro::Task<bool> disconnect() override { co_return false; }
    QCoro::Task<std::vector<platform::BluetoothPrinterDevice>> search(bool lowEnergy, std::chrono::milliseconds) override
    {
        // The time limit is ignored and nothing is awaited, so a search takes no real time and
        // needs no advance of the manual clock. Only the discovery has to be timed by the tests.
        ++searches;
        co_return lowEnergy ? ble : classic;
    }
    // Runs until stopped (the wizard's 12 s limit stops it).
    void startDiscovery(std::chrono::milliseconds) override
    {
        // The given duration is not used here: whoever starts the discovery has to stop it. The
        // scanning flag set below is what isScanning() gives back, so a discovery left running
        // would be seen.
        ++discoveries;
        setScanning(true);
    }
    void stopDiscovery() override { setScanning(false); }
    // Makes a device turn up at a moment the test chooses, apart from any search result. This is
    // how the sheet gets its first device and how the 12 s discovery gets its only one.
    void find(const platform::BluetoothPrinterDevice& device) { addDiscovered(device); }
};

} // namespace

// Drives one selling screen inside the application's root, with a scripted backend, a manual clock
// and a scripted Bluetooth connector. A test normally calls open() first, since state() and most
// helpers use the screen pointer, which is null until then. Actions go through the screen's state
// or its buttons, then settle() lets the widgets catch up; results that depend on replies or
// storage are awaited with waitUntil.
class SellScreenLifeTest : public SellScreenFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, then the record gets the ids the tests rely on: BEN-1 ends
        // the address of the register-mode read, and DEV-7 is the device named in the open session
        // served further down.
        SellScreenFixture::SetUp();
        editSignedIn([&](ResultModel& record) { record.deviceId = QStringLiteral("DEV-7"); });
        editSignedIn([&](ResultModel& record) { record.tpeRole = QStringLiteral("Vendeur"); });
        editSignedIn([&](ResultModel& record) { record.beneficiaryId = QStringLiteral("BEN-1"); });
        Json products = Json::array();
        products.push_back(PrintingSellScreenFixture::sellableProduct("P-1"));
        serveCatalogue(products);
        // Double printing is off unless a test turns it on, so a sale gives one receipt. A test
        // that wants the copy changes this answer and has DoublePrintProvider load it again.
        backend->on("GET", kDoublePrint).reply(200, "false");
        // The time limit and the shared connector belong to the whole process, not to this object.
        // The limit is kept here and put back in TearDown, and the connector is removed there, so
        // that neither carries over into the next test.
        m_savedLimit = saleReplyTimeLimit;
        platform::setSharedBluetoothPrinterConnector(bluetooth);
    }
    void TearDown() override
    {
        saleReplyTimeLimit = m_savedLimit;
        SellScreenFixture::TearDown();
        platform::setSharedBluetoothPrinterConnector(nullptr);
    }

    SellProductsScreen* open()
    {
        // Waits until the one product served in SetUp is in the catalogue, the taxes are applied
        // and neither the screen nor the register is loading. The register-mode read is not part
        // of the condition: it may still be unanswered when this returns, and two tests depend on
        // that.
        screen = openSellScreen([](SellProductsScreen& shown) {
            return PosCatalogue::instance().products().size() == 1 && PosTaxes::instance().appliedTaxes() && !shown.state().isLoading() && !registerLoading(shown);
        });
        settle();
        return screen;
    }
    SellProductsScreenState& state() { return screen->state(); }
    void settle()
    {
        // One round may not be enough, because handling an event can post further ones, such as
        // layouts. Five rounds deal with work already under way; they do not wait for a reply or a
        // timer, for which waitUntil is needed.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    void click(const char* name)
    {
        QAbstractButton* button = find(name);
        // A failed ASSERT leaves only this helper, not the test that called it. The test goes on
        // with the button unpressed, so later failures may simply follow from this one; the
        // button's name is printed to tell which.
        ASSERT_TRUE(button && button->isVisible()) << name;
        button->click();
        settle();
    }
    bool snackShows(const QString& text)
    {
        // Looks through the navigator's messages anew at each try, since the message may appear
        // only after an awaited step. The text has to match exactly, and a message that never
        // comes gives false rather than a failure here.
        return waitUntil([&] {
            for (SnackBarMessage* message : root->navigator().findChildren<SnackBarMessage*>())
                if (message->text() == text)
                    return true;
            return false;
        });
    }
    int requestsTo(const QString& address) const
    {
        // Counts since the backend's list began, not since the last call. A test that has already
        // sent requests must therefore compare with an earlier count, as the start-up test does
        // with sessionsBefore.
        return int(std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [&](const RecordedRequest& r) { return r.address == address; }));
    }
    void tick()
    {
        // Moves the manual clock by one whole poll period, so a running poll falls due without a
        // real wait. It touches nothing of the screen and can thus be called after the screen has
        // been released.
        clock.advance(SellScreenStartup::pollPeriod);
        settle();
    }
    // Sale S-1 awaiting its mobile-money payment, as the sale step leaves it.
    void awaitSale(PosSaleType type = PosSaleType::normal)
    {
        // The three values change inside one setState, so that the screen is not rebuilt with only
        // some of them. No sale status is set: a test that needs a particular overlay button adds
        // the pending sale itself.
        state().setState([&] {
            state().lastSale().setPendingSaleId(QStringLiteral("S-1"));
            state().paymentProgress().setAwaitingPayment(true);
            state().saleInProgress().setSaleType(type);
        });
        settle();
    }
    TransactionResponseModel lastSale(const char* status = "01")
    {
        TransactionResponseModel answer;
        answer.isSuccess = true;
        answer.status = QString::fromLatin1(status);
        // Differs from the S-1 of awaitSale, so in the back-request test the recorded transaction
        // and the payment being awaited are two distinct sales.
        answer.salesId = QStringLiteral("S-9");
        answer.reference = QStringLiteral("SRV-REF");
        answer.transactionDate = QDateTime::currentDateTime().toString(Qt::ISODate);
        return answer;
    }
    PrinterSetupWizardSheet* wizard() { return find<PrinterSetupWizardSheet>("printerSetupWizard"); }
    // A sale of one line at 10 000 of that type with that amount handed over, made through the
    // sale step while no printer is set (the set-up offer dismissed before): it ends on the
    // printer sheet. A multi-payment sale is sent to the backend, which leaves 6 000 due.
    void sellWithoutPrinter(PosSaleType type, const char* handed)
    {
        // Clearing the printer at each call lets a test sell this way again after it has chosen
        // one. The dismissal stored next keeps the set-up offer away, so the sale ends on the
        // printer sheet instead.
        QCoro::waitFor(WindowsRawPrinterService::clearConfiguration());
        QCoro::waitFor(LocalStorage(StorageKeys::printerSetupWizardDismissed).setData(true));
        Json answer = rec::parse(PrintingSellScreenFixture::createAnswer(QStringLiteral("S-9")));
        // The remaining 6 000 is the 10 000 total less a first payment of 4 000. It must agree
        // with the amount handed over by the multi-payment case, whose receipt is checked for both
        // figures.
        answer["saleHistoryDetail"] = Json{{"saleId", "S-9"}, {"totalAmount", 10000.0}, {"remainingAmount", 6000.0},
                                           {"date", PrintingSellScreenFixture::kAnswerDate}};
        backend->on("POST", kCreate).reply(200, rec::dumpUtf8(answer));
        RootRegistry::of(main)->get<PosCartManager>().activeCart().addProduct(cartLine("P-1", 1, 10000));
        // The type and the amount are set before _showSale and _makeSale, as they describe the
        // sale being made. The cart has its line by then too, so the steps below work on a
        // complete sale.
        state().saleInProgress().setSaleType(type);
        state().saleInProgress().setAmountGiven(QString::fromLatin1(handed).toDouble());
        state()._showSale(RootRegistry::of(main)->get<PosCartManager>().activeCart());
        unawaited(state()._makeSale(QStringLiteral("03")));
        // The sheet being shown is not enough: the submission must have ended as well, or the test
        // would press buttons while the sale step is still running. The sale itself was started
        // without waiting, so this is where its end is noticed.
        ASSERT_TRUE(waitUntil([&] { return state().printerSheet().shown() && !state().paymentProgress().isSubmitting(); }));
        settle();
    }
    // A multi-payment cash sale of one line at 5000 (sent to the backend, its receipt printed).
    void sell()
    {
        backend->on("POST", kCreate).reply(200, createAnswer());
        screen->cartPanel();
        RootRegistry::of(main)->get<PosCartManager>().activeCart().addProduct(cartLine("P-1", 1, 5000));
        state().saleInProgress().setSaleType(PosSaleType::multiPayment);
        // The amount equals the single line of 5000, so nothing is left due although the type is
        // multi-payment. Unlike sellWithoutPrinter, this helper returns without waiting for the
        // sale to end; its caller waits for the thanks on the customer display.
        state().saleInProgress().setAmountGiven(5000);
        state()._showSale(RootRegistry::of(main)->get<PosCartManager>().activeCart());
        unawaited(state()._makeSale(QStringLiteral("03")));
        settle();
    }

    // Google Test makes a new fixture object for each test, so the lists and counters start empty
    // every time. Ownership is shared because the connector is also handed to the process-wide
    // setting and to the wizard.
    std::shared_ptr<ScriptedBluetooth> bluetooth = std::make_shared<ScriptedBluetooth>();
    SellProductsScreen* screen = nullptr;
    std::chrono::milliseconds m_savedLimit{};
};

// Each case starts a new screen and compares what it sent with the counts taken just before. An
// automatic register needs no session, so with the mode recorded as true an answer "true" gives 0
// session requests, while an answer "false" gives one load and turns the provider off.
TEST_F(SellScreenLifeTest, StartUpAsksTheRegisterModeAndLoadsTheSessionOnlyWhenNeeded)
{
    struct Case {
        const char* name;
        bool record;
        std::optional<bool> recorded;
        std::optional<const char*> answer; // the backend's flag, none: no route
        bool automaticAsked;
        int sessionRequests;
        bool provider;
    };
    const std::vector<Case> cases = {
        {"no session record", false, std::nullopt, std::nullopt, false, 1, false},
        {"automatic, answered true", true, true, "true", true, 0, true},
        {"automatic, answered false", true, true, "false", true, 1, false},
        {"not automatic, no answer", true, false, std::nullopt, true, 1, false},
    };
    // Every case starts again from this copy, because a start-up writes the backend's answer into
    // the signed-in record. Without it, the "false" of one case would become the recorded mode of
    // the next.
    const std::optional<ResultModel> signedIn = signedInRecord();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The former root goes first, with its screen and its registry, so that neither its
        // requests nor its provider's value count for the next case.
        root.reset();
        SignedInSession::instance().replace(signedIn);
        if (c.record)
            editSignedIn([&](ResultModel& record) { record.isAutomaticCashRegister = c.recorded; });
        // A case without an answer gets a 404 with an empty body. The recorded mode then has to
        // stand: in the last case it is false, so the session is still loaded once.
        backend->on("GET", kAutomatic + "/BEN-1").reply(c.answer ? 200 : 404, c.answer.value_or(""));
        const int sessionsBefore = requestsTo(kCurrentSession);
        const size_t before = backend->requests().size();
        if (!c.record) {
            // No record: the screen is made outside the signed-in shell.
            SignedInSession::instance().replace(std::nullopt);
            root = makeAppRoot(network);
            auto* page = new SellProductsScreen(appOwners(), clock);
            root->navigator().pushAndRemoveAll(page);
            screen = page;
        } else {
            open();
        }
        // For a case that expects 0 requests this holds at once and proves nothing yet; the pause
        // and the second count further down catch a load that comes later.
        ASSERT_TRUE(waitUntil([&] { return requestsTo(kCurrentSession) - sessionsBefore == c.sessionRequests; }));
        settle();
        bool asked = false;
        // Only requests from this case's start onwards are looked at, as the earlier cases have
        // asked the same address. When the question is expected, the search is repeated under
        // waitUntil, since it may leave after the session request.
        for (size_t i = before; i < backend->requests().size(); ++i)
            asked = asked || backend->requests()[i].address.startsWith(kAutomatic);
        if (c.automaticAsked)
            ASSERT_TRUE(waitUntil([&] {
                for (size_t i = before; i < backend->requests().size(); ++i)
                    if (backend->requests()[i].address.startsWith(kAutomatic))
                        return true;
                return false;
            }));
        else
            EXPECT_FALSE(asked);
        // A condition that is never true turns waitUntil into a fixed 300 ms wait. An unwanted
        // extra session request would arrive in that time and make the exact count below fail.
        waitUntil([] { return false; }, 300);
        EXPECT_EQ(requestsTo(kCurrentSession) - sessionsBefore, c.sessionRequests);
        EXPECT_EQ(root->registry().get<AutomaticCashRegisterProvider>().isAutomaticCashRegister(), c.provider);
        EXPECT_TRUE(state().headerShown());
        if (c.answer) {
            // The session record and its stored copy take the answer; the copy stays protected.
            EXPECT_EQ(signedInRecord()->isAutomaticCashRegister, std::optional<bool>(c.provider));
            // Writes to the store run in the background, so they must end before the copy is read.
            // The value is then checked twice: through LocalStorage, where it can be read, and in
            // the bytes of the file, where the field's name must not appear.
            LocalStorage::waitForPendingWrites();
            const QString stored = QCoro::waitFor(LocalStorage(StorageKeys::authData).getData()).toString();
            EXPECT_EQ(ResultModel::fromJson(stored).isAutomaticCashRegister, std::optional<bool>(c.provider));
            QFile file(storeFile());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_FALSE(file.readAll().contains("isAutomaticCashRegister")) << "authData is kept protected";
        }
    }
    SignedInSession::instance().replace(signedIn);
}

// A change of the register mode made (on the account screen) while the start-up's read of it runs
// is not undone when that read answers with the value from before.
TEST_F(SellScreenLifeTest, TheStartUpReadOfTheRegisterModeNeverUndoesAChangeMadeWhileItRan)
{
    editSignedIn([&](ResultModel& record) { record.isAutomaticCashRegister = false; });
    // Holding the reply keeps the start-up's read under way for as long as the test needs. The
    // change to true is thus certain to be made between the question and its answer of false.
    backend->on("GET", kAutomatic + "/BEN-1").reply(200, "false").holdUntilReleased();
    backend->on("PUT", kApi + "Beneficiarys/UpdateIsAutomaticCashRegister").reply(200, "");
    // Created before the screen opens, so that it sees the reply from the start. It is needed
    // because the request count shows only that the question was sent, not that its answer has
    // come back.
    RepliesReceived flagRead(QStringLiteral("GetIsAutomaticCashRegister/BEN-1"));
    open();
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kAutomatic + "/BEN-1") == 1; }));
    auto& flag = root->registry().get<AutomaticCashRegisterProvider>();
    ASSERT_TRUE(QCoro::waitFor(flag.updateAutomaticCashRegister(true)));

    backend->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return flagRead.count() == 1; }));
    // The reply having arrived does not mean its handler has finished. These rounds give a stale
    // false the chance to be written, without which the two checks below could pass too early.
    settle();
    EXPECT_TRUE(flag.isAutomaticCashRegister()) << "the read answered before the change";
    EXPECT_EQ(signedInRecord()->isAutomaticCashRegister, std::optional<bool>(true));
}

// The register mode is learnt (not automatic) while the start-up's session load has not
// answered: that load answers for both. Before, a second load went out and whichever answered
// last was shown: here a second load would find no session.
TEST_F(SellScreenLifeTest, TheRegisterModeLearntWhileTheSessionLoadsSendsNoSecondLoad)
{
    // With no recorded mode the screen cannot know at its start whether a session is needed, so
    // the mode is learnt from the backend while the session load is already running.
    editSignedIn([&](ResultModel& record) { record.isAutomaticCashRegister.reset(); });
    backend->on("GET", kAutomatic + "/BEN-1").reply(200, "false");
    int loads = 0;
    backend->on("GET", kCurrentSession).answerWith([&loads](const RecordedRequest&) {
        // The first load is answered with an open session, but only on release; any further one
        // gets a 404. A second load would therefore show both in the request count and as a closed
        // register on the screen.
        if (++loads > 1)
            return Route{}.reply(404, "");
        return Route{}.reply(200, R"({"id":"CS-1","deviceId":"DEV-7","openingAmount":21500,"status":"Open"})").holdUntilReleased();
    });
    // open() cannot be used here: it waits for the register to finish loading, which the held
    // session reply prevents. This waits for the opposite, a screen that is still loading.
    screen = openSellScreen([](SellProductsScreen& shown) { return registerLoading(shown); });
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kCurrentSession) == 1; }));
    // At this point the mode is known to be false and the session is still unanswered, which is
    // the overlap under test. Releasing the reply any earlier would let the load end before the
    // mode is learnt.
    ASSERT_TRUE(waitUntil([&] { return signedInRecord()->isAutomaticCashRegister == std::optional<bool>(false); }));
    settle();
    backend->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !registerLoading(*screen) && registerOf(*screen).hasOpenSession(); }));
    settle();
    EXPECT_EQ(requestsTo(kCurrentSession), 1) << "a second load of the screen";
    EXPECT_EQ(registerOf(*screen).currentSession()->id, QStringLiteral("CS-1"));
    EXPECT_FALSE(shown("closedRegisterLabel"));
}

// The display's port is set before the screen opens, because the first welcome is sent during the
// start-up. The second one hangs on the manual clock alone, so the test does not really wait six
// seconds.
TEST_F(SellScreenLifeTest, TheCustomerDisplayWelcomesAtStartAndSixSecondsLater)
{
    DisplayWire display;
    ASSERT_TRUE(display.ready());
    QCoro::waitFor(CustomerDisplayService::instance().setPort(display.port()));
    open();
    EXPECT_TRUE(display.until("Bienvenue !").contains("Bienvenue !"));
    clock.advance(SellScreenStartup::secondWelcomeDelay);
    EXPECT_TRUE(display.until("Bienvenue !").contains("Bienvenue !"));
}

TEST_F(SellScreenLifeTest, TheOverlayButtonFollowsThePaymentStatus)
{
    open();
    // Stands in for the step that continues a multi-payment sale and notes what it is called with.
    // One press must give exactly one entry, the 3000 still due and the id S-1.
    std::vector<std::pair<double, QString>> continued;
    state().setMultiPaymentMethod([&](double remaining, QString id) { continued.emplace_back(remaining, id); });

    // "04" on an unpaid multi-payment sale continues it; the overlay stays.
    awaitSale(PosSaleType::multiPayment);
    state().setState([&] { state().lastSale().setPendingSale(SaleHistoryModel::fromJson(QString::fromUtf8(saleReply("04", false, 3000)))); });
    settle();
    EXPECT_EQ(find<QLabel>("saleStatusText")->text(), "Etat de la vente: Echec de la transaction");
    EXPECT_EQ(find("saleStatusButton")->text(), "Continuer");
    click("saleStatusButton");
    EXPECT_EQ(continued, (std::vector<std::pair<double, QString>>{{3000, "S-1"}}));
    EXPECT_TRUE(shown("saleStatusOverlay"));
    saveScreenshots(*root, QStringLiteral("sell_sale_status_failed"));

    // Otherwise "Fermer" clears the pending sale.
    state().setState([&] { state().saleInProgress().setSaleType(PosSaleType::normal); });
    settle();
    EXPECT_EQ(find("saleStatusButton")->text(), "Fermer");
    click("saleStatusButton");
    settle();
    EXPECT_FALSE(state().paymentProgress().awaitingPayment());
    EXPECT_FALSE(state().lastSale().pendingSaleId());
    EXPECT_FALSE(state().lastSale().pendingSale());
    EXPECT_FALSE(shown("saleStatusOverlay"));

    // "03" asks first; a multi-payment sale cannot be finished from here.
    awaitSale();
    state().setState([&] { state().lastSale().setPendingSale(SaleHistoryModel::fromJson(QString::fromUtf8(saleReply("03", false, 5000)))); });
    settle();
    const struct {
        const char* language;
        const char* button;
        const char* question;
    } languages[] = {
        {"fr", "Terminer la vente", "Le paiement n'a pas encore abouti, si vous continuez le ticket sera imprimé. Continuer ?"},
        {"en", "Finish sale", "Payment has not yet succeeded, if you continue the ticket will be printed. Continue ?"},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.language);
        AppLocalizations::setActiveLanguage(QString::fromLatin1(language.language));
        // Changing the language does not by itself redraw the texts this test reads, so an empty
        // setState rebuilds the screen before the button is looked at.
        state().setState();
        settle();
        EXPECT_EQ(find("saleStatusButton")->text(), QString::fromUtf8(language.button));
        click("saleStatusButton");
        EXPECT_TRUE(waitUntil([&] {
            for (QLabel* label : root->navigator().findChildren<QLabel*>())
                if (label->isVisible() && label->text() == QString::fromUtf8(language.question))
                    return true;
            return false;
        }));
        saveScreenshots(*root, QStringLiteral("sell_sale_status_pending_question_") + QLatin1String(language.language));
        // Leaves the question without an answer of OK. The pending sale must survive this, and the
        // second language relies on it, as it asks about the same sale.
        root->navigator().maybePop();
        settle();
        EXPECT_TRUE(state().lastSale().pendingSale().has_value()) << "nothing printed without OK";
    }
    // The active language is shared by the whole process, so French is put back before the checks
    // that follow and for the tests that come after.
    AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
    state().setState([&] { state().saleInProgress().setSaleType(PosSaleType::multiPayment); });
    settle();
    EXPECT_EQ(find("saleStatusButton")->text(), "Continuer");
    EXPECT_FALSE(find("saleStatusButton")->isEnabled());
}

TEST_F(SellScreenLifeTest, ThePrinterSheetChoosesAPrinterAndPrintsTheLastSale)
{
    TicketAndOfficeQueues queues;
    queues.start(QStringLiteral("POS-58"), QStringLiteral("office-laserjet"));
    if (queues.isCupsMissing())
        GTEST_SKIP() << "cupsd is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(queues.isReady()) << queues.error().toStdString();
    backend->on("GET", kDoublePrint).reply(200, "true");
    open();
    // Loads the answer "true" now, so that the provider surely holds it before the sale is
    // printed; the copy expected 2 s after the receipt depends on it.
    QCoro::waitFor(RootRegistry::of(main)->get<DoublePrintProvider>().loadDoubleImpression());
    // A credit sale of 10 000 with 4 000 handed over, made while no printer is set.
    sellWithoutPrinter(PosSaleType::credit, "4000");
    ASSERT_TRUE(shown("printerSheet"));
    EXPECT_EQ(find<QLabel>("printerSheetState")->text(), "Etat de la vente: Vente validée");
    EXPECT_EQ(find("printerSheetWindowsPrinter")->text(), "Choisir");
    EXPECT_FALSE(shown("printerSheetPrint")) << "no printer yet";
    EXPECT_FALSE(shown("printerSheetConnect")) << "no Bluetooth device chosen";
    EXPECT_FALSE(shown("printerSheetDevices")) << "no empty list: the Windows choice comes right after";
    saveScreenshots(*root, QStringLiteral("sell_printer_sheet"));
    bluetooth->find({"TM-P20", "AA:01"});
    settle();
    ASSERT_TRUE(shown("printerSheetDevices"));
    EXPECT_EQ(find<QListView>("printerSheetDevices")->model()->index(0, 0).data().toString(), "TM-P20\nAA:01");
    saveScreenshots(*root, QStringLiteral("sell_printer_sheet_devices"));

    // The Windows printer: the one rule of the system gives its mode.
    click("printerSheetWindowsPrinter");
    ASSERT_TRUE(waitUntil([&] { return shown("windowsPrinterChoiceList"); }));
    auto* list = find<QListView>("windowsPrinterChoiceList");
    int row = -1;
    // The row is searched by name, since the order of the system's queues is not fixed by this
    // test. If the name is missing, row stays -1 and the assertion stops the test before a wrong
    // printer is chosen.
    for (int i = 0; i < list->model()->rowCount(); ++i)
        if (list->model()->index(i, 0).data().toString() == "POS-58")
            row = i;
    ASSERT_GE(row, 0);
    emit list->clicked(list->model()->index(row, 0));
    EXPECT_TRUE(snackShows("Imprimante: POS-58 (Mode: Ticket)"));
    EXPECT_EQ(QCoro::waitFor(WindowsRawPrinterService::getPrinterMode()), "ticket");
    // The mode "ticket" was derived from the printer and not picked by the user, and the two are
    // stored apart: getPrinterMode gives the mode while isPrinterModeChosen remains false.
    EXPECT_FALSE(QCoro::waitFor(WindowsRawPrinterService::isPrinterModeChosen()));
    ASSERT_TRUE(waitUntil([&] { return shown("printerSheetPrint"); })) << "Print shows without Bluetooth";
    EXPECT_EQ(find("printerSheetWindowsPrinter")->text(), "POS-58");

    // Closing keeps the last sale; showing the sheet again brings Print back.
    click("printerSheetClose");
    EXPECT_FALSE(shown("printerSheet"));
    EXPECT_TRUE(state().lastSale().transaction().has_value());
    EXPECT_FALSE(state().lastSale().pendingRequest().has_value());
    state().setState([&] { state().printerSheet().show(); });
    ASSERT_TRUE(waitUntil([&] { return shown("printerSheetPrint"); }));

    // Print: the sale's receipt, 10 000 with 4 000 handed and 6 000 still due, then its copy 2 s
    // later.
    click("printerSheetPrint");
    const QByteArray receipt = nextJob(queues.ticketDevice());
    EXPECT_TRUE(receipt.contains("10 000")) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains("4 000")) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains("6 000")) << receipt.toStdString();
    // The copy must wait for the clock. No further connection may be pending on the printer here,
    // and only the two seconds added next may bring the second job.
    EXPECT_FALSE(queues.ticketDevice().hasPendingConnections());
    clock.advance(2s);
    const QByteArray copy = nextJob(queues.ticketDevice());
    EXPECT_TRUE(copy.contains("6 000")) << copy.toStdString();
    ASSERT_TRUE(waitUntil([&] { return !state().printerSheet().shown(); }));
    EXPECT_FALSE(state().lastSale().pendingRequest());
    EXPECT_FALSE(state().lastSale().pendingSaleId());

    // Other sales made without a printer: the sheet prints each as it was recorded, whatever the
    // screen has been reset to since.
    backend->on("GET", kDoublePrint).reply(200, "false");
    // Double printing is turned off so that each sale below gives a single job. A leftover copy
    // would otherwise be the next job read and be taken for the receipt of the following case.
    QCoro::waitFor(RootRegistry::of(main)->get<DoublePrintProvider>().loadDoubleImpression());
    struct Case {
        const char* name;
        PosSaleType type;
        const char* handed;
        std::vector<const char*> printed;
        std::vector<const char*> notPrinted;
    };
    const std::vector<Case> cases = {
        // The gift's amount field keeps the preset total: nothing is given back.
        {"gift", PosSaleType::gift, "10000", {"OFFERT (GIFT)", "10 000"}, {"Monnaie", "Payer"}},
        // The first payment of 4 000: the backend leaves 6 000 due.
        {"multi-payment first payment", PosSaleType::multiPayment, "4000", {"4 000", "6 000", "Payer"}, {"Monnaie"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sellWithoutPrinter(c.type, c.handed);
        ASSERT_TRUE(shown("printerSheet"));
        // sellWithoutPrinter has just cleared the printer, so it is stored again here without the
        // choice list. The sheet is already open and has to be rebuilt by setState before Print
        // can show.
        QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(QStringLiteral("POS-58")));
        state().setState();
        ASSERT_TRUE(waitUntil([&] { return shown("printerSheetPrint"); }));
        click("printerSheetPrint");
        const QByteArray printed = nextJob(queues.ticketDevice());
        for (const char* text : c.printed)
            EXPECT_TRUE(printed.contains(text)) << text << "\n" << printed.toStdString();
        for (const char* text : c.notPrinted)
            EXPECT_FALSE(printed.contains(text)) << text << "\n" << printed.toStdString();
        ASSERT_TRUE(waitUntil([&] { return !state().printerSheet().shown(); }));
    }
}

// The sheet's print of the last sale runs once however often it is tapped, and a slow print (its
// copy comes 2 s after the receipt) that ends after the next sale has begun leaves that sale's
// pending payment, overlay and request as they are.
TEST_F(SellScreenLifeTest, ThePrinterSheetPrintsTheLastSaleOnceAndLeavesTheNextSaleAlone)
{
    TicketAndOfficeQueues queues;
    queues.start(QStringLiteral("POS-58"), QStringLiteral("office-laserjet"));
    if (queues.isCupsMissing())
        GTEST_SKIP() << "cupsd is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(queues.isReady()) << queues.error().toStdString();
    const auto doublePrint = [&](bool on) {
        backend->on("GET", kDoublePrint).reply(200, on ? "true" : "false");
        QCoro::waitFor(RootRegistry::of(main)->get<DoublePrintProvider>().loadDoubleImpression());
    };
    // A credit sale made while no printer is set, then the ticket printer chosen on its sheet.
    const auto sheetOfASale = [&] {
        // Counted before the sale, so that the wait below ends only once this very sale has been
        // sent. The route for new sales is changed later in the test, and a sale still queued
        // would then get the answer meant for S-2.
        const int sent = requestsTo(kCreate);
        sellWithoutPrinter(PosSaleType::credit, "4000");
        if (!waitUntil([&] { return requestsTo(kCreate) > sent; })) // the queued sale leaves for the backend
            return false;
        QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(QStringLiteral("POS-58")));
        state().setState();
        return waitUntil([&] { return shown("printerSheetPrint"); });
    };
    const auto isCopy = [](const QByteArray& job) { return job.contains("COPIE") || job.contains("COPY"); };
    const auto printEnded = [&] { return waitUntil([&] { return !state().printerSheet().printing(); }); };
    open();
    doublePrint(true);

    // Two taps: one receipt and one copy.
    ASSERT_TRUE(sheetOfASale());
    click("printerSheetPrint");
    QAbstractButton* print = find("printerSheetPrint");
    EXPECT_FALSE(print->isEnabled()) << "busy while its print runs";
    // Pressed directly, as the first print is still running: Qt ignores click() on a disabled
    // button, so this second tap must add no job.
    print->click();
    settle();
    const QByteArray receipt = nextJob(queues.ticketDevice());
    EXPECT_FALSE(isCopy(receipt)) << receipt.toStdString();
    clock.advance(2s);
    const QByteArray copy = nextJob(queues.ticketDevice());
    EXPECT_TRUE(isCopy(copy)) << copy.toStdString();
    ASSERT_TRUE(printEnded());
    // Nothing else was sent: the next job to reach the printer is the next print.
    doublePrint(false);
    state().setState([&] {
        // The recorded receipt is copied, marked in its footer and put back before the sheet is
        // shown again. If the second tap had sent anything, that unmarked job would reach nextJob
        // first and the check for the marker would fail.
        ReceiptTicketData marked = *state().lastSale().receipt();
        marked.footerMessage = QStringLiteral("MARQUEUR");
        state().lastSale().setReceipt(marked);
        state().printerSheet().show();
    });
    ASSERT_TRUE(waitUntil([&] { return shown("printerSheetPrint") && find("printerSheetPrint")->isEnabled(); }));
    click("printerSheetPrint");
    const QByteArray next = nextJob(queues.ticketDevice());
    EXPECT_TRUE(next.contains("MARQUEUR")) << next.toStdString();
    ASSERT_TRUE(printEnded());

    // The sheet is closed while the copy is awaited and the next cart is sold by mobile money.
    doublePrint(true);
    ASSERT_TRUE(sheetOfASale());
    click("printerSheetPrint");
    const QByteArray slowReceipt = nextJob(queues.ticketDevice());
    EXPECT_FALSE(isCopy(slowReceipt)) << slowReceipt.toStdString();
    // The receipt is out, but its print goes on until the clock brings the copy. Closing the sheet
    // now must not end it; the copy is still read further down, after the next sale has begun.
    click("printerSheetClose");
    Json pushed = rec::parse(PrintingSellScreenFixture::createAnswer(QStringLiteral("S-2")));
    // S-2 differs from the S-9 of the sale being printed, so the later checks can tell which of
    // the two the end of the slow print has touched.
    pushed["saleHistoryDetail"] = Json{{"saleId", "S-2"}, {"totalAmount", 5000.0}, {"remainingAmount", 0.0},
                                       {"date", PrintingSellScreenFixture::kAnswerDate}};
    backend->on("POST", kCreate).reply(200, rec::dumpUtf8(pushed));
    RootRegistry::of(main)->get<PosCartManager>().activeCart().addProduct(cartLine("P-1", 1, 5000));
    state().saleInProgress().setSaleType(PosSaleType::normal);
    state().saleInProgress().setAmountGiven(5000);
    state()._showSale(RootRegistry::of(main)->get<PosCartManager>().activeCart());
    unawaited(state()._makeSale(QStringLiteral("01"), QStringLiteral("MobileMoney")));
    ASSERT_TRUE(waitUntil([&] { return state().lastSale().pendingSaleId() == QStringLiteral("S-2") && !state().paymentProgress().isSubmitting(); }));
    settle();
    ASSERT_TRUE(shown("saleStatusOverlay"));
    // The clock is moved only now that S-2 is awaiting its payment. The copy and the end of the
    // old print therefore fall within the new sale, whose id, request, amount and overlay must all
    // be unchanged afterwards.
    clock.advance(2s);
    const QByteArray slowCopy = nextJob(queues.ticketDevice());
    EXPECT_TRUE(isCopy(slowCopy)) << slowCopy.toStdString();
    ASSERT_TRUE(printEnded());
    settle();
    EXPECT_EQ(state().lastSale().pendingSaleId(), QStringLiteral("S-2"));
    EXPECT_TRUE(state().paymentProgress().awaitingPayment());
    ASSERT_TRUE(state().lastSale().pendingRequest().has_value());
    EXPECT_EQ(state().lastSale().pendingRequest()->method, QStringLiteral("MobileMoney"));
    EXPECT_EQ(state().saleInProgress().amountGiven(), 5000.0) << "the next sale's amount stays";
    EXPECT_TRUE(shown("saleStatusOverlay"));
}

// Both layers are shown at first: the screen takes the back request but leaves the sheet and the
// last sale alone. Once no payment is awaited, the same request hides the sheet and drops the last
// sale, which the sheet's own close button keeps. After that the screen has nothing left to
// answer.
TEST_F(SellScreenLifeTest, BackHidesTheSheetUnlessTheOverlayIsShownToo)
{
    open();
    state().setState([&] {
        state().lastSale().recorded(lastSale());
        state().printerSheet().show();
    });
    awaitSale();
    EXPECT_TRUE(screen->answersBack());
    main->onBackRequested();
    settle();
    EXPECT_TRUE(shown("printerSheet"));
    EXPECT_TRUE(state().lastSale().transaction().has_value());

    state().setState([&] { state().paymentProgress().setAwaitingPayment(false); });
    main->onBackRequested();
    settle();
    EXPECT_FALSE(shown("printerSheet"));
    EXPECT_FALSE(state().lastSale().transaction().has_value());
    EXPECT_FALSE(screen->answersBack());
}

TEST_F(SellScreenLifeTest, ThePrinterSheetFitsItsContentAndLeavesOnEscapeOrAPressThatStillReachesTheScreen)
{
    open();
    root->resize(kSmallestWindowContent);
    const auto showSheet = [&] {
        // The sale is recorded each time, because leaving the sheet by the back action clears the
        // last transaction, and this helper is called again after Escape.
        state().setState([&] {
            state().lastSale().recorded(lastSale());
            state().printerSheet().show();
        });
        settle();
        ASSERT_TRUE(shown("printerSheet"));
    };
    showSheet();
    QWidget* sheet = find<QWidget>("printerSheet");
    EXPECT_LT(sheet->height(), screen->height() / 2) << "sized to what it holds, not two thirds of the screen";
    EXPECT_LE(sheet->width(), 560);
    EXPECT_TRUE(screen->rect().contains(sheet->geometry()));
    // The sheet's geometry is relative to the screen, so equal bottoms mean that it sits on the
    // lower edge. With the width limit and the containment above, this must hold even in the
    // smallest window.
    EXPECT_EQ(sheet->geometry().bottom(), screen->rect().bottom());

    QTest::keyClick(screen->window(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(shown("printerSheet")) << "Escape closes the sheet like the back action";

    // The first press after the sale goes where it was made, and the sheet leaves at once.
    showSheet();
    QAbstractButton* savedCarts = find("savedCartsButton");
    ASSERT_TRUE(savedCarts && savedCarts->isVisible());
    // Through the window, so that the press goes to whatever lies on top at that point.
    QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, savedCarts->mapTo(root.get(), savedCarts->rect().center()));
    // Checked without settle(): the sheet has to be gone by the time the press has been handled,
    // not some event rounds later.
    EXPECT_FALSE(shown("printerSheet"));
    EXPECT_TRUE(snackShows("Aucun panier trouvé")) << "the saved-carts button took the press";
}

// Runs the wizard's steps directly on its sheet, against the scripted connector and the manual
// clock. It goes from a search that finds printers, through the empty one that needs the
// discovery, to the choice that stores a printer and closes the sheet.
TEST_F(SellScreenLifeTest, TheWizardSearchesBluetoothPrintersAndStoresTheChosenOne)
{
    open();
    auto* sheet = new PrinterSetupWizardSheet(bluetooth, clock);
    unawaited(root->navigator().showModal(sheet, RouteKind::bottomSheet));
    settle();

    // Found by both searches: listed once, without " (BLE)"; found by BLE only: with it.
    bluetooth->classic = {{"TM-P20", "AA:01"}};
    // AA:01 is in both lists and BB:02 only here, so three results become two devices. The first
    // keeps its classic name "TM-P20" and is not marked as low-energy only; the second has no name
    // and is recognised by its address.
    bluetooth->ble = {{"TM-P20 LE", "AA:01"}, {"", "BB:02"}};
    // Becomes null when the sheet is deleted, which is how the test notices that a valid choice
    // has closed the wizard. The plain pointer must not be used after that.
    QPointer<PrinterSetupWizardSheet> guard = sheet;
    unawaited(sheet->_startBtScan());
    ASSERT_TRUE(waitUntil([&] { return !sheet->isSearching(); }));
    const auto found = sheet->foundDevices();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "TM-P20");
    EXPECT_FALSE(found[0].bleOnly);
    EXPECT_TRUE(found[1].bleOnly);
    EXPECT_EQ(bluetooth->discoveries, 0) << "something found: no fallback";
    auto* list = find<QListView>("printerWizardDevices");
    EXPECT_TRUE(list->model()->index(1, 0).data().toString().contains("BB:02 (BLE)"));

    // Nothing found: the background discovery runs 12 s; what it finds is listed.
    bluetooth->classic.clear();
    bluetooth->ble.clear();
    unawaited(sheet->_startBtScan());
    ASSERT_TRUE(waitUntil([&] { return bluetooth->discoveries == 1; }));
    EXPECT_TRUE(sheet->isSearching());
    bluetooth->find({"Printer-X", "CC:03"});
    // Stops one second short of the 12 s limit: at 11 s the search is still on and its button
    // disabled, and the last second must end both the search and the connector's scan.
    clock.advance(11s);
    settle();
    EXPECT_TRUE(sheet->isSearching());
    EXPECT_FALSE(find("printerWizardSearch")->isEnabled());
    clock.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return !sheet->isSearching(); }));
    EXPECT_FALSE(bluetooth->isScanning());
    ASSERT_EQ(sheet->foundDevices().size(), 1u);
    EXPECT_TRUE(sheet->foundDevices()[0].bleOnly);

    // A blank address is refused; a COM port is stored as the Bluetooth-over-serial printer.
    unawaited(sheet->_selectBtDevice({"Sans adresse", "  "}));
    // The address made of two spaces counts as blank, so nothing is stored and the wizard remains
    // open for the next choice.
    EXPECT_TRUE(snackShows("Adresse imprimante invalide"));
    EXPECT_FALSE(QCoro::waitFor(BluetoothPrinterService::getPreferredPrinterAddress()));
    // The spaces around the port are trimmed, giving "COM5", and the missing name is replaced by
    // "Imprimante Bluetooth". Both stored values are read back below, together with the type that
    // marks a serial port.
    unawaited(sheet->_selectBtDevice({"", " COM5 "}));
    ASSERT_TRUE(waitUntil([&] { return !guard; }));
    EXPECT_EQ(QCoro::waitFor(BluetoothPrinterService::getPreferredPrinterAddress()), QStringLiteral("COM5"));
    EXPECT_EQ(QCoro::waitFor(BluetoothPrinterService::getPreferredPrinterName()), QStringLiteral("Imprimante Bluetooth"));
    EXPECT_EQ(QCoro::waitFor(LocalStorage(StorageKeys::printerLastConfigType).getData()).toString(), "windows_bt_com");

    // After the wizard the stored printer is selected, not connected.
    QCoro::waitFor(SellPrinterStartup::_connectToConfiguredPrinter(*screen));
    settle();
    EXPECT_EQ(state().printers().bluetoothDevice(), (platform::BluetoothPrinterDevice{"Imprimante Bluetooth", "COM5"}));
    EXPECT_FALSE(state().printers().bluetoothConnected());
}

// A released screen must leave nothing behind that still acts. The test prepares a late
// register-mode answer and a sale whose poll would fall due, destroys the root, and then lets both
// moments pass.
TEST_F(SellScreenLifeTest, ReleasingTheScreenStopsItsTimersKeyFilterAndLateAnswers)
{
    // Released before its first frame: before Bluetooth is followed.
    {
        root = makeAppRoot(network);
        auto* early = new SellProductsScreen(appOwners(), clock);
        // This screen was never handed to the navigator, so the test deletes it itself. Its
        // destructor must cope with a start-up that has not run.
        delete early;
        settle();
    }

    // The delay makes the answer come back after the screen has gone. open() does not wait for
    // this read, so the 400 ms are still running when the root is reset.
    backend->on("GET", kAutomatic + "/BEN-1").reply(200, "false").after(400ms);
    open();
    QPointer<SellProductsScreen> guard = screen;
    ASSERT_FALSE(screen->findChildren<SellBarcodeInput*>().isEmpty());
    // Both values are taken before the release: the record's mode and the number of session loads.
    // The late answer must change neither of them.
    const std::optional<bool> flag = signedInRecord()->isAutomaticCashRegister;
    const int sessions = requestsTo(kCurrentSession);
    awaitSale();
    root.reset();
    EXPECT_FALSE(guard);
    tick();
    // 700 ms is longer than the 400 ms delay of the register-mode answer, so that answer has had
    // its time to arrive before the checks.
    waitUntil([] { return false; }, 700);
    EXPECT_EQ(requestsTo(kSale), 0) << "no poll after release";
    EXPECT_EQ(signedInRecord()->isAutomaticCashRegister, flag) << "a late answer changes nothing";
    EXPECT_EQ(requestsTo(kCurrentSession), sessions);
}

// Kept after the tests with a private cupsd: this sale's receipt is the program's first use of the
// print system, which reads its server once.
TEST_F(SellScreenLifeTest, TheCustomerDisplayFollowsTheCartAndThanksBeforeTheWelcome)
{
    DisplayWire display;
    ASSERT_TRUE(display.ready());
    QCoro::waitFor(CustomerDisplayService::instance().setPort(display.port()));
    open();
    ASSERT_TRUE(display.until("Bienvenue !").contains("Bienvenue !"));

    // The sale's own reset thanks the customer first; the welcome comes 3 s after the thanks.
    sell();
    const QByteArray sold = display.until("Merci !");
    ASSERT_TRUE(sold.contains("Merci !"));
    // What the display received before the thanks. It must name the product, as the cart was shown
    // there, and hold no welcome: the cart emptied by the sale's own reset must not bring the
    // greeting ahead of the thanks.
    const QByteArray beforeThanks = sold.left(sold.indexOf("Merci !"));
    EXPECT_TRUE(beforeThanks.contains("Produit P-1")) << beforeThanks.toStdString();
    EXPECT_FALSE(beforeThanks.contains("Bienvenue !")) << beforeThanks.toStdString();
    // The welcome after a sale has its own delay, apart from the start-up's second one. Moving the
    // clock by exactly this much is enough to bring it.
    clock.advance(SellProductsScreenState::welcomeDelay);
    EXPECT_TRUE(display.until("Bienvenue !").contains("Bienvenue !"));

    // Emptying the cart by hand brings the welcome back.
    PosCartNotifier& cart = RootRegistry::of(main)->get<PosCartManager>().activeCart();
    cart.addProduct(cartLine("P-2", 1, 700));
    // No sale is made this time, so no thanks are due and the clock is not moved: the welcome has
    // to follow the emptying directly. P-2 is a line not used before, which shows that the display
    // followed this cart.
    cart.clearProducts();
    const QByteArray emptied = display.until("Bienvenue !");
    ASSERT_TRUE(emptied.contains("Bienvenue !"));
    EXPECT_TRUE(emptied.left(emptied.indexOf("Bienvenue !")).contains("Produit P-2")) << emptied.toStdString();
}
