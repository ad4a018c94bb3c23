// The card page through the real page against the test backend, with a loopback stand-in for
// the card-checkout service: what a checkout request carries, how its replies are read, the
// form's checks, the ticket sale that follows and the checkout page that replaces the form.
#include "app/presentation/screens/payment/direct_card_payment.h"

#include "app/config/app_localizations.h"
#include "app/config/app_settings.h"
#include "app/main/root_view.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/custom_button.h"
#include "app/presentation/screens/payment/cinetpay_web_view.h"
#include "app/presentation/screens/ticketing/ticket_payment_pages.h"
#include "app/presentation/state/last_direct_payment.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/main/root_registry.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/countries.h"
#include "support/replies_received.h"
#include "support/screenshots.h"
#include "support/wait_until.h"
#include "support/signed_in_edit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QApplication>
#include <QTest>

namespace {

// Must stay equal to the base address set in configure() followed by /v2/payment. The replies are
// registered under it and checkoutRequests() counts by it.
const QString kCheckout = QStringLiteral("https://card-checkout.merchant-services.test/v2/payment");
const QString kSellTicket = QStringLiteral("https://tg.merchant-backend.test/api/BeneficiarySales/PostSalesTicket");
// Kept as bytes so that it can be joined between the raw string pieces of the JSON replies.
const QByteArray kPage = "https://card-checkout.merchant-services.test/pay/abc";

// Stands in for the system browser once it is set as the handler of a scheme. Qt finds `open` by
// name, so it must stay a slot that takes one QUrl.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// A null parent gives null instead of a crash, so a lookup can be chained on a page or dialog that
// may not be there. The result still has to exist before it is used.
template <typename T>
T* named(QWidget* parent, const QString& name)
{
    return parent ? parent->findChild<T*>(name) : nullptr;
}

// Opens the card page in a real navigator, types in its fields and presses its button, while the
// test backend records the requests and gives the replies. `result` and `closed` hold what the
// last page opened by open() gave back, so one page must close before the next is opened.
class DirectCardPaymentTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // Signing in comes first, as the next line edits the signed-in record.
        signIn();
        // Differs from the 90112233 typed in the form, so a test can tell which of the two numbers
        // a request carries.
        editSignedIn([&](ResultModel& record) { record.telephone = QStringLiteral("+22899887766"); });
        useTogoAsTheOnlyCountry();
        configure(true);
        // The ticket sales listed just before a sale is sent.
        backend->on("GET", QStringLiteral("https://tg.merchant-backend.test/api/BeneficiarySales/GetAllSalesByDescDate")).reply(200, "[]");
        root = makeAppRoot(network);
        root->resize(1200, 700);
    }
    void TearDown() override
    {
        // The root goes first, while the backend and the settings its pages use are still in
        // place.
        root.reset();
        // One test switches to English, and the language is shared by the whole process, so it is
        // put back for the tests that follow.
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        BackendTest::TearDown();
    }

    // Changes only the card checkout part of the current settings. Without an account that part is
    // left at its empty defaults, which stands for a merchant who has no card service set up.
    void configure(bool withAccount)
    {
        AppSettings settings = AppSettings::current();
        settings.cardCheckout = {};
        if (withAccount)
            settings.cardCheckout = {QStringLiteral("https://card-checkout.merchant-services.test"), QStringLiteral("123456789012abcdef012345.SECRET77"), 654321};
        // `settings` is a copy, so nothing changes until it is set back here. It can be called
        // while a page is open.
        AppSettings::setCurrent(settings);
    }

    // Opens the page; its result lands in `result` once it closes.
    DirectCardPayment* open(CardPaymentContext context, double amount = 5000)
    {
        // Cleared before the page opens, so that a wait on `closed` cannot be met by the page
        // before it.
        closed = false;
        result.reset();
        // The lambda captures nothing: it is gone after this statement, while its coroutine waits
        // for the page to close. What the coroutine needs is passed as parameters, which its frame
        // keeps. `result` is written before `closed`, so a test that has seen `closed` can read
        // the result.
        unawaited([](DirectCardPaymentTest* test, QWidget* base, double total, CardPaymentContext pageContext) -> QCoro::Task<> {
            test->result = co_await DirectCardPayment::open(base, total, pageContext);
            test->closed = true;
        }(this, root->navigator().currentPage(), amount, context));
        // Read at once, with no events run in between, so the page has to be on the navigator by
        // the time open() first waits. If another kind of page is on top, the cast gives null.
        return qobject_cast<DirectCardPayment*>(root->navigator().currentPage());
    }
    void type(DirectCardPayment* page, const char* field, const QString& text)
    {
        QLineEdit* line = named<QLineEdit>(page, QString::fromLatin1(field));
        // insert() adds at the cursor, so text left by an earlier fill would stay in front without
        // this.
        line->clear();
        line->insert(text); // typed as a keyboard would: the validator and the length apply
    }
    // With its defaults it fills the form so that it is accepted. The zip code is left alone, as a
    // sale goes through without it, and the phone is typed without the dial code.
    void fill(DirectCardPayment* page, const QString& email = QStringLiteral("awa.mensah@mail.tg"),
              const QString& phone = QStringLiteral("90112233"))
    {
        type(page, "cardHolderName", QStringLiteral("Mensah"));
        type(page, "cardHolderFirstName", QStringLiteral("Awa"));
        type(page, "cardHolderAddress", QStringLiteral("12 rue du Port"));
        type(page, "cardHolderCity", QStringLiteral("Lomé"));
        type(page, "cardHolderEmail", email);
        type(page, "cardHolderPhone", phone);
    }
    void sell(DirectCardPayment* page)
    {
        // Clicks the real button instead of calling the page, so a disabled or hidden button would
        // make the test fail.
        QTest::mouseClick(named<QAbstractButton>(page, QStringLiteral("cardPaymentSellButton")), Qt::LeftButton);
    }
    // Waits for the result dialog, gives its name and presses OK.
    // Acknowledges the checkout's outcome, by its "OK" or by Escape (the dialog is not left by a
    // tap outside); gives which dialog it was.
    QString acknowledge(bool byEscape = false)
    {
        QWidget* dialog = nullptr;
        // Being modal is not enough: the loop also waits for the OK button, so another dialog or
        // one still being built is not taken for the outcome. If none comes, the empty name
        // returned matches neither expected dialog.
        const bool shown = waitUntil([&] {
            dialog = root->navigator().isModalOnTop() ? root->navigator().topRoute() : nullptr;
            return dialog && named<QAbstractButton>(dialog, QStringLiteral("cardPaymentResultOk"));
        });
        if (!shown)
            return {};
        // Both dialogs name their button alike, so the failure is told by its own object name,
        // borne by the route itself or by a widget inside it. What is not a failure counts as an
        // opened checkout.
        const bool failed = dialog->objectName() == QStringLiteral("cardPaymentFailedDialog")
                            || dialog->findChild<QWidget*>(QStringLiteral("cardPaymentFailedDialog"));
        // Worked out before the dialog is dismissed, as the dialog may no longer exist afterwards.
        const QString name = failed ? QStringLiteral("cardPaymentFailedDialog") : QStringLiteral("cardCheckoutOpenedDialog");
        if (byEscape)
            pressEscape(dialog);
        else
            QTest::mouseClick(named<QAbstractButton>(dialog, QStringLiteral("cardPaymentResultOk")), Qt::LeftButton);
        return name;
    }
    // Escape where the keyboard focus is, else on widget.
    static void pressEscape(QWidget* widget)
    {
        QWidget* focused = QApplication::focusWidget();
        // The focused widget is used only if it is in the same window. Focus left in another
        // window would send the key to the wrong place.
        QTest::keyClick(focused && focused->window() == widget->window() ? focused : widget, Qt::Key_Escape);
    }
    // Sends the page's ticket sale through the request machine, as the ticket selling screen does.
    DirectCardPayment::TicketSaleSender sendThroughMachine()
    {
        // The page calls this with the payment record it built, and `ended` is handed on to the
        // bloc with the event. It captures the fixture, so it must not be called after the test
        // has ended.
        return [this](DirectPaymentModel payment, std::function<void(const MerchantStatePtr&)> ended) {
            // The order, the amount and the attempt describe the same cart, one TA for 5000, which
            // is also the amount the tests open the page with.
            root->registry().get<MerchantBloc>().add(
                SellTicketEvent(TicketOrderModel::fromCart(rec::Number(5000), {{QStringLiteral("TA"), 1}}), rec::Number(5000), std::move(payment), TicketSaleAttempt{QStringLiteral("EV-1"), {{QStringLiteral("TA"), 1}}, 5000, {}}),
                root.get(), std::move(ended));
        };
    }
    int checkoutRequests() const
    {
        // Counts by address, since the ticket sale and the sales list are recorded in the same
        // place.
        return int(std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [](const RecordedRequest& r) { return r.address == kCheckout; }));
    }

    // Declared before the root, which is built on it, so that it outlives the root.
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
    std::optional<DirectPaymentModel> result;
    bool closed = false;
};

} // namespace

TEST_F(DirectCardPaymentTest, ATicketSaleWithoutAnAnswerDoesNotHoldThePage)
{
    backend->on("POST", kCheckout).reply(200, R"({"code":"201","message":"CREATED","data":{"payment_url":")" + kPage + R"("}})");
    // The checkout is answered but the sale is not, which holds the page at its last step.
    backend->on("POST", kSellTicket).hang();
    root->navigator().pushAndRemoveAll(new QWidget);
    // Kept to check at the end that leaving the card page uncovers this one and not something
    // else.
    QWidget* below = root->navigator().currentPage();
    TicketPaymentPages::current().card(below, 5000, sendThroughMachine());
    // Turns null when the page is deleted, which the test waits for below. A plain pointer would
    // be left dangling.
    QPointer<DirectCardPayment> page = qobject_cast<DirectCardPayment*>(root->navigator().currentPage());
    ASSERT_NE(page, nullptr);
    fill(page);
    sell(page);
    // This Escape goes to the dialog and closes only that. Leaving the page takes a second one,
    // sent further down.
    EXPECT_EQ(acknowledge(true), QStringLiteral("cardCheckoutOpenedDialog")) << "Escape acknowledges";
    // The first request is the checkout. A second one shows that the sale's own exchange has
    // begun, starting with the sales list read before it.
    ASSERT_TRUE(waitUntil([&] { return backend->requests().size() >= 2; }));
    EXPECT_TRUE(page->isLoading()) << "the sale is still awaited";
    // Escape, a back request, leaves the page while the sale runs on (the selling screen shows
    // its outcome).
    pressEscape(page);
    ASSERT_TRUE(waitUntil([&] { return page.isNull(); }));
    EXPECT_EQ(root->navigator().currentPage(), below);
}

TEST_F(DirectCardPaymentTest, ATicketCheckoutSendsTheRequestRecordsTheSaleAndShowsTheCheckoutAddress)
{
    backend->on("POST", kCheckout)
        .reply(200, R"({"code":"201","statusCode":"999","message":"CREATED","data":{"payment_url":")" + kPage + R"("}})");
    backend->on("POST", kSellTicket).reply(200, R"({"success":true,"message":"Vente enregistrée","data":[]})");
    root->navigator().pushAndRemoveAll(new QWidget);
    // The ticket sale's card button opens this page.
    TicketPaymentPages::current().card(root->navigator().currentPage(), 5000, sendThroughMachine());
    auto* page = qobject_cast<DirectCardPayment*>(root->navigator().currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(named<QLabel>(page, QStringLiteral("cardPaymentAmount"))->text(), QString::fromUtf8("5\u202F000\u00A0F\u00A0CFA"));
    saveScreenshots(*root, QStringLiteral("direct_card_payment"));
    fill(page);
    // A code typed here must not reach the checkout: the request is expected to carry 228, not
    // 75001.
    type(page, "cardHolderZipCode", QStringLiteral("75001"));
    sell(page);
    EXPECT_EQ(acknowledge(), QStringLiteral("cardCheckoutOpenedDialog"));

    ASSERT_EQ(checkoutRequests(), 1);
    const RecordedRequest& checkout = backend->requests().front();
    EXPECT_EQ(checkout.header("Content-Type"), QByteArray("application/json"));
    // The ordered type keeps the fields as they were sent, where plain nlohmann::json would sort
    // them by name. It is also a copy, still good for the comparisons below after more requests
    // have been recorded.
    const nlohmann::ordered_json body = checkout.json();
    std::vector<std::string> keys;
    for (const auto& entry : body.items())
        keys.push_back(entry.key());
    // Compares the whole list, so a field added, dropped or moved fails here even if its value is
    // not checked below.
    EXPECT_EQ(keys, (std::vector<std::string>{"apikey", "site_id", "transaction_id", "amount", "currency", "description", "channels",
                                              "customer_phone_number", "lock_phone_number", "customer_name", "customer_city",
                                              "customer_email", "customer_address", "customer_country", "customer_zip_code",
                                              "customer_surname", "isMobileMoney"}));
    EXPECT_EQ(body["site_id"], 654321);
    EXPECT_EQ(body["amount"], 5000);
    EXPECT_EQ(body["currency"], "XOF");
    EXPECT_EQ(body["description"], "Paiement TESSALY");
    EXPECT_EQ(body["channels"], "CREDIT_CARD");
    EXPECT_EQ(body["customer_phone_number"], "+22899887766"); // the merchant's, not the typed one
    EXPECT_EQ(body["customer_country"], "TG");
    EXPECT_EQ(body["customer_zip_code"], "228");
    EXPECT_EQ(body["customer_email"], "awa.mensah@mail.tg");
    // The field called surname carries the first name typed in the form, "Awa".
    EXPECT_EQ(body["customer_surname"], "Awa");

    // The sale carries the record: its own reference (not the transaction id), "code" over "statusCode".
    // (once the sales listed just before it have been read)
    const auto saleSent = [&] {
        // Searches again at each call, as the list grows while the test waits and an iterator kept
        // from before could be invalid.
        return std::find_if(backend->requests().begin(), backend->requests().end(), [](const RecordedRequest& r) { return r.address == kSellTicket; });
    };
    ASSERT_TRUE(waitUntil([&] { return saleSent() != backend->requests().end(); }));
    const nlohmann::ordered_json sale = saleSent()->json();
    ASSERT_TRUE(sale["Reference"].is_string());
    EXPECT_NE(sale["Reference"], body["transaction_id"]);
    EXPECT_EQ(sale["Operator"], "CARTE BANCAIRE");
    // The sale has the number typed in the form, while the checkout above had the merchant's.
    EXPECT_EQ(sale["TransactionPhoneNumber"], "90112233");
    EXPECT_EQ(sale["ServiceProviderId"], 1);
    EXPECT_EQ(sale["StatusCode"], "201");
    EXPECT_EQ(LastDirectPayment::instance().reference(), QString::fromStdString(sale["Reference"].get<std::string>()))
        << "the last direct payment is this one";
    EXPECT_EQ(LastDirectPayment::instance().phone(), QStringLiteral("90112233")) << "the digits, without dial code";

    CinetpayWebView* checkoutPage = nullptr;
    // The checkout page replaces the form only after the sale has been answered. The condition
    // stores the cast page as it tests it, and null means another page is still on top.
    ASSERT_TRUE(waitUntil([&] { return (checkoutPage = qobject_cast<CinetpayWebView*>(root->navigator().currentPage())); }));
    EXPECT_EQ(named<QLabel>(checkoutPage, QStringLiteral("cardCheckoutAddress"))->text(), QString::fromLatin1(kPage));
    saveScreenshots(*root, QStringLiteral("card_checkout_page"));
    UrlCatcher catcher;
    // Set only now, for the one link this test opens, so that no real browser starts.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QTest::mouseClick(named<QAbstractButton>(checkoutPage, QStringLiteral("openCardCheckoutButton")), Qt::LeftButton);
    // EXPECT and not ASSERT: an early return would skip the line that removes the handler and
    // leave it pointing at a catcher that has been destroyed.
    EXPECT_TRUE(waitUntil([&] { return !catcher.opened.isEmpty(); }));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.front(), QUrl(QString::fromLatin1(kPage)));

    // Escape leaves the checkout page as its back arrow does.
    QPointer<CinetpayWebView> leaving(checkoutPage);
    pressEscape(checkoutPage);
    EXPECT_TRUE(waitUntil([&] { return leaving.isNull(); }));
}

TEST_F(DirectCardPaymentTest, OnlyAReadableAcceptedCheckoutCountsAndAnotherContextGetsTheRecordBack)
{
    const QByteArray data = R"("data":{"payment_url":")" + kPage + R"("})";
    // A checkout counts when the HTTP status is 200, the body is JSON with a payment address and
    // `success` is not false. Neither a code nor `success` has to be there: the first case has
    // just the address. The others each break one condition: `success` false beside code 201, no
    // address beside `success` true, a body that is not JSON, and status 500 with a good body.
    const struct {
        int status;
        QByteArray reply;
        bool success;
        // Null where the reply has no status of its own, in which case the record must hold a JSON
        // null and not an empty text. It is not read for the refused cases.
        const char* statusCode;
    } cases[] = {
        {200, "{" + data + "}", true, nullptr},
        {200, R"({"statusCode":"00",)" + data + "}", true, "00"},
        {200, R"({"success":false,"code":"201",)" + data + "}", false, nullptr},
        {200, R"({"success":true,"code":"201","data":{}})", false, nullptr},
        {200, "<html>", false, nullptr},
        {500, R"({"code":"201",)" + data + "}", false, nullptr},
    };
    root->navigator().pushAndRemoveAll(new QWidget);
    QStringList references;
    QStringList transactions;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        // Replaces the reply of the previous turn, so the page opened next gets this case's.
        backend->on("POST", kCheckout).reply(c.status, c.reply);
        DirectCardPayment* page = open(CardPaymentContext::sale);
        fill(page);
        sell(page);
        // The outcome is told once the checkout has answered: the page holds what it took.
        ASSERT_TRUE(waitUntil([&] { return root->navigator().isModalOnTop(); }));
        // Read while the dialog is still up. Once an accepted checkout is acknowledged the page
        // closes, and `page` must not be used any more.
        EXPECT_EQ(page->checkoutUrl(), c.success ? QString::fromLatin1(kPage) : QString());
        EXPECT_EQ(page->cardPayment().has_value(), c.success);
        EXPECT_EQ(acknowledge(), c.success ? QStringLiteral("cardCheckoutOpenedDialog") : QStringLiteral("cardPaymentFailedDialog"));
        // Taken for refused checkouts too, so the last check covers every attempt and not just the
        // two that succeed.
        transactions << QString::fromStdString(backend->lastRequest().json()["transaction_id"].get<std::string>());
        if (!c.success) {
            // The form stays filled for another attempt; the page closes only by its back button.
            EXPECT_EQ(root->navigator().currentPage(), page);
            EXPECT_EQ(named<QLineEdit>(page, QStringLiteral("cardHolderName"))->text(), QStringLiteral("Mensah"));
            root->navigator().maybePop();
            // The next turn reuses `closed` and `result`, so this page has to finish first.
            ASSERT_TRUE(waitUntil([&] { return closed; }));
            EXPECT_FALSE(result.has_value());
            continue;
        }
        // In the sale context the page does not record a sale itself: it closes and hands its
        // record to whoever opened it.
        ASSERT_TRUE(waitUntil([&] { return closed; }));
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->operatorName, QStringLiteral("CARTE BANCAIRE"));
        EXPECT_EQ(result->paidMode, PaidMode::cardOrMobileMoney);
        EXPECT_EQ(result->statusCode, c.statusCode ? rec::Json(c.statusCode) : rec::Json());
        references << *result->reference;
    }
    // Only the first two cases succeed, so there are two references, and they must differ although
    // the form was filled alike.
    EXPECT_EQ(references.size(), 2);
    EXPECT_NE(references[0], references[1]);
    // A set drops duplicates, so its size equals the number of cases only if each attempt had its
    // own transaction id.
    EXPECT_EQ(QSet<QString>(transactions.begin(), transactions.end()).size(), qsizetype(std::size(cases)));
}

// The page is destroyed while its checkout waits (a return to the sign-in clears the navigator):
// the answer that comes afterwards writes nothing and shows nothing. Before, the checkout wrote
// into the destroyed page (a use after free that may only crash under a sanitizer) and kept the
// checkout's record and page as if the page had taken them.
TEST_F(DirectCardPaymentTest, ACheckoutAnsweredAfterThePageWentKeepsNothing)
{
    backend->on("POST", kCheckout).reply(200, R"({"code":"201","message":"CREATED","data":{"payment_url":")" + kPage + R"("}})").holdUntilReleased();
    root->navigator().pushAndRemoveAll(new QWidget);
    // The pointer has to be guarded here, as the page is deleted in the middle of the test.
    QPointer<DirectCardPayment> page = open(CardPaymentContext::sale);
    ASSERT_NE(page, nullptr);
    fill(page);
    sell(page);
    // The request must have reached the backend before the page is removed, or there would be no
    // late answer to test.
    ASSERT_TRUE(waitUntil([&] { return checkoutRequests() == 1; }));
    EXPECT_TRUE(page->isLoading());

    QWidget* signIn = new QWidget;
    root->navigator().pushAndRemoveAll(signIn);
    ASSERT_TRUE(waitUntil([&] { return page.isNull(); }));
    // Set up before the reply is released, so that it cannot be missed.
    RepliesReceived answered(QStringLiteral("/v2/payment"));
    backend->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return answered.count() == 1; }));
    // Lets whatever waits on the reply run. Without it the checks below could pass merely because
    // nothing had happened yet.
    QCoreApplication::processEvents();

    EXPECT_FALSE(root->navigator().isModalOnTop()) << "no dialog for a page that has gone";
    EXPECT_EQ(root->navigator().currentPage(), signIn);
    EXPECT_EQ(checkoutRequests(), 1);
}

TEST_F(DirectCardPaymentTest, TheFormRefusesWhatItMustAndWithoutTheServiceSettingsNothingIsSent)
{
    // The service would accept a checkout, so an absence of requests can only come from the page
    // itself.
    backend->on("POST", kCheckout).reply(200, R"({"data":{"payment_url":")" + kPage + R"("}})");
    root->navigator().pushAndRemoveAll(new QWidget);
    // The messages expected below are the English ones. TearDown puts French back.
    AppLocalizations::setActiveLanguage(QStringLiteral("en"));
    DirectCardPayment* page = open(CardPaymentContext::sale);
    // The last part of the email domain may have 10 letters but not 1 or 11. An empty email is
    // "Required data", while an empty phone is "Invalid data", as is one of 7 digits. Each row has
    // at least one bad field, so none of them may send a checkout.
    const struct {
        const char* email;
        const char* phone;
        const char* emailError;
        const char* phoneError;
    } cases[] = {
        {"awa@mail.t", "90112233", "Invalid data", ""},
        {"awa@mail.abcdefghijk", "90112233", "Invalid data", ""},
        {"", "9011223", "Required data", "Invalid data"},
        {"awa@mail.abcdefghij", "", "", "Invalid data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email);
        // The same page serves all rows, since a refusal leaves it open. Both errors are compared
        // each time, so a message left over from the row before would show.
        fill(page, QString::fromLatin1(c.email), QString::fromLatin1(c.phone));
        sell(page);
        EXPECT_EQ(named<QLabel>(page, QStringLiteral("cardHolderEmailError"))->text(), QString::fromLatin1(c.emailError));
        EXPECT_EQ(named<QLabel>(page, QStringLiteral("cardHolderPhoneError"))->text(), QString::fromLatin1(c.phoneError));
    }
    // Typing stops at the country's length.
    type(page, "cardHolderPhone", QStringLiteral("9011223344"));
    EXPECT_EQ(named<QLineEdit>(page, QStringLiteral("cardHolderPhone"))->text(), QStringLiteral("90112233"));
    // Gives a checkout sent by mistake the time to arrive before the count is read.
    QTest::qWait(100);
    EXPECT_EQ(checkoutRequests(), 0);

    // The account is removed while the page is open, so the page has to look at the settings when
    // the sale is made and not only when it opens. The form is then filled correctly, which leaves
    // the missing account as the reason for the failure.
    configure(false);
    fill(page);
    sell(page);
    EXPECT_EQ(acknowledge(), QStringLiteral("cardPaymentFailedDialog"));
    EXPECT_EQ(checkoutRequests(), 0);
}

#include "direct_card_payment_test.moc"
