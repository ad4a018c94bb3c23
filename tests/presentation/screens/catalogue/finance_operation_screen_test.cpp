/*
 * Drives the finance operation page inside a real widget tree while a scripted backend answers its
 * requests. The fixture signs a session in and registers default answers; a test overrides those
 * it needs, then opens the page, because the page asks for the current cash session as it opens.
 * What the page did is read from three places: the requests the backend recorded, the message on
 * show, and whether the page still exists. Replies arrive through the event loop, so results are
 * waited for rather than read straight after a press.
 */
#include "app/presentation/screens/catalogue/finance_operation_screen.h"

#include "app/data/local_storage.h"
#include "app/data/requests/http_transport.h"
#include "app/data/storage_keys.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/services/scanner/barcode_scanner_presence_service.h"
#include "app/utils/globals.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The addresses are written out in full because the recorded requests are compared with them by
// plain equality.
const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kAddFinance = kApi + QStringLiteral("BeneficiaryFinance/AddFinance");
const QString kCurrentSession = kApi + QStringLiteral("CashRegisterSession/GetCurrentSession");

// The storage fragment carries its own leading comma, so an empty string still leaves valid JSON:
// signedIn(QString()) gives a session with a token and a beneficiary but no storage location.
ResultModel signedIn(const QString& storage = QStringLiteral(R"(,"storagelocationId":"SL-1")"))
{
    return ResultModel::fromJson(QStringLiteral(R"({"isSuccess":true,"token":"tok-SECRET-operation","beneficiaryId":"B-7")") + storage
                                 + QStringLiteral("}"));
}

} // namespace

// Holds the widget tree and the helpers that open the page, press its button and read the outcome.
// Requests add up over a whole test, so a test that submits several times compares sent() with a
// count taken beforehand.
class FinanceOperationScreenTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        SignedInSession::instance().replace(signedIn());
        // With no open session the page still loads, and the body it sends has no sessionId. A
        // test registers the same method and address again to replace an answer.
        backend->on("GET", kCurrentSession).reply(404);
        backend->on("POST", kAddFinance).reply(200, R"({"isSuccess":true,"message":"ok"})");
        // What an operation is told from afterwards: the operations listed just before it.
        backend->on("GET", kApi + QStringLiteral("BeneficiaryFinance/GetFinances")).reply(200, "[]");
    }
    // The widget tree goes before the base class tears down, so no page is still alive while the
    // backend side is dismantled.
    void TearDown() override
    {
        root.reset();
        BackendTest::TearDown();
    }

    // The page pushed over a first page, once it has asked for the current session.
    FinanceOperationScreen* openPage()
    {
        // Tests that loop call this again: the assignment destroys the previous tree, with any
        // page a former case left open.
        root = makeAppRoot(network);
        // A plain page underneath gives the tested page something to close onto, and makes the
        // depth 2 while it is open.
        root->navigator().pushAndRemoveAll(new QWidget);
        auto* page = new FinanceOperationScreen(appOwners());
        root->navigator().push(page);
        // Waiting here keeps a submit from racing the session reply, which decides whether a
        // sessionId is sent. It is an expectation and not an assertion because ASSERT macros
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(waitUntil([&] { return page->sessionLoaded(); }));
        return page;
    }
    // findChild returns the first match, so this relies on the amount being the first field of
    // this type found in the page.
    RegisterFormField* amountField(FinanceOperationScreen* page) { return page->findChild<RegisterFormField*>(); }
    // Types the amount key by key and presses the button, without waiting for the outcome. The
    // line is cleared first because a refusal keeps its text: 250 typed after 100 would otherwise
    // read 100250.
    void submit(FinanceOperationScreen* page, const QString& amount)
    {
        QLineEdit* line = amountField(page)->line();
        line->clear();
        QTest::keyClicks(line, amount);
        page->findChild<QAbstractButton*>(QStringLiteral("financeOperationSubmit"))->click();
    }
    int sent() const
    {
        int count = 0;
        for (const RecordedRequest& request : backend->requests())
            count += request.address == kAddFinance ? 1 : 0;
        return count;
    }
    // An empty string means that no message shows, or that the current one is not a
    // SnackBarMessage; qobject_cast turns both into null.
    QString shownMessage()
    {
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        return bar ? bar->text() : QString();
    }

    // Declared before root so that it is destroyed after it: members go in reverse order of
    // declaration.
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
};

TEST_F(FinanceOperationScreenTest, TheDefaultsAreSentAndThePageCloses)
{
    FinanceOperationScreen* page = openPage();
    EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("financeOperationType"))->currentText(), QStringLiteral("Recette"));
    EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("financeOperationCategory"))->currentText(), QStringLiteral("Divers"));
    EXPECT_EQ(root->navigator().depth(), 2);
    // The pointer clears itself when the page is deleted, which is how closing is observed. The
    // raw page pointer must not be used once it is null.
    QPointer<FinanceOperationScreen> alive(page);
    submit(page, QStringLiteral("12 500"));
    ASSERT_TRUE(waitUntil([&] { return alive.isNull(); })) << "the page closes after a success";
    EXPECT_EQ(shownMessage(), QStringLiteral("Opération réussie"));
    // The amount typed with a grouping space goes out as the number 12500. Untouched description
    // and reference fields are left out of the body, as is the session that the backend answered
    // with 404.
    EXPECT_EQ(backend->requests().back().json(),
              rec::Json::parse(R"({"storagelocationid":"SL-1","amount":12500.0,"type":"Recette","category":"Divers"})"));
}

TEST_F(FinanceOperationScreenTest, TheAmountIsCheckedAsTyped)
{
    FinanceOperationScreen* page = openPage();
    // One entry for each reason to refuse: nothing typed, a fraction, letters, zero, a negative
    // amount, and 20 digits where 12 are allowed.
    const struct {
        const char* typed;
        const char* message;
    } refused[] = {{"", "Champs requis"},
                   {"12,5", "Montant entier attendu : le F CFA n'a pas de centimes"},
                   {"douze", "Montant invalide : chiffres seulement (ex. 1 500)"},
                   {"0", "Le montant doit être supérieur à 0"},
                   {"-100", "Le montant ne peut pas être négatif"},
                   {"99999999999999999999", "Montant trop long (12 chiffres au plus)"}};
    // The same page serves every entry, so each error text also has to replace the one before it.
    for (const auto& c : refused) {
        submit(page, QString::fromUtf8(c.typed));
        EXPECT_EQ(amountField(page)->errorText(), QString::fromUtf8(c.message)) << c.typed;
    }
    // Lets a request that was wrongly started reach the backend before the count is read.
    QTest::qWait(50);
    EXPECT_EQ(sent(), 0);

    // The backend's refusal keeps the page and what was typed.
    backend->on("POST", kAddFinance).reply(200, R"({"isSuccess":false,"message":"Montant refusé"})");
    page->findChild<QComboBox*>(QStringLiteral("financeOperationType"))->setCurrentIndex(1);
    page->findChild<QComboBox*>(QStringLiteral("financeOperationCategory"))->setCurrentText(QStringLiteral("Loyer"));
    page->findChild<QPlainTextEdit*>(QStringLiteral("financeOperationDescription"))->setPlainText(QStringLiteral("  "));
    page->findChild<QLineEdit*>(QStringLiteral("financeOperationReference"))->setText(QStringLiteral("FAC-9"));
    // The second round shows that a refusal leaves the page able to send again.
    for (const char* amount : {"100", "250"}) {
        const int before = sent();
        submit(page, QString::fromLatin1(amount));
        // Both halves matter: the request is counted when the backend receives it, while
        // isSubmitting() falls once the page has dealt with the reply.
        ASSERT_TRUE(waitUntil([&] { return sent() == before + 1 && !page->isSubmitting(); })) << amount;
        EXPECT_EQ(shownMessage(), QStringLiteral("Montant refusé"));
        // Without this the next round could pass on the message left by this one.
        root->navigator().messages().removeCurrentSnackBar();
    }
    // The description of two spaces is expected as typed, and the type at index 1 goes out as
    // Dépense.
    EXPECT_EQ(backend->requests().back().json(),
              rec::Json::parse(R"({"storagelocationid":"SL-1","amount":250.0,"type":"Dépense","category":"Loyer",)"
                               R"("description":"  ","reference":"FAC-9"})"));
    EXPECT_EQ(amountField(page)->line()->text(), QStringLiteral("250"));
    EXPECT_EQ(root->navigator().depth(), 2);

    // A refusal without a message of its own: the general message.
    for (const QByteArray& refusal : {QByteArray(), QByteArray(R"({"isSuccess":false,"message":""})"),
                                      QByteArray(R"({"isSuccess":false,"message":"  "})"), QByteArray(R"({"isSuccess":false})")}) {
        SCOPED_TRACE(refusal.toStdString());
        root->navigator().messages().removeCurrentSnackBar();
        // The empty body comes with a 400 and the others with a 200 whose isSuccess is false, so
        // both ways of refusing must end in the general message. A message of spaces counts as
        // none.
        backend->on("POST", kAddFinance).reply(refusal.isEmpty() ? 400 : 200, refusal);
        submit(page, QStringLiteral("5"));
        ASSERT_TRUE(waitUntil([&] { return !page->isSubmitting() && !shownMessage().isEmpty(); }));
        EXPECT_EQ(shownMessage(), QStringLiteral("Une erreur est survenue"));
    }
}

TEST_F(FinanceOperationScreenTest, TheOpenSessionIsAttachedAndASecondPressSendsNothing)
{
    backend->on("GET", kCurrentSession).reply(200, R"({"id":"CS-1","status":"Open","openingAmount":1000})");
    // The delay keeps the first submission in flight while the test tries twice more.
    backend->on("POST", kAddFinance).reply(200, R"({"isSuccess":true})").after(300ms);
    FinanceOperationScreen* page = openPage();
    ASSERT_TRUE(page->currentSession().has_value());
    QPointer<FinanceOperationScreen> alive(page);
    submit(page, QStringLiteral("40"));
    EXPECT_TRUE(page->isSubmitting());
    page->findChild<QAbstractButton*>(QStringLiteral("financeOperationSubmit"))->click();
    QTest::qWait(50);
    // Calls the submission directly, past the button, so the page's own guard against a second
    // send is tested too. The page is still alive here because about 50 ms of the 300 ms delay
    // have gone by.
    QCoro::waitFor(page->_submit());
    ASSERT_TRUE(waitUntil([&] { return alive.isNull(); }));
    EXPECT_EQ(sent(), 1);
    EXPECT_EQ(backend->requests().back().json(),
              rec::Json::parse(R"({"storagelocationid":"SL-1","amount":40.0,"type":"Recette","category":"Divers","sessionId":"CS-1"})"));
}

// An operation whose answer is lost may have been recorded. It is looked up among the operations
// (one listed before it was sent is never taken for it); not found yet, or without a list, it is
// not confirmed and nothing is sent again from the page.
TEST_F(FinanceOperationScreenTest, AnOperationWhoseAnswerIsLostIsLookedUpAndNeverSentTwice)
{
    const QString kFinances = kApi + QStringLiteral("BeneficiaryFinance/GetFinances");
    // F-1 has the same amount, type and reference as the operation about to be sent, so a look-up
    // that compared those alone would wrongly recognise it.
    const QByteArray before = R"([{"beneficiaryFinanceId":"F-1","amount":100,"type":"Recette","reference":"FAC-12"}])";
    // F-2 is the new one. Its type is written "recette" while the page sends "Recette", so the
    // comparison has to ignore case.
    const QByteArray withIt = R"([{"beneficiaryFinanceId":"F-1","amount":100,"type":"Recette","reference":"FAC-12"},)"
                              R"({"beneficiaryFinanceId":"F-2","amount":100,"type":"recette","reference":"FAC-12"}])";
    // Shortened so that the case where the backend hangs ends quickly.
    HttpTransport::defaultTimeLimit = 300ms;
    enum class Loss { closed, hangs, unreadable };
    enum class Told { recorded, notRecorded, unconfirmed };
    // One way of losing the answer, paired with what the list shows afterwards and what the user
    // must be told. The case without a reference still expects F-2 to be recognised, although F-2
    // carries one.
    struct Case {
        const char* what;
        Loss loss;
        QString reference;
        QByteArray listAfter; // empty: the list does not come
        Told told;
        bool pastSettleTime = false; // a look-up that finds nothing tells "not recorded"
    } cases[] = {
        {"recorded, connection closed", Loss::closed, "FAC-12", withIt, Told::recorded},
        {"recorded, time-out", Loss::hangs, "FAC-12", withIt, Told::recorded},
        {"recorded, unreadable answer", Loss::unreadable, "FAC-12", withIt, Told::recorded},
        {"not found yet: only the earlier look-alike", Loss::closed, "FAC-12", before, Told::unconfirmed},
        {"not recorded: only the earlier look-alike, past the settle time", Loss::closed, "FAC-12", before, Told::notRecorded, true},
        {"no list after it", Loss::closed, "FAC-12", {}, Told::unconfirmed},
        {"no reference", Loss::closed, "", withIt, Told::recorded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnsettledWrites::instance().removeAll(); // each case starts with no operation being checked
        // A settle time of zero has already passed when the look-up comes back empty, so "not
        // recorded" can be told at once. The other cases pass nullopt, which also undoes the zero
        // set by an earlier case.
        UnsettledWrites::instance().setSettleTime(c.pastSettleTime ? std::optional<std::chrono::seconds>(0s) : std::nullopt);
        const int sentBefore = sent();
        backend->on("GET", kFinances).answerWith([&](const RecordedRequest&) {
            Route listed;
            // The answer is worked out at each request: until this case's POST has arrived the
            // list is the earlier one, afterwards it is the one the case describes.
            if (sent() == sentBefore)
                listed.reply(200, before);
            else if (c.listAfter.isEmpty())
                listed.reply(500, "{}");
            else
                listed.reply(200, c.listAfter);
            return listed;
        });
        Route& post = backend->on("POST", kAddFinance);
        if (c.loss == Loss::closed)
            post.closeWithoutAnswer();
        else if (c.loss == Loss::hangs)
            post.hang();
        else
            post.reply(200, "<html>proxy</html>", "text/html");
        FinanceOperationScreen* page = openPage();
        QPointer<FinanceOperationScreen> alive(page);
        page->findChild<QLineEdit*>(QStringLiteral("financeOperationReference"))->setText(c.reference);
        submit(page, QStringLiteral("100"));
        // Covers both endings. The null test comes first so that a page already deleted is not
        // dereferenced.
        ASSERT_TRUE(waitUntil([&] { return alive.isNull() || (!page->isSubmitting() && !shownMessage().isEmpty()); }));
        EXPECT_EQ(sent(), sentBefore + 1);
        switch (c.told) {
        case Told::recorded:
            EXPECT_TRUE(alive.isNull()) << "the page closes as after a success";
            EXPECT_EQ(shownMessage(), QStringLiteral("Opération réussie"));
            break;
        case Told::notRecorded:
            EXPECT_EQ(shownMessage(), QStringLiteral("L'opération n'a pas été enregistrée : vous pouvez recommencer."));
            EXPECT_FALSE(page->isUnconfirmed());
            break;
        case Told::unconfirmed:
            // Compared by its beginning because the message ends with a time that changes from run
            // to run.
            EXPECT_TRUE(shownMessage().startsWith(QStringLiteral("L'opération est en cours de vérification jusqu'à ")))
                << shownMessage().toStdString();
            ASSERT_TRUE(page->isUnconfirmed());
            EXPECT_FALSE(page->findChild<QAbstractButton*>(QStringLiteral("financeOperationSubmit"))->isEnabled());
            // The button is disabled, so the submission is called directly to show that the method
            // refuses as well.
            QCoro::waitFor(page->_submit());
            EXPECT_EQ(sent(), sentBefore + 1) << "nothing is sent again from the page";
            break;
        }
        root->navigator().messages().removeCurrentSnackBar();
    }
}

TEST_F(FinanceOperationScreenTest, WithoutAStorageLocationNothingIsSent)
{
    // The session is replaced before the page opens. The amount is valid, so the missing storage
    // location is what stops the submission.
    SignedInSession::instance().replace(signedIn(QString()));
    FinanceOperationScreen* page = openPage();
    submit(page, QStringLiteral("10"));
    ASSERT_TRUE(waitUntil([&] { return !shownMessage().isEmpty(); }));
    EXPECT_TRUE(shownMessage().startsWith(QStringLiteral("Erreur: "))) << shownMessage().toStdString();
    EXPECT_FALSE(page->isSubmitting());
    EXPECT_EQ(sent(), 0);
    EXPECT_TRUE(logs->contains(QStringLiteral("Error submitting finance: ")));
}

TEST_F(FinanceOperationScreenTest, Screenshots)
{
    const QDir folder(screenshotFolder());
    for (const auto& [theme, mode] : {std::pair{"day", 1.0}, std::pair{"night", 0.0}}) {
        // Stored before openPage(), which builds the tree that has to pick the theme up.
        QCoro::waitFor(LocalStorage(StorageKeys::themeMode).setData(mode));
        FinanceOperationScreen* page = openPage();
        // A refused amount puts the error text into the pictures.
        submit(page, QStringLiteral("12,5"));
        for (const QSize size : {QSize(1200, 700), QSize(1920, 1080)}) {
            root->resize(size);
            // Leaves time for the layout and repaint at the new size before the picture is taken.
            QTest::qWait(150);
            const QString name = QStringLiteral("finance_operation_%1_%2x%3.png").arg(QLatin1String(theme)).arg(size.width()).arg(size.height());
            EXPECT_TRUE(root->grab().save(folder.filePath(name))) << name.toStdString();
        }
    }
}

// The page follows the scanner's keyboard mode: a change the presence service announces redraws
// it; once the page is closed, a change reaches nothing.
TEST_F(FinanceOperationScreenTest, AKeyboardModeChangeRedrawsThePage)
{
    // Counts the paint events sent to the page. Returning false lets them through, so the page
    // still paints itself.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    QPointer<FinanceOperationScreen> page = openPage();
    ASSERT_TRUE(waitUntil([&] { return page->isVisible(); }));
    // No blinking cursor to redraw the page meanwhile.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    // Paints already pending are delivered before the filter is installed, so those counted later
    // come after the signal.
    QCoreApplication::processEvents();
    page->installEventFilter(&counter);
    counter.paints = 0;
    emit BarcodeScannerPresenceService::instance().changed();
    EXPECT_TRUE(waitUntil([&] { return counter.paints > 0; }));

    root->navigator().popRoute(page);
    ASSERT_TRUE(waitUntil([&] { return page.isNull(); }));
    emit BarcodeScannerPresenceService::instance().changed(); // reaches no closed page
}
