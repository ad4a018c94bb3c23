/*
 * Drives the write pipeline through a table of rows, one per way of writing, against a simulated
 * backend whose state is a plain Shop. A row's read routes and its write route share that Shop, so
 * a look-up sees exactly what the write stored. Each test first calls start() for a fresh record,
 * checker and pipeline, then registers routes, sends an order and follows the record until the
 * write settles or the merchant is asked. The waits run on the system clock. Several tests pick
 * rows by position, which ties them to the order of kinds().
 */
#include "app/data/writes/write_pipeline.h"

#include "app/data/models/pos/sale_product.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/data/requests/customer_requests.h"
#include "app/data/requests/order_requests.h"
#include "app/data/requests/register_requests.h"
#include "app/data/requests/report_requests.h"
#include "app/data/requests/sale_requests.h"
#include "app/data/requests/ticketing_requests.h"
#include "app/data/requests/http_transport.h"
#include "app/data/requests/order_action_time_limit.h"
#include "app/data/writes/backend_clock.h"
#include "app/data/writes/cart_sale_write.h"
#include "app/data/writes/catalogue_creation_write.h"
#include "app/data/writes/catalogue_update_write.h"
#include "app/data/writes/finance_operation_write.h"
#include "app/data/writes/offline_sale_write.h"
#include "app/data/writes/order_action_look_up.h"
#include "app/data/writes/payout_write.h"
#include "app/data/writes/pos_switch_write.h"
#include "app/data/writes/pending_sale_edit_write.h"
#include "app/data/writes/product_edit_write.h"
#include "app/data/writes/register_writes.h"
#include "app/data/writes/sale_cancellation_write.h"
#include "app/data/writes/sale_payment_look_up.h"
#include "app/data/writes/sellable_switch_write.h"
#include "app/data/writes/service_package_use_write.h"
#include "app/data/writes/stock_supply_write.h"
#include "app/data/writes/terminal_switch_write.h"
#include "app/data/writes/ticket_check_in_write.h"
#include "app/data/writes/ticket_sale_write.h"
#include "app/utils/globals.h"
#include "support/backend_fixture.h"
#include "support/wait_until.h"

#include <QSignalSpy>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <memory>

// Every kind of write through the one pipeline, against a backend that fails in each way a
// backend fails: it records the write after the client gave up, it stores it and answers 500, 502
// or a body that does not read, it dates what it stores with its own clock set behind the till's,
// or it never records it. Whatever happens, the backend holds the write at most once, the record
// settles it as the backend holds it (or leaves it to the merchant), and nothing is sent twice.
//
// A kind added to the pipeline is tested by adding its row to kinds().

using namespace std::chrono_literals;
using rec::Json;

namespace {

// Prefix of each address in kinds(). Rows append their route straight to it, so the final slash
// has to stay, and its host is the one the unreachable-backend test refuses connections to.
const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");

// A cart line, as the cart writes it.
Json cartLine()
{
    // Two units at 600 make the 1200 that the sale rows send as their total. Changing a number
    // here means changing reportedLine() and those totals with it.
    return Json{{"Productid", "P-1"}, {"Quantity", 2}, {"ProductAmount", 600}};
}

// The same line, as the sales report lists it.
Json reportedLine()
{
    // The keys are spelled differently from the cart's (productId against Productid), so comparing
    // the raw JSON of a sent line with a reported one would never match.
    return Json{{"productId", "P-1"}, {"quantity", 2}, {"productAmount", 600}};
}

// What the backend holds, as the routes of a row read and write it.
struct Shop {
    // Raised after a row's store function has run, so the first write stored sees 0 and gets ids
    // such as SRV-0, TS-0 or P-NEW-0. At the end of a run 1 means stored once, and 2 would mean
    // the write was sent twice.
    int recorded = 0;   // the writes of the row the backend holds
    Json sales = Json::array();
    // Starts at 10: the supply row takes it to 17, the product editor's save to 25.
    double stock = 10;
    bool orderAccepted = false;
    // Used by the deposit row, which starts with it empty, and by the finance operation row, which
    // first puts an earlier entry F-0 in it.
    Json finances = Json::array();
    Json payments = Json::array(); // of the sale S-1
    // Also holds the check-ins, ticket sales and payouts of their rows. Those rows assign it in
    // readRoutes, so the older item is in place before the write is sent.
    Json listed = Json::array();   // the catalogue list a creation adds to
    std::string saleStatus;        // of the sale S-1 a cancellation or an edit acts on
    bool terminalActive = false;   // of the terminal user T-2
    bool posActive = true;         // the online point of sale (false: paused)
    bool onSale = true;            // the product or supplement P-1 a sale switch acts on
    int usesLeft = 2;              // of the service line CSC-2 of customer C-1
    // Holds quantity 2 until the pending sale's edit replaces the line with one of quantity 3.
    Json saleLines = Json::array({reportedLine()});
    // Becomes null when a row deletes the record; the list routes then answer an empty array.
    Json record = Json::object(); // the record a change of a catalogue record acts on, as read
};

// How the backend meets the write's request.
enum class Fault {
    // A look-up made in the first 1.5 s finds nothing although the write is on its way, so this is
    // the fault that shows whether "not found" is wrongly taken as final.
    recordsAfterTheClientGaveUp, // the connection closes; the write lands 1.5 s later
    storesThenAnswers500,
    storesThenAnswers502,
    storesThenAnswersUnreadable,
    // The route itself only stores and drops the reply. The 60 s come from setClockOffset() in the
    // test, and they show only in the rows that date what they store with backend.now().
    datesByItsOwnClockBehind,   // its clock 60 s behind the till's; the reply is lost
    // The only fault run with a settle time of 4 s instead of 300 s, because here the test has to
    // see what happens once that time is over.
    neverRecords,               // the connection closes; nothing is stored
};

// Gives the words that SCOPED_TRACE prints beside the row's name, so that a failed check tells
// which of the six runs it belongs to.
const char* faultName(Fault fault)
{
    switch (fault) {
    case Fault::recordsAfterTheClientGaveUp: return "records after the client gave up";
    case Fault::storesThenAnswers500: return "stores, then answers 500";
    case Fault::storesThenAnswers502: return "stores, then answers 502";
    case Fault::storesThenAnswersUnreadable: return "stores, then answers a body that does not read";
    case Fault::datesByItsOwnClockBehind: return "dates by its own clock, 60 s behind the till's";
    case Fault::neverRecords: return "never records";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "";
}

// One way of writing, described by functions so that a run can rebuild it at will. A test calls
// readRoutes on a new Shop, registers the write's method and address, then sends order(). order()
// is called several times in a run and has to give the same target each time, because the tests
// use a second call to find the write in the record. Rows are filled by position, so a new field
// belongs at the end with a default, as askedWhenFound has.
struct KindRow {
    const char* name;
    // The routes that read what the backend holds (evidence and look-ups).
    std::function<void(TestBackend&, std::shared_ptr<Shop>)> readRoutes;
    // The write's own route.
    QByteArray method;
    // The full address, prefix included: the tests register it as a route and also compare it with
    // the addresses of the requests received.
    QString address;
    // What storing the write does to the backend.
    std::function<void(TestBackend&, Shop&)> store;
    // The write, as a screen gives it to the pipeline.
    std::function<WriteOrder()> order;
    // Found by a look-up, it is still left to the merchant: nothing the backend records tells it
    // from another till's same write.
    bool askedWhenFound = false;
};

// Lists the single product P-1, in which nothing but the stock varies. A look-up reading this list
// can therefore tell a write only by its stock, for example 10 before and 17 after a supply of 7.
QByteArray productList(double stock)
{
    const Json product{{"productid", "P-1"}, {"name", "Savon"}, {"reference", "SAV"}, {"sellingprice", 500}, {"quantity", stock}};
    return QByteArray::fromStdString(Json::array({product}).dump());
}

// The row of a write that adds an item to a list (a catalogue creation, a ticket's check-in): its
// list (already holding an older item like it, which a look-up never takes for the new one) and
// its route; storing adds the item made.
KindRow creationRow(const char* name, const char* list, const char* create, Json older, std::function<Json(int made)> made,
                    std::function<WriteOrder()> order)
{
    // Fills the row by position: name, read routes, method, address, store, order. askedWhenFound
    // is left at false, so a creation found by a look-up is expected to settle without the
    // merchant.
    return KindRow{
        name,
        [list, older](TestBackend& backend, std::shared_ptr<Shop> shop) {
            // The older item is what makes the late fault telling: a look-up that took it for the
            // new one could settle the write before the 1.5 s timer has run, and the test would
            // then find recorded still at 0.
            shop->listed = Json::array({older});
            // The list is built at each request, so an item stored between two look-ups appears in
            // the second. The handler holds the Shop by shared pointer because the route outlives
            // the loop turn that made it.
            backend.on("GET", kApi + list).answerWith([shop](const RecordedRequest&) {
                return Route().reply(200, QByteArray::fromStdString(shop->listed.dump()));
            });
        },
        "POST", kApi + create,
        [made](TestBackend&, Shop& shop) { shop.listed.push_back(made(shop.recorded)); },
        std::move(order),
    };
}

// A payment of 1 000 towards the sale S-1; `followUp`: sent from the selling screen (the rest of
// the sale and its receipt follow it).
WriteOrder salePaymentOrder(bool followUp)
{
    // Two descriptions of one payment: `sent` is what SalePaymentWrite is told about it, `payment`
    // is the body of the request. Sale and amount have to agree in both, and with the 1000 that
    // the row's store function adds, or the look-up would not recognise the payment.
    SalePaymentSent sent;
    sent.saleId = QStringLiteral("S-1");
    sent.amount = 1000;
    sent.followUp = followUp;
    CreateTransactionModel payment;
    payment.transactionTypeCode = QStringLiteral("03");
    payment.amount = 1000.0;
    payment.method = QStringLiteral("CASH");
    payment.salesId = QStringLiteral("S-1");
    return SalePaymentWrite::order(sent, payment, DirectPaymentModel{});
}

// Builds the table anew at each call, without needing a fixture, since it is also called while the
// tests are being registered. A row's position is part of its meaning: the balance payment copies
// row 1, other tests take rows 2 and 3, and the refusal cases name rows from 2 to 22. New rows
// therefore go at the end; one put in the middle would silently move those tests to other writes.
std::vector<KindRow> kinds()
{
    std::vector<KindRow> rows;
    // Nothing stored here names the till that sent the sale: the id and the reference are the
    // backend's own. That is why the row ends with true, and a sale found alike is put to the
    // merchant instead of being settled.
    rows.push_back({
        "a cart's sale",
        [](TestBackend& backend, std::shared_ptr<Shop> shop) {
            backend.on("POST", kApi + "TransactionsDays/GetSalesReport").answerWith([shop](const RecordedRequest&) {
                return Route().reply(200, QByteArray::fromStdString(Json{{"sales", shop->sales}}.dump()));
            });
        },
        "POST", kApi + "BeneficiaireTransaction/CreateTransaction",
        [](TestBackend& backend, Shop& shop) {
            // Ids follow the counter before it rises, so the first sale is SRV-0 with reference
            // R-0.
            Json sale = Json::object();
            sale["saleId"] = "SRV-" + std::to_string(shop.recorded);
            sale["reference"] = "R-" + std::to_string(shop.recorded);
            // Takes the backend's own time. With the clock set 60 s behind, the sale is dated
            // before the till sent it, so a look-up that keeps only sales dated after the sending
            // would miss it.
            sale["date"] = rec::toStd(backend.now().toString(Qt::ISODateWithMs));
            sale["totalAmount"] = 1200;
            sale["statusCode"] = "01";
            // Stored in the report's spelling although the till sends the cart's, so that the
            // look-up has to match the two forms.
            sale["salesProducts"] = Json::array({reportedLine()});
            shop.sales.push_back(sale);
        },
        [] {
            // The total of 1200, the method and the lines are given both to `sent` and to the
            // request, and the stored sale repeats the total and the lines; these are what a
            // look-alike is found by.
            CartSaleSent sent;
            sent.typeCode = QStringLiteral("02");
            sent.method = QStringLiteral("CARD");
            sent.total = 1200;
            sent.amount = 1200;
            sent.cartLines = {SaleProduct::fromMap(cartLine())};
            sent.lines = sent.cartLines;
            CreateTransactionModel sale;
            sale.transactionTypeCode = sent.typeCode;
            sale.amount = 1200.0;
            sale.method = sent.method;
            sale.salesProducts = sent.lines;
            return CartSaleWrite::order(sent, sent.cartLines, sale, DirectPaymentModel{});
        },
        true,
    });
    // The evidence is the sale itself, read by its id. Row 24, the balance payment, is copied from
    // this one, so a change to these routes changes that test too.
    rows.push_back({
        "a payment towards a recorded sale",
        [](TestBackend& backend, std::shared_ptr<Shop> shop) {
            backend.on("GET", kApi + "TransactionsDays/GetSaleTransaction/S-1").answerWith([shop](const RecordedRequest&) {
                // Summed from the payments at each read, so the figures cannot drift from the list
                // sent with them: before the write 0 is paid and 5000 remain, after it 1000 and
                // 4000.
                double paid = 0;
                for (const Json& line : shop->payments)
                    paid += line["amount"].get<double>();
                const Json sale{{"saleId", "S-1"}, {"reference", "R-S-1"}, {"totalAmount", 5000}, {"totalPaid", paid},
                                {"remainingAmount", 5000 - paid}, {"statusCode", "03"}, {"beneficiaryTransactions", shop->payments}};
                return Route().reply(200, QByteArray::fromStdString(sale.dump()));
            });
        },
        "POST", kApi + "BeneficiaireTransaction/CreateTransaction",
        [](TestBackend&, Shop& shop) {
            // The amount and method repeat those of salePaymentOrder(); only the id T-0 is the
            // backend's.
            shop.payments.push_back(Json{{"beneficiaryTransactionId", "T-" + std::to_string(shop.recorded)}, {"amount", 1000},
                                         {"transactionstatus", "01"}, {"method", "CASH"}});
        },
        [] { return salePaymentOrder(false); },
    });
    // A supply leaves no entry of its own, only a higher stock. It can be told only by comparing
    // the stock with the one read before sending, which is why another test uses this row to show
    // that nothing is sent when that read fails.
    rows.push_back({
        "a stock supply",
        [](TestBackend& backend, std::shared_ptr<Shop> shop) {
            backend.on("GET", kApi + "Products/GetAllProducts").answerWith([shop](const RecordedRequest&) {
                return Route().reply(200, productList(shop->stock));
            });
        },
        "POST", kApi + "Products/Supplying",
        [](TestBackend&, Shop& shop) { shop.stock += 7; },
        [] {
            // The 7 has to equal what the store function adds: the look-up then finds 10 before
            // and 17 after.
            return StockSupplyWrite::order(QStringLiteral("P-1"), 7);
        },
    });
    // The order changes list when it is accepted, so the evidence lies in which of five lists
    // carries it.
    rows.push_back({
        "an order's accept",
        [](TestBackend& backend, std::shared_ptr<Shop> shop) {
            const QString order = QStringLiteral(R"([{"saleid":"O-1","reference":"CMD-1","status":"x","code":"02","totalAmount":1500,"salesProducts":[]}])");
            // Makes the handler of a list that shows the order only while orderAccepted equals the
            // given value. With false the order is listed until it is accepted, with true from
            // then on, so it is never in both lists or in neither.
            const auto listed = [shop, order](bool accepted) {
                return [shop, order, accepted](const RecordedRequest&) {
                    return Route().reply(200, shop->orderAccepted == accepted ? order.toUtf8() : QByteArray("[]"));
                };
            };
            // The list the order starts in, as orderAccepted is false in a new Shop.
            backend.on("GET", kApi + "BeneficiarySales/GetAllSalesStatusOrderByDescDate").answerWith(listed(false));
            backend.on("GET", kApi + "BeneficiarySales/GetAllLaterSalesStatusByDescDate").reply(200, "[]");
            // The list that takes the order once it is accepted. The three others stay empty, but
            // still need a route because a look-up may read them as well.
            backend.on("GET", kApi + "BeneficiarySales/GetAllSalesStatusOrderBeingProcessesByDescDate").answerWith(listed(true));
            backend.on("GET", kApi + "BeneficiarySales/GetAllSalesStatusOrderReadyByDescDate").reply(200, "[]");
            backend.on("GET", kApi + "BeneficiarySales/GetAllOtherSalesStatusByDescDate").reply(200, "[]");
        },
        "POST", kApi + "BeneficiarySales/BeneficiaryAcceptOrder/O-1",
        [](TestBackend&, Shop& shop) { shop.orderAccepted = true; },
        [] {
            return OrderActionWrite::order(OrderAction::accept, QStringLiteral("O-1"));
        },
    });
    // The till sends no description and the backend stores one of its own, so a look-up that
    // demanded equal descriptions would never find this deposit.
    rows.push_back({
        "a deposit sent without a description",
        [](TestBackend& backend, std::shared_ptr<Shop> shop) {
            backend.on("GET", kApi + "BeneficiaryFinance/GetFinances").answerWith([shop](const RecordedRequest&) {
                return Route().reply(200, QByteArray::fromStdString(shop->finances.dump()));
            });
        },
        "POST", kApi + "CashRegisterSession/AddTransaction",
        [](TestBackend&, Shop& shop) {
            // The backend words the operation itself when none was sent.
            shop.finances.push_back(Json{{"beneficiaryFinanceId", "F-" + std::to_string(shop.recorded)}, {"amount", 5000},
                                         {"type", "recette"}, {"description", "Dépôt de caisse"}, {"date", "2026-12-17T10:00:00"}});
        },
        [] {
            // Built field by field: what kind of write it is, the target it holds back, the
            // identity a look-up goes by, and the function that sends it. The register session
            // CS-1 is in both the target and the identity.
            WriteOrder order;
            order.kind = QString::fromLatin1(RegisterWrites::registerDeposit);
            order.target = RegisterWrites::sessionTarget(QStringLiteral("CS-1"));
            order.identity = RegisterWrites::movementIdentity(QStringLiteral("CS-1"), QStringLiteral("Deposit"), 5000, std::nullopt, std::nullopt);
            // Sends the same 5000 and the same missing description as the identity above; the two
            // have to stay alike for the look-up to recognise what this request stored.
            order.send = [](Json) { return RegisterRequests::sendCashMovement(5000, std::nullopt, QStringLiteral("Deposit")); };
            return order;
        },
    });
    // The older product has the same name and reference as the new one. Only its id P-OLD and its
    // price of 1000 differ, so name and reference alone cannot tell the two apart.
    rows.push_back(creationRow(
        "a product's creation", "Products/GetAllProducts", "Products/CreateProduct",
        Json{{"productid", "P-OLD"}, {"name", "Jus de bissap"}, {"reference", "JUS"}, {"sellingprice", 1000}, {"quantity", 0}},
        [](int made) {
            // The name comes back in small letters with a space at its end. The look-up has to
            // disregard both, or "Jus de bissap" would never be found.
            return Json{{"productid", "P-NEW-" + std::to_string(made)}, {"name", "jus de bissap "}, {"reference", "JUS"},
                        {"sellingprice", 1500}, {"quantity", 12}};
        },
        [] {
            CreateProductModel product;
            product.name = QStringLiteral("Jus de bissap");
            product.reference = "JUS";
            product.productCategoryCode = QStringLiteral("BOISSONS");
            product.sellingPrice = 1500;
            // Only the name and the reference go into the identity, not the price of 1500, so the
            // look-up cannot use the price to set the older product aside.
            const CatalogueCreation::Sent sent = CatalogueCreation::Sent::product(product.name, QStringLiteral("JUS"));
            return CatalogueCreation::order(sent, [product] { return CatalogueRequests::sendCreateProduct(product); });
        }));
    // The older customer has the same family name and the same number, written with spaces. The
    // first name differs, but it is not part of the identity sent, so the older entry looks like a
    // match and has to be set aside another way.
    rows.push_back(creationRow(
        "a customer's creation", "BeneficiaryCustomers/GetAllCustomerBeneficiary", "BeneficiaryCustomers/CreateBeneficiaryCustomer",
        Json{{"customerid", "C-OLD"}, {"name", "Mensah"}, {"firstname", "Afi"}, {"tel1", "90 00 00 01"}},
        [](int made) { return Json{{"customerid", "C-NEW-" + std::to_string(made)}, {"name", "Mensah"}, {"firstname", "Kossi"}, {"tel1", "90000001"}}; },
        [] {
            CreateCustomerModel customer;
            customer.firstname = QStringLiteral("Kossi");
            customer.name = QStringLiteral("Mensah");
            customer.tel1 = QStringLiteral("90000001");
            const CatalogueCreation::Sent sent = CatalogueCreation::Sent::customer(*customer.name, *customer.tel1);
            return CatalogueCreation::order(sent, [customer] { return CustomerRequests::sendCreateCustomer(customer); });
        }));
    // The label comes back as "pack midi" and an older "Pack midi" is already listed, so once the
    // case is disregarded both labels match and only the codes PK-OLD and PK-NEW-0 differ.
    rows.push_back(creationRow(
        "a package's creation", "Packages/GetAllPackages", "Packages/CreatePackage",
        Json{{"code", "PK-OLD"}, {"label", "Pack midi"}, {"productCount", 3}},
        [](int made) { return Json{{"code", "PK-NEW-" + std::to_string(made)}, {"label", "pack midi"}, {"productCount", 1}}; },
        [] {
            CreatePackageRequest package;
            package.label = QStringLiteral("Pack midi");
            package.storageLocationId = QStringLiteral("SL-1");
            package.productIds << QStringLiteral("P-1");
            package.quantities.push_back(rec::Number(1));
            package.sellingPrices.push_back(500);
            const CatalogueCreation::Sent sent = CatalogueCreation::Sent::package(package.label);
            return CatalogueCreation::order(sent, [package] { return CatalogueRequests::sendCreatePackage(package); });
        }));
    // The new category JUS never stands at the top of the list, only among the children of ALIM. A
    // look-up that read the top level alone would not find it and the write would stay unsettled.
    rows.push_back(creationRow(
        "a category's creation", "Category/GetAllCategoryForProductCreation", "Category/CreateCategory",
        Json{{"productcategorycode", "BOISSONS"}, {"name", "Boissons"}},
        [](int) {
            // Listed under its parent, as the backend nests sub-categories.
            return Json{{"productcategorycode", "ALIM"}, {"name", "Alimentation"},
                        {"childProductCategories", Json::array({Json{{"productcategorycode", "JUS"}, {"name", "Jus"}}})}};
        },
        [] {
            CreateCategoryModel category;
            category.productcategorycode = QStringLiteral("JUS");
            category.name = QStringLiteral("Jus");
            category.parentCategoryCode = QStringLiteral("ALIM");
            // The identity carries the code as well as the name; the parent ALIM is only in the
            // request.
            const CatalogueCreation::Sent sent = CatalogueCreation::Sent::category(category.name, category.productcategorycode);
            return CatalogueCreation::order(sent, [category] { return CatalogueRequests::sendCreateCategory(category); });
        }));
    // The older entry and the new one are equal in each field, so the list shows the second entry
    // only by its length: one entry for the reference before, two after. A look-up that merely
    // searched for the reference would be satisfied before anything was stored.
    rows.push_back(creationRow(
        "a ticket's check-in (the holder's second entry)", "BeneficiarySales/GetAllTicketValidated", "BeneficiarySales/ValidedEventTicket",
        Json{{"reference", "TSL-QR-0001"}, {"name", "VIP"}},
        [](int) { return Json{{"reference", "TSL-QR-0001"}, {"name", "VIP"}}; },
        [] {
            const VerifyEventTicketModel ticket{QStringLiteral("TSL-QR-0001"), QStringLiteral("T-3"), QStringLiteral("caisse1")};
            return TicketCheckInWrite::order(ticket);
        }));
    // Builds the read route of the two session rows. `held` turns the Shop into the open session's
    // JSON, or an empty array of bytes when no session is open, which the route answers with a
    // 404.
    const auto currentSessionRoute = [](std::function<QByteArray(const Shop&)> held) {
        return [held](TestBackend& backend, std::shared_ptr<Shop> shop) {
            backend.on("GET", kApi + "CashRegisterSession/GetCurrentSession").answerWith([shop, held](const RecordedRequest&) {
                const QByteArray session = held(*shop);
                // "No session" comes as an error status, yet it is a real answer: for a closing it
                // is the very proof that the write was recorded, and must not be taken for a
                // failed read.
                return session.isEmpty() ? Route().reply(404, "") : Route().reply(200, session);
            });
        };
    };
    // The store function is empty because the counter alone is the state: once `recorded` is above
    // 0 the route shows the open session CS-2.
    rows.push_back({
        "a register opening",
        currentSessionRoute([](const Shop& shop) { return shop.recorded > 0 ? QByteArray(R"({"id":"CS-2","status":"Open"})") : QByteArray(); }),
        "POST", kApi + "CashRegisterSession/OpenSession",
        [](TestBackend&, Shop&) {},
        [] {
            WriteOrder order;
            order.kind = QString::fromLatin1(RegisterWrites::registerOpen);
            order.target = RegisterWrites::registerTarget();
            // Opened without the optional value of openingIdentity(); a look-up has only the
            // appearance of an open session to go by.
            order.identity = RegisterWrites::openingIdentity(std::nullopt);
            order.send = [](Json) {
                return RegisterRequests::sendSessionOpening(QStringLiteral("Diallo Awa"), {}, QStringLiteral("DEV-7"), std::nullopt, 5000);
            };
            return order;
        },
    });
    // The mirror of the opening: session CS-1 is shown while `recorded` is 0, and a 404 follows
    // once the closing is stored.
    rows.push_back({
        "a register closing",
        currentSessionRoute([](const Shop& shop) { return shop.recorded > 0 ? QByteArray() : QByteArray(R"({"id":"CS-1","status":"Open"})"); }),
        "POST", kApi + "CashRegisterSession/CloseSession",
        [](TestBackend&, Shop&) {},
        [] {
            WriteOrder order;
            order.kind = QString::fromLatin1(RegisterWrites::registerClose);
            order.target = RegisterWrites::registerTarget();
            // Names CS-1, the session being closed. It has to be the id that the route shows
            // before the write, so that the look-up can tell this session from another one.
            order.identity = RegisterWrites::closingIdentity(CashRegisterSessionModel::fromMap(Json{{"id", "CS-1"}, {"status", "Open"}, {"openingAmount", 0}}));
            order.send = [](Json) { return RegisterRequests::sendSessionClosing(5000, std::nullopt); };
            return order;
        },
    });
    // The earlier operation has the same amount and category, and a type that differs only in its
    // capital letter. A match on those fields alone would take F-0 for the new operation.
    rows.push_back({
        "a finance operation, an earlier one alike listed before it",
        [](TestBackend& backend, std::shared_ptr<Shop> shop) {
            // Appended to a list that is empty in a new Shop. Calling readRoutes twice on one Shop
            // would list the earlier operation twice.
            shop->finances.push_back(Json{{"beneficiaryFinanceId", "F-0"}, {"amount", 2500}, {"type", "Recette"}, {"category", "Divers"}});
            backend.on("GET", kApi + "BeneficiaryFinance/GetFinances").answerWith([shop](const RecordedRequest&) {
                return Route().reply(200, QByteArray::fromStdString(shop->finances.dump()));
            });
        },
        "POST", kApi + "BeneficiaryFinance/AddFinance",
        [](TestBackend&, Shop& shop) {
            // One above the counter because F-0 is taken by the earlier operation, so the first
            // one stored is F-1. Were the ids equal, nothing would set the two entries apart by
            // id.
            shop.finances.push_back(Json{{"beneficiaryFinanceId", "F-" + std::to_string(shop.recorded + 1)}, {"amount", 2500},
                                         {"type", "recette"}, {"category", "Divers"}, {"date", "2026-12-17T10:00:00"}});
        },
        [] {
            return FinanceOperationWrite::order(QStringLiteral("Recette"), 2500, QStringLiteral("Divers"), QString(), QString(),
                                                QStringLiteral("CS-1"), QStringLiteral("SL-1"));
        },
    });
    // The list gives only ids, event and code; the tickets of a sale are read one sale at a time.
    // Both sales hold the same two tickets, so a match is never certain and the row ends with
    // true: the merchant is asked.
    rows.push_back({
        "a ticket sale, an earlier identical one listed before it",
        [](TestBackend& backend, std::shared_ptr<Shop> shop) {
            // Two Standard tickets, as this sale and the earlier one both hold.
            const QByteArray detail =
                R"({"salesEventTickets":[{"eventTicketId":"TA","reference":"QR-1","saleStatus":"01","quantity":1},)"
                R"({"eventTicketId":"TA","reference":"QR-2","saleStatus":"01","quantity":1}],"eventTicketSalestatusHistories":[],"totalAmount":10000})";
            // The earlier sale's id is the only thing that keeps it from passing for this one, as
            // its event, code and detail are the same.
            shop->listed = Json::array({Json{{"eventTicketSaleId", "TS-OLD"}, {"eventId", "EV-1"}, {"code", "01"}}});
            backend.on("GET", kApi + "BeneficiarySales/GetAllSalesByDescDate").answerWith([shop](const RecordedRequest&) {
                return Route().reply(200, QByteArray::fromStdString(shop->listed.dump()));
            });
            // Detail routes exist for TS-OLD and TS-0 only, which is enough for one stored sale. A
            // second one would be TS-1 and its detail would have no route.
            backend.on("GET", kApi + "BeneficiarySales/GetBeneficiarySalesDetail/TS-OLD").reply(200, detail);
            backend.on("GET", kApi + "BeneficiarySales/GetBeneficiarySalesDetail/TS-0").reply(200, detail);
        },
        "POST", kApi + "BeneficiarySales/PostSalesTicket",
        [](TestBackend&, Shop& shop) {
            // Put at the front because this list runs from the newest to the oldest.
            shop.listed.insert(shop.listed.begin(), Json{{"eventTicketSaleId", "TS-" + std::to_string(shop.recorded)}, {"eventId", "EV-1"},
                                                         {"code", "01"}});
        },
        [] {
            // Two tickets TA for 10000 in all, given alike to the order and to the attempt. The
            // detail above shows them as two entries of quantity 1, so a look-up has to add up the
            // entries to reach 2.
            const TicketOrderModel ticketOrder = TicketOrderModel::fromCart(rec::Number(10000), {{QStringLiteral("TA"), 2}});
            const TicketSaleAttempt attempt{QStringLiteral("EV-1"), {{QStringLiteral("TA"), 2}}, 10000, std::nullopt};
            DirectPaymentModel cash;
            cash.paidMode = PaidMode::cash;
            return TicketSaleWrite::order(attempt, ticketOrder, rec::Number(10000), cash);
        },
        true,
    });
    // Same number and same amount as the payout still pending, so only the id separates R-OLD from
    // the new R-0. Unlike the sales, this row does not expect the merchant to be asked.
    rows.push_back({
        "a payout, an earlier one alike pending before it",
        [](TestBackend& backend, std::shared_ptr<Shop> shop) {
            // The payout pending before the send. A look-up that stopped at number and amount
            // would take it for the new one while nothing had been stored yet.
            shop->listed = Json::array({Json{{"beneficiaryReversalId", "R-OLD"}, {"beneficiaryNumber", "90000001"}, {"reversalAmount", 500}}});
            backend.on("GET", kApi + "BeneficiarySales/GetBeneficiaryReversalePedding").answerWith([shop](const RecordedRequest&) {
                return Route().reply(200, QByteArray::fromStdString(shop->listed.dump()));
            });
            // No payout is ever finished here, but the list still gets an answer: without one, a
            // look-up that reads both lists could not conclude.
            backend.on("GET", kApi + "BeneficiarySales/GetBeneficiaryReversaleFinishing").reply(200, "[]");
        },
        "POST", kApi + "BeneficiarySales/BeneficiaryRequestsReversale",
        [](TestBackend&, Shop& shop) {
            shop.listed.push_back(Json{{"beneficiaryReversalId", "R-" + std::to_string(shop.recorded)}, {"beneficiaryNumber", "90000001"},
                                       {"reversalAmount", 500}});
        },
        [] {
            PayoutAttempt attempt;
            attempt.amount = 500;
            attempt.number = QStringLiteral("90000001");
            return PayoutWrite::order(attempt);
        },
    });
    // The sale S-1 as the backend reads it by its id: its status and lines as the shop holds them.
    const auto saleRoute = [](const char* status) {
        // Takes the status the sale starts with and returns the function that registers the route,
        // so three rows share one reading of S-1 and differ in their starting status and in what
        // their store function changes.
        return [status](TestBackend& backend, std::shared_ptr<Shop> shop) {
            // Set when the routes are registered, before the write is sent, so the state read
            // beforehand is the starting one.
            shop->saleStatus = status;
            backend.on("GET", kApi + "TransactionsDays/GetSaleTransaction/S-1").answerWith([shop](const RecordedRequest&) {
                // Built from the Shop at each read: a cancellation shows as a new status, an edit
                // as new lines.
                const Json sale{{"saleId", "S-1"}, {"reference", "R-1"}, {"totalAmount", 1200}, {"statusCode", shop->saleStatus},
                                {"salesProducts", shop->saleLines}};
                return Route().reply(200, QByteArray::fromStdString(sale.dump()));
            });
        };
    };
    // The status goes from "01" to "02" when stored, and that change is the whole evidence of the
    // write.
    rows.push_back({
        "a recorded sale's cancellation",
        saleRoute("01"),
        "POST", kApi + "BeneficiaireTransaction/CancelTransaction",
        [](TestBackend&, Shop& shop) { shop.saleStatus = "02"; },
        [] { return SaleCancellationWrite::recordedOrder(QStringLiteral("S-1"), QStringLiteral("R-1"), QStringLiteral("Doublon")); },
    });
    // The same end state as the cancellation above, reached from "03", through another address and
    // without a reason or a reference.
    rows.push_back({
        "a pending sale's cancellation",
        saleRoute("03"),
        "POST", kApi + "BeneficiaireTransaction/CancelPendingSale",
        [](TestBackend&, Shop& shop) { shop.saleStatus = "02"; },
        [] { return SaleCancellationWrite::pendingOrder(QStringLiteral("S-1")); },
    });
    // The status stays "03" throughout. Only the lines tell, as the quantity goes from 2 to 3.
    rows.push_back({
        "a pending sale's edit",
        saleRoute("03"),
        "PUT", kApi + "BeneficiaireTransaction/UpdatePendingSaleProducts",
        [](TestBackend&, Shop& shop) {
            // Starts from the reported form and changes the quantity alone, so the stored line
            // differs from the earlier one in exactly the field the edit changed.
            Json line = reportedLine();
            line["quantity"] = 3;
            shop.saleLines = Json::array({line});
        },
        [] {
            // The same change in the cart's spelling: quantity 3 here has to equal the 3 the store
            // function writes.
            SaleProduct line = SaleProduct::fromMap(cartLine());
            line.quantity = rec::Number(3);
            const std::vector<SaleProduct> lines{line};
            return PendingSaleEditWrite::order(QStringLiteral("S-1"), lines);
        },
    });
    // The name and the price sent are those already listed, so they prove nothing. Only the stock,
    // from 10 to the typed 25, shows that the save was stored.
    rows.push_back({
        "the product editor's save with a typed stock",
        [](TestBackend& backend, std::shared_ptr<Shop> shop) {
            backend.on("GET", kApi + "Products/GetAllProducts").answerWith([shop](const RecordedRequest&) {
                return Route().reply(200, productList(shop->stock));
            });
        },
        "PUT", kApi + "Products/UpdateProduct/SAV",
        [](TestBackend&, Shop& shop) { shop.stock = 25; },
        [] {
            CreateProductModel product; // as the editor fills it from the product
            product.reference = rec::Json("SAV");
            product.name = QStringLiteral("Savon");
            product.sellingPrice = 500;
            product.isSellable = true;
            // The last argument is the typed stock and equals what the store function sets. The
            // test of single-field edits passes none there.
            return ProductEditWrite::order(QStringLiteral("P-1"), QStringLiteral("SAV"), product, 25.0);
        },
    });
    // The request says "toggle" and not which state is wanted, so sending it twice would undo it.
    // The terminal goes from inactive to active, and only the state read before the send tells
    // which of the two is the new one.
    rows.push_back({
        "a terminal's switch (a toggle)",
        [](TestBackend& backend, std::shared_ptr<Shop> shop) {
            backend.on("GET", kApi + "TpeAccountApi/GetAllTpe").answerWith([shop](const RecordedRequest&) {
                const Json terminals{{"data", Json::array({Json{{"id", "T-2"}, {"role", "Caissier"}, {"isActive", shop->terminalActive}}})}};
                return Route().reply(200, QByteArray::fromStdString(terminals.dump()));
            });
        },
        "POST", kApi + "TpeAccountApi/ToggleStatus/T-2",
        [](TestBackend&, Shop& shop) { shop.terminalActive = !shop.terminalActive; },
        [] { return TerminalSwitchWrite::order(QStringLiteral("T-2")); },
    });
    // A use is seen only as a count that goes down, from 2 to 1, so it too depends on the count
    // read before the send. Sent twice it would cost the customer both remaining uses.
    rows.push_back({
        "a service package's use",
        [](TestBackend& backend, std::shared_ptr<Shop> shop) {
            backend.on("GET", kApi + "ServicePackages/CustomerServicePackages/C-1").answerWith([shop](const RecordedRequest&) {
                const Json service{{"customerServicePackageContentId", "CSC-2"}, {"serviceName", "Hammam"},
                                   {"totalConsumptions", 4}, {"remainingConsumptions", shop->usesLeft}};
                const Json packages = Json::array({Json{{"saleReference", "V-77"}, {"services", Json::array({service})}}});
                return Route().reply(200, QByteArray::fromStdString(packages.dump()));
            });
        },
        "POST", kApi + "ServicePackages/Consume",
        [](TestBackend&, Shop& shop) { --shop.usesLeft; },
        [] { return ServicePackageUseWrite::order(QStringLiteral("C-1"), QStringLiteral("CSC-2")); },
    });
    // Starts active and is paused by the write. The read route answers a bare true or false, not
    // an object.
    rows.push_back({
        "the point of sale's pause switch (a toggle)",
        [](TestBackend& backend, std::shared_ptr<Shop> shop) {
            backend.on("GET", kApi + "BeneficiarySales/KnowIfPosInPauseOrNot").answerWith([shop](const RecordedRequest&) {
                return Route().reply(200, shop->posActive ? "true" : "false");
            });
        },
        "POST", kApi + "BeneficiarySales/MakePosInPauseOrNot",
        [](TestBackend&, Shop& shop) { shop.posActive = !shop.posActive; },
        [] { return PosSwitchWrite::order(); },
    });
    // A product's or a supplement's sale switch (a toggle), beside another item of its list.
    for (const auto& [name, list, sw, item] :
         {std::tuple{"a product's sale switch (a toggle)", "Products/GetAllProducts", "BeneficiarySales/MakeProductSellableOrNot/P-1",
                     SellableSwitchWrite::Item::product},
          std::tuple{"a supplement's sale switch (a toggle)", "Products/GetAllSupplements",
                     "BeneficiarySales/MakeSupplementSellableOrNot/P-1", SellableSwitchWrite::Item::supplement}}) {
        // Made outside the row because each pass has its own list; the handler below captures this
        // copy.
        const QString listAddress = kApi + list;
        // A plain copy, because C++17 does not let a lambda capture a structured binding such as
        // `item`.
        const SellableSwitchWrite::Item switched = item;
        rows.push_back({
            name,
            [listAddress](TestBackend& backend, std::shared_ptr<Shop> shop) {
                backend.on("GET", listAddress).answerWith([shop](const RecordedRequest&) {
                    // P-0 is already off sale, the state P-1 is being switched to. A look-up that
                    // read the wrong item would settle before the backend had stored anything.
                    const Json items = Json::array({Json{{"productid", "P-0"}, {"name", "Eau"}, {"isSellable", false}},
                                                    Json{{"productid", "P-1"}, {"name", "Frites"}, {"isSellable", shop->onSale}}});
                    return Route().reply(200, QByteArray::fromStdString(items.dump()));
                });
            },
            "POST", kApi + sw,
            [](TestBackend&, Shop& shop) { shop.onSale = !shop.onSale; },
            [switched] { return SellableSwitchWrite::order(switched, QStringLiteral("P-1")); },
        });
    }
    // The selling screen's balance payment: the same write, with what follows it.
    KindRow balance = rows.at(1);
    // The copy of row 1 keeps its routes, address and store function; only the name and the order
    // change, so any difference in the outcome comes from the follow-up flag.
    balance.name = "a balance payment of the selling screen";
    balance.order = [] { return salePaymentOrder(true); };
    rows.push_back(std::move(balance));
    // Unlike a cart's sale, this one carries its own id and reference, Q-1 and L-1, which the
    // backend keeps. A sale found under them can only be this one, so the row leaves
    // askedWhenFound at false and settles by itself.
    rows.push_back({
        "a cash sale queued offline, uploaded",
        [](TestBackend& backend, std::shared_ptr<Shop> shop) {
            // The backend keeps the queued sale under the id and reference the till gave it.
            backend.on("GET", kApi + "TransactionsDays/GetSaleTransaction/Q-1").answerWith([shop](const RecordedRequest&) {
                // Before the sale is stored, both the search by id and the one by reference answer
                // 404, which is how "not recorded" looks here.
                if (shop->sales.empty())
                    return Route().reply(404, "");
                return Route().reply(200, QByteArray::fromStdString(shop->sales.front().dump()));
            });
            backend.on("GET", kApi + "BeneficiaireTransaction/SearchSaleByReference/L-1").answerWith([shop](const RecordedRequest&) {
                if (shop->sales.empty())
                    return Route().reply(404, "");
                // The search by reference wraps the sale in another object and repeats its id
                // beside it, where the search by id answers the bare sale.
                const Json found{{"isSuccess", true}, {"salesId", "Q-1"}, {"saleHistoryDetail", shop->sales.front()}};
                return Route().reply(200, QByteArray::fromStdString(found.dump()));
            });
            backend.on("POST", kApi + "TransactionsDays/GetSalesReport").answerWith([shop](const RecordedRequest&) {
                return Route().reply(200, QByteArray::fromStdString(Json{{"sales", shop->sales}}.dump()));
            });
        },
        "POST", kApi + "BeneficiaireTransaction/CreateTransaction",
        [](TestBackend& backend, Shop& shop) {
            // Id and reference are those of the upload, not numbered ones, so a second copy would
            // look just like the first; `recorded` is what would show it.
            shop.sales.push_back(Json{{"saleId", "Q-1"}, {"reference", "L-1"}, {"referenceTicket", "L-1"},
                                      {"date", rec::toStd(backend.now().toString(Qt::ISODateWithMs))}, {"totalAmount", 1200},
                                      {"totalPaid", 1200}, {"statusCode", "01"}, {"salesProducts", Json::array({reportedLine()})}});
        },
        [] {
            OfflineSaleSend upload;
            upload.request.transactionTypeCode = QStringLiteral("01");
            upload.request.amount = 1200.0;
            upload.request.method = QStringLiteral("CASH");
            upload.request.salesId = QStringLiteral("Q-1");
            upload.request.reference = QStringLiteral("L-1");
            upload.request.referenceTicket = QStringLiteral("L-1");
            upload.request.isOffline = true;
            upload.request.salesProducts = {SaleProduct::fromMap(cartLine())};
            // The key, the local id and the request's sale id are all Q-1. They have to agree with
            // what the store function writes, as the searches use that id.
            upload.key = QStringLiteral("Q-1");
            upload.localSaleId = QStringLiteral("Q-1");
            upload.localReference = QStringLiteral("L-1");
            // The day comes from the computer's real date, while the stored sale is dated by the
            // backend's clock.
            upload.identity = OfflineSaleIdentity{QStringLiteral("Q-1"), 1200, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))};
            return OfflineSaleWrite::order(std::move(upload), std::make_shared<OfflineSaleAnswer>());
        },
    });
    // The changes of a record the merchant keeps: the record, read again, tells.
    const auto recordRow = [](const char* name, const char* method, const char* write, Json before,
                              std::function<Json(TestBackend&, std::shared_ptr<Shop>)> serve, std::function<void(Shop&)> change,
                              std::function<WriteOrder()> order) {
        // Makes the row of a write whose evidence is one record in its new state. `before` is the
        // record as first read, `serve` registers the route that reads it, and `change` does to it
        // what the request asks. Rows made here are expected to settle without the merchant.
        return KindRow{
            name,
            [before, serve](TestBackend& backend, std::shared_ptr<Shop> shop) {
                // Put in place before the route is registered and the write is sent, so the first
                // read shows the unchanged record.
                shop->record = before;
                serve(backend, shop);
            },
            method, kApi + write,
            [change](TestBackend&, Shop& shop) { change(shop); },
            std::move(order),
        };
    };
    // Returns a `serve` function for a record read through a list. `shape` runs at each request on
    // the record as it is then, so a change or a deletion shows in the next look-up.
    const auto listRoute = [](const char* list, std::function<Json(const Json& record)> shape) {
        return [list, shape](TestBackend& backend, std::shared_ptr<Shop> shop) {
            backend.on("GET", kApi + list).answerWith([shop, shape](const RecordedRequest&) {
                return Route().reply(200, QByteArray::fromStdString(shape(shop->record).dump()));
            });
            return Json();
        };
    };
    // A deleted record is null, and becomes an empty list, not a list holding a null. This is how
    // the deletions are seen.
    const auto alone = [](const Json& record) { return record.is_null() ? Json::array() : Json::array({record}); };
    // Only the name changes, from "Boissons" to "Jus". The request also sends isActive as it was
    // already, which proves nothing.
    rows.push_back(recordRow(
        "a category's change", "PUT", "Category/UpdateCategory/CAT-1",
        Json{{"productcategorycode", "CAT-1"}, {"name", "Boissons"}, {"istop", false}, {"isActive", true}},
        listRoute("Category/GetAllCategory", alone), [](Shop& shop) { shop.record["name"] = "Jus"; },
        [] {
            CreateCategoryModel model;
            model.productcategorycode = QStringLiteral("CAT-1");
            model.name = QStringLiteral("Jus");
            model.isActive = true;
            return CatalogueUpdate::categoryOrder(QStringLiteral("CAT-1"), model);
        }));
    // Of all the fields sent, only the phone number differs from the record. The address is sent
    // as well, but the list never shows one, so a look-up that waited to see it would never
    // settle.
    rows.push_back(recordRow(
        "a customer's change (of a field the list leaves out too)", "PUT", "BeneficiaryCustomers/UpdateBeneficiaryCustomer/C-1",
        Json{{"customerid", "C-1"}, {"firstname", "Awa"}, {"name", "Diallo"}, {"tel1", "90112233"}, {"gendercode", "F"},
             {"nationality", "TG"}},
        listRoute("BeneficiaryCustomers/GetAllCustomerBeneficiary", alone), [](Shop& shop) { shop.record["tel1"] = "90998877"; },
        [] {
            // The customer as the screen showed it before the change, with the same values as the
            // row's record. Comparing it with the model leaves tel1 as the one changed field.
            CustomerModel shown = CustomerModel::fromMap(Json{{"customerid", "C-1"}, {"firstname", "Awa"}, {"name", "Diallo"},
                                                              {"tel1", "90112233"}, {"gendercode", "F"}, {"nationality", "TG"}});
            CreateCustomerModel model;
            model.firstname = QStringLiteral("Awa");
            model.name = QStringLiteral("Diallo");
            model.tel1 = QStringLiteral("90998877");
            model.gendercode = QStringLiteral("F");
            model.nationality = QStringLiteral("TG");
            model.address = QStringLiteral("Lomé"); // unchanged for all the list says: it does not carry addresses
            shown.address = QStringLiteral("Lomé");
            // `shown` goes along so that the order can tell changed fields from repeated ones; the
            // address is equal in both.
            return CatalogueUpdate::customerOrder(QStringLiteral("C-1"), model, shown);
        }));
    // Shared by the two package rows, whose lines name the count differently: `key` is "quantity"
    // for one and "totalConsumptions" for the other. The new contents replace the old, so P-1 goes
    // from 2 at 500 to 3 at 400, P-2 disappears and the label becomes "Menu midi".
    const auto packageLines = [](const char* key) {
        return [key](Shop& shop) {
            shop.record["label"] = "Menu midi";
            shop.record["contents"] = Json::array({Json{{"productId", "P-1"}, {"name", "Riz"}, {key, 3}, {"sellingPrice", 400}}});
        };
    };
    // Three changes in one request: a new label, a changed line and a line taken out. The look-up
    // has to see them in the record read by its own address, not in a list.
    rows.push_back(recordRow(
        "a package's change (a line changed, one taken out)", "PUT", "Packages/updatePackage/PK-1",
        Json{{"code", "PK-1"}, {"label", "Menu"},
             {"contents", Json::array({Json{{"productId", "P-1"}, {"name", "Riz"}, {"quantity", 2}, {"sellingPrice", 500}},
                                       Json{{"productId", "P-2"}, {"name", "Eau"}, {"quantity", 1}, {"sellingPrice", 200}}})}},
        [](TestBackend& backend, std::shared_ptr<Shop> shop) {
            backend.on("GET", kApi + "Packages/PK-1").answerWith([shop](const RecordedRequest&) {
                return Route().reply(200, QByteArray::fromStdString(shop->record.dump()));
            });
            return Json();
        },
        packageLines("quantity"),
        [] {
            UpdatePackageRequest request;
            request.label = QStringLiteral("Menu midi");
            // Price 400 and quantity 3 repeat what packageLines() stores. P-2 is not among these
            // items, as a line is taken out by naming it in removeProductIds.
            request.addOrUpdateItems = std::vector<UpdatePackageItem>{{QStringLiteral("P-1"), 400, rec::Number(3)}};
            request.removeProductIds = QStringList{QStringLiteral("P-2")};
            return CatalogueUpdate::packageOrder(QStringLiteral("PK-1"), request);
        }));
    // The same change as the package's, with the count held as a number of uses and under another
    // address.
    rows.push_back(recordRow(
        "a service package's change", "PUT", "ServicePackages/UpdateServicePackage/SP-1",
        Json{{"servicePackageId", "SP-1"}, {"id", "SP-1"}, {"reference", "SP"}, {"label", "Menu"},
             {"contents", Json::array({Json{{"productId", "P-1"}, {"name", "Riz"}, {"totalConsumptions", 2}, {"sellingPrice", 500}},
                                       Json{{"productId", "P-2"}, {"name", "Eau"}, {"totalConsumptions", 1}, {"sellingPrice", 200}}})}},
        [](TestBackend& backend, std::shared_ptr<Shop> shop) {
            backend.on("GET", kApi + "ServicePackages/SP-1").answerWith([shop](const RecordedRequest&) {
                return Route().reply(200, QByteArray::fromStdString(shop->record.dump()));
            });
            return Json();
        },
        packageLines("totalConsumptions"),
        [] {
            UpdateServicePackageRequest request;
            request.label = QStringLiteral("Menu midi");
            request.addOrUpdateItems = std::vector<UpdateServicePackageItem>{{QStringLiteral("P-1"), 400, 3}};
            request.removeProductIds = QStringList{QStringLiteral("P-2")};
            return CatalogueUpdate::servicePackageOrder(QStringLiteral("SP-1"), request);
        }));
    // The record becomes null and its list empty, so here finding nothing is the proof of success,
    // the reverse of a creation.
    rows.push_back(recordRow(
        "a service package's deletion", "DELETE", "ServicePackages/SP-1",
        Json{{"id", "SP-1"}, {"reference", "SP"}, {"label", "Menu"}},
        listRoute("ServicePackages/GetAllServicePackages", alone), [](Shop& shop) { shop.record = Json(); },
        [] { return CatalogueUpdate::servicePackageDeletionOrder(QStringLiteral("SP-1")); }));
    // The name sent is the one already there. Only isDecimal, from false to true, shows that the
    // change was stored.
    rows.push_back(recordRow(
        "a unit's change", "PUT", "BeneficiaryUnit/U-1",
        Json{{"id", "U-1"}, {"code", "KG"}, {"value", "Kilo"}, {"isDecimal", false}},
        listRoute("BeneficiaryUnit", alone), [](Shop& shop) { shop.record["isDecimal"] = true; },
        [] { return CatalogueUpdate::unitUpdateOrder(QStringLiteral("U-1"), QStringLiteral("Kilo"), true); }));
    // Settles when U-1 is gone from the list, as for the service package. The address read has no
    // id; the one deleted ends with it.
    rows.push_back(recordRow(
        "a unit's deletion", "DELETE", "BeneficiaryUnit/U-1", Json{{"id", "U-1"}, {"code", "KG"}, {"value", "Kilo"}, {"isDecimal", false}},
        listRoute("BeneficiaryUnit", alone), [](Shop& shop) { shop.record = Json(); },
        [] { return CatalogueUpdate::unitDeletionOrder(QStringLiteral("U-1")); }));
    // A unit's creation: an older unit of the same name is never taken for it.
    rows.push_back(creationRow(
        "a unit's creation", "BeneficiaryUnit", "BeneficiaryUnit", Json{{"id", "U-0"}, {"code", "PCS"}, {"value", "Piece"}},
        [](int made) { return Json{{"id", "U-" + std::to_string(10 + made)}, {"code", "PCS"}, {"value", "piece "}}; },
        [] { return CatalogueUpdate::unitCreationOrder(QStringLiteral("Piece"), false); }));
    // A POST that adds to a record which already exists, so it is handled as a change of the
    // customer and not as a creation.
    rows.push_back(recordRow(
        "a loyalty card's affiliation", "POST", "Cards/AffiliationCard",
        Json{{"customerid", "C-1"}, {"firstname", "Awa"}, {"name", "Diallo"}, {"tel1", "90112233"}, {"gendercode", "F"},
             {"nationality", "TG"}, {"loyaltyCardAssignment", Json::array()}},
        listRoute("BeneficiaryCustomers/GetAllCustomerBeneficiary", alone),
        [](Shop& shop) {
            // The list of cards is empty before the write and then holds LC-1. The look-up has to
            // find the card inside customer C-1, not in a list of cards.
            shop.record["loyaltyCardAssignment"].push_back(
                Json{{"balance", 0}, {"points", 0}, {"loyaltycard", {{"loyaltycardid", "LC-1"}, {"reference", "CARTE-1"}}}});
        },
        [] { return CatalogueUpdate::cardAffiliationOrder(QStringLiteral("CARTE-1"), QStringLiteral("LC-1"), QStringLiteral("C-1")); }));
    return rows;
}

} // namespace

// Gives each test a signed-in backend, short time limits and, through start(), a chain in which
// the pipeline uses the checker and both use the record. start() is not called by SetUp(), because
// the tests choose the settle time and many need a new chain for each case of a loop.
class WritePipelineTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signIn();
        BackendClock::forget();
        // The three limits are shared by the whole test program. Their values are kept here so
        // that TearDown() can put them back and later tests do not run with 3 s.
        savedLimit = HttpTransport::defaultTimeLimit;
        savedSaleLimit = saleReplyTimeLimit;
        savedOrderLimit = orderActionTimeLimit;
        HttpTransport::defaultTimeLimit = 3s;
        saleReplyTimeLimit = 3s;
        orderActionTimeLimit = 3s;
    }

    void TearDown() override
    {
        HttpTransport::defaultTimeLimit = savedLimit;
        saleReplyTimeLimit = savedSaleLimit;
        orderActionTimeLimit = savedOrderLimit;
        BackendTest::TearDown();
    }

    // A fresh record, checker and pipeline, as at a start of the program.
    void start(std::chrono::seconds settleTime)
    {
        // The backend's clock is reached through static calls, so what was learnt of it outlives
        // the pipeline. It is dropped at each start because the runs of one test move that clock
        // by 60 s.
        BackendClock::forget();
        // Taken down in the reverse order of their use: the pipeline refers to the checker and the
        // record, the checker to the record. Replacing the record first would leave both pointing
        // at a destroyed one.
        pipeline.reset();
        checker.reset();
        record = std::make_unique<UnsettledWrites>(storeDir() + QStringLiteral("/writes.sqlite"));
        record->setAccount(QStringLiteral("ACC-1"));
        // The file is the same for each start within a test, so a write left by the previous case
        // would still hold its target back and the next send would be answered "held".
        record->removeAll();
        record->setSettleTime(settleTime);
        checker = std::make_unique<UnsettledWriteChecker>(*record, Clock::system());
        // Look-ups have to be known before start(), or the checker would have nothing to ask the
        // backend with.
        registerUnsettledWriteLookUps(*checker);
        // Half a second, then one second, so that several look-ups fit into the few seconds a
        // real-time run lasts.
        checker->setPauses({500ms, 1s});
        checker->start();
        pipeline = std::make_unique<WritePipeline>(*record, *checker, Clock::system());
    }

    // The write's route, failing as `fault` says; `shop` is what the backend holds.
    void failAs(const KindRow& row, Fault fault, std::shared_ptr<Shop> shop)
    {
        // A plain pointer, since the handler belongs to the backend it points to. It is also the
        // timer's context object, so a late write is dropped if the backend has been destroyed by
        // then.
        TestBackend* server = backend.get();
        const std::function<void(TestBackend&, Shop&)> store = row.store;
        backend->on(row.method, row.address).answerWith([server, store, shop, fault](const RecordedRequest&) {
            // Stores first and counts afterwards, the order the rows' numbering relies on. The
            // Shop is shared, so a write that lands late goes to the Shop of its own run and never
            // to the next one's.
            const auto storeNow = [server, store, shop] {
                store(*server, *shop);
                ++shop->recorded;
            };
            switch (fault) {
            case Fault::recordsAfterTheClientGaveUp:
                // Only starts the timer; the connection is closed at once, well before the 3 s
                // time limits, and the write lands while the client is already looking for it.
                QTimer::singleShot(1500ms, server, storeNow);
                return Route().closeWithoutAnswer();
            case Fault::storesThenAnswers500:
                // Stored before the answer is given, so a look-up made as soon as the error
                // arrives already finds it.
                storeNow();
                return Route().reply(500, R"({"message":"Internal error"})");
            case Fault::storesThenAnswers502:
                storeNow();
                return Route().reply(502, "<html>Bad gateway</html>", "text/html");
            case Fault::storesThenAnswersUnreadable:
                storeNow();
                return Route().reply(200, "<html>ok</html>", "text/html");
            // The same steps as a lost reply; the clock was set back before the route was called.
            case Fault::datesByItsOwnClockBehind:
                storeNow();
                return Route().closeWithoutAnswer();
            case Fault::neverRecords:
                return Route().closeWithoutAnswer();
            }
            return Route().closeWithoutAnswer();
        });
    }

    // Declared in the order of their use, so that C++ destroys the pipeline first, then the
    // checker, and the record last.
    std::unique_ptr<UnsettledWrites> record;
    std::unique_ptr<UnsettledWriteChecker> checker;
    std::unique_ptr<WritePipeline> pipeline;
    std::chrono::milliseconds savedLimit{};
    std::chrono::milliseconds savedSaleLimit{};
    std::chrono::milliseconds savedOrderLimit{};
};

// One test a kind, so that the kinds' waits run side by side (the suite is split into shards).
class WritePipelineKindTest : public WritePipelineTest, public ::testing::WithParamInterface<std::size_t> {};

// Sends one row's write under each of the six faults in turn, each with a new Shop and a new
// record. Every run ends in one of three ways: never recorded, found but left to the merchant, or
// found and settled as done.
TEST_P(WritePipelineKindTest, EndsWithOneRecordWhateverWayTheBackendFails)
{
    const Fault faults[] = {Fault::recordsAfterTheClientGaveUp, Fault::storesThenAnswers500, Fault::storesThenAnswers502,
                            Fault::storesThenAnswersUnreadable, Fault::datesByItsOwnClockBehind, Fault::neverRecords};
    {
        // Copied out of the temporary table, which is gone at the end of this line.
        const KindRow row = kinds().at(GetParam());
        for (const Fault fault : faults) {
            SCOPED_TRACE(std::string(row.name) + ", " + faultName(fault));
            // With 300 s of settle time and waits of at most 60 s, a write that leaves the record
            // in a storing run can only have been found; it cannot have been given up as too old.
            // The 4 s are for the run in which nothing is ever stored.
            start(fault == Fault::neverRecords ? 4s : 300s);
            // Set in both directions at each turn, because the backend lives for the whole test
            // and would otherwise keep the 60 s for the next fault.
            backend->setClockOffset(fault == Fault::datesByItsOwnClockBehind ? -60s : 0s);
            auto shop = std::make_shared<Shop>();
            row.readRoutes(*backend, shop);
            failAs(row, fault, shop);
            // Listens from before the send, so a question asked while send() is still running is
            // counted too.
            QSignalSpy undecided(checker.get(), &UnsettledWriteChecker::undecided);

            const WriteResult result = QCoro::waitFor(pipeline->send(row.order()));
            ASSERT_NE(result.outcome, WriteResult::Outcome::refused) << "a failure the backend does not stand behind";
            // The record was emptied by start(), so nothing can hold this target yet.
            ASSERT_NE(result.outcome, WriteResult::Outcome::held);

            // What the merchant presses meanwhile: the same write again. Nothing is sent while the
            // first one's outcome is not known.
            const QString target = row.order().target;
            // The write may already be settled when send() returns. Pressing again would then be a
            // new write, and a second supply, say, would rightly be stored; so it is pressed only
            // while the target is held.
            if (record->on(target)) {
                const WriteResult again = QCoro::waitFor(pipeline->send(row.order()));
                EXPECT_EQ(again.outcome, WriteResult::Outcome::held);
            }

            if (fault == Fault::neverRecords) {
                // Past the settle time the write is either known not recorded, or left to the
                // merchant: it never stays held without a word.
                ASSERT_TRUE(waitUntil([&] { return !record->on(target) || undecided.size() > 0; }, 60000));
                EXPECT_EQ(shop->recorded, 0);
                // Still there means that the wait ended because the merchant was asked. The answer
                // "not done" then has to free the target at once.
                if (const std::optional<UnsettledWrite> left = record->on(target)) {
                    record->decide(left->id, WriteOutcome::notDone);
                    EXPECT_FALSE(record->on(target)) << "the merchant's answer frees the target";
                }
                continue;
            }
            if (row.askedWhenFound) {
                // Once the backend holds it the merchant is asked at once, not past the settle
                // time; the default answer (recorded) frees the target.
                ASSERT_TRUE(waitUntil([&] { return undecided.size() > 0; }, 60000)) << "a look-alike is the merchant's to tell";
                // The question comes only after something was stored: asked too early, in the late
                // fault, this would still be 0.
                EXPECT_EQ(shop->recorded, 1);
                EXPECT_TRUE(record->on(target)) << "never taken as done by itself";
                // The signal's first argument is the write itself, so its id is taken from there.
                record->decide(undecided.at(0).at(0).value<UnsettledWrite>().id, WriteOutcome::done);
                EXPECT_FALSE(record->on(target));
                continue;
            }
            ASSERT_TRUE(waitUntil([&] { return !record->on(target); }, 60000)) << "the write settles once the backend holds it";
            // Shows both that nothing settled before the write was stored and that the second
            // press sent nothing: either would give another number than 1.
            EXPECT_EQ(shop->recorded, 1);
            EXPECT_EQ(undecided.size(), 0);
            const std::optional<UnsettledWrite> done = record->lastDoneOn(target);
            ASSERT_TRUE(done) << "settled as done";
            // Found by a look-up: what follows it (a receipt, the rest of a sale) is kept once, for
            // the screen that shows it, also after a restart.
            EXPECT_EQ(record->followUps().size(), WriteKinds::followsUp(*done) ? 1u : 0u);
            // A second record opened on the same file reads what was saved, not what the first
            // holds in memory, which stands in for a restart.
            UnsettledWrites reread(storeDir() + QStringLiteral("/writes.sqlite"));
            reread.setAccount(QStringLiteral("ACC-1"));
            EXPECT_EQ(reread.followUps().size(), record->followUps().size());
        }
    }
}

// The end of the range is left out, so the parameters are exactly the valid positions. gtest names
// the tests by them: EveryKind/24, for one, is the balance payment.
INSTANTIATE_TEST_SUITE_P(EveryKind, WritePipelineKindTest, ::testing::Range<std::size_t>(0, kinds().size()));

// A refusal is an answer the backend stands behind, so the write ends at once: no look-up, no
// question, and the target is free to be tried again. The 500 and 502 of the other test must not
// end this way.
TEST_F(WritePipelineTest, ARefusalIsRefusedWithTheBackendsWordsAndNothingIsLeftToCheck)
{
    struct Case {
        const char* name;
        // A position, not a name: 2 is the stock supply, 5 the product's creation, 13 the ticket
        // sale, 21 the pause switch. A row inserted before one of them would give the case another
        // write's address.
        std::size_t row; // of kinds()
        int status;
        QByteArray body;
        const char* reason;
    };
    // A refusal is told by status or by body: a 4xx with or without words, a 200 with isSuccess or
    // success false, a creation answered with a message and no item, or a bare false. The reason
    // is the message or title when there is one, and otherwise empty.
    const Case cases[] = {
        {"a 400 with a message", 2, 400, R"({"message":"Stock insuffisant"})", "Stock insuffisant"},
        {"a 409 with a title", 2, 409, R"({"title":"Déjà traité"})", "Déjà traité"},
        {"a success status with a refusal flag", 2, 200, R"({"isSuccess":false,"message":"Produit inconnu"})", "Produit inconnu"},
        {"a 400 without words", 2, 400, "", ""},
        {"a product's creation answered with a message alone", 5, 200, R"({"message":"Référence déjà utilisée"})", "Référence déjà utilisée"},
        {"a customer's creation refused with a 400", 6, 400, R"({"message":"Téléphone déjà utilisé"})", "Téléphone déjà utilisé"},
        {"a package's creation with a refusal flag", 7, 200, R"({"isSuccess":false,"message":"Libellé requis"})", "Libellé requis"},
        {"a check-in refused with a 400", 9, 400, R"({"message":"Événement terminé"})", "Événement terminé"},
        {"a check-in answered unsuccessful", 9, 200, R"({"success":false,"message":"Ticket déjà validé."})", "Ticket déjà validé."},
        {"a ticket sale refused with a 400", 13, 400, R"({"message":"Événement clos"})", "Événement clos"},
        {"a ticket sale answered unsuccessful", 13, 200, R"({"success":false,"message":"Solde insuffisant"})", "Solde insuffisant"},
        {"a payout refused with a 400", 14, 400, R"({"message":"Montant supérieur au plafond"})", "Montant supérieur au plafond"},
        {"a sale's cancellation answered unsuccessful", 15, 200, R"({"isSuccess":false,"message":"Délai dépassé"})", "Délai dépassé"},
        {"a sale's cancellation refused with a 400", 15, 400, R"({"message":"Vente déjà clôturée"})", "Vente déjà clôturée"},
        {"a pending sale's edit refused", 17, 200, R"({"isSuccess":false,"message":"Produit épuisé"})", "Produit épuisé"},
        {"the product editor's save refused", 18, 422, R"({"title":"Référence inconnue"})", "Référence inconnue"},
        {"the point of sale's switch answered false", 21, 200, "false", ""},
        {"a product's sale switch refused with a 400", 22, 400, R"({"message":"Produit introuvable"})", "Produit introuvable"},
    };
    // Kept in a variable because `row` below refers into it.
    const std::vector<KindRow> rows = kinds();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(300s);
        auto shop = std::make_shared<Shop>();
        const KindRow& row = rows.at(c.row);
        // Needed even though the write is refused: kinds that read the backend's state before
        // sending would otherwise stop at that read and never reach the refusal.
        row.readRoutes(*backend, shop);
        backend->on(row.method, row.address).reply(c.status, c.body);
        const WriteResult result = QCoro::waitFor(pipeline->send(row.order()));
        EXPECT_EQ(result.outcome, WriteResult::Outcome::refused);
        EXPECT_EQ(result.reason, QString::fromUtf8(c.reason));
        EXPECT_FALSE(record->on(row.order().target));
    }
}

TEST_F(WritePipelineTest, NothingIsSentWhenTheBackendCannotBeReadBeforeOrReachedAtAll)
{
    // Row 2, the stock supply, whose only evidence is the stock read beforehand. readRoutes is not
    // called, so that the list can be made to fail.
    const KindRow supply = kinds()[2];
    start(300s);
    // The stock cannot be read before the send: nothing would tell the supply once sent.
    backend->on("GET", kApi + "Products/GetAllProducts").closeWithoutAnswer();
    // This route would accept the supply, so only the pipeline's own decision keeps it from being
    // stored.
    backend->on(supply.method, supply.address).reply(200, R"({"isSuccess":true})");
    WriteResult result = QCoro::waitFor(pipeline->send(supply.order()));
    EXPECT_EQ(result.outcome, WriteResult::Outcome::notSent);
    // Counts the requests to the write's address; the failed read of the stock is among the
    // requests too and must not be counted.
    EXPECT_EQ(std::count_if(backend->requests().begin(), backend->requests().end(),
                            [&](const RecordedRequest& r) { return r.address == supply.address; }),
              0);

    // A connection refused before anything left.
    backend->refuse(QStringLiteral("tg.merchant-backend.test"));
    // Row 3, an order's accept. The outcome is "not sent", not "unknown", since a refused
    // connection proves that nothing reached the backend.
    const KindRow order = kinds()[3];
    result = QCoro::waitFor(pipeline->send(order.order()));
    EXPECT_EQ(result.outcome, WriteResult::Outcome::notSent);
    // Nothing left, so nothing may hold the order back: the merchant can press again as soon as
    // the connection returns.
    EXPECT_FALSE(record->on(order.order().target));
}

TEST_F(WritePipelineTest, AScreensLookUpJoinsTheOneRunningAndGetsItsAnswer)
{
    start(300s);
    auto shop = std::make_shared<Shop>();
    const KindRow supply = kinds()[2];
    supply.readRoutes(*backend, shop);
    backend->on(supply.method, supply.address).closeWithoutAnswer();
    // Entered by hand, without a send, to choose the evidence: 3 in stock before and 7 supplied
    // make the 10 that the list shows, so the look-up answers "done" at its first read.
    const std::optional<qint64> id = record->enter(QString::fromLatin1(StockSupplyWrite::kind), supply.order().target,
                                                   Json{{"productId", "P-1"}, {"quantity", 7}, {"before", {{"stock", 3}}}});
    ASSERT_TRUE(id);
    // Until it is marked unknown the write counts as in flight, with its request still running.
    record->markUnknown(*id);
    // The delay keeps the first look-up waiting while the second is asked for. It is shorter than
    // the first pause of 500 ms that start() sets.
    backend->on("GET", kApi + "Products/GetAllProducts").reply(200, productList(10)).after(300ms);
    const int readsBefore = int(backend->requests().size());
    auto first = checker->checkNow(*id);
    // Asked before the first has been waited for; one after the other they would make two reads
    // and show nothing about joining.
    auto second = checker->checkNow(*id);
    const WriteLookUp<Json> a = QCoro::waitFor(std::move(first));
    const WriteLookUp<Json> b = QCoro::waitFor(std::move(second));
    EXPECT_EQ(a.outcome, WriteOutcome::done);
    EXPECT_EQ(b.outcome, WriteOutcome::done) << "the second asker gets the first one's answer";
    // The single read is the proof of joining. Two equal answers alone could also come from two
    // look-ups.
    EXPECT_EQ(int(backend->requests().size()) - readsBefore, 1) << "one look-up, whoever asks";
}

// A sale entered in the record keeps the amount handed over as an amount, for the receipt of a
// sale found later; one entered by an earlier version kept the field's text, read as the amount
// field reads it.
TEST(CartSaleIdentity, KeepsTheAmountHandedOverAsAnAmount)
{
    // 1500 handed over for 1200, so the two amounts cannot be mistaken for each other when read
    // back.
    CartSaleSent sent;
    sent.total = 1200;
    sent.amountGiven = 1500;
    const Json identity = sent.toIdentity();
    // Stored as a JSON number and not as text; the next line reads it back through the same path
    // as a restart would.
    EXPECT_TRUE(identity["amountGiven"].is_number());
    EXPECT_EQ(CartSaleSent::fromIdentity(identity).amountGiven, 1500.0);

    // Stored texts and what they are read as: "1 500" with its space gives 1500, while an empty
    // text, a null and "1e9" give no amount. The exponent form is not read as a billion.
    const std::pair<Json, std::optional<double>> stored[] = {
        {Json("1 500"), 1500.0}, {Json(""), std::nullopt}, {Json("1e9"), std::nullopt}, {Json(nullptr), std::nullopt}};
    for (const auto& [given, read] : stored) {
        SCOPED_TRACE(given.dump());
        // A copy of a complete identity in which only this field changes, so a wrong result can
        // come from nothing else.
        Json earlier = identity;
        earlier["amountGiven"] = given;
        EXPECT_EQ(CartSaleSent::fromIdentity(earlier).amountGiven, read);
    }
    // The key missing altogether has to read as "no amount", like a null, and not fail.
    Json none = identity;
    none.erase("amountGiven");
    EXPECT_EQ(CartSaleSent::fromIdentity(none).amountGiven, std::nullopt);
}

// Two tills of one shop, signed in under one seller, make the same sale a few seconds apart (the
// same cart, the same tickets): the first till's request is never recorded, the second's is stored
// and then answered 500. Nothing the backend records of such a sale tells which till made it, so
// no look-up takes that one record for either till's by itself: each merchant is asked (the
// records are as many as the customers only by their answers).
TEST_F(WritePipelineTest, TwoTillsMakingTheSameSaleAreNeverBothToldRecordedByOneRecord)
{
    // Picks the rows that are left to the merchant when found, the cart's sale and the ticket
    // sale. The loop keeps the temporary table alive, so `sale` stays valid.
    for (const KindRow& sale : kinds()) {
        if (!sale.askedWhenFound)
            continue;
        SCOPED_TRACE(sale.name);
        start(300s); // the second till
        // The first till has its own file, under the same account as the second. With one file the
        // first till's write would hold back the second's, and the two sales could not both be
        // sent.
        UnsettledWrites firstTill(storeDir() + QStringLiteral("/first-till.sqlite"));
        firstTill.setAccount(QStringLiteral("ACC-1"));
        // The loop runs more than once on this file, so the write of the previous row has to go.
        firstTill.removeAll();
        firstTill.setSettleTime(300s);
        UnsettledWriteChecker firstChecker(firstTill, Clock::system());
        registerUnsettledWriteLookUps(firstChecker);
        firstChecker.setPauses({500ms, 1s});
        firstChecker.start();
        // Declared after the record and the checker it refers to, and so destroyed before them.
        WritePipeline firstPipeline(firstTill, firstChecker, Clock::system());

        auto shop = std::make_shared<Shop>();
        sale.readRoutes(*backend, shop);
        TestBackend* server = backend.get();
        auto creates = std::make_shared<int>(0);
        backend->on(sale.method, sale.address).answerWith([creates, server, shop, store = sale.store](const RecordedRequest&) {
            // Tells the tills apart only by the order of the requests. This holds because the
            // first send is waited for before the second starts.
            if (++*creates == 1)
                return Route().closeWithoutAnswer(); // the first till's: never recorded
            // The same order as in failAs(): store, then count, so the single sale gets the number
            // 0 and, for tickets, the detail route TS-0 applies.
            store(*server, *shop);
            ++shop->recorded;
            return Route().reply(500, R"({"message":"Internal error"})");
        });
        QSignalSpy firstAsked(&firstChecker, &UnsettledWriteChecker::undecided);
        QSignalSpy secondAsked(checker.get(), &UnsettledWriteChecker::undecided);

        // Ends without a reply and with nothing stored, so the first till goes on looking. It then
        // comes upon the sale that the second till's request stores.
        const WriteResult first = QCoro::waitFor(firstPipeline.send(sale.order()));
        const WriteResult second = QCoro::waitFor(pipeline->send(sale.order()));
        EXPECT_NE(first.outcome, WriteResult::Outcome::done);
        EXPECT_NE(second.outcome, WriteResult::Outcome::done);
        // 60 s is well below the settle time of 300 s, so the questions come from finding a
        // look-alike and not from time running out.
        ASSERT_TRUE(waitUntil([&] { return firstAsked.size() > 0 && secondAsked.size() > 0; }, 60000))
            << "one record for two customers: both merchants are asked";
        EXPECT_EQ(shop->recorded, 1);
        const QString target = sale.order().target;
        EXPECT_TRUE(firstTill.on(target)) << "not taken as done by the look-up";
        EXPECT_TRUE(record->on(target));
        // Checked beside the held targets above: neither till may have written the sale down as
        // done while its merchant has not answered.
        EXPECT_FALSE(firstTill.lastDoneOn(target));
        EXPECT_FALSE(record->lastDoneOn(target));
        // Ends the first till's look-ups while its record still exists and before the next row
        // registers its routes.
        firstChecker.stop();
    }
}

// The product editor's save of one field, its reply lost and the backend not holding it yet: the
// look-up compares what the save changes, so it is not done until the backend holds that field.
TEST_F(WritePipelineTest, AProductEditIsFoundByWhatItChangesNotByTheStockNameAndPrice)
{
    // `before` and `after` are the values of one key in the product list, and `edit` makes the
    // same change in the model sent. The three have to agree, or the look-up would wait for a
    // value the list never shows.
    struct Case {
        const char* name;
        const char* key; // in the product list
        Json before;
        Json after;
        std::function<void(CreateProductModel&)> edit;
    };
    // One field a case, of different types: a text, a code, a true or false and an amount. Each
    // leaves the stock at 10, the name and the price of 500 as they were.
    const Case cases[] = {
        {"the description alone", "description", "Savon de Marseille", "Savon au karité",
         [](CreateProductModel& m) { m.description = QStringLiteral("Savon au karité"); }},
        {"the category alone", "productcategorycode", "CAT-1", "CAT-2",
         [](CreateProductModel& m) { m.productCategoryCode = QStringLiteral("CAT-2"); }},
        {"off sale", "isSellable", true, false, [](CreateProductModel& m) { m.isSellable = false; }},
        {"the minimum price alone", "minimumPrice", 400, 450, [](CreateProductModel& m) { m.minimumPrice = 450; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(300s);
        // Shared with the route's handler, which stays registered after this turn of the loop has
        // ended.
        auto held = std::make_shared<bool>(false); // the backend holds the save
        // A pointer into `cases`, which outlives the loop, so the handler can read the case
        // without copying it.
        const Case* current = &c;
        backend->on("GET", kApi + "Products/GetAllProducts").answerWith([held, current](const RecordedRequest&) {
            Json product{{"productid", "P-1"}, {"name", "Savon"}, {"reference", "SAV"}, {"sellingprice", 500}, {"quantity", 10},
                         {"description", "Savon de Marseille"}, {"productcategorycode", "CAT-1"}, {"isSellable", true},
                         {"minimumPrice", 400}};
            // Overwrites the one field under test; all others keep their first values in both
            // states.
            product[current->key] = *held ? current->after : current->before;
            return Route().reply(200, QByteArray::fromStdString(Json::array({product}).dump()));
        });
        backend->on("PUT", kApi + "Products/UpdateProduct/SAV").closeWithoutAnswer();
        CreateProductModel model; // as the editor fills it from the product
        model.reference = Json("SAV");
        model.name = QStringLiteral("Savon");
        model.sellingPrice = 500;
        model.description = QStringLiteral("Savon de Marseille");
        model.productCategoryCode = QStringLiteral("CAT-1");
        model.isSellable = true;
        model.minimumPrice = 400;
        c.edit(model);
        // No stock was typed, hence the last argument without a value: the save makes no claim
        // about the stock that a look-up could go by.
        const WriteOrder order = ProductEditWrite::order(QStringLiteral("P-1"), QStringLiteral("SAV"), model, std::nullopt);

        const WriteResult result = QCoro::waitFor(pipeline->send(order));
        EXPECT_EQ(result.outcome, WriteResult::Outcome::unknown) << "the stock, name and price it sends were there before";
        // Counts the reads of the product list, which here stand for the look-ups made.
        const auto reads = [&] {
            return std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [](const RecordedRequest& r) { return r.address.endsWith(QLatin1String("GetAllProducts")); });
        };
        // Taken after the send, so that reads made during it are not counted as later look-ups.
        const auto readsAfterSend = reads();
        // Two more reads, not one: a read is counted when its request arrives, before its answer
        // is judged. As one look-up runs at a time, the second shows that the first was judged and
        // left the write in place.
        ASSERT_TRUE(waitUntil([&] { return reads() >= readsAfterSend + 2; }, 30000));
        EXPECT_TRUE(record->on(order.target)) << "not done while the backend does not hold it";

        *held = true;
        // The wait of 30 s is far below the settle time, so the write can leave the record only by
        // being found; the next line checks that it left as done.
        ASSERT_TRUE(waitUntil([&] { return !record->on(order.target); }, 30000));
        EXPECT_TRUE(record->lastDoneOn(order.target));
    }
}
