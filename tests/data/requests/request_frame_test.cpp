/*
 * Exercises the layer that all operations share: building the address, sending headers and body,
 * applying the 401 rule and decoding the reply. Most tests describe a made-up endpoint with
 * probe(), run it through send(), which turns a thrown error into text, and then look at the
 * recorded request, the unauthorized signal or the stored auth data. The decoding tests need no
 * server and work on replies put together by hand. The last tests cover the time limit,
 * certificates and a refused connection.
 */
#include "app/data/requests/request_frame.h"

#include "app/config/app_settings.h"
#include "app/data/local_storage.h"
#include "app/data/requests/host_country.h"
#include "app/data/requests/reply_decoder.h"
#include "app/data/storage_keys.h"
#include "app/utils/globals.h"
#include "support/backend_fixture.h"
#include "app/data/signed_in_session.h"

#include <QSignalSpy>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString kProbe = QStringLiteral("https://tg.merchant-backend.test/api/Probe/Path");

// The defaults are the plainest endpoint: no extra headers, no reaction to a 401 and 200 as the
// one success status. A test then names just what it is about.
Endpoint probe(unsigned headers = Header::None, Rule401 rule = Rule401::None, OkStatuses ok = OkStatuses::only({200}))
{
    return Endpoint{"probe", "GET", HostForm::Country, "Probe/Path", headers, ok, rule};
}

// Holds either a reply or the text of the error. A failure status still counts as a reply; the
// error is for calls that got none.
struct Outcome {
    std::optional<FrameReply> reply;
    QString error;
};

// The frame throws by design (operations catch); collect either result for the assertions.
QCoro::Task<Outcome> attempt(Endpoint endpoint, QString suffix = {}, std::optional<QByteArray> body = std::nullopt)
{
    Outcome outcome;
    try {
        // The co_await stands inside the try, so errors thrown after the coroutine resumes are
        // caught as well. The parameters are taken by value, because references could dangle once
        // the coroutine is suspended.
        outcome.reply = co_await RequestFrame::call(endpoint, std::move(suffix), std::move(body));
    } catch (const std::exception& error) {
        outcome.error = QString::fromUtf8(error.what());
    }
    co_return outcome;
}

Outcome send(const Endpoint& endpoint, const QString& suffix = {}, std::optional<QByteArray> body = std::nullopt)
{
    return QCoro::waitFor(attempt(endpoint, suffix, std::move(body)));
}

// Builds a reply without any network, for the functions that look just at the status, body and
// content type.
HttpReply replyOf(QByteArray body, QByteArray contentType, int status = 200)
{
    HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

bool hasAuthData()
{
    return QCoro::waitFor(LocalStorage(StorageKeys::authData).getData()).isValid();
}

} // namespace

class RequestFrameTest : public BackendTest {};

TEST_F(RequestFrameTest, BuildsTheAddressOfEachHostForm)
{
    // With bj in use the Country form follows it, while FixedCountry still gives tg and the
    // PaymentHub address has no country in it.
    HostCountry::use(QStringLiteral("bj"));
    EXPECT_EQ(RequestFrame::address(HostForm::Country, "a/B"), "https://bj.merchant-backend.test/api/a/B");
    EXPECT_EQ(RequestFrame::address(HostForm::FixedCountry, "a/B"), "https://tg.merchant-backend.test/api/a/B");
    EXPECT_EQ(RequestFrame::address(HostForm::PaymentHub, "a/B"), "https://hub.merchant-services.test/api/a/B");
    // The code becomes the first part of the host name, so anything but a plain code is refused
    // before an address exists. Upper case, one or three letters, a dot and a slash all throw.
    for (const char* unusable : {"", "TG", "t", "tgo", "t.", "x/"}) {
        HostCountry::use(QString::fromLatin1(unusable));
        EXPECT_THROW(RequestFrame::address(HostForm::Country, "a"), TransportError) << unusable;
    }
}

TEST_F(RequestFrameTest, AnArgumentStaysOnePathSegment)
{
    // The value "a/../b?x=1#y" must arrive as a%2F..%2Fb%3Fx%3D1%23y: with its slashes encoded,
    // the dots in the middle no longer form a segment of their own. The @ may stay as it is, and é
    // is sent as its two UTF-8 bytes.
    struct Case {
        const char* value;
        const char* sent; // path as the server receives it
    } cases[] = {
        {"jo@shop.tg", "/api/Probe/Path/jo@shop.tg"},
        {"a/../b?x=1#y", "/api/Probe/Path/a%2F..%2Fb%3Fx%3D1%23y"},
        {"é 1", "/api/Probe/Path/%C3%A9%201"},
    };
    for (const Case& c : cases) {
        backend->on("GET", QStringLiteral("https://tg.merchant-backend.test") + c.sent).reply(200, "{}");
        const Outcome outcome = send(probe(), RequestFrame::segment(QString::fromUtf8(c.value)));
        ASSERT_TRUE(outcome.reply) << c.value << ": " << outcome.error.toStdString();
        EXPECT_EQ(outcome.reply->reply.status, 200) << c.value;
    }
    // These cannot be made harmless by encoding: an empty value leaves no segment, and "." and
    // ".." have a meaning of their own in a path.
    for (const char* refused : {"", ".", ".."})
        EXPECT_THROW(RequestFrame::segment(QString::fromLatin1(refused)), TransportError) << refused;
}

TEST_F(RequestFrameTest, SendsExactlyTheHeadersOfTheRowsSets)
{
    // Present with an empty value and absent are different results: the Tenant set sends X-Tenant
    // with nothing in it, the other sets leave it out. Without a session the Bearer set still
    // sends its header, with the word null as the token.
    struct Case {
        unsigned set;
        bool session;
        std::vector<std::pair<QByteArray, QByteArray>> present;
        std::vector<QByteArray> absent;
    } cases[] = {
        {Header::None, true, {}, {"Authorization", "Accept", "X-Tenant"}},
        {Header::Bearer, true, {{"Authorization", "Bearer tok-SECRET-session"}}, {"X-Tenant"}},
        {Header::Bearer, false, {{"Authorization", "Bearer null"}}, {}},
        {Header::JsonContent | Header::AcceptJson,
         true,
         {{"Content-Type", "application/json"}, {"Accept", "application/json"}},
         {"Authorization"}},
        {Header::Tenant, true, {{"X-Tenant", ""}}, {"Authorization"}},
    };
    backend->on("GET", kProbe).reply(200, "{}");
    for (const Case& c : cases) {
        // The session is dropped before each case, so that the case without one does not inherit
        // the sign-in of the case before it.
        SignedInSession::instance().replace(std::nullopt);
        if (c.session)
            signIn();
        ASSERT_TRUE(send(probe(c.set)).reply);
        const RecordedRequest& sent = backend->lastRequest();
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.address, kProbe);
        EXPECT_EQ(sent.header("Host"), QByteArray("tg.merchant-backend.test"));
        for (const auto& [name, value] : c.present)
            EXPECT_EQ(sent.header(name), value) << name.toStdString();
        for (const QByteArray& name : c.absent)
            EXPECT_FALSE(sent.header(name)) << name.toStdString();
    }
}

TEST_F(RequestFrameTest, SendsTheBodyAsGivenAndAnEmptyPostWithLengthZero)
{
    const QString address = QStringLiteral("https://tg.merchant-backend.test/api/Probe/Post");
    backend->on("POST", address).reply(200, "{}");
    Endpoint post{"probe", "POST", HostForm::Country, "Probe/Post", Header::JsonContent};

    rec::Json body = rec::Json::object();
    // Zeta is put in before Alpha and must be sent in that order, so the entries are not sorted.
    // The null stays in the body, and é goes out as UTF-8 and not as an escape.
    body["Zeta"] = "é";
    body["Alpha"] = nullptr;
    ASSERT_TRUE(send(post, {}, RequestFrame::jsonBody(body)).reply);
    EXPECT_EQ(backend->lastRequest().body, QByteArray(R"({"Zeta":"é","Alpha":null})"));

    // No body is given here. The POST must still state a length of zero, not leave the header out.
    ASSERT_TRUE(send(post).reply);
    EXPECT_EQ(backend->lastRequest().body, QByteArray());
    EXPECT_EQ(backend->lastRequest().header("Content-Length"), QByteArray("0"));
}

TEST_F(RequestFrameTest, AppliesEach401Rule)
{
    // DropClear raises the signal and removes the auth data on 401, clears the signal on other
    // failures and leaves it alone on success. DropClearAlways clears it on success too. DropOnly
    // reacts to 401 and to nothing else, and None leaves both as they are even then.
    struct Case {
        Rule401 rule;
        int status;
        bool signalBefore;
        bool signalAfter;
        bool authDataKept;
    } cases[] = {
        {Rule401::DropClear, 401, false, true, false},
        {Rule401::DropClear, 500, true, false, true},
        {Rule401::DropClear, 200, true, true, true},
        {Rule401::DropClearAlways, 200, true, false, true},
        {Rule401::DropClearAlways, 401, false, true, false},
        {Rule401::DropOnly, 401, false, true, false},
        {Rule401::DropOnly, 500, true, true, true},
        {Rule401::None, 401, false, false, true},
    };
    for (const Case& c : cases) {
        QCoro::waitFor(LocalStorage(StorageKeys::authData).setData(QStringLiteral("{\"token\":\"tok-SECRET-x\"}")));
        unauthorized().setValue(c.signalBefore);
        backend->on("GET", kProbe).reply(c.status, "{}");
        const Outcome outcome = send(probe(Header::Bearer, c.rule));
        // A 401 or 500 still comes back as a reply with ok set to false; it is not thrown.
        ASSERT_TRUE(outcome.reply);
        EXPECT_EQ(outcome.reply->ok, c.status == 200);
        EXPECT_EQ(unauthorized().value(), c.signalAfter) << int(c.rule) << " " << c.status;
        EXPECT_EQ(hasAuthData(), c.authDataKept) << int(c.rule) << " " << c.status;
    }
}

TEST_F(RequestFrameTest, SuccessStatusSetsAreHonoured)
{
    // Both ends of a range belong to it: 299 is a success and 300 is not.
    const OkStatuses range = OkStatuses::range(200, 299);
    const OkStatuses pair = OkStatuses::only({200, 204});
    EXPECT_TRUE(range.contains(299));
    EXPECT_FALSE(range.contains(300));
    EXPECT_TRUE(pair.contains(204));
    EXPECT_FALSE(pair.contains(201));
}

TEST_F(RequestFrameTest, DeclaredTextFollowsTheContentType)
{
    const QByteArray utf8 = "Caf\xC3\xA9";
    // JSON without a charset is read as UTF-8, other types without one as Latin-1. The bytes C3 A9
    // are thus é in the first case and the two characters Ã and © in the second. A named charset
    // wins over both rules. Bytes that do not fit a strict charset, such as a lone E9 in UTF-8 or
    // C3 in ASCII, throw and are not replaced.
    struct Case {
        QByteArray contentType;
        QByteArray body;
        std::optional<QString> text; // none: decoding fails
    } cases[] = {
        {"application/json", utf8, QStringLiteral("Café")},
        {"application/json; charset=utf-8", utf8, QStringLiteral("Café")},
        {"text/plain; charset=\"UTF-8\"", utf8, QStringLiteral("Café")},
        {"text/html", utf8, QStringLiteral("CafÃ©")},
        {"", utf8, QStringLiteral("CafÃ©")},
        {"application/json; charset=windows-1252", utf8, QStringLiteral("CafÃ©")},
        {"application/json; charset=iso-8859-1", "Caf\xE9", QStringLiteral("Café")},
        {"application/json", "Caf\xE9", std::nullopt},
        {"application/json; charset=us-ascii", utf8, std::nullopt},
    };
    for (const Case& c : cases) {
        const HttpReply reply = replyOf(c.body, c.contentType);
        if (c.text)
            EXPECT_EQ(ReplyDecoder::declaredText(reply), *c.text) << c.contentType.toStdString();
        else
            EXPECT_THROW(ReplyDecoder::declaredText(reply), rec::FormatError) << c.contentType.toStdString();
    }
}

TEST_F(RequestFrameTest, RepairedTextUndoesUtf8ReadAsLatin1)
{
    // The repair turns the characters back into Latin-1 bytes and reads those as UTF-8, so Ã©
    // becomes C3 A9 and then é. It keeps the text when that cannot work: a lone Ã is an unfinished
    // sequence, and € and U+FFFD have no Latin-1 byte. Blanks at both ends are trimmed in any
    // case.
    struct Case {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("  abc "), QStringLiteral("abc")},
        {QStringLiteral("CafÃ©"), QStringLiteral("Café")},
        {QStringLiteral("Ã"), QStringLiteral("Ã")},
        {QStringLiteral("Ã€"), QStringLiteral("Ã€")},
        {QStringLiteral("a\uFFFDb"), QStringLiteral("a\uFFFDb")},
        {QStringLiteral("   "), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplyDecoder::normalizeText(c.in), c.out) << c.in.toStdString();
    // Double-encoded bytes in the body come back as the intended text; broken bytes are replaced.
    EXPECT_EQ(ReplyDecoder::decodeBody(replyOf(QStringLiteral("\"RÃ©glÃ©\"").toUtf8(), "text/html")), "\"Réglé\"");
    // Unlike the declared text, which throws on a bad byte, this path puts U+FFFD in its place and
    // still parses the object.
    EXPECT_EQ(ReplyDecoder::decodeJsonResponse(replyOf("{\"m\":\"ok\xFF\"}", "")).at("m"), "ok\uFFFD");
}

TEST_F(RequestFrameTest, HttpTextKeepsTheFirst200Characters)
{
    // Exactly at the limit nothing is lost. With one character more the text is cut to the same
    // 200, without a mark to show it.
    const QByteArray exact(200, 'x');
    EXPECT_EQ(RequestFrame::httpText(replyOf(exact, "text/html", 502)), "HTTP 502: " + QString(exact));
    EXPECT_EQ(RequestFrame::httpText(replyOf(exact + 'y', "text/html", 502)), "HTTP 502: " + QString(exact));
}

TEST_F(RequestFrameTest, GivesUpAtTheTimeLimitAndIgnoresTheLateReply)
{
    QCoro::waitFor(LocalStorage(StorageKeys::authData).setData(QStringLiteral("{}")));
    // The answer comes 1500 ms after the request, well past the limit of 100 ms set below, and it
    // is a 401, which would have visible effects if it were still handled.
    backend->on("GET", kProbe).reply(401, "{}").after(1500ms);
    Endpoint timed = probe(Header::Bearer, Rule401::DropClear);
    timed.timeout = 100ms;

    const Outcome outcome = send(timed);
    EXPECT_FALSE(outcome.reply);
    EXPECT_TRUE(outcome.error.contains(QLatin1String("time-out"))) << outcome.error.toStdString();

    // The spy is set up after the call has given up but long before the late answer is due, so the
    // signal cannot slip by unseen.
    QSignalSpy finished(backend.get(), &TestBackend::routeFinished);
    ASSERT_TRUE(finished.wait(10000)); // the server answers late, to nobody
    // Lets events that are already queued run, so that a handler reacting to the late reply would
    // have done so before the checks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(unauthorized().value()) << "the late 401 must not drop the session";
    EXPECT_TRUE(hasAuthData());
}

TEST_F(RequestFrameTest, RefusesAServerCertificateThatDoesNotVerify)
{
    TestBackend rogue(TestBackend::Certificate::Rogue);
    // The route would answer 200, so the certificate is what makes this call fail.
    rogue.on("GET", kProbe).reply(200, "{}");
    Outcome outcome = send(probe());
    EXPECT_FALSE(outcome.reply);
    EXPECT_TRUE(outcome.error.contains(QLatin1String("SSL"), Qt::CaseInsensitive)) << outcome.error.toStdString();

    // A trusted certificate that does not name the host fails as well.
    AppSettings settings = AppSettings::current();
    // The domain changes but the backend's certificate does not, so the chain is trusted while the
    // host name tg.elsewhere.example is not covered by it.
    settings.backendDomain = QStringLiteral("elsewhere.example");
    AppSettings::setCurrent(settings);
    backend->on("GET", QStringLiteral("https://tg.elsewhere.example/api/Probe/Path")).reply(200, "{}");
    outcome = send(probe());
    EXPECT_FALSE(outcome.reply);
    EXPECT_TRUE(outcome.error.contains(QLatin1String("SSL"), Qt::CaseInsensitive)) << outcome.error.toStdString();
}

TEST_F(RequestFrameTest, NoConnectionIsATransportError)
{
    // The host is refused before the call, so there is no status to report: the outcome has no
    // reply, just an error text whose wording is left open.
    backend->refuse(QStringLiteral("tg.merchant-backend.test"));
    const Outcome outcome = send(probe());
    EXPECT_FALSE(outcome.reply);
    EXPECT_FALSE(outcome.error.isEmpty());
}
