// The sale of the seller report: its screen through the real widgets, its ticket bytes and its
// document, and both printed through a private cupsd.
#include "app/presentation/screens/sale_details/sale_report_detail_screen.h"

#include "app/data/requests/http_transport.h"
#include "app/data/writes/sale_cancellation_write.h"
#include "app/data/writes/unsettled_write_checker.h"

#include "app/config/app_localizations.h"
#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/sale_details/sale_report_detail_route.h"
#include "app/presentation/screens/sale_details/sale_report_document.h"
#include "app/presentation/screens/sale_details/sale_report_ticket.h"
#include "app/services/printing/bluetooth_printer_service.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/utils/globals.h"
#include "app/utils/now_source.h"
#include "app/utils/unawaited.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/pdf_tools.h"
#include "support/printing_fakes.h"
#include "support/recorded_requests.h"
#include "support/private_cups_server.h"
#include "support/page_result.h"
#include "support/screenshots.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"

#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QTableView>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <tuple>

using namespace std::chrono_literals;

namespace {

// Fixed time of the screen tests, on the day of the sample sale and 5 hours 25 minutes after it.
const QDateTime kNow(QDate(2026, 12, 16), QTime(15, 30));
const QString kCancelAddress = QStringLiteral("https://tg.merchant-backend.test/api/BeneficiaireTransaction/CancelTransaction");
// The print tests choose between these two queues through the preferred printer: the first
// receives the raw ticket bytes, the second a PDF.
const QString kTicketQueue = QStringLiteral("POS-58-caisse");
const QString kOfficeQueue = QStringLiteral("Bureau-A4");
// The narrow no-break space that groups digits on the screen; the ticket bytes use a plain space
// instead.
const QChar kNarrow(0x202F);

// The price is that of one unit; the line's amount is derived from it, so 1.5 at 12 500 gives 18
// 750. Of the two flags, gift comes before cancelled.
SoldProductModel product(const QString& name, double quantity, double price, bool gift = false, bool cancelled = false)
{
    SoldProductModel line;
    line.productName = name;
    line.quantity = quantity;
    line.sellingprice = price;
    line.isGift = gift;
    line.isCancelled = cancelled;
    return line;
}

// The type name matters when the method is empty: the screen then shows it as the payment's title.
TransactionModel payment(const QString& method, double amount, std::optional<QString> typeName = {})
{
    TransactionModel p;
    p.method = method;
    p.amount = amount;
    p.transactiontypename = std::move(typeName);
    p.reference = QStringLiteral("PAY-1");
    p.transactiondate = QStringLiteral("2026-12-16T10:06:00");
    p.transactionstatusString = QStringLiteral("Validé");
    return p;
}

// A sale of 12 500 with three lines and one cash payment of 10 000.
SaleHistoryModel reportSale()
{
    SaleHistoryModel s;
    s.saleId = QStringLiteral("S-9");
    s.reference = QStringLiteral("R-2026-0042");
    // Differs from the reference on purpose of the checks: the ticket and the document print the
    // reference, while a cancellation sends this one when the reference is empty.
    s.referenceTicket = QStringLiteral("T-0042");
    s.date = QStringLiteral("2026-12-16T10:05:00");
    // The three lines add up to 10 000 + 1 500 + 0 = 11 500, not 12 500, so a total computed from
    // the lines instead of read from this field would be noticed.
    s.totalAmount = 12500;
    s.totalPaid = 10000;
    s.remainingAmount = 2500;
    s.status = QStringLiteral("Validé");
    // The code decides the status colour and whether the sale can be cancelled; the text above is
    // only displayed. A test that wants a cancelled sale must therefore change the code.
    s.statusCode = QStringLiteral("01");
    s.salesProducts = {product(QStringLiteral("Riz parfumé 5kg"), 2, 5000), product(QStringLiteral("Huile"), 1.5, 1000),
                       product(QStringLiteral("Savon"), 1, 0, true)};
    s.beneficiaryTransactions = {payment(QStringLiteral("Cash"), 10000)};
    return s;
}

// Builds the session from JSON, as a sign-in reply would be read. An empty list gives an empty
// permissions array. The merchant's name, address and telephone come back in the header of the
// printed ticket.
ResultModel session(const QStringList& rights)
{
    QStringList quoted;
    for (const QString& right : rights)
        quoted << QStringLiteral("\"%1\"").arg(right);
    return ResultModel::fromJson(QStringLiteral(R"({"isSuccess":true,"token":"tok-SECRET","beneficiaryId":"B-7","login":"awa",)"
                                                R"("beneficiaryName":"Boutique Awa","address":"Rue 12, Lomé","telephone":"90 00 00 01",)"
                                                R"("tpeRole":"Manager","permissions":[%1]})")
                                     .arg(quoted.join(QLatin1Char(','))));
}

const QStringList kAllRights{QStringLiteral("MOB.Sale.Cancel"), QStringLiteral("MOB.Sale.CancelBeyondDelay")};

// Finds a descendant by object name and by type; the result is null when either does not match,
// which the tests use to check that a section is absent.
template <typename T = QWidget>
T* child(const QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

QString labelText(const QWidget* parent, const char* name)
{
    const auto* label = child<QLabel>(parent, name);
    // A missing label yields a text that no expectation contains, so the check fails with a
    // readable message instead of dereferencing null.
    return label ? label->text() : QStringLiteral("<none>");
}

// Language, code table and bottom feed keep their defaults, which the ticket test shows to be
// French, table 2 and one empty line.
SaleReportTicketSettings ticketSettings()
{
    SaleReportTicketSettings settings;
    settings.merchantName = QStringLiteral("Boutique Awa");
    settings.address = QStringLiteral("Rue 12");
    settings.telephone = QStringLiteral("90 00 00 01");
    return settings;
}

// The sheet's paper and its size in points to the hundredth: a sheet within half a point of A4
// or A5 counts as that sheet.
std::string sheetOf(const QByteArray& pdf)
{
    const QString size = pdf_tools::pageSize(pdf);
    static const QRegularExpression kSize(QStringLiteral("^([\\d.]+) x ([\\d.]+) pts"));
    const auto match = kSize.match(size);
    // A size that cannot be read is returned as it came, so that the failed comparison shows it.
    if (!match.hasMatch())
        return size.toStdString();
    const double width = match.captured(1).toDouble();
    const double height = match.captured(2).toDouble();
    for (const auto& [name, w, h] : {std::tuple{"A4", 595.28, 841.89}, std::tuple{"A5", 419.53, 595.28}}) {
        // Both sides must fit in this order: 595 x 842 differs from A4 by 0.28 and 0.11 and counts
        // as A4, while an A4 sheet turned sideways does not.
        if (std::abs(width - w) <= 0.5 && std::abs(height - h) <= 0.5)
            return QStringLiteral("%1 %2 x %3").arg(QString::fromLatin1(name)).arg(w, 0, 'f', 2).arg(h, 0, 'f', 2).toStdString();
    }
    return size.toStdString();
}

QByteArray bytes(const char* text)
{
    // The copy stops at the first zero byte, so this suits only literals without one; the printer
    // commands used here contain none.
    return QByteArray(text);
}

} // namespace

// ---- the ticket ---------------------------------------------------------------------------------

TEST(SaleReportTicketTest, TheTicketInItsOrder)
{
    const SaleReportTicketSettings base = ticketSettings();
    SaleHistoryModel sale = reportSale();
    // Each line serves a check below: a name one character too long, a name that just fits with an
    // amount of 1.5 x 12 500 = 18 750, and an accented letter that has to be converted to the
    // printer's code table.
    sale.salesProducts = {product(QStringLiteral("ABCDEFGHIJKLM"), 1, 100), product(QStringLiteral("abcdefghijkl"), 1.5, 12500),
                          product(QStringLiteral("Café"), 1, 10)};
    const QByteArray ticket = saleReportTicketBytes(sale, base);
    // The ticket opens with ESC @, ESC t 2 and ESC M 1. The reset has to come first, since it
    // would undo the code table and the font chosen before it. fromHex skips the blanks.
    EXPECT_TRUE(ticket.startsWith(QByteArray::fromHex("1b40 1b7402 1b4d01"))) << ticket.left(8).toHex(' ').toStdString();

    struct Case {
        const char* name;
        // An empty value means that this side is not checked. Giving both sides pins a length: 42
        // dashes with their line end are present and 43 dashes are not.
        QByteArray present;
        QByteArray absent;
    } cases[] = {
        {"a 13-character name prints its first 12", bytes("ABCDEFGHIJKL"), bytes("ABCDEFGHIJKLM")},
        {"a 12-character name prints whole", bytes("abcdefghijkl"), {}},
        {"a quantity of 1.5", bytes("1.50"), {}},
        {"amounts are grouped with plain spaces", bytes("18 750"), bytes("18750")},
        {"the total row", bytes("Total:"), {}},
        {"\"é\" is CP850's 82", bytes("Caf\x82"), bytes("Caf\xe9")},
        {"the header's telephone, then one empty line", bytes("Tel: 90 00 00 01\n\n"), {}},
        {"the ticket number", bytes("No Ticket: R-2026-0042"), {}},
        {"the date in French with the 24-hour time", bytes("Vendu le: 16/12/2026 10:05\n\n"), {}},
        {"the rule of 42 dashes", QByteArray(42, '-') + '\n', QByteArray(43, '-')},
        {"no currency", {}, bytes("FCFA")},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.present.isEmpty() || ticket.contains(c.present)) << c.name;
        // The test for emptiness is needed here: an empty byte array is contained in every ticket,
        // so a case without an absent text would fail.
        EXPECT_TRUE(c.absent.isEmpty() || !ticket.contains(c.absent)) << c.name;
    }
    // The bottom feed lies between the last total row and the cut.
    EXPECT_TRUE(ticket.endsWith(bytes("2 500\n\n\x1d\x56\x01"))) << ticket.right(12).toHex(' ').toStdString();
    SaleReportTicketSettings noFeed = base;
    // The first line feed ends the total row itself, so n feed lines give n + 1 line feeds before
    // the cut: one for 0, two for the default and four for 3.
    noFeed.bottomFeedLines = 0;
    EXPECT_TRUE(saleReportTicketBytes(sale, noFeed).endsWith(bytes("2 500\n\x1d\x56\x01")));
    SaleReportTicketSettings feed3 = base;
    feed3.bottomFeedLines = 3;
    EXPECT_TRUE(saleReportTicketBytes(sale, feed3).endsWith(bytes("2 500\n\n\n\n\x1d\x56\x01")));

    // A unit price too wide for its narrow column grouped is printed without its blanks, never
    // over the quantity; the wider amount column keeps them.
    SaleHistoryModel large = reportSale();
    // With a quantity of 1 the unit price and the amount are the same number, so both spellings
    // must appear on one line: 7 characters in the narrow column and 9 in the wide one.
    large.salesProducts = {product(QStringLiteral("Moto"), 1, 1250000)};
    const QByteArray wide = saleReportTicketBytes(large, base);
    EXPECT_TRUE(wide.contains(bytes("1250000"))) << "the unit price";
    EXPECT_TRUE(wide.contains(bytes("1 250 000"))) << "the line's amount";

    // Without a telephone, the address is followed directly by the ticket number.
    SaleReportTicketSettings noPhone = base;
    noPhone.telephone.clear();
    const QByteArray plain = saleReportTicketBytes(sale, noPhone);
    EXPECT_FALSE(plain.contains("Tel: "));
    // Only the part before the ticket number is examined, because empty lines are expected further
    // down.
    const QByteArray header = plain.left(plain.indexOf("No Ticket"));
    EXPECT_FALSE(header.contains("\n\n")) << header.toHex(' ').toStdString();

    // English texts and the table's own ESC t number.
    SaleReportTicketSettings english = base;
    english.french = false;
    // 16 is 10 in hexadecimal, which is the byte expected after ESC t. The language changes the
    // order of the date as well as the words: 16/12 becomes 12/16.
    english.codeTableNumber = 16;
    const QByteArray en = saleReportTicketBytes(sale, english);
    EXPECT_TRUE(en.startsWith(QByteArray::fromHex("1b40 1b7410 1b4d01")));
    for (const char* text : {"Ticket no: R-2026-0042", "Sold on: 12/16/2026 10:05", "PRODUCTS", "Remaing to pay:"})
        EXPECT_TRUE(en.contains(text)) << text;
}

// ---- the document ---------------------------------------------------------------------------------

TEST(SaleReportDocumentTest, TheDocumentOnItsSheetInItsOrder)
{
    SaleHistoryModel sale = reportSale();
    // The fraction is rounded up, not to the nearest unit: 1 234 567.2 is printed as 1 234 568.
    sale.totalAmount = 1234567.2;
    const QByteArray a4 = renderPdf(SaleReportDocument(sale, QStringLiteral("fr"), SaleReportSheet::a4), QStringLiteral("a4"));
    EXPECT_EQ(sheetOf(a4), "A4 595.28 x 841.89");
    pdf_tools::writePreview(a4, QStringLiteral("sale-report-a4"));
    // The comparison with an empty string passes when the pieces are all found in the order
    // listed, which fixes the layout from the heading down to the payment's date.
    EXPECT_EQ(pdf_tools::outOfOrder(pdf_tools::text(a4),
                                    {"Détails de la vente - Ref: R-2026-0042", "Date : 16/12/2026 10:05", "Statut: Validé",
                                     "Total: 1 234 568 FCFA", "Payé: 10 000 FCFA", "Reste a payer: 2 500 FCFA", "Produits (3)",
                                     "Produit Qté P.U. Total", "Riz parfumé 5kg 2 5 000 10 000", "Huile 1.50 1 000 1 500",
                                     "Paiements (1)", "Cash 10 000 FCFA", "16/12/2026 10:06"}),
              "");

    // A5, in English, a gift without payments: the document ends with the product table.
    sale.beneficiaryTransactions.clear();
    // The gift mark is expected after the amounts and before the product table.
    sale.isGift = true;
    const QByteArray a5 = renderPdf(SaleReportDocument(sale, QStringLiteral("en"), SaleReportSheet::a5), QStringLiteral("a5"));
    EXPECT_EQ(sheetOf(a5), "A5 419.53 x 595.28");
    pdf_tools::writePreview(a5, QStringLiteral("sale-report-a5"));
    const QString text = pdf_tools::text(a5);
    // The amount labels follow the language, while the heading and the section titles are expected
    // in French here too. The gift line has a price of 0 and still gets its row.
    EXPECT_EQ(pdf_tools::outOfOrder(text, {"Détails de la vente - Ref:", "R-2026-0042", "Remaing to pay:", "2 500 FCFA", "Cadeau",
                                           "Produits (3)", "Savon 1 0 0"}),
              "");
    EXPECT_FALSE(text.contains(QStringLiteral("Paiements")));
}

// ---- the screen ---------------------------------------------------------------------------------

class SaleReportDetailScreenTest : public BackendTest {
protected:
    // The two queues are started once and shared by all tests of the suite, so a test must take
    // its own job from a device before the next one prints.
    static void SetUpTestSuite()
    {
        s_queues = new TicketAndOfficeQueues;
        s_queues->start(kTicketQueue, kOfficeQueue);
    }
    static void TearDownTestSuite() { delete s_queues; }

    void SetUp() override
    {
        BackendTest::SetUp();
        // The time source, the session and the document printer are global to the process, so
        // whatever is set here or in a test has to be undone in TearDown.
        setNowSource([] { return kNow; });
        SignedInSession::instance().replace(session(kAllRights));
        // Stored before the root is built, so that the widgets come up in this language; the
        // screenshot test likewise builds a new root after each change.
        QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QStringLiteral("fr"))); // the texts checked are French
        root = makeAppRoot(network);
    }
    void TearDown() override
    {
        // The widgets go first, while the time source, the session and the backend they may still
        // use are in place.
        root.reset();
        setNowSource({});
        SaleReportDetailScreen::documentPrinter().reset();
        SignedInSession::instance().replace(std::nullopt);
        BackendTest::TearDown();
    }

    SaleReportDetailScreen* open(const SaleHistoryModel& sale)
    {
        auto* screen = new SaleReportDetailScreen(sale);
        // Drops the result of a page opened earlier in the same test, which would otherwise be
        // taken for this page's.
        result.reset();
        // The coroutine ends only when the page closes, so it is left running while the test works
        // on the page; it then fills in the result.
        unawaited(awaitPageResult(&root->navigator(), screen, &result, m_resultOwner));
        QTest::qWait(20);
        return screen;
    }
    QString snackText() const
    {
        // With no message shown, or one of another type, the cast gives null and the text is
        // empty, which the tests read as "no message".
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        return bar ? bar->text() : QString();
    }
    int cancelCalls() const
    {
        return int(std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [](const RecordedRequest& r) { return r.address.startsWith(kCancelAddress); }));
    }
    void requireCups()
    {
        if (s_queues->isCupsMissing())
            GTEST_SKIP() << "cupsd is not installed (scripts/setup.sh installs it)";
        ASSERT_TRUE(s_queues->isReady()) << s_queues->error().toStdString();
    }
    // Presses print and waits for the message.
    QString printAndWait(SaleReportDetailScreen* screen)
    {
        child<QToolButton>(screen, "saleReportPrintButton")->click();
        // A message that is already on show ends the wait at once, so callers must remove the
        // previous one before printing again. After 20 seconds without a message the empty text is
        // returned and the caller's comparison fails.
        waitUntil([&] { return !snackText().isEmpty(); }, 20000);
        return snackText();
    }

    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
    // Empty as long as the page is open, so has_value() also tells whether the page has closed.
    std::optional<QVariant> result;
    // Only the lifetime of this object counts, not its value. Being declared after the result, it
    // is destroyed before it.
    std::shared_ptr<const void> m_resultOwner = std::make_shared<int>(0); // results of pages closed later are dropped
    static inline TicketAndOfficeQueues* s_queues = nullptr;
};

TEST_F(SaleReportDetailScreenTest, ShowsTheSaleAsTheReportGaveIt)
{
    SaleHistoryModel sale = reportSale();
    // Amounts are rounded up on the screen as well: 999.01 is shown as 1 000.
    sale.totalAmount = 999.01;
    // A line that is both a gift and cancelled is still listed and counted, and it carries both
    // marks.
    sale.salesProducts.push_back(product(QStringLiteral("Eau"), 0.5, 200, true, true));
    // The empty method makes the title fall back on the type name, but the icon is chosen from the
    // method alone and becomes the general one.
    sale.beneficiaryTransactions.push_back(payment(QString(), 500, QStringLiteral("Virement")));
    SaleReportDetailScreen* screen = open(sale);

    EXPECT_EQ(labelText(screen, "saleReportDetailReference"), QStringLiteral("Ref: R-2026-0042"));
    EXPECT_EQ(labelText(screen, "saleReportDetailDate"), QStringLiteral("Date : 16/12/2026 10:05"));
    EXPECT_EQ(labelText(screen, "saleReportDetailTotal"), QStringLiteral("1") + kNarrow + QStringLiteral("000 FCFA"));
    EXPECT_EQ(labelText(screen, "saleReportDetailPaid"), QStringLiteral("10") + kNarrow + QStringLiteral("000 FCFA"));
    // Green stands for a validated sale; the amount still due, 2 500, is red because it is above
    // zero.
    EXPECT_EQ(child<QLabel>(screen, "saleReportDetailStatus")->palette().color(QPalette::WindowText).name(), QStringLiteral("#2e7d32"));
    EXPECT_EQ(child<QLabel>(screen, "saleReportDetailRemaining")->palette().color(QPalette::WindowText).name(), QStringLiteral("#d32f2f"));

    const QAbstractItemModel* lines = child<QTableView>(screen, "saleReportDetailProducts")->model();
    ASSERT_EQ(lines->rowCount(), 4);
    EXPECT_EQ(labelText(screen, "saleReportDetailProductsTitle"), QStringLiteral("Produits (4)"));
    // A whole quantity is shown without decimals and any other with two: 2 stays "2" and 0.5
    // becomes "0.50".
    EXPECT_EQ(lines->index(0, 1).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(lines->index(3, 1).data().toString(), QStringLiteral("0.50"));
    EXPECT_EQ(lines->index(0, 3).data().toString(), QStringLiteral("10") + kNarrow + QStringLiteral("000"));
    // The first user role carries the marks drawn with the product's name, gift before cancelled.
    EXPECT_EQ(lines->index(2, 0).data(Qt::UserRole + 1).toStringList(), QStringList{QStringLiteral("(Cadeau)")});
    EXPECT_EQ(lines->index(3, 0).data(Qt::UserRole + 1).toStringList(),
              (QStringList{QStringLiteral("(Cadeau)"), QStringLiteral("(Annulé)")}));

    const QAbstractItemModel* payments = child<QListView>(screen, "saleReportDetailPayments")->model();
    ASSERT_EQ(payments->rowCount(), 2);
    EXPECT_EQ(payments->index(1, 0).data().toString(), QStringLiteral("Virement"));
    // For payments, the second user role gives the icon's name and the third the lines of detail
    // below the title.
    EXPECT_EQ(payments->index(1, 0).data(Qt::UserRole + 2).toString(), QStringLiteral("payment"));
    EXPECT_EQ(payments->index(0, 0).data(Qt::UserRole + 3).toStringList(),
              (QStringList{QStringLiteral("Ref: PAY-1"), QStringLiteral("16/12/2026 10:06"), QStringLiteral("Statut: Validé")}));
    EXPECT_NE(child(screen, "saleReportCancelButton"), nullptr);

    // The match ignores case, accepts "Mobile Money" with or without its space and knows the card
    // in French and English. An unknown or empty method gets the general icon.
    for (const auto& [method, icon] : {std::pair{"cash", "banknotes"}, std::pair{"CASH", "banknotes"}, std::pair{"Mobile Money", "phone"},
                                       std::pair{"mOBILEmONEY", "phone"}, std::pair{"Carte", "card"}, std::pair{"card", "card"},
                                       std::pair{"", "payment"}, std::pair{"Chèque", "payment"}})
        EXPECT_EQ(SaleReportDetailScreen::paymentIconName(QString::fromUtf8(method)), QString::fromLatin1(icon)) << method;
}

TEST_F(SaleReportDetailScreenTest, SectionsCancelButtonAndColoursFollowTheSale)
{
    struct Case {
        const char* name;
        const char* statusCode;
        // The fields up to the rights describe the sale and the session; those after them are what
        // the screen must show.
        bool lines, payments;
        double remaining;
        QStringList rights;
        bool products, paymentsShown, cancel;
        const char* statusColour;
        const char* remainingColour;
    } cases[] = {
        {"validated", "01", true, true, 0, kAllRights, true, true, true, "#2e7d32", "#2e7d32"},
        {"no lines", "01", false, true, -5, kAllRights, false, true, true, "#2e7d32", "#2e7d32"},
        {"no payments", "01", true, false, 100, kAllRights, true, false, false, "#2e7d32", "#d32f2f"},
        {"cancelled", "02", true, true, 0, kAllRights, true, true, false, "#d32f2f", "#2e7d32"},
        {"offline", "OFFLINE", true, true, 0, kAllRights, true, true, false, "#d32f2f", "#2e7d32"},
        {"no right to cancel", "01", true, true, 0, {}, true, true, false, "#2e7d32", "#2e7d32"},
    };
    for (const Case& c : cases) {
        // The session is replaced before the screen is opened, since the rights decide whether the
        // cancel button is created.
        SignedInSession::instance().replace(session(c.rights));
        SaleHistoryModel sale = reportSale();
        // Only the code changes and the status text stays the same, so a red status proves that
        // the colour follows the code. Cancelling needs code 01, at least one payment and the
        // right; missing product lines do not prevent it.
        sale.statusCode = QString::fromLatin1(c.statusCode);
        // Zero and a negative rest such as -5 are green; only a positive one is red.
        sale.remainingAmount = c.remaining;
        if (!c.lines)
            sale.salesProducts.clear();
        if (!c.payments)
            sale.beneficiaryTransactions.clear();
        SaleReportDetailScreen* screen = open(sale);
        EXPECT_EQ(child(screen, "saleReportDetailProducts") != nullptr, c.products) << c.name;
        EXPECT_EQ(child(screen, "saleReportDetailProductsTitle") != nullptr, c.products) << c.name;
        EXPECT_EQ(child(screen, "saleReportDetailPayments") != nullptr, c.paymentsShown) << c.name;
        EXPECT_EQ(child(screen, "saleReportCancelButton") != nullptr, c.cancel) << c.name;
        EXPECT_EQ(child<QLabel>(screen, "saleReportDetailStatus")->palette().color(QPalette::WindowText).name(),
                  QString::fromLatin1(c.statusColour)) << c.name;
        EXPECT_EQ(child<QLabel>(screen, "saleReportDetailRemaining")->palette().color(QPalette::WindowText).name(),
                  QString::fromLatin1(c.remainingColour)) << c.name;
        // Each page is closed before the next case so that the pages do not pile up in the
        // navigator.
        root->navigator().popRoute(screen);
        QTest::qWait(10);
    }
}

TEST_F(SaleReportDetailScreenTest, CancellationAsksAReasonSendsOnceWithTheTicketAndClosesWithTrue)
{
    // The delay leaves a window in which the running cancellation, the disabled button and the
    // second press can be observed.
    backend->on("POST", kCancelAddress).reply(200, R"({"isSuccess":true,"message":"Vente annulée avec succès"})").after(300ms);
    SaleHistoryModel sale = reportSale();
    // Without a reference, the request has to carry the ticket reference, T-0042.
    sale.reference.clear();
    backend->on("GET", QStringLiteral("https://tg.merchant-backend.test/api/TransactionsDays/GetSaleTransaction/S-9")).reply(200, rec::dumpUtf8(sale.toMap()));
    SaleReportDetailScreen* screen = open(sale);
    child<QPushButton>(screen, "saleReportCancelButton")->click();
    // The dialog is looked up from the root because it need not be a child of the screen.
    ASSERT_TRUE(waitUntil([&] { return root->findChild<QPlainTextEdit*>(QStringLiteral("cancelSaleReason")) != nullptr; }));
    // A reason made of blanks counts as missing: the dialog stays open with an error and nothing
    // is sent.
    root->findChild<QPlainTextEdit*>(QStringLiteral("cancelSaleReason"))->setPlainText(QStringLiteral("   "));
    root->findChild<QPushButton*>(QStringLiteral("cancelSaleYes"))->click();
    QTest::qWait(50);
    auto* error = root->findChild<QLabel*>(QStringLiteral("cancelSaleReasonError"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), QStringLiteral("Champ requis"));
    EXPECT_EQ(cancelCalls(), 0);

    // The outer blanks must be gone in the request, which is checked below.
    root->findChild<QPlainTextEdit*>(QStringLiteral("cancelSaleReason"))->setPlainText(QStringLiteral(" Doublon "));
    root->findChild<QPushButton*>(QStringLiteral("cancelSaleYes"))->click();
    ASSERT_TRUE(waitUntil([&] { return screen->isCancelling(); }));
    EXPECT_FALSE(child<QPushButton>(screen, "saleReportCancelButton")->isEnabled());
    unawaited(screen->_cancelSale()); // a second press while the request runs starts nothing
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(*result, QVariant(true));
    EXPECT_EQ(cancelCalls(), 1);
    const rec::Json body = lastRequestTo(*backend, "POST", kCancelAddress).json();
    EXPECT_EQ(body["SaleId"], "S-9");
    EXPECT_EQ(body["SaleReference"], "T-0042");
    EXPECT_EQ(body["Reason"], "Doublon");
    EXPECT_EQ(snackText(), QStringLiteral("Vente annulée avec succès"));
}

// A cancellation whose reply was lost holds Cancel while it is checked; found later by the
// background look-up, the page shows the sale cancelled.
TEST_F(SaleReportDetailScreenTest, ACancellationFoundLaterShowsTheSaleCancelled)
{
    HttpTransport::defaultTimeLimit = 300ms;
    // The request arrives but its connection closes without a reply, so the app cannot tell
    // whether the sale was cancelled.
    backend->on("POST", kCancelAddress).closeWithoutAnswer();
    const SaleHistoryModel sale = reportSale();
    // Shared with the reply function, which the backend keeps after this test body and its locals
    // have ended.
    auto stored = std::make_shared<bool>(false);
    backend->on("GET", QStringLiteral("https://tg.merchant-backend.test/api/TransactionsDays/GetSaleTransaction/S-9")).answerWith([sale, stored](const RecordedRequest&) {
        SaleHistoryModel now = sale;
        // Until the flag is set, the backend reports the sale as still validated, so a look-up
        // cannot confirm the cancellation.
        if (*stored)
            now.statusCode = QStringLiteral("02");
        return Route().reply(200, rec::dumpUtf8(now.toMap()));
    });
    SaleReportDetailScreen* screen = open(sale);
    child<QPushButton>(screen, "saleReportCancelButton")->click();
    ASSERT_TRUE(waitUntil([&] { return root->findChild<QPlainTextEdit*>(QStringLiteral("cancelSaleReason")) != nullptr; }));
    root->findChild<QPlainTextEdit*>(QStringLiteral("cancelSaleReason"))->setPlainText(QStringLiteral("Doublon"));
    root->findChild<QPushButton*>(QStringLiteral("cancelSaleYes"))->click();
    ASSERT_TRUE(waitUntil([&] { return snackText().contains(QStringLiteral("vérification")); }, 10000)) << snackText().toStdString();
    // The doubtful write is recorded under a target made from the sale's id; its own id is needed
    // below to check it.
    const std::optional<UnsettledWrite> write = UnsettledWrites::instance().on(SaleCancellationWrite::target(QStringLiteral("S-9")));
    ASSERT_TRUE(write);
    ASSERT_TRUE(waitUntil([&] {
        // The button is looked up again at each try, since the screen may remove or replace it
        // while the test waits.
        auto* cancel = child<QPushButton>(screen, "saleReportCancelButton");
        return cancel && !cancel->isEnabled();
    }));
    // The page must stay open as long as the outcome is unknown.
    EXPECT_FALSE(result.has_value());

    *stored = true;
    // Runs the check directly instead of waiting for the background look-up to come round.
    QCoro::waitFor(UnsettledWriteChecker::instance().checkNow(write->id));
    ASSERT_TRUE(waitUntil([&] { return screen->sale().statusCode == QLatin1String("02"); }));
    EXPECT_TRUE(waitUntil([&] { return child<QPushButton>(screen, "saleReportCancelButton") == nullptr; }));
    EXPECT_EQ(snackText(), QStringLiteral("L'annulation de la vente a bien été enregistrée."));
    // The check only reads the sale; the cancellation is not sent a second time.
    EXPECT_EQ(cancelCalls(), 1);
}

TEST_F(SaleReportDetailScreenTest, PrintingWithoutAPrinterOrOnAnUnknownOneSaysSo)
{
    SaleReportDetailScreen* screen = open(reportSale());
    // No preferred printer has been stored yet, so printing ends with the hint on where to set
    // one.
    EXPECT_EQ(printAndWait(screen), QStringLiteral("Aucune imprimante configuree. Configurez-la dans Compte > Impression."));

    auto printers = std::make_shared<FakeDocumentPrinter>();
    // The printer is held in a static slot of the screen class, so the fake replaces the real one
    // for every screen until TearDown empties it.
    SaleReportDetailScreen::documentPrinter() = printers;
    QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(QStringLiteral("HP LaserJet Absent")));
    // The previous message has to go first, or printAndWait would return it without waiting for
    // the new one.
    root->navigator().messages().removeCurrentSnackBar();
    EXPECT_EQ(printAndWait(screen), QStringLiteral("Imprimante introuvable: HP LaserJet Absent"));

    // The printing service refuses the document.
    QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(QStringLiteral("HP LaserJet")));
    // The service's own reason is not passed on to the user, who sees only the general message.
    printers->failure = QStringLiteral("the printer HP LaserJet reported an error");
    root->navigator().messages().removeCurrentSnackBar();
    EXPECT_EQ(printAndWait(screen), QStringLiteral("Erreur d'impression"));
}

TEST_F(SaleReportDetailScreenTest, TheTicketReachesTheRawQueueUnchanged)
{
    requireCups();
    QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(kTicketQueue));
    // Differs from the default of one line, so the comparison below also proves that the stored
    // setting is used.
    QCoro::waitFor(LocalStorage(StorageKeys::bluetoothTicketBottomFeedLines).setData(qlonglong(2)));
    SaleReportDetailScreen* screen = open(reportSale());
    child<QToolButton>(screen, "saleReportPrintButton")->click();
    const QByteArray job = receiveOneJob(s_queues->ticketDevice());
    SaleReportTicketSettings settings = ticketSettings();
    // The session's address is longer than the one in ticketSettings(); the name and the telephone
    // are the same in both.
    settings.address = QStringLiteral("Rue 12, Lomé");
    settings.bottomFeedLines = 2;
    // The job must equal the ticket byte for byte, so a spooler that converted or completed it
    // would be noticed. Hexadecimal text keeps a difference readable.
    EXPECT_EQ(job.toHex(' ').toStdString(), saleReportTicketBytes(reportSale(), settings).toHex(' ').toStdString());
    // A successful print shows no message.
    EXPECT_EQ(snackText(), QString());

    // A queue the spooler does not know refuses the job.
    QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(QStringLiteral("pos-removed")));
    EXPECT_EQ(printAndWait(screen), QStringLiteral("Erreur d'impression"));
}

TEST_F(SaleReportDetailScreenTest, TheDocumentReachesTheOfficeQueueOnItsSheet)
{
    requireCups();
    QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(kOfficeQueue));
    // The mode must be the document one for this queue, otherwise raw ticket bytes would be sent
    // instead of a PDF.
    ASSERT_EQ(QCoro::waitFor(WindowsRawPrinterService::getPrinterMode()), QStringLiteral("a4"));
    // A paper size other than the two supported sheets, such as "letter", is printed on A4.
    for (const auto& [paper, sheet] : {std::pair{"a5", "A5 419.53 x 595.28"}, std::pair{"a4", "A4 595.28 x 841.89"},
                                       std::pair{"letter", "A4 595.28 x 841.89"}}) {
        QCoro::waitFor(LocalStorage(StorageKeys::winA4PaperSize).setData(QString::fromLatin1(paper)));
        SaleReportDetailScreen* screen = open(reportSale());
        child<QToolButton>(screen, "saleReportPrintButton")->click();
        const QByteArray job = receiveOneJob(s_queues->officeDevice());
        // The signature shows that the job arrived as a PDF; without it the size and text checks
        // below would have nothing to read.
        ASSERT_TRUE(job.startsWith("%PDF")) << paper << job.left(64).toStdString();
        EXPECT_EQ(sheetOf(job), sheet) << paper;
        EXPECT_EQ(pdf_tools::outOfOrder(pdf_tools::text(job), {"Détails de la vente - Ref:", "R-2026-0042", "Statut: Validé",
                                                               "Total: 12 500", "Produits (3)", "Paiements (1)"}),
                  "")
            << paper;
        if (QLatin1String(paper) == QLatin1String("a5"))
            pdf_tools::writePreview(job, QStringLiteral("sale-report-through-cups-a5"));
        root->navigator().popRoute(screen);
    }
}

TEST_F(SaleReportDetailScreenTest, TheSellerReportOpensThisScreen)
{
    // The page is never handed to a navigator, so the test owns it and deletes it.
    QWidget* page = SaleReportDetailRoute::create(reportSale());
    EXPECT_NE(qobject_cast<SaleReportDetailScreen*>(page), nullptr);
    delete page;
}

TEST_F(SaleReportDetailScreenTest, Screenshots)
{
    SaleHistoryModel gift = reportSale();
    gift.isGift = true;
    // A long name with a fraction and both marks puts the most text into one row of the picture.
    gift.salesProducts.push_back(product(QStringLiteral("Bouteille d'eau minérale naturelle 1,5 L"), 0.5, 350, true, true));
    gift.beneficiaryTransactions.push_back(payment(QStringLiteral("Mobile Money"), 2500));
    SaleHistoryModel cancelled = reportSale();
    // The code and the text are separate fields, so both are set to make the colour and the words
    // agree.
    cancelled.statusCode = QStringLiteral("02");
    cancelled.status = QStringLiteral("Annulée");
    cancelled.remainingAmount = 0;
    for (const char* language : {"fr", "en"}) {
        QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QString::fromLatin1(language)));
        // The new root is complete before the assignment destroys the old one together with its
        // pages.
        root = makeAppRoot(network);
        for (const auto& [name, sale] : {std::pair{"credit_gift", gift}, std::pair{"cancelled", cancelled}}) {
            open(sale);
            QTest::qWait(50);
            // Two sales in two languages give four names, from sale_report_detail_credit_gift_fr
            // to sale_report_detail_cancelled_en.
            saveScreenshots(*root, QStringLiteral("sale_report_detail_%1_%2").arg(QString::fromLatin1(name), QString::fromLatin1(language)));
        }
    }
}
