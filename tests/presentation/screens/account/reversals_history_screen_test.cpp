/*
 * Drives the payout history screen and its request dialog through real widgets, against a scripted
 * backend that records what it is asked. A test scripts the answers by method and address, opens
 * the screen, clicks, waits for the view or the message to settle, then checks both the widgets
 * and the recorded requests. Three tests need no screen: they check the tile's texts, the amount
 * check and the matching of a payout against lists. Session, balance and unsettled writes live in
 * shared instances that outlast a screen, so the order of scripting, signing in and opening
 * matters.
 */
#include "app/presentation/screens/account/reversals_history_screen.h"

#include "app/config/app_localizations.h"
#include "app/data/offline_sales_queue_repository.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/reversal_tile.h"
#include "app/presentation/components/snack_bar.h"
#include "app/main/root_registry.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/modal_overlay.h"
#include "app/presentation/navigation/navigator.h"
#include "app/data/writes/payout_write.h"
#include "app/presentation/screens/account/reversal_request_dialog.h"
#include "app/presentation/screens/account/reversals_tab.h"
#include "app/presentation/state/account_balance_holder.h"
#include "app/presentation/state/theme_mode_cubit.h"
#include "app/utils/globals.h"
#include "app/utils/locale_format.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/fixtures.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <functional>

namespace {

// Scripted answers and recorded requests are matched on these full addresses, so the spellings
// below are part of the contract and must not be tidied.
const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/BeneficiarySales/");
const QString kPending = kApi + "GetBeneficiaryReversalePedding";
const QString kFinished = kApi + "GetBeneficiaryReversaleFinishing";
const QString kRequest = kApi + "BeneficiaryRequestsReversale";

// Goes through the parser and fromMap rather than setting fields, so that a test also covers how
// missing fields and number forms such as 500 and 500.0 are read.
ReversalModel reversal(const QString& json)
{
    return ReversalModel::fromMap(rec::parse(json.toUtf8()));
}

// The argument is the raw text of a JSON array, spliced in before the closing brace: ["90000001"]
// gives "reversalNums":["90000001"]}. Empty text leaves the field out altogether, which is not the
// same as sending an empty array.
ResultModel session(const QString& numbers)
{
    return ResultModel::fromJson(QStringLiteral(R"({"isSuccess":true,"token":"tok-SECRET-payout","beneficiaryId":"B-7")")
                                 + (numbers.isEmpty() ? QString() : QStringLiteral(R"(,"reversalNums":)") + numbers) + "}");
}

// Holds one application root at a time over a simulated network. Tests script what differs from
// the defaults of SetUp, either before open() or just before the action that reads it.
class ReversalsScreenTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // Defaults for both tabs: two pending rows and no finished ones. open() waits for the list
        // view, so a test that changes the pending answer before opening must still give it rows.
        backend->on("GET", kPending).reply(200, readFixture("pos/reversals.json"));
        backend->on("GET", kFinished).reply(200, "[]");
        // A balance with a fraction, so that rounding shows: the dialog accepts up to 1001 and
        // refuses 1002.
        knowBalance("1000.6");
    }
    void TearDown() override
    {
        // The widgets go first, while the backend and the network they were built on still stand;
        // a request may still be running at this point.
        root.reset();
        BackendTest::TearDown();
    }

    // Signs in, reads the balance, builds a new root and returns once the pending list is on show.
    // It uses EXPECT and not ASSERT because ASSERT cannot be used in a function that returns a
    // value, so a failed wait still hands back the screen.
    ReversalsHistoryScreen* open(const QString& numbers = {})
    {
        // The payout session signs in: its wallet is read again, as a sign-in reads it.
        SignedInSession::instance().replace(session(numbers));
        // Waited for here, so that this read is over before the screen exists and cannot mix with
        // the reads a test counts later.
        QCoro::waitFor(AccountBalanceHolder::instance().refresh());
        // Frees the old root before the new one is built; the assignment alone would build the
        // second while the first still lived. Screens and dialogs from an earlier open() are
        // dangling after this line.
        root.reset();
        root = makeAppRoot(network);
        auto* screen = new ReversalsHistoryScreen(appOwners());
        root->navigator().pushAndRemoveAll(screen);
        EXPECT_TRUE(waitUntil([&] { return screen->currentTab()->view() == ReversalsTab::View::list; }));
        return screen;
    }

    // Counts from the start of the test, whatever the HTTP method, since the record is not emptied
    // by open(). Tests that open twice or loop therefore compare with a count taken beforehand.
    int requestsTo(const QString& address) const
    {
        return int(std::count_if(backend->requests().begin(), backend->requests().end(),
                                 [&](const RecordedRequest& r) { return r.address == address; }));
    }

    // Works while no payout is unknown: in that state the same button starts a look-up and opens
    // nothing, so the tests of that state click it directly. The dialog is there as soon as the
    // click returns.
    ReversalRequestDialog* openDialog(ReversalsHistoryScreen* screen)
    {
        screen->findChild<QAbstractButton*>("newReversalButton")->click();
        auto* dialog = root->navigator().findChild<ReversalRequestDialog*>();
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }

    // Replaces the field's text and presses the button, then returns without waiting. What follows
    // may be an error in the dialog, a request, or nothing when a payout is already running.
    void validate(ReversalRequestDialog* dialog, const QString& amount)
    {
        dialog->findChild<QLineEdit*>("reversalAmountField")->setText(amount);
        dialog->findChild<QAbstractButton*>("reversalValidateButton")->click();
    }

    // Gives empty text when no message is shown or when the current one is not a snack bar. A
    // message stays current for a while, so tests that wait for a second one remove the first, or
    // the old text would satisfy the wait at once.
    QString message() const
    {
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        return bar ? bar->text() : QString();
    }

    // Declared before the root because members are destroyed in reverse order: the root, which is
    // built on the network, must go first.
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
};

} // namespace

TEST(ReversalTile, ShowsNameNumberDateStatusAndThePlainAmount)
{
    AppLocalizations::setActiveLanguage(QStringLiteral("fr")); // amounts are written the French way
    const ReversalModel whole = reversal(R"({"beneficiaryName":"Maquis du Port","beneficiaryNumber":"22890000001",)"
                                         R"("reversalAmount":15000,"reversalstatus":"En attente","dateRevesal":"2024-03-05T14:07:09"})");
    EXPECT_EQ(ReversalTile::titleLine(whole), "Maquis du Port (22890000001)");
    // Thousands are split by a narrow no-break space (U+202F) and the currency is set off by
    // no-break spaces (U+00A0); ordinary spaces would make the comparison fail.
    EXPECT_EQ(ReversalTile::amountText(whole), QString::fromUtf8("15\u202F000\u00A0F\u00A0CFA"));
    EXPECT_EQ(ReversalTile::amountText(reversal(R"({"reversalAmount":2500.0})")), QString::fromUtf8("2\u202F500\u00A0F\u00A0CFA"));
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9));
    // The language is passed in, so the English line is right even though French is the active
    // language. The expected text comes from the same formatter and would follow its mistakes,
    // which is why literal fragments are checked afterwards.
    for (const char* language : {"fr", "en"}) {
        const QString line = ReversalTile::dateLine(whole, language);
        EXPECT_EQ(line, LocaleFormat::dateTime(moment, "yMMMd", "jms", language) + " (En attente)");
    }
    EXPECT_TRUE(ReversalTile::dateLine(whole, "fr").contains("14:07:09"));
    EXPECT_TRUE(ReversalTile::dateLine(whole, "fr").contains("mars"));
    EXPECT_TRUE(ReversalTile::dateLine(whole, "en").contains("2:07:09"));
    EXPECT_TRUE(ReversalTile::dateLine(whole, "en").startsWith("Mar 5, 2024"));
    // A date that does not read shows as it came.
    EXPECT_EQ(ReversalTile::dateLine(reversal(R"({"dateRevesal":"hier","reversalstatus":"Payé"})"), "fr"), "hier (Payé)");
    // Without a date, the status alone: no space nor brackets around nothing.
    EXPECT_EQ(ReversalTile::dateLine(reversal(R"({"reversalstatus":"Payé"})"), "fr"), "Payé");
}

TEST(ReversalAmount, IsRequiredWholeAndAtMostTheRoundedBalance)
{
    // The French texts, whatever the language of the machine running the test.
    AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
    // The limit is quoted after rounding: a balance of 1000.6 is shown as 1 001, the largest
    // amount accepted.
    const QString over1001 = QString::fromUtf8("Le montant doit être inférieur ou égal au montant total de votre portefeuille (1\u202F001\u00A0FCFA).");
    const QString over0 = "Le montant doit être inférieur ou égal au montant total de votre portefeuille (0\u00A0FCFA).";
    // An empty balance means it is not known and counts as 0, so "1" is refused and "0" passes. An
    // empty error means accepted. Surrounding and grouping spaces are ignored and "007" is read as
    // 7, while the long row of nines is refused for its length, before any comparison with the
    // balance.
    struct Case {
        QString text;
        std::optional<rec::Number> balance;
        std::optional<QString> error;
    } cases[] = {
        {"1001", rec::Number(1000.6), std::nullopt},
        {"1002", rec::Number(1000.6), over1001},
        {"0", rec::Number(1000.6), std::nullopt},
        {"007", rec::Number(1000.6), std::nullopt},
        {"", rec::Number(1000.6), QString("Champ requis")},
        // Each refusal says why.
        {"99999999999999999999", rec::Number(1000.6), QString("Montant trop long (12 chiffres au plus)")},
        {"1e3", rec::Number(1000.6), QString("Montant invalide : chiffres seulement (ex. 1 500)")},
        {"-5", rec::Number(1000.6), QString("Le montant ne peut pas être négatif")},
        {"12,5", rec::Number(1000.6), QString("Montant entier attendu : le F CFA n'a pas de centimes")},
        {" 500 ", rec::Number(1000.6), std::nullopt},
        {"1 000", rec::Number(1000.6), std::nullopt},
        {"1", std::nullopt, over0},
        {"0", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReversalRequestDialog::validateAmount(c.text, c.balance), c.error) << c.text.toStdString();
}

TEST_F(ReversalsScreenTest, EachTabLoadsWhenShownAndShowsItsRowsOrTheEmptyText)
{
    ReversalsHistoryScreen* screen = open();
    EXPECT_EQ(screen->currentTab()->objectName(), "pendingReversalsTab");
    EXPECT_EQ(screen->currentTab()->model()->rowCount(), 2);
    // Opening costs a single read of the pending list; the finished list is left for the moment
    // its tab is shown.
    EXPECT_EQ(requestsTo(kPending), 1);

    screen->tabBar()->setCurrentIndex(1);
    EXPECT_EQ(screen->currentTab()->objectName(), "finishedReversalsTab");
    ASSERT_TRUE(waitUntil([&] { return screen->currentTab()->view() == ReversalsTab::View::empty; }));
    EXPECT_EQ(screen->currentTab()->findChild<QLabel*>("reversalsEmpty")->text(), "Aucune commande trouvée.");

    screen->tabBar()->setCurrentIndex(0);
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kPending) == 2; })) << "shown again, loaded again";
    // The finished tab was already empty from its first read, so the wait below needs the second
    // request as well as the view, or it would pass before anything was asked.
    screen->tabBar()->setCurrentIndex(1);
    // (Its read answered: a tab shown while the list's read is on its way joins that read.)
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kFinished) == 2 && screen->currentTab()->view() == ReversalsTab::View::empty; }));

    // A read that fails, however it fails, keeps the list each tab showed, under a line that says
    // why it is not refreshed: never a full-page error over a list known.
    const struct {
        const char* name;
        std::function<void(Route&)> answer;
    } failures[] = {
        {"a server error", [](Route& r) { r.reply(500, "{}"); }},
        {"a closed connection", [](Route& r) { r.closeWithoutAnswer(); }},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        // Scripting an address again replaces its former answer, so both lists fail from here on.
        failure.answer(backend->on("GET", kPending));
        failure.answer(backend->on("GET", kFinished));
        // The finished tab is current when a round starts, so going to 0 and then 1 is a real
        // change each time; setting the index a tab bar already has triggers nothing.
        for (const int tab : {0, 1}) {
            // Taken before the switch. In the second round the tab still carries the failure of
            // the first, and only a count above this one proves that a new read has failed.
            const int asked = requestsTo(tab == 0 ? kPending : kFinished);
            screen->tabBar()->setCurrentIndex(tab);
            ASSERT_TRUE(waitUntil([&] {
                return requestsTo(tab == 0 ? kPending : kFinished) > asked && !screen->currentTab()->listState().isReading()
                       && screen->currentTab()->listState().failure();
            }));
            // The pending tab keeps its two rows and the finished tab keeps its known empty list:
            // knowing that there is nothing counts as having read.
            EXPECT_EQ(screen->currentTab()->view(), tab == 0 ? ReversalsTab::View::list : ReversalsTab::View::empty);
            EXPECT_EQ(screen->currentTab()->model()->rowCount(), tab == 0 ? 2 : 0);
        }
    }

    // A tab that never read its list shows the error view; its retry asks again.
    backend->on("GET", kPending).reply(500, "{}");
    // What was read belongs to the tabs of one screen. A second screen starts with no list, so the
    // same failure that left the old rows in place now gives the error view. The old screen is
    // gone after the next line.
    auto* fresh = new ReversalsHistoryScreen(appOwners());
    root->navigator().pushAndRemoveAll(fresh);
    ASSERT_TRUE(waitUntil([&] { return fresh->currentTab()->view() == ReversalsTab::View::error; }));
    backend->on("GET", kPending).reply(200, readFixture("pos/reversals.json"));
    fresh->currentTab()->findChild<QAbstractButton*>("retryButton")->click();
    ASSERT_TRUE(waitUntil([&] { return fresh->currentTab()->view() == ReversalsTab::View::list; }));
}

TEST_F(ReversalsScreenTest, ARequestSendsTheWholeAmountAndTheChosenNumberAndReloadsInProgress)
{
    backend->on("POST", kRequest).reply(200, R"({"success":true,"message":"Demande enregistrée"})");
    ReversalsHistoryScreen* screen = open(R"(["90000001"])");
    EXPECT_EQ(screen->selectedNumber(), QString("90000001")) << "the only number is chosen from the start";
    ReversalRequestDialog* dialog = openDialog(screen);
    // With one number there is nothing to choose: the heading is left out, but the number is still
    // shown, already checked.
    EXPECT_EQ(dialog->findChild<QLabel*>("reversalNumberHeading"), nullptr);
    auto* only = dialog->findChild<QRadioButton*>("reversalNumber_0");
    ASSERT_NE(only, nullptr);
    EXPECT_TRUE(only->isChecked());

    // The balance of 1000.6 rounds to 1001, so 1002 is one too many. The dialog stays open with
    // the error, and the same dialog takes the next amount.
    validate(dialog, "1002");
    EXPECT_EQ(dialog->findChild<QLabel*>("reversalAmountError")->text(),
              QString::fromUtf8("Le montant doit être inférieur ou égal au montant total de votre portefeuille (1\u202F001\u00A0FCFA)."));
    EXPECT_EQ(requestsTo(kRequest), 0) << "never leaves the device";
    // Taken after the refused amount and before the accepted one, so that the reads made while
    // opening are not mistaken for those of the payout.
    const int pendingLoads = requestsTo(kPending);
    validate(dialog, "007");
    ASSERT_TRUE(waitUntil([&] { return message() == "Demande enregistrée"; }));
    const auto sent = std::find_if(backend->requests().begin(), backend->requests().end(),
                                   [](const RecordedRequest& r) { return r.address == kRequest; });
    ASSERT_NE(sent, backend->requests().end());
    // The whole body is compared: the amount goes as the number 7, without the zeros typed, and
    // the payout number goes as text.
    EXPECT_EQ(sent->json().dump(), R"({"ReversalAmount":7,"ReversalNumber":"90000001"})");
    EXPECT_FALSE(root->navigator().isModalOnTop());
    EXPECT_TRUE(waitUntil([&] { return requestsTo(kPending) == pendingLoads + 1; }));
    auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
    EXPECT_EQ(bar->displayDuration(), std::chrono::milliseconds(7000));
}

TEST_F(ReversalsScreenTest, WithoutNumbersNoNumberIsSentAndAChoiceStaysAcrossDialogs)
{
    // The refusal comes with status 200; it is the success field that makes it one, and its
    // message is shown as it came.
    backend->on("POST", kRequest).reply(200, R"({"success":false,"message":"Solde insuffisant"})");
    ReversalsHistoryScreen* screen = open();
    ReversalRequestDialog* dialog = openDialog(screen);
    EXPECT_EQ(dialog->findChild<QRadioButton*>(), nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>("reversalNumberHeading"), nullptr);
    validate(dialog, "500");
    ASSERT_TRUE(waitUntil([&] { return message() == "Solde insuffisant"; }));
    const auto sent = std::find_if(backend->requests().begin(), backend->requests().end(),
                                   [](const RecordedRequest& r) { return r.address == kRequest; });
    // Without numbers in the session the key is absent from the body, not sent as null or as empty
    // text.
    EXPECT_EQ(sent->json().dump(), R"({"ReversalAmount":500})");
    EXPECT_FALSE(root->navigator().isModalOnTop()) << "a refusal closes the dialog too";

    // This builds a new root, so the screen and dialog used so far no longer exist and both
    // pointers are assigned afresh.
    screen = open(R"(["90000001","90000002"])");
    // With two numbers none is chosen in advance, unlike the single number, which is selected from
    // the start.
    EXPECT_FALSE(screen->selectedNumber());
    dialog = openDialog(screen);
    EXPECT_NE(dialog->findChild<QLabel*>("reversalNumberHeading"), nullptr);
    dialog->findChild<QRadioButton*>("reversalNumber_1")->click();
    validate(dialog, "10");
    ASSERT_TRUE(waitUntil([&] { return !root->navigator().isModalOnTop(); }));
    // A new dialog object. The chosen number is kept by the screen and so comes back, while the
    // amount lived in the closed dialog and is lost.
    dialog = openDialog(screen);
    EXPECT_TRUE(dialog->findChild<QRadioButton*>("reversalNumber_1")->isChecked());
    EXPECT_FALSE(dialog->findChild<QRadioButton*>("reversalNumber_0")->isChecked());
    EXPECT_TRUE(dialog->findChild<QLineEdit*>("reversalAmountField")->text().isEmpty()) << "the amount is not kept";
}

// An attempt holds the amount, the number chosen if any, and the pending list read before the send
// if there was one. Looking up drops the rows already in that earlier list, then seeks one of the
// same amount and number among the rest.
TEST(PayoutAttempt, IsFoundOnlyAsAPendingPayoutOfItsAmountAndNumberNotListedBefore)
{
    const ReversalModel earlier = reversal(R"({"beneficiaryReversalId":"R-1","beneficiaryNumber":"90000001","reversalAmount":500})");
    // The amount is written 500.0 on purpose: it must equal the 500 of the attempt.
    const ReversalModel filed = reversal(R"({"beneficiaryReversalId":"R-9","beneficiaryNumber":"90000001","reversalAmount":500.0})");
    const ReversalModel otherNumber = reversal(R"({"beneficiaryReversalId":"R-8","beneficiaryNumber":"90000002","reversalAmount":500})");
    const ReversalModel otherAmount = reversal(R"({"beneficiaryReversalId":"R-7","beneficiaryNumber":"90000001","reversalAmount":501})");
    using Found = PayoutAttempt::Found;
    const std::vector<ReversalModel> before{earlier};
    // With R-1 listed before, pending rows R-1 and R-9 leave R-9, which matches: filed. With no
    // earlier list, R-1 alone could be old or new, hence ambiguous, but a list with no row of the
    // amount still proves that nothing was filed. Without a chosen number, the amount alone
    // decides.
    struct Case {
        const char* what;
        PayoutAttempt attempt;
        std::vector<ReversalModel> pending;
        Found found;
    } cases[] = {
        {"a new one of its amount and number", {500, "90000001", before}, {earlier, filed}, Found::filed},
        {"only the one listed before", {500, "90000001", before}, {earlier}, Found::notFiled},
        {"another number", {500, "90000001", before}, {earlier, otherNumber}, Found::notFiled},
        {"another amount", {500, "90000001", before}, {earlier, otherAmount}, Found::notFiled},
        {"no number chosen: any number", {500, std::nullopt, before}, {earlier, otherNumber}, Found::filed},
        {"nothing pending", {500, "90000001", before}, {}, Found::notFiled},
        {"no list before: no telling", {500, "90000001", std::nullopt}, {earlier}, Found::ambiguous},
        {"no list before, none of its amount", {500, "90000001", std::nullopt}, {otherAmount}, Found::notFiled},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.attempt.lookUp(c.pending), c.found) << c.what;

    // Among the finished payouts nothing tells it from an earlier one: never "filed".
    EXPECT_EQ((PayoutAttempt{500, "90000001", before}.lookUpFinished({earlier, otherAmount})), Found::amongFinished);
    // Each row matches on one point only: R-8 has the amount but another number, R-7 the number
    // but another amount. Both must agree.
    EXPECT_EQ((PayoutAttempt{500, "90000001", before}.lookUpFinished({otherNumber, otherAmount})), Found::notFiled);
    // With no number chosen, R-8 is enough, as its amount is 500.
    EXPECT_EQ((PayoutAttempt{500, std::nullopt, before}.lookUpFinished({otherNumber})), Found::amongFinished);
}

TEST_F(ReversalsScreenTest, APayoutWhoseReplyIsLostIsLookedUpBeforeAnythingIsSaidOrOfferedAgain)
{
    // R-3 is the row that stands for the new payout: 500 to 90000001, with an identifier absent
    // from the list read before the send.
    const QString pendingWithNew = QStringLiteral(R"([{"beneficiaryReversalId":"R-1","beneficiaryNumber":"22890000001","reversalAmount":50000},)"
                                                  R"({"beneficiaryReversalId":"R-2","reversalAmount":1250.5},)"
                                                  R"({"beneficiaryReversalId":"R-3","beneficiaryNumber":"90000001","reversalAmount":500}])");
    const QByteArray finishedWithOneAlike = R"([{"beneficiaryReversalId":"R-4","beneficiaryNumber":"90000001","reversalAmount":500}])";
    // Stops just before the moment that the message goes on to name, as that part varies; hence
    // the comparisons with startsWith.
    const QString notYet = QStringLiteral("La demande de reversement est en cours de vérification jusqu'à");
    // One row for each way the look-up can end. Only a new pending row gives certainty; a similar
    // finished payout, or a finished list that cannot be read, leaves the payout unknown.
    struct Case {
        const char* what;
        QByteArray pendingAfter;
        int finishedStatus;
        QByteArray finishedAfter;
        QString message; // how it starts
        bool unknown;
    } cases[] = {
        {"the backend filed it", pendingWithNew.toUtf8(), 200, "[]", "Votre demande de reversement a bien été enregistrée.", false},
        // Not filed yet: the backend may still be filing it; nothing is offered until it settles.
        {"not filed yet", readFixture("pos/reversals.json"), 200, "[]", notYet, true},
        // Not pending: one like it finished may be an earlier one; still not yet.
        {"one like it finished", readFixture("pos/reversals.json"), 200, finishedWithOneAlike, notYet, true},
        {"the finished list does not come", readFixture("pos/reversals.json"), 500, "{}", notYet, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An unsettled payout outlives its screen. Left in place, the one from the previous case
        // would make the new screen start as unknown, and its button would look up instead of
        // opening the dialog.
        UnsettledWrites::instance().removeAll();
        // Replaces the switching answer that the previous case installed; it must be done before
        // open(), which waits for this list.
        backend->on("GET", kPending).reply(200, readFixture("pos/reversals.json"));
        ReversalsHistoryScreen* screen = open(R"(["90000001"])");
        // The backend reads the request, then the connection closes without a word.
        backend->on("POST", kRequest).closeWithoutAnswer();
        const int sentBefore = requestsTo(kRequest);
        // The pending payouts as listed just before the send, then after it.
        backend->on("GET", kPending).answerWith([this, sentBefore, after = c.pendingAfter](const RecordedRequest&) {
            // Chooses its answer by whether the payout request has been recorded: the old list
            // before it, the list of the case after it. Both reads use the same address, so a
            // fixed answer would put the new row in the earlier list and it would be discounted.
            return requestsTo(kRequest) > sentBefore ? Route().reply(200, after) : Route().reply(200, readFixture("pos/reversals.json"));
        });
        backend->on("GET", kFinished).reply(c.finishedStatus, c.finishedAfter);
        ReversalRequestDialog* dialog = openDialog(screen);
        validate(dialog, "500");
        validate(dialog, "500"); // a second press while it runs sends nothing
        // Both conditions are needed: the message shows how the payout ended, and the running
        // state must be over before the request count and the unknown state are read.
        ASSERT_TRUE(waitUntil([&] { return message().startsWith(c.message) && !screen->isPayoutRunning(); }))
            << message().toStdString();
        EXPECT_EQ(requestsTo(kRequest), sentBefore + 1);
        EXPECT_FALSE(root->navigator().isModalOnTop());
        EXPECT_EQ(screen->isPayoutUnknown(), c.unknown);
        if (c.unknown) {
            // "Nouvelle demande" sends nothing: it says what is being checked and looks it up again.
            root->navigator().messages().removeCurrentSnackBar();
            screen->findChild<QAbstractButton*>("newReversalButton")->click();
            EXPECT_FALSE(root->navigator().isModalOnTop()) << "a look-up, not a new request";
            EXPECT_TRUE(message().startsWith("La demande de reversement est en cours de vérification jusqu'à"))
                << message().toStdString();
            ASSERT_TRUE(waitUntil([&] { return !screen->isPayoutRunning(); }));
            // Two look-ups have now run, yet the payout request has gone out once: checking an
            // unknown payout must not send it again.
            EXPECT_EQ(requestsTo(kRequest), sentBefore + 1);
        }
        // The next case may expect a message with the same beginning, which this one would satisfy
        // if it stayed.
        root->navigator().messages().removeCurrentSnackBar();
        backend->on("GET", kFinished).reply(200, "[]");
    }
}

// A payout accepted a moment ago is pending too: the pending payouts read just before the next one
// is sent hold it, so it is never taken for a later one of the same amount whose reply is lost.
TEST_F(ReversalsScreenTest, APayoutAcceptedBeforeIsNeverTakenForALaterOneWhoseReplyIsLost)
{
    ReversalsHistoryScreen* screen = open(R"(["90000001"])");
    backend->on("POST", kRequest).reply(200, R"({"success":true,"message":"Demande enregistrée"})");
    validate(openDialog(screen), "500");
    ASSERT_TRUE(waitUntil([&] { return message() == "Demande enregistrée" && !screen->isPayoutRunning(); }));
    // The wait after the second payout accepts any message, so the first one must not be there any
    // more.
    root->navigator().messages().removeCurrentSnackBar();

    // The second is lost and not filed; the pending list holds only the first.
    backend->on("POST", kRequest).closeWithoutAnswer();
    backend->on("GET", kPending).reply(200, R"([{"beneficiaryReversalId":"R-1","beneficiaryNumber":"22890000001","reversalAmount":50000},)"
                                            R"({"beneficiaryReversalId":"R-7","beneficiaryNumber":"90000001","reversalAmount":500}])");
    // R-7 is in the list read just before this send and again in the one read after it. It is
    // therefore discounted although its amount and number match, no new row is left, and the
    // payout counts as not filed yet.
    validate(openDialog(screen), "500");
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kRequest) == 2 && !screen->isPayoutRunning() && !message().isEmpty(); }));
    EXPECT_TRUE(message().startsWith("La demande de reversement est en cours de vérification jusqu'à")) << message().toStdString();
    EXPECT_TRUE(screen->isPayoutUnknown());
}

TEST_F(ReversalsScreenTest, ASilentPayoutNeverHoldsTheApplicationAndAnUnknownOneIsLookedUpAgain)
{
    // The request is received and gets no answer, so the payout is still running when the test
    // ends and the fixture is taken down in that state.
    backend->on("POST", kRequest).hang();
    ReversalsHistoryScreen* screen = open(R"(["90000001"])");
    ReversalRequestDialog* dialog = openDialog(screen);
    validate(dialog, "500");
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kRequest) == 1; }));
    // "Fermer" leaves the dialog while the request runs on; the screen is usable.
    dialog->findChild<QAbstractButton*>("reversalCloseButton")->click();
    ASSERT_TRUE(waitUntil([&] { return !root->navigator().isModalOnTop(); }));
    // The payout is not tied to the dialog: closing the dialog neither cancels nor settles it.
    EXPECT_TRUE(screen->isPayoutRunning());
    screen->tabBar()->setCurrentIndex(1);
    ASSERT_TRUE(waitUntil([&] { return screen->currentTab()->view() == ReversalsTab::View::empty; }));
    // A new dialog shows the payout still running, and Escape leaves it too.
    dialog = openDialog(screen);
    EXPECT_TRUE(dialog->findChild<BusyButton*>()->isBusy());
    // The button is busy, so this press must send nothing; the count at the end still being 1
    // proves it.
    validate(dialog, "500");
    QTest::keyClick(dialog->findChild<QLineEdit*>("reversalAmountField"), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !root->navigator().isModalOnTop(); }));
    EXPECT_EQ(requestsTo(kRequest), 1);
}

// A payout refused before anything left (the connection refused) is known not sent: a new request
// may be made at once.
TEST_F(ReversalsScreenTest, APayoutThatNeverLeftIsKnownNotSent)
{
    ReversalsHistoryScreen* screen = open(R"(["90000001"])");
    // Refuses connections by host, so the list reads fail along with the payout. Since nothing
    // could be delivered, the outcome is certain, unlike a connection closed after the request was
    // read.
    backend->refuse(QStringLiteral("tg.merchant-backend.test"));
    ReversalRequestDialog* dialog = openDialog(screen);
    validate(dialog, "500");
    ASSERT_TRUE(waitUntil([&] {
        return message() == "Le serveur est injoignable : la demande de reversement n'a pas été envoyée. Vous pouvez réessayer."
            && !screen->isPayoutRunning();
    }))
        << message().toStdString();
    EXPECT_FALSE(screen->isPayoutUnknown());
    EXPECT_FALSE(root->navigator().isModalOnTop());
    // Opening a dialog again is the proof that the payout is settled: an unknown one would turn
    // this click into a look-up.
    openDialog(screen);
    EXPECT_TRUE(root->navigator().isModalOnTop());
    // This flag outlives the test, so it is put back for the next one.
    unauthorized().setValue(false);
}

TEST_F(ReversalsScreenTest, APayoutLeftUnsettledByAClosedScreenIsLookedUpByTheNextOneBeforeANewRequest)
{
    const QByteArray pendingWithNew = R"([{"beneficiaryReversalId":"R-1","beneficiaryNumber":"22890000001","reversalAmount":50000},)"
                                      R"({"beneficiaryReversalId":"R-2","reversalAmount":1250.5},)"
                                      R"({"beneficiaryReversalId":"R-3","beneficiaryNumber":"90000001","reversalAmount":500}])";
    // Replaces the screen by a plain widget first, so that the old one is destroyed before the new
    // one is built and whatever the new one knows must come from outside it. The session and root
    // stay the same. The pending list has to be answering, as the list view is waited for.
    const auto reopen = [this] {
        root->navigator().pushAndRemoveAll(new QWidget);
        auto* screen = new ReversalsHistoryScreen(appOwners());
        root->navigator().pushAndRemoveAll(screen);
        EXPECT_TRUE(waitUntil([&] { return screen->currentTab()->view() == ReversalsTab::View::list; }));
        return screen;
    };
    ReversalsHistoryScreen* screen = open(R"(["90000001"])");
    // The backend reads the request; its connection closes without a word once released.
    backend->on("POST", kRequest).holdUntilReleased().closeWithoutAnswer();
    validate(openDialog(screen), "500");
    // From here the backend holds the request, so losing the reply can no longer mean that it was
    // not sent.
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kRequest) == 1; }));

    // Closed while the payout runs: the next screen shows it running and offers no new one.
    QPointer<ReversalsHistoryScreen> first(screen);
    screen = reopen();
    // An emptied QPointer proves that the first screen was really destroyed while its payout ran,
    // not merely hidden.
    ASSERT_TRUE(first.isNull());
    EXPECT_TRUE(screen->isPayoutRunning());
    ReversalRequestDialog* dialog = openDialog(screen);
    EXPECT_TRUE(dialog->findChild<BusyButton*>()->isBusy());
    QTest::keyClick(dialog->findChild<QLineEdit*>("reversalAmountField"), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !root->navigator().isModalOnTop(); }));

    // Its reply is lost and closed again before any look-up could tell: still unsettled.
    backend->on("GET", kPending).reply(500, "");
    // The held connection now closes without an answer. The look-up that follows gets a 500 for
    // the pending list, so it cannot tell, and the payout ends as unknown and no longer running.
    backend->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return screen->isPayoutUnknown() && !screen->isPayoutRunning(); }));
    backend->on("GET", kPending).reply(200, readFixture("pos/reversals.json"));
    // The list answers again, but without the payout, so opening the screen gives no ground to
    // call it filed.
    screen = reopen();
    EXPECT_TRUE(screen->isPayoutUnknown()) << "the screen opened again remembers it";
    // So does a restart: the record in the file holds it, unknown.
    const std::optional<UnsettledWrite> held = UnsettledWrites(OfflineSalesQueueRepository::instance().databasePath()).on("payout");
    // A second object over the same database file knows nothing but what was written there, so it
    // stands in for the application after a restart. The write must be kept there as no longer in
    // flight, with the amount it was sent for.
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->inFlight);
    EXPECT_EQ(held->identity.at("amount"), 500);

    // "Nouvelle demande" looks it up: the backend filed it, and nothing was sent twice.
    backend->on("GET", kPending).reply(200, pendingWithNew);
    screen->findChild<QAbstractButton*>("newReversalButton")->click();
    EXPECT_FALSE(root->navigator().isModalOnTop()) << "a look-up, not a new request";
    ASSERT_TRUE(waitUntil([&] { return message() == "Votre demande de reversement a bien été enregistrée."; }))
        << message().toStdString();
    EXPECT_FALSE(screen->isPayoutUnknown());
    // One request in spite of three screens, a lost reply and two presses of the button.
    EXPECT_EQ(requestsTo(kRequest), 1);
}

TEST_F(ReversalsScreenTest, FailuresCloseTheDialogWithTheirMessage)
{
    ReversalsHistoryScreen* screen = open();
    // The status decides how much is known: 500 leaves the payout open to look-up, 401 is reported
    // as an expired session, and 400 shows the text found in the body.
    struct Case {
        int status;
        bool refused;
        QString message; // how it starts
    } cases[] = {
        // A server error says nothing of the payout: unknown, looked up.
        {500, false, "La demande de reversement est en cours de vérification"},
        {401, false, "Session expirée, veuillez vous reconnecter"},
        // A refusal shows the backend's own words.
        {400, false, "Montant supérieur au plafond"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The 500 case leaves an unknown payout behind; unless it is removed, the next click on
        // the button would look it up and open no dialog.
        UnsettledWrites::instance().removeAll();
        if (c.refused)
            backend->refuse(QStringLiteral("tg.merchant-backend.test"));
        else
            backend->on("POST", kRequest).reply(c.status, c.status == 400 ? R"({"message":"Montant supérieur au plafond"})" : "{}");
        // The 401 case ends with an expired session, so the following round needs one again before
        // it opens the dialog.
        SignedInSession::instance().replace(session({}));
        ReversalRequestDialog* dialog = openDialog(screen);
        validate(dialog, "100");
        ASSERT_TRUE(waitUntil([&] { return message().startsWith(c.message) && !screen->isPayoutRunning(); })) << message().toStdString();
        EXPECT_FALSE(root->navigator().isModalOnTop());
        root->navigator().messages().removeCurrentSnackBar();
    }
    unauthorized().setValue(false);
}

TEST_F(ReversalsScreenTest, ATapOutsideDoesNotCloseTheDialogButEscapeDoes)
{
    ReversalsHistoryScreen* screen = open();
    openDialog(screen);
    auto* overlay = root->navigator().findChild<ModalOverlay*>();
    ASSERT_NE(overlay, nullptr);
    // A point near the corner of the overlay, outside the dialog itself.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(root->navigator().isModalOnTop());
    QTest::keyClick(overlay, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !root->navigator().isModalOnTop(); }));

    // Once "Valider" has released the keyboard focus, the keys go to the window: Escape still
    // leaves the dialog while the request runs.
    backend->on("POST", kRequest).hang();
    validate(openDialog(screen), "100");
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kRequest) == 1; }));
    // No widget may hold the focus once the button has let it go, and then the call gives null;
    // the window receives the key instead.
    QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : root->navigator().window();
    QTest::keyClick(keys, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !root->navigator().isModalOnTop(); }));
}

// Writes images for people to look at: it checks that each view is reached and each file is saved,
// not how they look.
TEST_F(ReversalsScreenTest, Screenshots)
{
    const QDir folder(screenshotFolder());
    ReversalsHistoryScreen* screen = open(R"(["90000001","90000002"])");
    auto& theme = root->registry().get<ThemeModeCubit>();
    // The mode changes below start only once the theme has left its initial state.
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<SwitchThemeMode>(theme.state()); }));
    // Scripted after opening and still in time, because the finished list is not read before its
    // tab is shown. The long name shows how a tile copes with text wider than usual.
    backend->on("GET", kFinished)
        .reply(200, R"([{"beneficiaryName":"Boutique Centrale Awa Koffi et Fils, Lomé Bè Kpota, marché du soir","beneficiaryNumber":"22890000002",)"
                    R"("reversalAmount":250000,"reversalstatus":"Payé","dateRevesal":"2026-12-01T09:30:00"}])");
    for (int tab : {0, 1}) {
        screen->tabBar()->setCurrentIndex(tab);
        ASSERT_TRUE(waitUntil([&] { return screen->currentTab()->view() == ReversalsTab::View::list; }));
        for (const auto& [name, mode] : {std::pair{"light", ThemeMode::light}, std::pair{"dark", ThemeMode::dark}}) {
            theme.changeThemeMode(mode);
            // Two tabs, two themes and two sizes give eight files, for example
            // reversals_finished_dark_1920.png.
            for (const QSize& size : {QSize(1200, 700), QSize(1920, 1080)}) {
                root->resize(size);
                // Lets the event loop apply the new theme and size before the window is grabbed.
                QTest::qWait(60);
                const QString file = QStringLiteral("reversals_%1_%2_%3.png").arg(tab == 0 ? "pending" : "finished", name).arg(size.width());
                EXPECT_TRUE(root->grab().save(folder.filePath(file))) << file.toStdString();
            }
        }
    }
    theme.changeThemeMode(ThemeMode::light);
    root->resize(1200, 700);
    ReversalRequestDialog* dialog = openDialog(screen);
    // 5000 is above the 1001 allowed by the balance from SetUp, so the dialog stays open with its
    // error and no request is needed.
    validate(dialog, "5000");
    QTest::qWait(300);
    EXPECT_TRUE(root->grab().save(folder.filePath("reversal_request_dialog.png")));
}

// The balance has one owner, read again when the payout dialog opens and after a payout: the
// dialog checks amounts against the balance the backend holds now, and every screen showing the
// balance follows the owner.
TEST_F(ReversalsScreenTest, TheBalanceIsReadAgainWhenTheDialogOpensAndAfterAPayout)
{
    const QString balanceAddress = kApi + "BeneficiaryBalances";
    // Scripted before open(), whose sign-in already reads the balance.
    backend->on("GET", balanceAddress).reply(200, "125000");
    backend->on("POST", kRequest).reply(200, R"({"success":true,"message":"Demande enregistrée"})");
    ReversalsHistoryScreen* screen = open();
    int announced = 0;
    QObject::connect(&AccountBalanceHolder::instance(), &AccountBalanceHolder::changed, screen, [&] { ++announced; });

    ReversalRequestDialog* dialog = openDialog(screen);
    // Opening the dialog started a read; checking an amount before it ends would compare it with
    // an older figure.
    ASSERT_TRUE(waitUntil([&] { return !AccountBalanceHolder::instance().isRefreshing(); }));
    ASSERT_TRUE(AccountBalanceHolder::instance().balance());
    EXPECT_EQ(AccountBalanceHolder::instance().balance()->toDouble(), 125000) << "not the figure read before";
    validate(dialog, "125001");
    EXPECT_EQ(dialog->findChild<QLabel*>("reversalAmountError")->text(),
              QString::fromUtf8("Le montant doit être inférieur ou égal au montant total de votre portefeuille (125\u202F000\u00A0FCFA)."));

    backend->on("GET", balanceAddress).reply(200, "99310"); // the backend after the payout
    // Taken once the dialog's own read is over, so that one more read can be put down to the
    // payout.
    const int reads = requestsTo(balanceAddress);
    // 125000 less 25690 is 99310, the figure the backend now gives; seeing it proves that the
    // balance was read again.
    validate(dialog, "25690");
    ASSERT_TRUE(waitUntil([&] { return message() == "Demande enregistrée"; }));
    ASSERT_TRUE(waitUntil([&] { return requestsTo(balanceAddress) == reads + 1 && !AccountBalanceHolder::instance().isRefreshing(); }));
    EXPECT_EQ(AccountBalanceHolder::instance().balance()->toDouble(), 99310);
    EXPECT_FALSE(AccountBalanceHolder::instance().isUnchecked());
    // At least two reads have run, one on opening the dialog and one after the payout, with two
    // signals each: four in all. More would do no harm, hence the lower bound.
    EXPECT_GE(announced, 4) << "each read is announced at its start and its end";

    // A read that fails keeps the last figure and says it is not checked.
    backend->on("GET", balanceAddress).reply(500, "<html>Internal error</html>", "text/html");
    // Waits for the failed read to end, so the checks below see its result: the figure stays at
    // 99310 and is marked as unchecked.
    QCoro::waitFor(AccountBalanceHolder::instance().refresh());
    EXPECT_EQ(AccountBalanceHolder::instance().balance()->toDouble(), 99310);
    EXPECT_TRUE(AccountBalanceHolder::instance().isUnchecked());
}
