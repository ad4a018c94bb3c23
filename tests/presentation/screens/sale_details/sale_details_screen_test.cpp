/*
 * Drives the sale details screen against a scripted backend and fake printers, and checks what the
 * cashier sees and what gets sent. The first test runs the amount rules as plain functions; the
 * others use a fixture that signs in with all the rights used here before each test. A test
 * scripts its replies, session or printer settings first, then opens a screen, clicks widgets
 * found by object name and waits for an asynchronous outcome. Outcomes are read from the page's
 * closing result, the snack bar, the recorded requests or captured print notices. Requests add up
 * over a test, so repeated passes compare counts against a value taken beforehand.
 */
#include "app/presentation/screens/sale_details/sale_details_screen.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/data/requests/http_transport.h"
#include "app/data/writes/sale_cancellation_write.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/sale_details/sale_details_route.h"
#include "app/presentation/screens/sale_details/sale_details_startup.h"
#include "app/services/printing/capability_profile.h"
#include "app/services/printing/landi_print_service.h"
#include "app/services/printing/print_notice.h"
#include "app/utils/globals.h"
#include "app/utils/now_source.h"
#include "app/utils/unawaited.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/failure_replies.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/printing_fakes.h"
#include "support/recorded_requests.h"
#include "support/sale_history_samples.h"
#include "support/page_result.h"
#include "support/sale_details_fixture.h"
#include "support/screenshots.h"
#include "support/socat_pty_pair.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace SaleSamples;
using namespace SaleDetailsAmounts;
using namespace std::chrono_literals;

namespace {

// Both cancel addresses are matched as prefixes by callsTo. Neither is a prefix of the other, so
// the two kinds of cancellation are counted apart.
const QString kCancelAddress = QStringLiteral("https://tg.merchant-backend.test/api/BeneficiaireTransaction/CancelTransaction");
const QString kCancelPendingAddress = QStringLiteral("https://tg.merchant-backend.test/api/BeneficiaireTransaction/CancelPendingSale");

// A session holding exactly these rights.
ResultModel session(const QStringList& rights)
{
    // Rights go into the JSON text as they are, unescaped, so a right must not hold a quote or a
    // backslash. An empty list gives "permissions":[], which is how a user without rights is
    // signed in.
    QStringList quoted;
    for (const QString& right : rights)
        quoted << QStringLiteral("\"%1\"").arg(right);
    return ResultModel::fromJson(QStringLiteral(R"({"isSuccess":true,"token":"tok-SECRET-details","beneficiaryId":"B-7",)"
                                                R"("login":"awa","tpeRole":"Manager","permissions":[%1]})")
                                     .arg(quoted.join(QLatin1Char(','))));
}

// The rights that decide which bottom bar buttons appear. Tests narrow this list to show which
// action depends on which right.
const QStringList kAllRights{QStringLiteral("MOB.Sale.Cancel"), QStringLiteral("MOB.Sale.CancelBeyondDelay"),
                             QStringLiteral("MOB.Sale.PrintUncashed")};

// A sale of 8500 in two lines, paid 5000 of it, not fully paid.
rec::Json creditSale()
{
    rec::Json s = sale("S-4", "10000004", "2026-12-16T10:05:00", 8500, "01", 5000);
    // The flag and the remainder are set by hand to agree with the amounts above: 8500 - 5000 =
    // 3500.
    s["isFullyPaid"] = false;
    s["remainingAmount"] = 3500;
    return s;
}

// The same sale S-4 before any payment was taken. It keeps the status code of creditSale, so
// isCashedIn being false is what makes the screen treat it as pending.
rec::Json pendingSale()
{
    rec::Json s = creditSale();
    s["isCashedIn"] = false;
    s["totalPaid"] = 0;
    // The payments are emptied along with totalPaid, otherwise the sale would list money it says
    // it never received.
    s["beneficiaryTransactions"] = rec::Json::array();
    return s;
}

// Builds one sold product for the amount rules. For a promoted line, amount is the price before
// the promotion and selling the price after it: 4000 with promo 10 goes with 3600.
SoldProductModel line(double quantity, double amount, double selling, double promo = 0)
{
    SoldProductModel l;
    l.quantity = quantity;
    l.productAmount = amount;
    l.sellingprice = selling;
    l.promoRate = promo;
    l.productName = QStringLiteral("Riz");
    return l;
}

// Searches the whole tree below parent, not just direct children, and gives null when the name is
// absent or the widget has another type. Tests use that null to show that a section or button is
// not there; the default type serves when presence is all that matters.
template <typename T = QWidget>
T* child(const QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

QString labelText(const QWidget* parent, const char* name)
{
    const auto* label = child<QLabel>(parent, name);
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

// Adds request counting, a backend that can change its mind about a sale, and the steps of the
// cancel dialog to the shared screen fixture.
class SaleDetailsScreenTest : public SaleDetailsTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, so the session put in place next is the one a test starts
        // with.
        SaleDetailsTest::SetUp();
        SignedInSession::instance().replace(session(kAllRights));
    }

    // Counts the requests recorded since the fixture started, whatever their method. The match is
    // by prefix, so an address ending in /S-7 would also count one ending in /S-70; sample ids
    // must not begin with one another.
    int callsTo(const QString& address) const
    {
        return int(std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [&](const RecordedRequest& r) { return r.address.startsWith(address); }));
    }
    // After a cancellation and its look-up: cancelled, the screen closed with true; else it stays,
    // its cancel button usable only when offered again; a call of cancelAgain then sends nothing.
    void expectSettledCancellation(SaleDetailsScreen* screen, bool cancelled, bool offeredAgain, const char* button,
                                   const std::function<void()>& cancelAgain)
    {
        if (cancelled) {
            ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
            EXPECT_EQ(*result, QVariant(true));
            return;
        }
        EXPECT_FALSE(result.has_value()) << "the screen stays open";
        auto* cancel = child<QPushButton>(screen, button);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->isEnabled(), offeredAgain);
        if (!offeredAgain) {
            cancelAgain();
            QCoreApplication::processEvents();
        }
    }
    // The sale S-4 as the backend reads it by its id: `held`, cancelled ("02") once *recorded, or
    // once a request went to cancelAddress when the backend stores it on arrival.
    std::shared_ptr<bool> serveSale(rec::Json held, const QString& cancelAddress = {}, bool storesOnArrival = false)
    {
        // The flag is shared between the reply handler and the test. Setting it later changes what
        // the backend answers from then on, without registering the route again.
        auto recorded = std::make_shared<bool>(false);
        backend->on("GET", QString::fromLatin1(kSaleByIdAddress) + QStringLiteral("/S-4"))
            .answerWith([this, held, recorded, cancelAddress, storesOnArrival](const RecordedRequest&) {
                // Each answer starts from a fresh copy of the held sale, so marking it cancelled
                // never alters the original.
                rec::Json now = held;
                // callsTo matches every request when given the empty default address, so
                // storesOnArrival has to come with a real one. When it is false the count is not
                // even taken.
                if (*recorded || (storesOnArrival && callsTo(cancelAddress) > 0))
                    now["statusCode"] = "02";
                return Route().reply(200, rec::dumpUtf8(now));
            });
        // The caller may drop this pointer when the sale is never to be cancelled; the handler
        // keeps its own share.
        return recorded;
    }
    // Presses "Annuler le ticket", types reason and presses "Oui".
    void cancelWith(SaleDetailsScreen* screen, const QString& reason)
    {
        // The screen must already show the button for a recorded sale, as the pointer is used
        // unchecked.
        child<QPushButton>(screen, "saleDetailsCancelButton")->click();
        // The dialog opens asynchronously and is searched from root, not from the screen. A failed
        // ASSERT leaves this helper but not the calling test.
        ASSERT_TRUE(waitUntil([&] { return root->findChild<QPlainTextEdit*>(QStringLiteral("cancelSaleReason")) != nullptr; }));
        root->findChild<QPlainTextEdit*>(QStringLiteral("cancelSaleReason"))->setPlainText(reason);
        // Returns right after the press, before any answer. The caller has to wait for the outcome
        // itself.
        root->findChild<QPushButton*>(QStringLiteral("cancelSaleYes"))->click();
    }
};

// Needs no screen and no backend: the amount functions work on plain inputs, so this test does not
// use the fixture.
TEST(SaleDetailsAmountsTest, ResolvedAmountsAndMoneyText)
{
    // How the lines lead to the expected values: two at 4000 make 8000, so a stored total of 10000
    // leaves 2000 of tax. A payment of 8001 is within one franc of 8000 and adds no tax, but a
    // found tax of 1440 gives 9440. Paying 1180 for 1000 is 18 % above, so 180 is tax; 1400 is 40
    // % above and is ignored. Without lines the sum is 0, and the whole 8500 comes out as tax.
    struct Case {
        const char* name;
        double total, paid, remaining;
        bool fullyPaid;
        std::vector<SoldProductModel> lines;
        // The tax found by a look-up. Empty means none was found; a negative value such as -50
        // must give the same result.
        std::optional<double> hydrated;
        // The expected results, in the order in which the three functions are checked below.
        double tax, resolvedTotal, resolvedRemaining;
    } cases[] = {
        {"fully paid: remaining 0 whatever the field says", 8500, 8500, 900, true, {line(1, 8500, 8500)}, {}, 0, 8500, 0},
        {"no lines: the stored total", 8500, 5000, 3500, false, {}, {}, 8500, 8500, 3500},
        {"stored total above the lines: the difference is tax", 10000, 0, 10000, false, {line(2, 4000, 4000)}, {}, 2000, 10000, 10000},
        {"fully paid within lines + 1: tax only when found", 8000, 8001, 0, true, {line(2, 4000, 4000)}, {}, 0, 8000, 0},
        {"fully paid within lines + 1, tax found", 9440, 8000, 0, true, {line(2, 4000, 4000)}, 1440, 1440, 9440, 0},
        {"promoted line: the found tax only", 9000, 3600, 0, false, {line(1, 4000, 3600, 10)}, {}, 0, 3600, 0},
        {"paid above the lines within 30 %", 0, 1180, 0, false, {line(1, 1000, 1000)}, {}, 180, 1180, 0},
        {"paid above the lines beyond 30 %", 0, 1400, 0, false, {line(1, 1000, 1000)}, {}, 0, 1000, 0},
        {"negative found tax counts as none", 1000, 0, 1000, false, {line(1, 1000, 1000)}, -50, 0, 1000, 1000},
    };
    for (const Case& c : cases) {
        SaleHistoryModel sale;
        sale.totalAmount = c.total;
        sale.totalPaid = c.paid;
        sale.remainingAmount = c.remaining;
        sale.isFullyPaid = c.fullyPaid;
        const Inputs in{sale, c.lines, c.hydrated};
        // Compared as doubles with a tolerance of a few units in the last place. The case name is
        // printed on failure, since the line number is the same for all rows.
        EXPECT_DOUBLE_EQ(_resolvedTaxAmount(in), c.tax) << c.name;
        EXPECT_DOUBLE_EQ(_resolvedTotalAmount(in), c.resolvedTotal) << c.name;
        EXPECT_DOUBLE_EQ(_resolvedRemainingAmount(in), c.resolvedRemaining) << c.name;
    }
    // Raised to the next franc, in the one money form.
    for (const auto& [amount, text] : {std::pair{1234.01, "1\u202F235\u00A0F\u00A0CFA"}, std::pair{1235.0, "1\u202F235\u00A0F\u00A0CFA"},
                                       std::pair{12500.2, "12\u202F501\u00A0F\u00A0CFA"}, std::pair{0.0, "0\u00A0F\u00A0CFA"},
                                       std::pair{1234567.0, "1\u202F234\u202F567\u00A0F\u00A0CFA"}})
        EXPECT_EQ(_money(amount), QString::fromUtf8(text)) << amount;
}

TEST_F(SaleDetailsScreenTest, ShowsTheSaleWithItsAmountsLinesAndPayments)
{
    rec::Json withoutSeller = creditSale();
    // With the field missing altogether, the screen has to fall back on the login of the session,
    // "awa" in this fixture.
    withoutSeller.erase("sellerName");
    SaleDetailsScreen* screen = open(withoutSeller);
    EXPECT_EQ(labelText(screen, "saleDetailsReference"), QStringLiteral("Ref: 10000004"));
    // The wording "aujourd'hui" holds only while the sale's day is the day of the fixture's clock,
    // so the sample date and kNow have to move together.
    EXPECT_EQ(labelText(screen, "saleDetailsDate"), QStringLiteral("aujourd'hui à: 10:05"));
    // The expected text uses a narrow no-break space between thousands and a no-break space before
    // the currency. Ordinary spaces look the same but make the comparison fail.
    EXPECT_EQ(labelText(screen, "saleDetailsTotalAmount"), QString::fromUtf8("8\u202F500\u00A0F\u00A0CFA"));
    EXPECT_EQ(labelText(screen, "saleDetailsPaidAmount"), QString::fromUtf8("5\u202F000\u00A0F\u00A0CFA"));
    EXPECT_EQ(labelText(screen, "saleDetailsRemainingAmount"), QString::fromUtf8("3\u202F500\u00A0F\u00A0CFA"));
    EXPECT_EQ(labelText(screen, "saleDetailsSeller"), QStringLiteral("awa")) << "the signed-in login without a seller";
    EXPECT_EQ(labelText(screen, "saleDetailsCustomer"), QStringLiteral("Aucun"));
    // The two lines already add up to the stored total of 8500, so there is no tax to show and the
    // label is not created at all.
    EXPECT_EQ(labelText(screen, "saleDetailsTaxes"), QStringLiteral("<none>"));
    auto* table = child<QTableView>(screen, "saleDetailsProducts");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->model()->rowCount(), 2);
    // The first of the two lines carries half of the sale: 8500 / 2 = 4250.
    EXPECT_EQ(table->model()->index(0, 3).data().toString(), QString::fromUtf8("4\u202F250\u00A0F\u00A0CFA"));
    ASSERT_NE(child(screen, "saleDetailsPayments"), nullptr);

    // A sale without lines nor payments: header, amounts and information only.
    rec::Json bare = creditSale();
    bare["salesProducts"] = rec::Json::array();
    bare["beneficiaryTransactions"] = rec::Json::array();
    bare["statusCode"] = "OFFLINE";
    SaleDetailsScreen* second = open(bare);
    EXPECT_EQ(child(second, "saleDetailsProducts"), nullptr);
    EXPECT_EQ(child(second, "saleDetailsPayments"), nullptr);
    // Without lines the amount comes from the stored total, the same rule as the "no lines" case
    // of the amounts test.
    EXPECT_EQ(labelText(second, "saleDetailsTotalAmount"), QString::fromUtf8("8\u202F500\u00A0F\u00A0CFA"));
}

TEST_F(SaleDetailsScreenTest, HydrationFillsTheLinesAndAFailedReplyLeavesTheSale)
{
    rec::Json bare = sale("S-7", "10000007", "2026-12-16T09:00:00", 3000);
    bare["salesProducts"] = rec::Json::array();
    const QString byId = QString::fromLatin1(kSaleByIdAddress) + QStringLiteral("/S-7");
    // The reply has to be in place before the screen opens, because opening is what starts the
    // look-up. It holds the same sale with its lines.
    backend->on("GET", byId).reply(200, rec::dumpUtf8(sale("S-7", "10000007", "2026-12-16T09:00:00", 3000, "01", 3000)));
    SaleDetailsScreen* screen = open(bare);
    // The table does not exist when the screen opens; it is created once the reply has been
    // applied.
    ASSERT_TRUE(waitUntil([&] { return child<QTableView>(screen, "saleDetailsProducts") != nullptr; }));
    EXPECT_EQ(child<QTableView>(screen, "saleDetailsProducts")->model()->rowCount(), 2);

    // Two ways to fail: the backend answers 500, or it closes the connection without an answer.
    for (const bool network : {false, true}) {
        rec::Json other = sale("S-8", "10000008", "2026-12-16T09:00:00", 2000);
        other["salesProducts"] = rec::Json::array();
        Route& route = backend->on("GET", QString::fromLatin1(kSaleByIdAddress) + QStringLiteral("/S-8"));
        if (network)
            route.closeWithoutAnswer();
        else
            route.reply(500, "{}");
        // The second pass asks for the same address, so the count starts from what the first pass
        // left. Waiting for a count above zero would succeed at once there.
        const int before = callsTo(QString::fromLatin1(kSaleByIdAddress) + QStringLiteral("/S-8"));
        SaleDetailsScreen* failed = open(other);
        ASSERT_TRUE(waitUntil([&] { return callsTo(QString::fromLatin1(kSaleByIdAddress) + QStringLiteral("/S-8")) > before; }));
        // A failed look-up leaves nothing visible to wait for. Once the request has arrived, this
        // pause gives the screen time to handle the failure before its state is checked.
        QTest::qWait(50);
        // Compares the whole model with the sale the screen was opened with, so a partly applied
        // reply would show up too.
        EXPECT_EQ(failed->transaction(), SaleHistoryModel::fromMap(other)) << (network ? "no answer" : "500");
        EXPECT_EQ(child(failed, "saleDetailsProducts"), nullptr);
    }
}

TEST_F(SaleDetailsScreenTest, TheBottomBarFollowsStatusCashInAndRights)
{
    // Today is taken from the test clock and passed in, so the delay rule does not depend on the
    // day the tests run.
    const QDate today = kNow.date();
    struct Case {
        const char* name;
        const char* statusCode;
        // Three states: true, false, or not stated. Just false leads to the pending actions; a
        // sale that states nothing gets the ordinary ones.
        std::optional<bool> cashedIn;
        const char* date;
        QStringList rights;
        bool canEdit;
        // The order counts, as the lists are compared element by element, and it is the order of
        // the buttons.
        QStringList actions;
    } cases[] = {
        {"validated", "01", {}, "2026-12-16T10:00:00", kAllRights, true, {"cancel", "print", "share"}},
        {"cancelled", "02", true, "2026-12-16T10:00:00", kAllRights, true, {}},
        {"queued offline", "OFFLINE", {}, "2026-12-16T10:00:00", kAllRights, true, {}},
        {"awaiting cash-in", "03", false, "2026-12-16T10:00:00", kAllRights, true, {"edit", "cancelPending", "printPending"}},
        {"awaiting cash-in, no edit yet", "03", false, "2026-12-16T10:00:00", kAllRights, false, {"cancelPending", "printPending"}},
        {"awaiting cash-in, no uncashed print", "03", false, "2026-12-16T10:00:00", {"MOB.Sale.Cancel"}, false, {"cancelPending"}},
        {"no right to cancel", "01", {}, "2026-12-16T10:00:00", {}, true, {"print", "share"}},
        {"pending, no right to cancel", "03", false, "2026-12-16T10:00:00", {}, true, {"edit"}},
        {"yesterday without the delay right", "01", {}, "2026-12-15T23:59:00", {"MOB.Sale.Cancel"}, true, {"print", "share"}},
        {"yesterday with the delay right", "01", {}, "2026-12-15T23:59:00", kAllRights, true, {"cancel", "print", "share"}},
        {"today with the cancel right alone", "01", {}, "2026-12-16T00:01:00", {"MOB.Sale.Cancel"}, true, {"cancel", "print", "share"}},
    };
    for (const Case& c : cases) {
        // bottomActionsFor is given no rights; it reads them from the signed-in session, which
        // therefore has to be replaced before each call.
        SignedInSession::instance().replace(session(c.rights));
        SaleHistoryModel s;
        s.statusCode = QString::fromLatin1(c.statusCode);
        s.isCashedIn = c.cashedIn;
        s.date = QString::fromLatin1(c.date);
        // Only a date is passed for today, so the delay goes by calendar day and not by hours: a
        // sale at 23:59 yesterday needs the delay right, one at 00:01 today does not.
        EXPECT_EQ(SaleDetailsScreen::bottomActionsFor(s, today, c.canEdit), c.actions) << c.name;
    }

    // On the screen: the buttons named by the actions, and none without the right.
    SignedInSession::instance().replace(session(kAllRights));
    // The table left a session with the cancel right alone, so the full rights were put back
    // before this screen opens.
    SaleDetailsScreen* pending = open(pendingSale());
    EXPECT_EQ(child(pending, "saleDetailsEditButton"), nullptr) << "no edit screen is set";
    EXPECT_NE(child(pending, "saleDetailsCancelPendingButton"), nullptr);
    // The rights are removed before the second screen opens, so its bar is built without them.
    SignedInSession::instance().replace(session({}));
    SaleDetailsScreen* plain = open(creditSale());
    EXPECT_EQ(child(plain, "saleDetailsCancelButton"), nullptr);
}

TEST_F(SaleDetailsScreenTest, CancellationAsksAReasonSendsOnceAndClosesWithTrue)
{
    // Looking the sale up by its reference finds nothing, so that look-up cannot report a
    // cancellation.
    backend->on("GET", QString::fromLatin1(kSearchAddress) + QStringLiteral("/10000004")).reply(404, "{}");
    // The delay keeps the first cancellation in flight long enough for the second attempt below to
    // fall into it.
    backend->on("POST", kCancelAddress).reply(200, R"({"isSuccess":true,"message":"Vente annulée avec succès"})").after(300ms);
    // Read by id, the sale stays uncancelled throughout, so the success seen here comes from the
    // answer to the cancellation.
    serveSale(creditSale());
    SaleDetailsScreen* screen = open(creditSale());

    // Spaces only: refused, the dialog stays.
    cancelWith(screen, QStringLiteral("   "));
    QTest::qWait(30);
    auto* error = root->findChild<QLabel*>(QStringLiteral("cancelSaleReasonError"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), QStringLiteral("Champ requis"));
    EXPECT_TRUE(error->isVisible());
    // Typed into the dialog that is still open; cancelWith would press the screen's button again.
    // The spaces around the reason must be gone in the request body checked below.
    root->findChild<QPlainTextEdit*>(QStringLiteral("cancelSaleReason"))->setPlainText(QStringLiteral("  Erreur de caisse "));
    root->findChild<QPushButton*>(QStringLiteral("cancelSaleYes"))->click();
    ASSERT_TRUE(waitUntil([&] { return screen->isCancelling(); }));
    // A second press while the first runs sends nothing.
    auto* again = child<QPushButton>(screen, "saleDetailsCancelButton");
    // The button is looked up again on each poll, since the bar may be rebuilt while the
    // cancellation starts and an earlier pointer could be stale.
    ASSERT_TRUE(waitUntil([&] { again = child<QPushButton>(screen, "saleDetailsCancelButton"); return again && !again->isEnabled(); }));
    // Calls the method directly because a click on a disabled button does nothing. This shows that
    // the method itself refuses a second run, not just the button.
    unawaited(screen->_cancelSale());
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(*result, QVariant(true));
    EXPECT_EQ(callsTo(kCancelAddress), 1);
    const nlohmann::ordered_json body = lastRequestTo(*backend, "POST", kCancelAddress).json();
    // Fixes the number of fields, so one added or dropped by accident fails here even though just
    // three are compared by value.
    EXPECT_EQ(body.size(), 8u);
    EXPECT_EQ(body["SaleId"], "S-4");
    EXPECT_EQ(body["SalesReference"], "10000004");
    EXPECT_EQ(body["Motif"], "Erreur de caisse");
    EXPECT_EQ(snackText(), QStringLiteral("Vente annulée avec succès"));
}

TEST_F(SaleDetailsScreenTest, CancellationFallsBackOnTheTicketThenTheIdAndReportsARefusal)
{
    backend->on("POST", kCancelAddress).reply(200, R"({"isSuccess":false,"message":"Délai dépassé"})");
    serveSale(creditSale());
    // Each row empties one more field: without a reference the ticket number is sent as
    // SalesReference, and without either the sale id "S-4" is.
    struct Case {
        const char* reference;
        const char* ticket;
        const char* sentReference;
    } cases[] = {{"", "T-44", "T-44"}, {"", "", "S-4"}};
    for (const Case& c : cases) {
        rec::Json s = creditSale();
        s["reference"] = c.reference;
        s["referenceTicket"] = c.ticket;
        SaleDetailsScreen* screen = open(s);
        const int before = callsTo(kCancelAddress);
        cancelWith(screen, QStringLiteral("Doublon"));
        // Both conditions are needed: the request reaches the backend before the screen has dealt
        // with its answer.
        ASSERT_TRUE(waitUntil([&] { return callsTo(kCancelAddress) == before + 1 && !screen->isCancelling(); }, 5000));
        const nlohmann::ordered_json sent = lastRequestTo(*backend, "POST", kCancelAddress).json();
        EXPECT_EQ(sent["SalesReference"], c.sentReference);
        EXPECT_EQ(sent["SaleId"], "S-4");
        ASSERT_TRUE(waitUntil([&] { return snackText() == QStringLiteral("Délai dépassé"); }));
        EXPECT_FALSE(result.has_value()) << "the screen stays open";
        // Both rows end with the same words. Left in place, this message would satisfy the second
        // row's wait before its own answer came.
        root->navigator().messages().removeCurrentSnackBar();
    }

    // The backend's refusal record without a message: a plain refusal.
    backend->on("POST", kCancelAddress)
        .reply(200, R"({"isSuccess":false,"message":"","transactionDate":"2026-12-16T10:00:00","resteTransaction":0,"salesId":"S-4"})");
    // An empty message from the backend must not give an empty snack bar; the screen's own refusal
    // text takes its place.
    SaleDetailsScreen* screen = open(creditSale());
    cancelWith(screen, QStringLiteral("Doublon"));
    ASSERT_TRUE(waitUntil([&] {
        return snackText() == QStringLiteral("L'annulation de la vente a été refusée par le serveur.");
    }, 5000)) << snackText().toStdString();
}

// A cancellation whose answer never came is no refusal: the sale read again tells whether it was
// cancelled. While nothing tells, Cancel is held (not offered again), and once a look-up finds the
// sale cancelled, whoever made it, the page shows it cancelled.
TEST_F(SaleDetailsScreenTest, ACancellationLeftWithoutAnAnswerHoldsCancelUntilTheSaleTells)
{
    HttpTransport::defaultTimeLimit = 300ms; // a request that never gets its answer gives up after this
    // The limit is a shared variable, so its value is kept and put back at the end of the test.
    const auto saleLimit = saleReplyTimeLimit;
    // Both limits are shortened because many combinations here wait for an answer that does not
    // come.
    saleReplyTimeLimit = 300ms;
    backend->on("GET", QString::fromLatin1(kSearchAddress) + QStringLiteral("/10000004")).reply(404, "{}");
    // What differs between cancelling a recorded and a pending sale: address, button, dialog and
    // closing words. The words differ by one full stop, which the exact comparison relies on.
    struct Flow {
        const char* name;
        const QString address;
        rec::Json sale;
        const char* button;
        const char* found; // the page's words when the look-up at once finds it
        std::function<void(SaleDetailsScreen*)> press;
    };
    const Flow flows[] = {
        {"a recorded sale", kCancelAddress, creditSale(), "saleDetailsCancelButton", "Vente annulée",
         [this](SaleDetailsScreen* screen) { cancelWith(screen, QStringLiteral("Doublon")); }},
        {"a pending sale", kCancelPendingAddress, pendingSale(), "saleDetailsCancelPendingButton", "Vente annulée.",
         [this](SaleDetailsScreen* screen) {
             child<QPushButton>(screen, "saleDetailsCancelPendingButton")->click();
             // The pending flow asks for a confirmation without a reason, so cancelWith does not
             // fit. A failed ASSERT here leaves just the lambda, not the test.
             ASSERT_TRUE(waitUntil([&] { return root->findChild<QPushButton*>(QStringLiteral("cancelPendingYes")) != nullptr; }));
             root->findChild<QPushButton*>(QStringLiteral("cancelPendingYes"))->click();
         }},
    };
    for (const Flow& flow : flows) {
        for (const LostReply& loss : lostReplies()) {
            for (const bool storedOnArrival : {true, false}) {
                SCOPED_TRACE(std::string(flow.name) + ", " + loss.name + (storedOnArrival ? ", stored on arrival" : ", stored later"));
                // The list of unsettled writes is shared and each pass uses sale S-4. An entry
                // left by an earlier pass would hold Cancel before this pass has pressed it.
                UnsettledWrites::instance().removeAll();
                // A result left from the pass before would satisfy the wait below at once.
                result.reset();
                loss.lose(backend->on("POST", flow.address));
                // Registered anew in each pass, which gives it a flag of its own that starts out
                // false.
                const std::shared_ptr<bool> recorded = serveSale(flow.sale, flow.address, storedOnArrival);
                SaleDetailsScreen* screen = open(flow.sale);
                const int before = callsTo(flow.address);
                flow.press(screen);
                // Here the sale reads as cancelled as soon as the request has arrived, so the
                // screen's own look-up settles the matter and closes the page.
                if (storedOnArrival) {
                    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 10000)) << snackText().toStdString();
                    EXPECT_EQ(*result, QVariant(true));
                    EXPECT_EQ(snackText(), QString::fromUtf8(flow.found));
                    // One request more and no other: an answer that got lost must be settled by
                    // reading the sale, not by sending the cancellation again.
                    EXPECT_EQ(callsTo(flow.address), before + 1);
                    root->navigator().messages().removeCurrentSnackBar();
                    continue;
                }
                // Nothing tells yet: the sale is held, Cancel is not offered again and sends nothing.
                ASSERT_TRUE(waitUntil([&] { return snackText().contains(QStringLiteral("vérification")); }, 10000)) << snackText().toStdString();
                // The held write is found by a target made from the sale id, which is also how
                // this test gets the id for the checker.
                const std::optional<UnsettledWrite> write = UnsettledWrites::instance().on(SaleCancellationWrite::target(QStringLiteral("S-4")));
                // Must stop the test when empty, since write->id is used further down.
                ASSERT_TRUE(write);
                auto* cancel = child<QPushButton>(screen, flow.button);
                ASSERT_NE(cancel, nullptr);
                EXPECT_FALSE(cancel->isEnabled());
                EXPECT_FALSE(result.has_value()) << "the page stays open";
                // The backend records it late; the background look-up finds it.
                *recorded = true;
                // Runs the background check at once instead of waiting for its turn. waitFor keeps
                // events running, so the look-up's network traffic can finish.
                QCoro::waitFor(UnsettledWriteChecker::instance().checkNow(write->id));
                // Unlike the case stored on arrival, the page is not closed: it stays and takes
                // over the cancelled sale.
                ASSERT_TRUE(waitUntil([&] { return screen->transaction().statusCode == QLatin1String("02"); }));
                EXPECT_TRUE(waitUntil([&] { return child<QPushButton>(screen, flow.button) == nullptr; })) << "a cancelled sale offers no cancellation";
                EXPECT_EQ(snackText(), QStringLiteral("L'annulation de la vente a bien été enregistrée."));
                // The background check must only read. A second cancellation request would raise
                // this count.
                EXPECT_EQ(callsTo(flow.address), before + 1);
                root->navigator().messages().removeCurrentSnackBar();
            }
        }
    }
    // Put back because the variable outlives this test and later ones in the same run read it.
    saleReplyTimeLimit = saleLimit;
}

TEST_F(SaleDetailsScreenTest, APendingSaleIsCancelledAfterConfirmationOrEdited)
{
    // The refusal carries no message field at all, so the screen's own refusal text is expected.
    backend->on("POST", kCancelPendingAddress).reply(200, R"({"isSuccess":false})");
    serveSale(pendingSale());
    SaleDetailsScreen* screen = open(pendingSale());
    child<QPushButton>(screen, "saleDetailsCancelPendingButton")->click();
    ASSERT_TRUE(waitUntil([&] { return root->findChild<QPushButton*>(QStringLiteral("cancelPendingYes")) != nullptr; }));
    root->findChild<QPushButton*>(QStringLiteral("cancelPendingYes"))->click();
    ASSERT_TRUE(waitUntil([&] { return snackText() == QStringLiteral("L'annulation de la vente a été refusée par le serveur."); }, 5000))
        << snackText().toStdString();
    // The screen's own lookups of the sale may arrive after the cancellation: its request is found by address.
    const auto cancel = std::find_if(backend->requests().rbegin(), backend->requests().rend(),
                                     [](const RecordedRequest& r) { return r.address.startsWith(kCancelPendingAddress); });
    // The iterator must be valid before json() is read through it; rend means that no such request
    // was made.
    ASSERT_NE(cancel, backend->requests().rend());
    EXPECT_EQ(cancel->json()["SaleId"], "S-4");
    EXPECT_FALSE(result.has_value());

    // The next press uses the same screen, which also shows that a refusal leaves the button
    // usable.
    backend->on("POST", kCancelPendingAddress).reply(200, R"({"isSuccess":true})");
    child<QPushButton>(screen, "saleDetailsCancelPendingButton")->click();
    ASSERT_TRUE(waitUntil([&] { return root->findChild<QPushButton*>(QStringLiteral("cancelPendingYes")) != nullptr; }));
    root->findChild<QPushButton*>(QStringLiteral("cancelPendingYes"))->click();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(*result, QVariant(true));
    EXPECT_EQ(snackText(), QStringLiteral("Vente annulée."));

    // "Modifier" shows once the cashier desk's edit is set; the sale it answers is shown.
    SaleHistoryModel edited = SaleHistoryModel::fromMap(pendingSale());
    edited.totalAmount = 9900;
    // Stands in for the cashier desk's edit and answers at once, ignoring its arguments. The
    // edited sale is captured by copy and lives in the stored function, which must stay in place
    // while the coroutine runs.
    SaleDetailsScreen::editPendingSale() = [edited](QWidget*, SaleHistoryModel) -> QCoro::Task<std::optional<SaleHistoryModel>> {
        co_return std::optional<SaleHistoryModel>(edited);
    };
    // Opened after the edit function is set, because without one the screen shows no edit button.
    SaleDetailsScreen* editable = open(pendingSale());
    ASSERT_NE(child<QPushButton>(editable, "saleDetailsEditButton"), nullptr);
    child<QPushButton>(editable, "saleDetailsEditButton")->click();
    // The new total of 9900 can only come from the edit's answer, so it shows that the screen took
    // over the returned sale.
    ASSERT_TRUE(waitUntil([&] { return editable->transaction().totalAmount.toDouble() == 9900; }));
}

TEST_F(SaleDetailsScreenTest, TheReprintGoesToTheConfiguredSerialPortOrNamesWhatFailed)
{
    QStringList notices;
    // Catches the notices as text instead of showing them. The function writes to a local list, so
    // the previous presenter has to be put back before the list goes away.
    const print_notice::Presenter previous = print_notice::setPresenter([&](QWidget*, const QString& text) { notices << text; });
    SaleDetailsScreen* screen = open(creditSale());
    child<QPushButton>(screen, "saleDetailsPrintButton")->click();
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }, 5000));
    EXPECT_EQ(notices, QStringList{QStringLiteral("Impression échouée. Vérifiez la dernière configuration imprimante.")})
        << "nothing configured: no bracket";

    // A pair of linked pseudo-terminals plays the serial port: the screen prints to the sending
    // end, and the reader takes what comes out at the other.
    SocatPtyPair line;
    ASSERT_TRUE(line.isReady()) << line.error().toStdString();
    PtyReader reader(line);
    // The screen opened before any printer was set is used again, so the configuration has to be
    // read at each print. Both settings are stored before the click.
    QCoro::waitFor(LocalStorage(StorageKeys::printerLastConfigType).setData(QStringLiteral("windows_bt_com")));
    QCoro::waitFor(LocalStorage(StorageKeys::winBtComPort).setData(line.sendEnd()));
    child<QPushButton>(screen, "saleDetailsPrintButton")->click();
    QByteArray received;
    ASSERT_TRUE(waitUntil([&] {
        // The bytes come in pieces and the reader hands each over once, so they are collected. A
        // word split between two reads is still found.
        received += reader.takeEverythingSent();
        return received.contains("Payer");
    }, 5000));
    // The reprint's own tags in the developer log.
    ASSERT_TRUE(waitUntil([&] { return logs->contains(QStringLiteral("[REPRINT-WIN] ")); }));
    EXPECT_TRUE(logs->contains(QStringLiteral("[REPRINT-AUTO] Windows platform detected, using configured sale printer routing")));
    EXPECT_TRUE(logs->contains(QStringLiteral("[REPRINT-WIN] Printed via configured BT COM port ") + line.sendEnd() + QStringLiteral(": ok=true, err=0")))
        << logs->all().toStdString();
    // ESC @, the ESC/POS command that initialises the printer, has to come before any text. The
    // length is given so that exactly these two bytes are compared.
    EXPECT_TRUE(received.startsWith(QByteArray("\x1B\x40", 2)));
    EXPECT_TRUE(received.contains("COPIE"));
    EXPECT_TRUE(received.contains("No Ticket : 10000004"));
    EXPECT_FALSE(received.contains("MERCI")) << "a copy has no footer";
    // Still just the notice from the unconfigured attempt: a print that works says nothing. The
    // next wait for two notices relies on this.
    EXPECT_EQ(notices.size(), 1);

    // A port that cannot be opened: the message names it with its error code.
    const QString missingPort = QStringLiteral("/dev/merchant-no-such-port");
    QCoro::waitFor(LocalStorage(StorageKeys::winBtComPort).setData(missingPort));
    child<QPushButton>(screen, "saleDetailsPrintButton")->click();
    ASSERT_TRUE(waitUntil([&] { return notices.size() == 2; }, 5000));
    // The fixed part is escaped because its dots, brackets and parentheses mean something in a
    // pattern. The error number is left open as digits, since it depends on the system.
    const QRegularExpression bracketed(
        QRegularExpression::escape(QStringLiteral("Impression échouée. Vérifiez la dernière configuration imprimante. [COM(") + missingPort + "), err=") + "\\d+\\]$");
    EXPECT_TRUE(bracketed.match(notices.back()).hasMatch()) << notices.back().toStdString();
    print_notice::setPresenter(previous);
}

// A reprint that cannot be made says why: no printer profile to load, or the receipt that cannot
// be built for the code table; nothing reaches a printer.
TEST_F(SaleDetailsScreenTest, AReprintThatCannotBeBuiltSaysWhy)
{
    QStringList notices;
    const print_notice::Presenter previous = print_notice::setPresenter([&](QWidget*, const QString& text) { notices << text; });
    // Keeps a copy of the profiles document and puts it back when the test ends, even when an
    // ASSERT leaves early. The document is shared, so later tests would otherwise load the broken
    // one.
    struct KeepProfiles {
        const QByteArray builtIn = CapabilityProfile::receiptProfilesDocument();
        ~KeepProfiles() { CapabilityProfile::receiptProfilesDocument() = builtIn; }
    } keep;
    // Each document fails at a different step: the first has no profile named default, so loading
    // fails; the second has one, but without the code table CP850 that the receipt needs.
    const struct {
        const char* profiles;
        const char* message;
    } cases[] = {
        {R"({"profiles": {"TM-T20": {"codeTables": {}}}})", "Impossible de charger le profil imprimante."},
        {R"({"profiles": {"default": {"codeTables": {"CP437": 0}}}})",
         "Echec impression: The printer profile default has no code table CP850"},
    };
    SaleDetailsScreen* screen = open(creditSale());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profiles);
        // The wait below accepts any text, so the message of the row before must go first or it
        // would be taken for the new one.
        root->navigator().messages().removeCurrentSnackBar();
        CapabilityProfile::receiptProfilesDocument() = QByteArray(c.profiles);
        child<QPushButton>(screen, "saleDetailsPrintButton")->click();
        EXPECT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }, 5000));
        EXPECT_EQ(snackText(), QString::fromUtf8(c.message));
    }
    // These failures are told in the snack bar, while transport failures go to the print
    // presenter. An empty list therefore shows that printing stopped before a transport was used.
    EXPECT_TRUE(notices.isEmpty()) << "no transport was tried";
    print_notice::setPresenter(previous);
}

TEST_F(SaleDetailsScreenTest, OnATerminalTheReprintGoesToItsPrinterUnlessThePaperIsOut)
{
    QStringList notices;
    const print_notice::Presenter previous = print_notice::setPresenter([&](QWidget*, const QString& text) { notices << text; });
    // Shared with the service, so the test can script the replies and read the calls afterwards.
    auto channel = std::make_shared<FakeTerminalChannel>(clock);
    LandiPrintService terminal(channel);
    // The screen gets a plain pointer, so the service must outlive the prints made through it.
    SaleDetailsScreen::terminalPrinter() = &terminal;
    // The device type is what leads the reprint to the terminal's own printer instead of a
    // configured port.
    currentDeviceType = DeviceType::landi;
    // The model decides the default paper feed checked below.
    currentDeviceInfo = QVariantMap{{QStringLiteral("model"), QStringLiteral("m20se")}};
    // Replies are scripted by method name. Together these describe a printer that is present and
    // lets the print go ahead.
    channel->replies[QStringLiteral("isPrinterAvailable")] = true;
    channel->replies[QStringLiteral("getPrinterWidth")] = 384;
    channel->replies[QStringLiteral("getPrinterStatus")] = 0;
    channel->replies[QStringLiteral("printLandiReceipt")] = "done";
    const auto printed = [&] { return channel->methods().count(QStringLiteral("printLandiReceipt")); };

    SaleDetailsScreen* screen = open(creditSale());
    child<QPushButton>(screen, "saleDetailsPrintButton")->click();
    ASSERT_TRUE(waitUntil([&] { return printed() == 1; }, 5000));
    // The print must be the last call made on the channel. This refers into the list of calls, so
    // it is read before the next press can add to it.
    const platform::TerminalChannel::Value& message = channel->calls.back().arguments;
    const QString sent = QString::fromStdString(message.dump());
    EXPECT_TRUE(sent.contains(QStringLiteral("COPIE"))) << sent.toStdString();
    EXPECT_TRUE(sent.contains(QStringLiteral("No Ticket : 10000004"))) << sent.toStdString();
    // The feed is the last element of the data, after the receipt's text.
    EXPECT_EQ(message["data"].back()["lineBreak"], 5) << "an M20 feeds 5 lines by default";

    channel->replies[QStringLiteral("getPrinterStatus")] = LandiPrintService::kNoPaperStatus;
    child<QPushButton>(screen, "saleDetailsPrintButton")->click();
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }, 5000));
    EXPECT_EQ(notices, QStringList{QStringLiteral("Pas de papier detecté")});
    // The count has not moved: the status is asked first, and without paper the receipt is never
    // sent.
    EXPECT_EQ(printed(), 1);
    print_notice::setPresenter(previous);
}

TEST_F(SaleDetailsScreenTest, TheMenuPrintsTheReceipt)
{
    QStringList notices;
    const print_notice::Presenter previous = print_notice::setPresenter([&](QWidget*, const QString& text) { notices << text; });
    SaleDetailsScreen* screen = open(creditSale());
    auto* menu = screen->findChild<QMenu*>(QStringLiteral("saleDetailsMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(child<QToolButton>(screen, "saleDetailsMenuButton"), nullptr);
    // Sends the signal that normally precedes the menu, so the screen can prepare its entries
    // without a popup on the display.
    emit menu->aboutToShow();
    auto* print = menu->findChild<QAction*>(QStringLiteral("saleDetailsMenuPrint"));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->text(), QStringLiteral("Imprimer"));
    EXPECT_TRUE(print->isVisible());
    print->trigger();
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }, 5000));
    // The same notice as from the print button when nothing is configured, so both ways lead to
    // the same reprint.
    EXPECT_EQ(notices, QStringList{QStringLiteral("Impression échouée. Vérifiez la dernière configuration imprimante.")});
    print_notice::setPresenter(previous);
}

TEST_F(SaleDetailsScreenTest, ThePendingReceiptSaysWhenNoPrinterIsConfigured)
{
    SaleDetailsScreen* screen = open(pendingSale());
    child<QPushButton>(screen, "saleDetailsPrintPendingButton")->click();
    // The pending receipt tells this through the snack bar and not the print presenter, which is
    // why no presenter is set here.
    ASSERT_TRUE(waitUntil([&] {
        return snackText() == QStringLiteral("Aucune imprimante configurée. Configurez-en une depuis les paramètres d'impression.");
    }, 15000));
}

TEST_F(SaleDetailsScreenTest, TheHistoryListOpensThisScreen)
{
    // The route returns a plain QWidget, so the cast shows which screen it really made. No parent
    // is given, and the test deletes the page itself.
    QWidget* page = SaleDetailsRoute::create(appOwners(), SaleHistoryModel::fromMap(creditSale()));
    EXPECT_NE(qobject_cast<SaleDetailsScreen*>(page), nullptr);
    delete page;
}

TEST_F(SaleDetailsScreenTest, Screenshots)
{
    // Four sales that give four different bars and amounts. The paid one is given a customer, a
    // seller and the gift mark so that the optional details are pictured too.
    rec::Json cancelled = sale("S-2", "10000002", "2026-12-15T11:40:00", 2000, "02", 2000);
    rec::Json paid = sale("S-1", "10000001", "2026-12-16T09:15:00", 1500, "01", 1500);
    paid["customer"] = {{"customerid", "C-1"}, {"firstname", "Afi"}, {"name", "Mensah"}};
    paid["sellerName"] = "Kossi";
    paid["isGift"] = true;
    // The first part of each pair goes into the picture's name, so the names have to differ.
    const std::pair<const char*, rec::Json> sales[] = {
        {"paid", paid}, {"credit", creditSale()}, {"pending", pendingSale()}, {"cancelled", cancelled}};
    for (const char* language : {"fr", "en"}) {
        // The language is stored before the new app root is made, so that the root starts with it.
        QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QString::fromLatin1(language)));
        root = makeAppRoot(network);
        for (const auto& [name, s] : sales) {
            open(s);
            // Gives the page time to lay out and paint before it is captured.
            QTest::qWait(50);
            // Names such as sale_details_paid_fr come from sale and language: 4 sales in 2
            // languages make 8 names.
            saveScreenshots(*root, QStringLiteral("sale_details_%1_%2").arg(QString::fromLatin1(name), QString::fromLatin1(language)));
        }
    }
}
