#include "app/data/requests/api_requests.h"

#include "app/data/requests/http_transport.h"
#include "app/utils/globals.h"
#include "support/backend_fixture.h"
#include "support/wait_until.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTcpServer>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>

// The transport as a sale meets it. A server that records a request and then closes the
// connection without answering may well have acted on it (a sale recorded, money sent): the
// client must not send it again by itself; the call fails, and exactly one request reached the
// server. And a time limit ends the wait on time, never early.

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");

DirectPaymentModel mobileMoney()
{
    DirectPaymentModel p;
    p.transactionPhoneNumber = QStringLiteral("90000001");
    p.paidMode = PaidMode::cardOrMobileMoney;
    p.codeOtp = QStringLiteral("otp-SECRET-4821");
    return p;
}

CreateTransactionModel cashSale()
{
    CreateTransactionModel sale;
    sale.beneficiaryId = QStringLiteral("B-7");
    sale.transactionTypeCode = QStringLiteral("01");
    sale.amount = 500;
    sale.method = QStringLiteral("Cash");
    return sale;
}

template <typename Record>
bool reportedSuccess(const std::optional<Record>& answer)
{
    return answer.has_value();
}

// The transport's failure for a request, none when it was answered. (QCoro::waitFor does not
// carry an exception out, so it is caught inside.)
QCoro::Task<std::optional<TransportError>> transportFailureOf(HttpRequest request)
{
    try {
        co_await HttpTransport::send(std::move(request));
    } catch (const TransportError& error) {
        co_return error;
    }
    co_return std::nullopt;
}

struct Operation {
    const char* name;
    QByteArray method;
    QString address;
    std::function<bool()> reportsSuccess;
};

} // namespace

class HttpTransportTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signIn();
    }

    // How many requests reached the backend since `before`, once a repeat has had the time to
    // come (it would follow the close at once).
    size_t requestsSince(size_t before) const
    {
        waitUntil([&] { return backend->requests().size() > before + 1; }, 300);
        return backend->requests().size() - before;
    }
};

TEST_F(HttpTransportTest, AConnectionClosedBeforeTheAnswerFailsTheCallAfterOneRequest)
{
    using A = ApiRequests;
    const Operation operations[] = {
        {"sendSale", "POST", kApi + "BeneficiaireTransaction/CreateTransaction",
         [] { return QCoro::waitFor(A::sendSale(cashSale(), mobileMoney())).verdict == SentWrite::Verdict::done; }},
        {"sendCashIn", "POST", kApi + "BeneficiaireTransaction/CashInSale",
         [] {
             return QCoro::waitFor(A::sendCashIn("S-1", 7500.0, false, std::nullopt, QStringLiteral("Cash"), std::nullopt,
                                                 QStringLiteral("03")))
                        .verdict == SentWrite::Verdict::done;
         }},
        {"sendTicketSale", "POST", kApi + "BeneficiarySales/PostSalesTicket",
         [] { return QCoro::waitFor(A::sendTicketSale(TicketOrderModel(rec::Number(25000), {{"TT-1", 1}}), rec::Number(25000), mobileMoney())).verdict == SentWrite::Verdict::done; }},
        {"sendPayout", "POST", kApi + "BeneficiarySales/BeneficiaryRequestsReversale",
         [] { return QCoro::waitFor(A::sendPayout(15000, QStringLiteral("90000001"))).verdict == SentWrite::Verdict::done; }},
        {"getSaleById", "GET", kApi + "TransactionsDays/GetSaleTransaction/S-1",
         [] { return reportedSuccess(QCoro::waitFor(A::getSaleById("S-1"))); }},
    };
    for (const Operation& op : operations) {
        backend->on(op.method, op.address).closeWithoutAnswer();
        const size_t before = backend->requests().size();
        EXPECT_FALSE(op.reportsSuccess()) << op.name;
        ASSERT_EQ(requestsSince(before), 1u) << op.name;
        EXPECT_EQ(backend->lastRequest().address, op.address) << op.name;
    }
}


TEST_F(HttpTransportTest, ARequestWithoutALimitOfItsOwnEndsAtTheDefaultLimit)
{
    // None of these names a limit of its own; a silent backend must not hold them for ever.
    using A = ApiRequests;
    EXPECT_LE(HttpTransport::kDefaultTimeLimit, std::chrono::minutes(1));
    HttpTransport::defaultTimeLimit = std::chrono::milliseconds(200);
    const Operation operations[] = {
        {"getSaleById", "GET", kApi + "TransactionsDays/GetSaleTransaction/S-1",
         [] { return reportedSuccess(QCoro::waitFor(A::getSaleById("S-1"))); }},
        {"searchSaleByReference", "GET", kApi + "BeneficiaireTransaction/SearchSaleByReference/R-1",
         [] { return reportedSuccess(QCoro::waitFor(A::searchSaleByReference("R-1"))); }},
    };
    for (const Operation& op : operations) {
        backend->on(op.method, op.address).hang();
        logs->clear();
        EXPECT_FALSE(op.reportsSuccess()) << op.name;
        EXPECT_TRUE(logs->contains(QStringLiteral("Error in %1: time-out after 200 ms").arg(op.name))) << op.name;
    }
}

TEST_F(HttpTransportTest, OnlyAFailureBeforeAnythingLeftTellsThatTheRequestWasNeverSent)
{
    // A port nothing listens on: the connection is refused, nothing reached a server.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const auto failureOf = [](HttpRequest request) { return QCoro::waitFor(transportFailureOf(std::move(request))); };
    const std::optional<TransportError> refused =
        failureOf({"POST", QStringLiteral("https://127.0.0.1:%1/api/x").arg(port), {}, QByteArray("{}"), std::nullopt});
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->neverSent());

    const QString sale = kApi + "BeneficiaireTransaction/CreateTransaction";
    backend->on("POST", sale).closeWithoutAnswer();
    const std::optional<TransportError> closedOnTheWay = failureOf({"POST", sale, {}, QByteArray("{}"), std::nullopt});
    ASSERT_TRUE(closedOnTheWay);
    EXPECT_FALSE(closedOnTheWay->neverSent());

    backend->on("POST", sale).hang();
    const std::optional<TransportError> timedOut =
        failureOf({"POST", sale, {}, QByteArray("{}"), std::chrono::milliseconds(200)});
    ASSERT_TRUE(timedOut);
    EXPECT_FALSE(timedOut->neverSent());
}

TEST_F(HttpTransportTest, ConnectionsLetGoAtASignOutEndTheirRepliesAndTheNextRequestsOpenTheirOwn)
{
    // A sale sent just before the sign-out is still answered on its connection; the next
    // session's requests go out at once on new ones; the old connections close once their
    // last reply is in.
    const QString sale = kApi + "BeneficiaireTransaction/CreateTransaction";
    const QString settings = kApi + "setting/GetAllSettings";
    backend->on("POST", sale).reply(200, R"({"id":"S-9"})").holdUntilReleased();
    backend->on("GET", settings).reply(200, "[]");

    HttpRequest saleRequest{"POST", sale, {}, QByteArray("{}"), std::nullopt};
    const HttpRequest settingsRequest{"GET", settings, {}, std::nullopt, std::nullopt};
    const size_t before = backend->requests().size();
    QCoro::Task<HttpReply> underWay = HttpTransport::send(std::move(saleRequest));
    ASSERT_TRUE(waitUntil([&] { return backend->requests().size() > before; }));
    const QPointer<QNetworkAccessManager> letGo = &HttpTransport::manager();
    HttpTransport::closeConnections();

    const HttpReply next = QCoro::waitFor(HttpTransport::send(settingsRequest));
    EXPECT_EQ(next.status, 200);
    EXPECT_NE(&HttpTransport::manager(), letGo.data());
    EXPECT_FALSE(letGo.isNull()) << "a reply under way keeps its connection";

    backend->releaseHeld();
    const HttpReply answered = QCoro::waitFor(std::move(underWay));
    EXPECT_EQ(answered.status, 200);
    EXPECT_EQ(answered.body, QByteArray(R"({"id":"S-9"})"));
    EXPECT_TRUE(waitUntil([&] { return letGo.isNull(); }));
    EXPECT_EQ(backend->requests().size(), before + 2) << "nothing was sent twice";

    // Idle connections go at once; a second call with nothing opened since is harmless.
    const QPointer<QNetworkAccessManager> idle = &HttpTransport::manager();
    HttpTransport::closeConnections();
    HttpTransport::closeConnections();
    EXPECT_TRUE(waitUntil([&] { return idle.isNull(); }));
    EXPECT_EQ(QCoro::waitFor(HttpTransport::send(settingsRequest)).status, 200);
}

namespace {

// Takes a reply's body `step` bytes at a time: once it has taken its room, the room opens again
// from another thread, which wakes the transport.
class SteppedStream : public ReplyBodyStream {
public:
    explicit SteppedStream(qint64 step, bool takesIt = true) : m_step(step), m_room(step), m_takes(takesIt) {}

    bool takes(int status, const QByteArray& contentType) override
    {
        statusSeen = status;
        typeSeen = contentType;
        return m_takes;
    }
    qint64 room() const override { return m_room; }
    void take(std::string_view bytes) override
    {
        taken.append(bytes.data(), qsizetype(bytes.size()));
        m_room = std::max<qint64>(0, m_room - qint64(bytes.size()));
        if (m_room > 0)
            return;
        ++fills;
        m_opening.start([this] {
            m_room = m_step;
            wake();
        });
    }
    ~SteppedStream() override { m_opening.waitForDone(); }

    int statusSeen = 0;
    QByteArray typeSeen;
    QByteArray taken;
    int fills = 0;

private:
    const qint64 m_step;
    std::atomic<qint64> m_room;
    const bool m_takes;
    QThreadPool m_opening;
};

QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 4093) % 26);
    return bytes;
}

} // namespace

TEST_F(HttpTransportTest, AStreamTakesTheBodyAsItsRoomAllowsWholeAndInOrder)
{
    // Eight megabytes taken 64 kB at a time: the download waits while the stream is full, and
    // goes on when it is woken from another thread; the reply holds none of the body.
    const QString report = kApi + "TransactionsDays/GetSalesReport";
    const QByteArray body = patterned(8 << 20);
    backend->on("POST", report).reply(200, body, "application/json; charset=utf-8");
    auto stream = std::make_shared<SteppedStream>(64 << 10);
    HttpRequest request{"POST", report, {}, QByteArray("{}"), std::nullopt};
    request.bodyStream = stream;
    const HttpReply reply = QCoro::waitFor(HttpTransport::send(std::move(request)));
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.bodyStreamed);
    EXPECT_TRUE(reply.body.isEmpty());
    EXPECT_EQ(stream->statusSeen, 200);
    EXPECT_EQ(stream->typeSeen, QByteArray("application/json; charset=utf-8"));
    EXPECT_TRUE(stream->taken == body) << "taken " << stream->taken.size() << " bytes of " << body.size();
    EXPECT_GT(stream->fills, 8 * 4) << "the body came in steps";
    stream->wake(); // a wake-up after the reply is done does nothing
}

TEST_F(HttpTransportTest, ABodyTheStreamDoesNotTakeIsGatheredAsUsual)
{
    const QString report = kApi + "TransactionsDays/GetSalesReport";
    const QByteArray body = patterned(3 << 20);
    backend->on("POST", report).reply(500, body, "text/html");
    auto stream = std::make_shared<SteppedStream>(64 << 10, false);
    HttpRequest request{"POST", report, {}, QByteArray("{}"), std::nullopt};
    request.bodyStream = stream;
    const HttpReply reply = QCoro::waitFor(HttpTransport::send(std::move(request)));
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(stream->statusSeen, 500);
    EXPECT_FALSE(reply.bodyStreamed);
    EXPECT_TRUE(reply.body == body);
    EXPECT_TRUE(stream->taken.isEmpty());
}
