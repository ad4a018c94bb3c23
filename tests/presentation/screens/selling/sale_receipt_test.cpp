// The receipt of a sale as the selling screen builds it, who may print it, and the print of a
// validated mobile-money sale reaching a serial ticket printer once however often it is asked.
#include "app/presentation/screens/selling/receipt_ticket_builder.h"
#include "app/presentation/screens/selling/sale_receipt_printer.h"

#include "app/config/app_localizations.h"
#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/services/printing/capability_profile.h"
#include "app/services/printing/escpos_receipt_layout.h"
#include "app/services/printing/receipt_print_service.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/utils/globals.h"
#include "app/utils/typed_amount.h"

#include "support/socat_pty_pair.h"
#include "support/temp_store.h"
#include "app/data/signed_in_session.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace {

// The name goes through fromUtf8 because the tests use accented French names. Leaving out
// promoPrice keeps it unset, so the line sells at price; when given, it is the unit price the
// receipt must show.
SaleProduct line(const char* id, const char* name, double quantity, double price,
                 std::optional<double> promoPrice = std::nullopt)
{
    SaleProduct product;
    product.productId = QString::fromUtf8(id);
    product.name = QString::fromUtf8(name);
    product.quantity = quantity;
    product.productAmount = price;
    product.promoPrice = promoPrice;
    return product;
}

// A cash sale of 7 500: three bags of rice at 2 500.
ReceiptSaleValues riceSale(const char* amountHanded)
{
    // The request's amount, its one line (3 x 2500) and both totals agree on 7500. A test that
    // changes one of them therefore sees only the effect of that change.
    CreateTransactionModel request;
    request.amount = 7500;
    request.salesProducts = {line("P-1", "Riz 1kg", 3, 2500)};
    ReceiptSaleValues sale;
    sale.pendingSaleRequest = request;
    // The amount handed over is kept as typed text. An empty string means nothing was typed, and
    // the receipt then takes the request's amount as received.
    sale.amountGiven = TypedAmount::value(QString::fromUtf8(amountHanded));
    sale.saleTotal = 7500;
    sale.saleTotalRounded = 7500;
    return sale;
}

// The reference and date that come back with the sale. The date carries no offset, so the receipt
// is expected to read it as local time.
ReceiptPrintArgs answerArgs()
{
    ReceiptPrintArgs args;
    args.answer.reference = QStringLiteral("48151623");
    args.answer.transactionDate = QStringLiteral("2026-03-01T14:05:00");
    return args;
}

ResultModel session(std::optional<QString> role, bool cashierMode, std::optional<QStringList> permissions)
{
    ResultModel s;
    s.isSuccess = true;
    s.firstName = QStringLiteral("Awa");
    s.tpeRole = role;
    s.isCashierMode = cashierMode;
    // An absent list differs from an empty one: a null permissions pointer means none were set,
    // while an empty list grants nothing. The access table below uses both, a seller with no list
    // who may print and a manager with an empty list who may not.
    if (permissions)
        s.permissions = std::make_shared<const QStringList>(*permissions);
    return s;
}

class SaleReceiptTest : public TempStoreTest {
protected:
    // SignedInSession is shared by the whole process, so a user left signed in would decide the
    // print rights and receipt marks of the next test.
    void TearDown() override
    {
        SignedInSession::instance().replace(std::nullopt);
        TempStoreTest::TearDown();
    }
};

} // namespace

TEST_F(SaleReceiptTest, AmountsHandedOverGiveReceivedRemainingAndChange)
{
    // The received amount is what was handed over, not capped at the total: 10000 against 7500
    // shows 10000 received and 2500 change, while 5000 leaves 2500 to pay and no change.
    const struct {
        const char* handed;
        double received, remaining, change;
    } cases[] = {
        {"10000", 10000, 0, 2500},
        {"5000", 5000, 2500, 0},
        {"", 7500, 0, 0}, // nothing typed: the request's amount
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handed);
        const ReceiptTicketData data = buildReceiptTicketData(riceSale(c.handed), answerArgs(), "merci");
        EXPECT_EQ(data.total, 7500);
        EXPECT_EQ(data.amountReceived, c.received);
        EXPECT_EQ(data.remainingAmount, c.remaining);
        EXPECT_EQ(data.changeAmount(), c.change);
        EXPECT_EQ(data.saleReference, QStringLiteral("48151623"));
        EXPECT_EQ(data.date, QDateTime(QDate(2026, 3, 1), QTime(14, 5)));
    }
}

TEST_F(SaleReceiptTest, TaxesPrintOnlyWhenTheTotalExceedsTheLinesByHalfAFrancOrMore)
{
    // Taxes are the total minus the sum of the lines, here 7500. A gap of 0.4 counts as rounding
    // and gives 0, while exactly 0.5 already prints, unrounded. 7500.5 is exact in binary, so the
    // limit case does not depend on floating-point error.
    const struct {
        double total;
        double taxes;
    } cases[] = {{7500.4, 0}, {7500.5, 0.5}, {8850, 1350}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        ReceiptSaleValues sale = riceSale("9000");
        sale.saleTotal = c.total;
        const ReceiptTicketData data = buildReceiptTicketData(sale, answerArgs(), "");
        EXPECT_EQ(data.subtotal, 7500);
        EXPECT_DOUBLE_EQ(data.taxes, c.taxes);
    }
    // The same gap of 1350 that gives taxes on a sale gives none on a proforma.
    ReceiptPrintArgs proforma = answerArgs();
    proforma.isProforma = true;
    ReceiptSaleValues sale = riceSale("");
    sale.saleTotal = 8850;
    sale.saleTotalRounded = 8850;
    EXPECT_EQ(buildReceiptTicketData(sale, proforma, "").taxes, 0);
}

TEST_F(SaleReceiptTest, PackageLinesListTheirProductsTimesThePackagesSold)
{
    ReceiptSaleValues sale = riceSale("");
    // Line ids tie a line to its contents: PK-1 and SP-1 match the keys inserted in the two maps
    // below. P-2 is in neither, so it must get no children.
    sale.pendingSaleRequest->salesProducts = {line("PK-1", "Pack petit-déjeuner", 2, 3000),
                                              line("SP-1", "Forfait lavage", 1, 5000),
                                              line("P-2", "Jus", 2, 600, 500)};
    PackageDetails package;
    PackageProductView bread;
    bread.name = QStringLiteral("Pain");
    bread.quantity = 3;
    package.contents = {bread};
    sale.cartPackageDetails.insert(QStringLiteral("PK-1"), package);
    ServicePackageDetails services;
    ServicePackageProductView wash;
    wash.name = QStringLiteral("Lavage");
    wash.totalConsumptions = 4;
    services.contents = {wash};
    sale.cartServicePackageDetails.insert(QStringLiteral("SP-1"), services);

    const ReceiptTicketData data = buildReceiptTicketData(sale, answerArgs(), "");

    // The size check is an ASSERT because the indexing that follows would read out of bounds on a
    // shorter list.
    ASSERT_EQ(data.lines.size(), 3u);
    // 3 loaves per package times 2 packages sold gives 6. The service line sells one package, so
    // its 4 consumptions stay 4.
    EXPECT_EQ(data.lines[0].children, (std::vector<ReceiptPackageChild>{{"Pain", 6}}));
    EXPECT_EQ(data.lines[1].children, (std::vector<ReceiptPackageChild>{{"Lavage", 4}}));
    EXPECT_TRUE(data.lines[2].children.empty());
    EXPECT_EQ(data.lines[2].unitPrice, 500); // the promotional price
}

TEST_F(SaleReceiptTest, LinesComeFromTheSaleDetailWhenTheRequestHasNone)
{
    ReceiptSaleValues sale = riceSale("");
    // With no request there are no lines to take, so lines and amounts must come from the detail
    // in the answer, even though the sale still says 7500.
    sale.pendingSaleRequest.reset();
    ReceiptPrintArgs args = answerArgs();
    SaleHistoryModel detail;
    SoldProductModel sold;
    sold.productName = QStringLiteral("Huile");
    sold.quantity = 2;
    sold.sellingprice = 1000;
    detail.salesProducts = {sold};
    detail.totalAmount = 2000;
    detail.remainingAmount = 500;
    CustomerModel customer;
    // The spaces around the first name must be trimmed before it is joined to the name, or the
    // receipt would show stray gaps.
    customer.firstname = QStringLiteral(" Kossi ");
    customer.name = QStringLiteral("Mensah");
    detail.customer = customer;
    args.answer.saleHistoryDetail = detail;

    const ReceiptTicketData data = buildReceiptTicketData(sale, args, "");

    ASSERT_EQ(data.lines.size(), 1u);
    EXPECT_EQ(data.lines[0].name, "Huile");
    EXPECT_EQ(data.lines[0].lineTotal(), 2000);
    EXPECT_EQ(data.total, 2000);
    EXPECT_EQ(data.remainingAmount, 500);
    // Nothing was typed and no request is left, so the received amount follows from the detail:
    // 2000 - 500 = 1500.
    EXPECT_EQ(data.amountReceived, 1500);
    EXPECT_EQ(data.customerName, QStringLiteral("Kossi Mensah"));
}

TEST_F(SaleReceiptTest, TheFooterIsTheStoredOneUnlessItIsBlank)
{
    // Nothing has been stored yet at this point, so the built-in footer is expected.
    EXPECT_EQ(QCoro::waitFor(_getReceiptFooterMessage()), "MERCI DE VOTRE FIDÉLITÉ, À BIENTÔT !");
    // The writes are asserted because a failed one would leave the built-in footer in place and
    // let the blank case pass for the wrong reason.
    ASSERT_TRUE(QCoro::waitFor(LocalStorage(StorageKeys::receiptFooter).setData(QStringLiteral("   "))));
    EXPECT_EQ(QCoro::waitFor(_getReceiptFooterMessage()), "MERCI DE VOTRE FIDÉLITÉ, À BIENTÔT !");
    ASSERT_TRUE(QCoro::waitFor(LocalStorage(StorageKeys::receiptFooter).setData(QStringLiteral(" A demain "))));
    // Unlike buildReceiptTicketData, which is handed its footer, this asynchronous builder reads
    // the stored one itself and trims it.
    EXPECT_EQ(QCoro::waitFor(_buildReceiptTicketData(riceSale(""), answerArgs())).footerMessage, "A demain");
}

TEST_F(SaleReceiptTest, WhoMayPrintAndWhichReceiptsAreMarkedNotCashedIn)
{
    const QStringList print{"MOB.Sale.Print"};
    const QStringList both{"MOB.Sale.Print", "MOB.Sale.PrintUncashed"};
    // Being blocked and being marked are separate results. A seller in cashier mode is always
    // marked but blocked only without the uncashed right; a cashier with the same flag is neither,
    // so the flag counts only together with the role.
    const struct {
        const char* name;
        std::optional<ResultModel> user;
        bool blocked;
        bool notCashedIn;
    } cases[] = {
        {"signed out", std::nullopt, true, false},
        {"seller", session("Vendeur", false, std::nullopt), false, false},
        {"seller in cashier mode, print only", session("Vendeur", true, print), true, true},
        {"seller in cashier mode, both rights", session("Vendeur", true, both), false, true},
        {"cashier with the cashier-mode mark", session("Caissier", true, print), false, false},
        {"no print right", session("Manager", false, QStringList{}), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignedInSession::instance().replace(c.user);
        // Declared inside the loop so each case starts empty: a block must tell the refusal
        // exactly once, and an allowed print must tell nothing.
        QStringList told;
        EXPECT_EQ(_blockPrintForCashierModeSeller([&](const QString& text) { told << text; }, "Proforma refusée"),
                  c.blocked);
        EXPECT_EQ(told, c.blocked ? QStringList{"Proforma refusée"} : QStringList{});
        EXPECT_EQ(_isCashierModeSeller(), c.notCashedIn);
        // The builder takes no user argument; the mark comes from the session replaced above.
        EXPECT_EQ(buildReceiptTicketData(riceSale(""), answerArgs(), "").notCashedIn, c.notCashedIn);
    }
}

TEST_F(SaleReceiptTest, ARefusedPrintTellsTheSaleIsRecordedAndPrintsNothing)
{
    // The expected message is French text, so the language is fixed first.
    AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
    // This is the session the access table shows as blocked. The print returns false, and the one
    // message says the sale is recorded.
    SignedInSession::instance().replace(session("Vendeur", true, QStringList{"MOB.Sale.Print"}));
    QWidget screen;
    QStringList told;
    SaleReceiptPrinter printer(ReceiptPrintService::instance(), &screen, [&](const QString& text) { told << text; });
    EXPECT_FALSE(QCoro::waitFor(printer._bluetoothPrintReceipt(riceSale(""), answerArgs())));
    EXPECT_EQ(told, QStringList{"Vente enregistrée."});
}

TEST_F(SaleReceiptTest, AValidatedMobileMoneySalePrintsOnceOnTheSerialPrinter)
{
    AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
    currentDeviceType = DeviceType::generic;
    SignedInSession::instance().replace(session("Vendeur", false, std::nullopt));
    SocatPtyPair wire;
    ASSERT_TRUE(wire.isReady()) << wire.error().toStdString();
    PtyReader ticketPrinter(wire);
    ASSERT_TRUE(ticketPrinter.isOpen());
    // Both a printer name and a serial port are stored; the ticket is expected on the port, whose
    // other end ticketPrinter reads.
    QCoro::waitFor(WindowsRawPrinterService::setPreferredPrinter(QStringLiteral("pos-not-installed")));
    QCoro::waitFor(WindowsRawPrinterService::setPreferredBtComPort(wire.sendEnd()));
    // These 3 feed lines must equal the 3 given to normalizeBluetoothTicketEnding below, or the
    // compared bytes would end differently.
    ASSERT_TRUE(QCoro::waitFor(LocalStorage(StorageKeys::bluetoothTicketBottomFeedLines).setData(qlonglong(3))));

    QWidget screen;
    ReceiptPrintService service(ReceiptPrintService::Parts::system());
    SaleReceiptPrinter printer(service, &screen, {});
    bool notConfigured = false;
    // Two ticks of the 30 s poll find the sale validated while the first print is still going.
    auto first = printer._printReceiptOnMomoPayment("S-9", riceSale(""), answerArgs(), false, [&] { notConfigured = true; });
    // A QCoro task starts running when called, so the first print is already under way here. The
    // second call for the same "S-9" must return false without sending a ticket, and must not
    // report a missing printer.
    auto second = printer._printReceiptOnMomoPayment("S-9", riceSale(""), answerArgs(), false, [&] { notConfigured = true; });
    EXPECT_FALSE(QCoro::waitFor(std::move(second)));
    EXPECT_TRUE(QCoro::waitFor(std::move(first)));
    EXPECT_FALSE(notConfigured);

    const EscPosReceiptLayout layout(QCoro::waitFor(ReceiptLayoutSettings::load()), ReceiptLanguage::french,
                                     CapabilityProfile::loadForReceipts());
    const ReceiptTicketData expected =
        QCoro::waitFor(_buildReceiptTicketData(riceSale(""), answerArgs()));
    // The expected bytes are built from the same stored settings, session and sale as the print,
    // so the user must still be signed in here.
    const QByteArray oneTicket = WindowsRawPrinterService::normalizeBluetoothTicketEnding(
        layout.build(expected, ReceiptMerchant::fromSession(signedInRecord())), false, 3);
    // Everything sent is compared with a single ticket, so a second print would fail as extra
    // bytes. Hex text makes a difference readable.
    EXPECT_EQ(ticketPrinter.takeEverythingSent().toHex(' ').toStdString(), oneTicket.toHex(' ').toStdString());
}
