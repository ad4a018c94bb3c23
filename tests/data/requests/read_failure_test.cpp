// A list read tells why it gave no list: no reply (a closed connection, a silent backend) or a
// reply that is no list (an error status, an object without the list), so that a screen can say
// which.
#include "app/data/requests/api_requests.h"
#include "app/data/requests/host_country.h"
#include "app/data/requests/http_transport.h"

#include "app/utils/globals.h"
#include "support/backend_fixture.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");

// Wraps a read so that calling it runs the request to its end and yields just the failure. The
// element type is deduced from the function pointer and then hidden behind std::function, so reads
// of orders, products and customers can stand in one table.
template <typename T>
std::function<ReadFailure()> failureOf(QCoro::Task<ReadResult<T>> (*read)())
{
    return [read] {
        const ReadResult<T> result = QCoro::waitFor(read());
        // A value is present exactly when the failure is none. An empty list must therefore still
        // carry a value: the reply [] counts as a successful read.
        EXPECT_EQ(result.value.has_value(), result.failure == ReadFailure::none);
        return result.failure;
    };
}

class ReadFailureTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signIn();
        // The addresses in the table begin with tg, so the country in use must give that host, or
        // the armed routes would not be met.
        HostCountry::use(QStringLiteral("tg"));
        // A hanging route gives no answer, so its reads last until a time limit ends them. With
        // 300 ms the six reads of that row take about two seconds in all.
        HttpTransport::defaultTimeLimit = 300ms;
        saleReplyTimeLimit = 300ms;
    }
};

} // namespace

TEST_F(ReadFailureTest, EachListReadTellsNoReplyFromARefusal)
{
    const struct {
        const char* name;
        QString address;
        std::function<ReadFailure()> read;
    } lists[] = {
        {"new orders", kApi + "BeneficiarySales/GetAllSalesStatusOrderByDescDate", failureOf(&ApiRequests::readNewOrders)},
        {"catalogue", kApi + "Products/GetAllProducts", failureOf(&ApiRequests::readAllProducts)},
        {"sales to cash in", kApi + "BeneficiaireTransaction/GetSalesForCashier?onlyPending=true&take=100",
         failureOf(&ApiRequests::readSalesForCashier)},
        {"customers", kApi + "BeneficiaryCustomers/GetAllCustomerBeneficiary", failureOf(&ApiRequests::readCustomers)},
        {"finance operations", kApi + "BeneficiaryFinance/GetFinances", failureOf(&ApiRequests::readFinances)},
        {"terminal users", kApi + "TpeAccountApi/GetAllTpe", failureOf(&ApiRequests::readAllTpe)},
    };
    const struct {
        const char* name;
        std::function<void(Route&)> arm;
        ReadFailure failure;
    } replies[] = {
        {"a list", [](Route& route) { route.reply(200, "[]"); }, ReadFailure::none},
        {"a closed connection", [](Route& route) { route.closeWithoutAnswer(); }, ReadFailure::noReply},
        {"no reply in time", [](Route& route) { route.hang(); }, ReadFailure::noReply},
        {"an error status", [](Route& route) { route.reply(500, "<html>error</html>", "text/html"); }, ReadFailure::refused},
        {"an object without the list", [](Route& route) { route.reply(200, "{}"); }, ReadFailure::refused},
    };
    for (const auto& list : lists) {
        for (const auto& reply : replies) {
            // The same address is armed again for each reply, so this must come before the read it
            // is meant for.
            reply.arm(backend->on("GET", list.address));
            EXPECT_EQ(list.read(), reply.failure) << list.name << ", " << reply.name;
        }
    }
}
