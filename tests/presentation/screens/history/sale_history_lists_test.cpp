// The history's cash-in, subscription and by-seller tabs, in the main screen, against the local
// test backend.

#include "app/config/app_localizations.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/reversal_tile.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/history/history_tabs.h"
#include "app/presentation/screens/history/sale_date_picker.h"
#include "app/presentation/screens/history/sale_history_screen.h"
#include "app/presentation/screens/history/sale_list_model.h"
#include "app/presentation/screens/history/sales_by_seller.h"
#include "app/presentation/screens/history/seller_row_delegate.h"
#include "app/presentation/screens/history/transaction_history_list.h"
#include "app/presentation/screens/history/transaction_list_model.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/screens/history/cash_in_details_screen.h"
#include "app/presentation/screens/history/subscription_details_screen.h"
#include "app/utils/globals.h"
#include "app/utils/now_source.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/sale_history_samples.h"
#include "support/screenshots.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace SaleSamples;
using namespace std::chrono_literals;

namespace {

// `count` and `lastBody` compare whole addresses with case, so the mixed "transactionsDays" and
// "TransactionsDays" spellings below matter: a changed letter makes the counts stay at 0.
const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kTodayCashIn = kApi + QStringLiteral("transactionsDays/GetAllEncaissementByDay");
const QString kAllCashIn = kApi + QStringLiteral("TransactionsDays/GetAllEncaissement");
const QString kTodaySubscriptions = kApi + QStringLiteral("transactionsDays/GetAllSubscriptionsByDay");
const QString kAllSubscriptions = kApi + QStringLiteral("TransactionsDays/GetAllSubscriptions");
const QString kSellers = kApi + QStringLiteral("TransactionsDays/BeneficiaryUsersAccountList");
const QString kBySeller = kApi + QStringLiteral("TransactionsDays/GetSalesReportBySeller");
const QString kError = QStringLiteral("Une erreur est survenue. Veuillez réessayer plus tard.");
// A Monday afternoon.
const QDateTime kNow(QDate(2026, 12, 14), QTime(15, 30));

// The tests reach tabs by position, and those positions are the ones this user gets. Changing the
// cash-in right or the permissions here can therefore mean changing the indexes in `openList` and
// `openBySeller`.
ResultModel session()
{
    return ResultModel::fromJson(QStringLiteral(
        R"({"isSuccess":true,"token":"tok-SECRET-history","beneficiaryId":"B-7","beneficiaryName":"Boutique Awa",)"
        R"("firstName":"awa","lastName":"Koffi","canCashIn":true,)"
        R"("permissions":["MOB.History.AllSellers","MOB.History.Finance","MOB.History.Subscriptions"]})"));
}

// The three records cover different gaps. The first is complete and dated on the fixed day, the
// second is older and has no operator, and the third has no reference or number and a date that
// can't be parsed. Both fractional amounts lie just above a whole number, so rounding to nearest
// would give another text than raising.
QByteArray cashIns()
{
    return R"([{"reference":"CI-1","transactiondate":"2026-12-14T09:05:00","amount":1.2,"number":"90011122",
                "operator":"Flooz","transactionstatus":"02"},
               {"reference":"CI-2","transactiondate":"2026-11-30T17:45:00","amount":1500.4,"number":"90011123",
                "transactionstatus":"03"},
               {"transactiondate":"hier","amount":1500,"transactionstatus":"04"}])";
}

// The first sale has three lines, the last of them without name or period; the second has neither
// lines nor status. Together they cover the details page with and without its subscription part.
QByteArray subscriptions()
{
    return R"([{"reference":"SU-1","transactiondate":"2026-12-10T08:00:00","amount":3000,"number":"91","transactionstatus":"01",
                "beneficiarySubscriptionMds":[
                  {"paymentdate":"2025-03-05T14:07:09","subscriptionName":"Gold","periodeString":"Mensuel","amount":1000.5},
                  {"paymentdate":"2025-03-06T08:00:00","subscriptionName":"Silver","periodeString":"Annuel","amount":1000},
                  {"paymentdate":"2025-03-07T08:00:00","amount":999}]},
               {"reference":"SU-2","transactiondate":"2026-12-11T08:00:00","amount":500}])";
}

// The second seller lacks a first name and an email, which the title, subtitle and avatar tests
// rely on.
QByteArray sellers()
{
    return R"([{"beneficiaryUserAccountId":"U-1","firstName":"koffi","lastName":"Mensah","login":"km","email":"km@shop.test"},
               {"beneficiaryUserAccountId":"U-2","firstName":"","lastName":"Doe","login":"jd"}])";
}

// Sales whose display totals are the given amounts (fully paid, no lines).
QByteArray sellerReport(std::initializer_list<double> totals)
{
    // Starting from an array keeps `sellerReport({})` a report with an empty list of sales instead
    // of a null value.
    rec::Json sales = rec::Json::array();
    int i = 0;
    for (double total : totals) {
        ++i;
        // The counter also fills the minute after a fixed 0, so the times are well formed for up
        // to nine sales.
        sales.push_back(sale(QStringLiteral("S-%1").arg(i), QStringLiteral("R-%1").arg(i), QStringLiteral("2026-12-14T10:0%1:00").arg(i), total));
    }
    return report(sales);
}

// Searches the whole tree below `parent` by object name and gives null when nothing of that type
// matches. Callers that use the result directly depend on the name being there.
template <typename T>
T* child(QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

// Runs the real main screen over a simulated network. A test usually sets the backend's replies,
// opens a tab with `openList` or `openBySeller`, acts through mouse or keys, and then reads labels
// by object name. Replies for a tab must be set before it is opened, because opening it starts the
// load.
class SaleHistoryListsTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        // Periods such as today, this week and this month are worked out from this clock, so the
        // dates expected in request bodies hold on whatever day the tests run.
        setNowSource([] { return kNow; });
        SignedInSession::instance().replace(session());
        // Replies that tests don't care about still need a default, since the main screen and the
        // sales tab ask for them on the way to the tab under test.
        backend->on("GET", kApi + QStringLiteral("setting/GetAllSettings")).reply(200, "[]");
        backend->on("POST", QString::fromLatin1(kReportAddress)).reply(200, report(rec::Json::array()));
        backend->on("GET", kSellers).reply(200, sellers());
        root = makeAppRoot(network);
    }
    void TearDown() override
    {
        // The widgets go first, while the backend and the clock they may use still exist. The
        // clock, date picker and language are shared by the whole process, so a value left here
        // would reach the next test.
        root.reset();
        setNowSource({});
        SaleDatePicker::picker() = {};
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        BackendTest::TearDown();
    }

    // Finds the history by its kind, not its position, since the main screen's tabs can differ.
    // The result is null if the selected tab turns out to be something else.
    SaleHistoryScreen* openHistory()
    {
        auto* main = new MainScreen(appOwners(), BeneficiaryType::pos);
        root->navigator().pushAndRemoveAll(main);
        // Tabs are selected only after the version check has ended, so that its outcome can't
        // interfere with the selection.
        EXPECT_TRUE(waitUntil([&] { return main->versionChecked(); }));
        for (int i = 0; i < int(main->tabs().size()); ++i)
            if (main->tabs()[size_t(i)].screen == TabScreen::saleHistory)
                main->selectTab(i);
        return qobject_cast<SaleHistoryScreen*>(main->currentTab());
    }
    // The list of an outer tab (1 cash-in, 3 subscriptions) and inner tab, once loaded.
    TransactionHistoryList* openList(int outer, int inner)
    {
        SaleHistoryScreen* history = openHistory();
        // The outer tab has to change first: `content()` returns the page of the current tab, and
        // the inner tab bar belongs to that page.
        history->outerTabs()->tabBar()->setCurrentIndex(outer);
        auto* tabs = qobject_cast<HistoryTabs*>(history->outerTabs()->content());
        tabs->tabBar()->setCurrentIndex(inner);
        auto* list = qobject_cast<TransactionHistoryList*>(tabs->content());
        // A wrong index makes the cast null, so the wait runs out and is reported here. The test
        // goes on after that, as EXPECT doesn't stop it, and then holds a null list.
        EXPECT_TRUE(waitUntil([&] { return list && !list->isLoading(); }));
        return list;
    }
    // Returns once the sellers are loaded. No report has been asked for at that point;
    // `chooseSeller` does that.
    SalesBySeller* openBySeller()
    {
        SaleHistoryScreen* history = openHistory();
        history->salesTabs()->tabBar()->setCurrentIndex(1);
        auto* view = qobject_cast<SalesBySeller*>(history->salesTabs()->content());
        EXPECT_TRUE(waitUntil([&] { return view && !view->isLoading(); }));
        return view;
    }
    // Counts from the start of the test, not since the last call, so expected values in a test
    // keep growing. The comparison adds 1 for a match and 0 otherwise.
    int count(const QString& address) const
    {
        int n = 0;
        for (const RecordedRequest& request : backend->requests())
            n += request.address == address;
        return n;
    }
    // Later matches overwrite earlier ones, which leaves the body of the latest request. Without a
    // match the result is a default `Json`.
    rec::Json lastBody(const QString& address) const
    {
        rec::Json body;
        for (const RecordedRequest& request : backend->requests())
            if (request.address == address)
                body = request.json();
        return body;
    }
    // An empty result covers both no message and a message of another kind than a snack bar.
    QString shownMessage()
    {
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        return bar ? bar->text() : QString();
    }
    // Clicks the middle of the row and waits for a page other than the main screen. It must start
    // from the main screen: with a details page still on top the wait would end at once and return
    // the old page, hence the `pop()` between rows in the tests.
    QWidget* openRow(QListView* view, int row)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
        QWidget* page = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            page = root->navigator().currentPage();
            return page && !qobject_cast<MainScreen*>(page);
        }));
        return page;
    }
    static QString text(QWidget* page, const char* name)
    {
        auto* label = child<QLabel>(page, name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    // The count is taken before the click, and both conditions are needed: right after the click
    // the view might not be loading yet, and `isLoading()` alone would then pass with the old
    // rows. A failed ASSERT leaves this helper only; the test itself continues.
    void chooseSeller(SalesBySeller* view, int row)
    {
        const int before = count(kBySeller);
        QListView* sellers = view->sellerList();
        QTest::mouseClick(sellers->viewport(), Qt::LeftButton, {}, sellers->visualRect(sellers->model()->index(row, 0)).center());
        ASSERT_TRUE(waitUntil([&] { return count(kBySeller) > before && !view->isLoading(); }));
    }
    // `reports` is the running total of report requests in the test, including the one made by
    // `chooseSeller`. The first tap after choosing a seller therefore expects 2. Leaving out or
    // adding a step shifts the numbers of the taps after it.
    void tap(QWidget* view, const char* name, int reports)
    {
        QTest::mouseClick(child<QPushButton>(view, name), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return count(kBySeller) == reports && !qobject_cast<SalesBySeller*>(view)->isLoading(); }));
    }

    // Declared before `root`, and so destroyed after it, because the root view is built on this
    // network.
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
};

TEST_F(SaleHistoryListsTest, CashInsAreListedAndOpenTheirDetails)
{
    backend->on("GET", kTodayCashIn).reply(200, cashIns());
    TransactionHistoryList* list = openList(1, 0);
    EXPECT_EQ(count(kTodayCashIn), 1);
    TransactionListModel* model = list->model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->data(model->index(0), TransactionListModel::TitleRole).toString(), QStringLiteral("Ref: CI-1"));
    // 1.2 is raised to 2, and in the next row 1500.4 to 1501.
    EXPECT_EQ(model->data(model->index(0), TransactionListModel::AmountRole).toString(), QString::fromUtf8("2\u00A0F\u00A0CFA"));
    EXPECT_EQ(model->data(model->index(1), TransactionListModel::AmountRole).toString(), QString::fromUtf8("1\u202F501\u00A0F\u00A0CFA"));
    EXPECT_EQ(model->data(model->index(0), TransactionListModel::WhenRole).toString(), QStringLiteral("14/12/2026 09:05"));
    EXPECT_EQ(model->data(model->index(2), TransactionListModel::TitleRole).toString(), QString()) << "no reference, no title";
    // A date that can't be parsed is shown as received.
    EXPECT_EQ(model->data(model->index(2), TransactionListModel::WhenRole).toString(), QStringLiteral("hier"));
    saveScreenshots(*root, QStringLiteral("history_cash_in_list"));

    QWidget* today = openRow(list->listView(), 0);
    ASSERT_TRUE(qobject_cast<CashInDetailsScreen*>(today));
    // The record's day equals the fixed clock's day, so the page writes "today" and the time. The
    // record of 30 November below gets its full date.
    EXPECT_EQ(text(today, "detailsDate"), QStringLiteral("aujourd'hui à: 09:05"));
    EXPECT_EQ(text(today, "detailsReference"), QStringLiteral("CI-1"));
    EXPECT_EQ(text(today, "detailsNumber"), QStringLiteral("90011122"));
    EXPECT_EQ(text(today, "detailsOperator"), QStringLiteral("Flooz"));
    EXPECT_EQ(text(today, "detailsTotal"), QString::fromUtf8("2\u00A0F\u00A0CFA"));
    EXPECT_EQ(text(today, "detailsStatus"), QStringLiteral("Annulée"));
    QTest::mouseClick(child<QToolButton>(today, "detailsCopyButton"), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("CI-1"));
    saveScreenshots(*root, QStringLiteral("history_cash_in_details"));
    // Returns to the main screen, which `openRow` needs before the next row. `today` must not be
    // used from here on.
    root->navigator().pop();

    QWidget* older = openRow(list->listView(), 1);
    EXPECT_EQ(text(older, "detailsDate"), QStringLiteral("30/11/2026 17:45"));
    EXPECT_EQ(text(older, "detailsOperator"), QString()) << "no operator, empty value";
    EXPECT_EQ(text(older, "detailsStatus"), QStringLiteral("En attente de validation"));
    root->navigator().pop();

    QWidget* bare = openRow(list->listView(), 2);
    EXPECT_EQ(text(bare, "detailsReference"), QString());
    EXPECT_EQ(text(bare, "detailsDate"), QStringLiteral("hier"));
    EXPECT_EQ(text(bare, "detailsStatus"), QStringLiteral("Echec de la transaction"));
    QTest::mouseClick(child<QToolButton>(bare, "detailsCopyButton"), Qt::LeftButton);
    // The clipboard still held CI-1 from the first page, so an empty text shows that copying a
    // missing reference replaces it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
    root->navigator().pop();
}

TEST_F(SaleHistoryListsTest, StatusLabelsInBothLanguages)
{
    // The last two cases share a label: an empty code reads as validated, just as 01 does.
    struct Case {
        const char* code;
        const char* french;
        const char* english;
    } cases[] = {{"02", "Annulée", "Canceled"},
                 {"03", "En attente de validation", "Awaiting validation"},
                 {"04", "Echec de la transaction", "Transaction failed"},
                 {"01", "Validé(e)", "Validated"},
                 {"", "Validé(e)", "Validated"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TransactionModel transaction = TransactionModel::fromMap(rec::Json::parse(std::string(R"({"transactionstatus":")") + c.code + "\"}"));
        for (const char* language : {"fr", "en"}) {
            AppLocalizations::setActiveLanguage(QString::fromLatin1(language));
            // A new page is built after the language switch, so its texts are made in that
            // language.
            CashInDetailsScreen page(transaction);
            EXPECT_EQ(text(&page, "detailsStatus"), QString::fromUtf8(language[0] == 'f' ? c.french : c.english));
        }
    }
}

TEST_F(SaleHistoryListsTest, ALongValueStaysOnOneLine)
{
    // Four repeats give 152 characters, far more than a page 360 wide can show on one line.
    const QString name = QStringLiteral("Opérateur de paiement mobile régional ").repeated(4);
    CashInDetailsScreen page(TransactionModel::fromMap(rec::Json{{"operator", name.toStdString()}}));
    page.resize(360, 500);
    page.show();
    auto* value = child<QLabel>(&page, "detailsOperator");
    ASSERT_TRUE(waitUntil([&] { return value->isVisible(); }));
    EXPECT_EQ(value->text(), name) << "the whole text is kept";
    // The label is narrower than its text would need, while `text()` still returns it whole. The
    // shortening thus happens in drawing and the value itself isn't cut.
    EXPECT_LT(value->width(), value->fontMetrics().horizontalAdvance(name));
    EXPECT_LE(value->height(), 2 * value->fontMetrics().height()) << "one line";
}

TEST_F(SaleHistoryListsTest, AFailedFirstLoadShowsTheMessageThenTheEmptyText)
{
    // The failing reply is for the complete list, inner tab 1, and not for the list of the day.
    backend->on("GET", kAllCashIn).reply(500, "oops");
    TransactionHistoryList* list = openList(1, 1);
    EXPECT_EQ(count(kAllCashIn), 1);
    EXPECT_EQ(shownMessage(), kError);
    EXPECT_TRUE(list->records().empty());
    auto* empty = child<QLabel>(list, "allCashInEmpty");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), QStringLiteral("Auncun encaissement trouvé"));

    // A pull down on the rows reloads; the answer fills the list.
    backend->on("GET", kAllCashIn).reply(200, cashIns());
    // F5 takes the same reload path as a pull, without a mouse gesture. The second request shows
    // that the list can recover from a failed first load.
    QTest::keyClick(list->listView(), Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return count(kAllCashIn) == 2 && !list->isLoading(); }));
    EXPECT_EQ(list->records().size(), 3u);
    QListView* view = list->listView();
    // The pull is a press at y 10, a move to y 100 and a release there, 90 pixels downward. The
    // move event is built by hand so that it carries the left button as held, which makes it a
    // drag.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(50, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 100), view->viewport()->mapToGlobal(QPointF(50, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(50, 100));
    // Third request in all: the first load, F5, then the pull.
    ASSERT_TRUE(waitUntil([&] { return count(kAllCashIn) == 3 && !list->isLoading(); }));
    EXPECT_EQ(root->navigator().currentPage()->objectName().isEmpty() || !qobject_cast<CashInDetailsScreen*>(root->navigator().currentPage()), true)
        << "a pull opens no details";
}

TEST_F(SaleHistoryListsTest, SubscriptionSalesListAndShowTheirLines)
{
    backend->on("GET", kTodaySubscriptions).reply(200, subscriptions());
    TransactionHistoryList* list = openList(3, 0);
    EXPECT_EQ(count(kTodaySubscriptions), 1);
    ASSERT_EQ(list->records().size(), 2u);
    saveScreenshots(*root, QStringLiteral("history_subscription_list"));

    QWidget* page = openRow(list->listView(), 0);
    ASSERT_TRUE(qobject_cast<SubscriptionDetailsScreen*>(page));
    EXPECT_EQ(text(page, "detailsReference"), QStringLiteral("SU-1"));
    EXPECT_EQ(text(page, "detailsStatus"), QStringLiteral("Validé(e)"));
    QStringList names;
    // The third line has no name, yet it keeps its box and its place, with an empty bold part.
    for (int i = 0; i < 3; ++i) {
        QWidget* box = page->findChild<QWidget*>(QStringLiteral("subscriptionLine%1").arg(i));
        ASSERT_NE(box, nullptr);
        names << text(box, "subscriptionName");
    }
    EXPECT_EQ(names, QStringList({"Nom: <b>Gold</b>", "Nom: <b>Silver</b>", "Nom: <b></b>"})) << "the backend's order";
    QWidget* first = page->findChild<QWidget*>(QStringLiteral("subscriptionLine0"));
    // Month comes before day here: 5 March 2025 reads 03/05/25, with a 24-hour clock. The English
    // check at the end expects the same text, so this format doesn't follow the language.
    EXPECT_EQ(text(first, "subscriptionDate"), QStringLiteral("Date: <b>03/05/25 14:07:09</b>"));
    // 1000.5 raised to the next whole number.
    EXPECT_EQ(text(first, "subscriptionAmount"), QStringLiteral("Montant: <b>1\u202F001\u00A0F\u00A0CFA</b>"));
    EXPECT_EQ(text(first, "subscriptionPeriod"), QStringLiteral("Période: <b>Mensuel</b>"));
    EXPECT_EQ(text(page, "subscriptionHeading"), QStringLiteral("Souscriptions"));
    saveScreenshots(*root, QStringLiteral("history_subscription_details"));
    root->navigator().pop();

    QWidget* bare = openRow(list->listView(), 1);
    // The second sale has no lines, so the rule and heading that introduce them aren't created at
    // all; a hidden widget would still be found.
    EXPECT_EQ(bare->findChild<QWidget*>(QStringLiteral("subscriptionRule")), nullptr) << "the page ends with Status";
    EXPECT_EQ(bare->findChild<QWidget*>(QStringLiteral("subscriptionHeading")), nullptr);
    root->navigator().pop();

    AppLocalizations::setActiveLanguage(QStringLiteral("en"));
    EXPECT_EQ(SubscriptionDetailsScreen::paymentDateText(QStringLiteral("2025-03-05T14:07:09")), QStringLiteral("03/05/25 14:07:09"));
    EXPECT_EQ(SubscriptionDetailsScreen::paymentDateText(QStringLiteral("bientôt")), QStringLiteral("bientôt"));
}

TEST_F(SaleHistoryListsTest, ASubscriptionLineOfTheWrongKindFailsTheLoad)
{
    // The name is a number where text is expected. One such line rejects the whole answer,
    // including the sale that holds it, and is reported like a failed request.
    backend->on("GET", kAllSubscriptions)
        .reply(200, R"([{"reference":"SU-1","amount":5,"beneficiarySubscriptionMds":[{"subscriptionName":12}]}])");
    TransactionHistoryList* list = openList(3, 1);
    EXPECT_EQ(shownMessage(), kError);
    EXPECT_TRUE(list->records().empty());
    EXPECT_EQ(text(list, "allSubscriptionsEmpty"), QStringLiteral("Aucune souscription trouvée"));
}

TEST_F(SaleHistoryListsTest, SellersAreListedToChooseFrom)
{
    SalesBySeller* view = openBySeller();
    EXPECT_EQ(count(kSellers), 1);
    ASSERT_EQ(view->sellers().size(), 2u);
    EXPECT_EQ(count(kBySeller), 0) << "no report before a seller is chosen";
    // The avatar takes the first name's initial in upper case. Without a first name it is "?",
    // even though a last name is there.
    EXPECT_EQ(SellerRowDelegate::avatarText(view->sellers()[0]), QStringLiteral("K"));
    EXPECT_EQ(SellerRowDelegate::avatarText(view->sellers()[1]), QStringLiteral("?"));
    EXPECT_EQ(SellerRowDelegate::title(view->sellers()[1]), QStringLiteral("Doe")) << "no space left for the missing first name";
    EXPECT_EQ(SellerRowDelegate::subtitle(view->sellers()[0]), QStringLiteral("ID: km • km@shop.test"));
    EXPECT_EQ(SellerRowDelegate::subtitle(view->sellers()[1]), QStringLiteral("ID: jd")) << "no separator left for the missing email";
    EXPECT_TRUE(view->sellerList()->isVisible());
    saveScreenshots(*root, QStringLiteral("history_seller_selection"));

    backend->on("GET", kSellers).reply(500, "");
    // Removes the old main screen, so the next `openBySeller` builds a new one that asks for the
    // sellers again and meets the failing reply. `view` belongs to the removed screen and isn't
    // used after this.
    root->navigator().pushAndRemoveAll(new QWidget);
    SalesBySeller* none = openBySeller();
    EXPECT_TRUE(none->sellers().empty());
    EXPECT_TRUE(child<QLabel>(none, "noSellerText")->isVisible());
    EXPECT_EQ(text(none, "noSellerText"), QStringLiteral("Aucun vendeur disponible"));
    // Failing to load sellers shows in the tab's own text only. The check looks for the word
    // instead of an empty message, so an unrelated message doesn't fail it.
    EXPECT_FALSE(shownMessage().contains(QStringLiteral("vendeur"), Qt::CaseInsensitive)) << "no message for the sellers";
}

TEST_F(SaleHistoryListsTest, ASellersReportCountsAndTotalsItsSales)
{
    backend->on("POST", kBySeller).reply(200, sellerReport({1000.2, 500}));
    SalesBySeller* view = openBySeller();
    chooseSeller(view, 0);
    // Today is the period before a chip is touched, so both ends carry the fixed clock's date.
    EXPECT_EQ(lastBody(kBySeller), rec::Json::parse(R"({"datedebut":"2026-12-14","dateFin":"2026-12-14","SellerId":"U-1"})"));
    EXPECT_EQ(text(view, "selectedSellerName"), QStringLiteral("koffi Mensah"));
    // 1000.2 and 500 come to 1 501 once raised to a whole number.
    EXPECT_EQ(text(view, "sellerSalesTotal"), QString::fromUtf8("Total: 1\u202F501\u00A0F\u00A0CFA"));
    EXPECT_EQ(text(view, "sellerSalesCount"), QStringLiteral("2 ventes"));
    SaleListModel* model = view->salesModel();
    EXPECT_EQ(model->data(model->index(0), SaleListModel::AmountRole).toString(), QString::fromUtf8("Montant: 1\u202F001\u00A0F\u00A0CFA"));
    EXPECT_EQ(model->data(model->index(0), SaleListModel::TitleRole).toString(), QStringLiteral("Ref: R-1"));
    saveScreenshots(*root, QStringLiteral("history_seller_report"));

    // On a Monday the week is one day; a re-tap of the selected chip reloads.
    tap(view, "sellerChip_thisWeek", 2);
    EXPECT_EQ(lastBody(kBySeller)["datedebut"], "2026-12-14");
    EXPECT_EQ(lastBody(kBySeller)["dateFin"], "2026-12-14");
    tap(view, "sellerChip_thisWeek", 3);
    // The month starts on its first day, so the start moves from 14 to 1 December.
    tap(view, "sellerChip_thisMonth", 4);
    EXPECT_EQ(lastBody(kBySeller)["datedebut"], "2026-12-01");

    // `model` is fetched once and read again after later loads: the view refills the same model
    // and doesn't swap it for another.
    backend->on("POST", kBySeller).reply(200, sellerReport({12500.4}));
    tap(view, "sellerChip_today", 5);
    EXPECT_EQ(model->data(model->index(0), SaleListModel::AmountRole).toString(), QString::fromUtf8("Montant: 12\u202F501\u00A0F\u00A0CFA"));
    EXPECT_EQ(text(view, "sellerSalesCount"), QStringLiteral("1 ventes"));

    // A failed report keeps the rows; a start after the end is sent as is.
    backend->on("POST", kBySeller).reply(500, "");
    // Stands in for the date dialog and answers 10 December at once, so no window waits for input.
    SaleDatePicker::picker() = [](QWidget*, QDate, QDate, QDate) -> QCoro::Task<std::optional<QDate>> { co_return QDate(2026, 12, 10); };
    tap(view, "sellerChip_custom", 6);
    EXPECT_EQ(shownMessage(), kError);
    // This is the 12500.4 sale from the fifth request; the failed sixth one left it in place.
    EXPECT_EQ(view->sales().size(), 1u);
    EXPECT_TRUE(child<QWidget>(view, "sellerSummary")->isVisible());
    tap(view, "sellerStartDate", 7);
    // The end date needs another answer than the start, so the picker is replaced between the two
    // taps.
    SaleDatePicker::picker() = [](QWidget*, QDate, QDate, QDate) -> QCoro::Task<std::optional<QDate>> { co_return QDate(2026, 12, 2); };
    tap(view, "sellerEndDate", 8);
    EXPECT_EQ(lastBody(kBySeller)["datedebut"], "2026-12-10");
    EXPECT_EQ(lastBody(kBySeller)["dateFin"], "2026-12-02");

    // "Changer", then another seller: the same period.
    backend->on("POST", kBySeller).reply(200, sellerReport({}));
    QTest::mouseClick(child<QPushButton>(view, "changeSellerButton"), Qt::LeftButton);
    // Going back to the list drops the seller and the rows at once, without a request. The chosen
    // dates survive, as the next request body shows.
    EXPECT_FALSE(view->selectedSeller());
    EXPECT_TRUE(view->sales().empty());
    chooseSeller(view, 1);
    EXPECT_EQ(lastBody(kBySeller), rec::Json::parse(R"({"datedebut":"2026-12-10","dateFin":"2026-12-02","SellerId":"U-2"})"));
    EXPECT_EQ(text(view, "sellerSalesEmpty"), QStringLiteral("Aucune vente trouvée"));
    // With no sales the summary is hidden, so no total of 0 is shown.
    EXPECT_FALSE(child<QWidget>(view, "sellerSummary")->isVisible());

    // The empty view reloads too when pulled (here by F5).
    backend->on("POST", kBySeller).reply(200, sellerReport({40}));
    QTest::keyClick(child<QWidget>(view, "sellerSalesEmptyPage"), Qt::Key_F5);
    // Ten in all: one for the first seller, seven for taps 2 to 8, one for the second seller and
    // one for F5.
    ASSERT_TRUE(waitUntil([&] { return count(kBySeller) == 10 && !view->isLoading(); }));
    EXPECT_EQ(view->sales().size(), 1u);
}

// Figures stand only under the period they are of: a failed load of another period shows the
// failure and no figures; a failed reload of the period shown keeps its figures.
TEST_F(SaleHistoryListsTest, AFailedSellerReloadShowsNoFiguresOfAnotherPeriod)
{
    backend->on("POST", kBySeller).reply(200, sellerReport({1000, 500}));
    SalesBySeller* view = openBySeller();
    chooseSeller(view, 0);
    ASSERT_EQ(view->sales().size(), 2u);

    backend->on("POST", kBySeller).reply(500, "");
    // Today is already the period shown, so this is a reload of the same figures and its failure
    // leaves both rows.
    tap(view, "sellerChip_today", 2);
    EXPECT_EQ(shownMessage(), kError);
    EXPECT_EQ(view->sales().size(), 2u) << "the same period: its figures stay";
    EXPECT_TRUE(child<QWidget>(view, "sellerSummary")->isVisible());

    tap(view, "sellerChip_thisMonth", 3);
    // The month is a different period. The stored sales, the model's rows and the summary have to
    // be emptied together, or today's figures would stand under the month's chip.
    EXPECT_TRUE(view->sales().empty());
    EXPECT_EQ(view->salesModel()->rowCount(), 0);
    EXPECT_FALSE(child<QWidget>(view, "sellerSummary")->isVisible());
    EXPECT_TRUE(child<QLabel>(view, "sellerSalesEmpty")->isVisible());
    // The label for an empty list carries the failure here, so that a failed load can't be read as
    // a period without sales.
    EXPECT_EQ(text(view, "sellerSalesEmpty"), kError);

    backend->on("POST", kBySeller).reply(200, sellerReport({}));
    tap(view, "sellerChip_thisMonth", 4);
    // The same label must go back to its ordinary text after a good answer, even though the list
    // is still empty.
    EXPECT_EQ(text(view, "sellerSalesEmpty"), QStringLiteral("Aucune vente trouvée"));
}

TEST_F(SaleHistoryListsTest, ALateReplyForThePreviousSellerIsDropped)
{
    // The first seller's report has one sale and the second's has two, so the number of rows tells
    // whose report is on screen. The delay leaves time to change seller while the first reply is
    // pending.
    backend->on("POST", kBySeller).reply(200, sellerReport({700})).after(600ms);
    SalesBySeller* view = openBySeller();
    QListView* sellers = view->sellerList();
    // Clicks directly because `chooseSeller` would wait for the load to end, and this test has to
    // go on while it is still running.
    QTest::mouseClick(sellers->viewport(), Qt::LeftButton, {}, sellers->visualRect(sellers->model()->index(0, 0)).center());
    ASSERT_TRUE(waitUntil([&] { return count(kBySeller) == 1; }));
    // Taken while the first reply is still held back. Two more finished routes then mean the
    // second seller's reply and the late one.
    const int finished = backend->finishedRoutes();
    QTest::mouseClick(child<QPushButton>(view, "changeSellerButton"), Qt::LeftButton);
    backend->on("POST", kBySeller).reply(200, sellerReport({100, 200}));
    chooseSeller(view, 1);
    ASSERT_TRUE(waitUntil([&] { return view->sales().size() == 2u && !view->isLoading(); }));
    // Seller A's late reply, written after seller B's, is then read and dropped.
    ASSERT_TRUE(waitUntil([&] { return backend->finishedRoutes() >= finished + 2; }));
    // A reply the backend has written may not have been read yet. Running the event loop a little
    // longer gives the view the chance to take it, without which the check below could pass too
    // early.
    QTest::qWait(100);
    ASSERT_EQ(view->sales().size(), 2u) << "seller B's rows only";
    EXPECT_EQ(view->selectedSeller()->beneficiaryUserAccountId, QStringLiteral("U-2"));
    // The dropped reply must not disturb the loading state of the current seller either.
    EXPECT_FALSE(view->isLoading());
}

TEST_F(SaleHistoryListsTest, ASaleOfTheReportOpensItsDetail)
{
    backend->on("POST", kBySeller).reply(200, sellerReport({1000}));
    SalesBySeller* view = openBySeller();
    chooseSeller(view, 0);
    // The row belongs to the sales list, not to the list of sellers, which has given way to the
    // report.
    QWidget* page = openRow(view->salesList(), 0);
    EXPECT_EQ(page->objectName(), QStringLiteral("saleReportDetailScreen"));
    EXPECT_EQ(text(page, "saleReportDetailReference"), QStringLiteral("Ref: R-1"));
}

TEST_F(SaleHistoryListsTest, ThePayoutRow)
{
    const auto reversal = [](const char* json) { return ReversalModel::fromMap(rec::Json::parse(json)); };
    const ReversalModel paid = reversal(R"({"beneficiaryName":"Maquis du Port","beneficiaryNumber":"22890000001",)"
                                        R"("reversalAmount":15000,"reversalstatus":"Payé","dateRevesal":"2024-03-05T14:07:09"})");
    EXPECT_EQ(ReversalTile::amountText(paid), QString::fromUtf8("15\u202F000\u00A0F\u00A0CFA"));
    EXPECT_EQ(ReversalTile::amountText(reversal(R"({"reversalAmount":2500.0})")), QString::fromUtf8("2\u202F500\u00A0F\u00A0CFA"));
    // The language is passed in, so this doesn't depend on the active one. English puts a narrow
    // no-break space, U+202F, before PM.
    EXPECT_EQ(ReversalTile::dateLine(paid, QStringLiteral("fr")), QStringLiteral("5 mars 2024 14:07:09 (Payé)"));
    EXPECT_EQ(ReversalTile::dateLine(paid, QStringLiteral("en")), QStringLiteral("Mar 5, 2024 2:07:09\u202FPM (Payé)"));
    // As in the other lists, an unreadable date stays as received, and the status still follows
    // it.
    EXPECT_EQ(ReversalTile::dateLine(reversal(R"({"dateRevesal":"bientôt","reversalstatus":"Payé"})"), QStringLiteral("fr")),
              QStringLiteral("bientôt (Payé)"));

    // A long name stops at three lines: a longer one makes the row no taller.
    const QString longName = QStringLiteral("Etablissements du Grand Marché de Lomé ").repeated(6);
    // The page is the parent of the model and the delegate, so both are destroyed with it.
    auto* page = new QListView;
    auto& model = *new ReversalListModel(page);
    // Rows 1 and 2 differ only in the length of the name, 234 against 702 characters. Rows 0 and 3
    // are the same payout, once in the middle of the list and once at its end.
    model.setReversals({paid, reversal(("{\"beneficiaryName\":\"" + longName.toStdString() + "\",\"reversalAmount\":1}").c_str()),
                        reversal(("{\"beneficiaryName\":\"" + longName.repeated(3).toStdString() + "\",\"reversalAmount\":1}").c_str()),
                        paid});
    page->setObjectName(QStringLiteral("payoutRows"));
    page->setModel(&model);
    auto* tile = new ReversalTile(page);
    page->setItemDelegate(tile);
    page->resize(500, 600);
    QStyleOptionViewItem option;
    // The option takes its width and font from the page, so the resize has to come first: the
    // width decides how many lines a name needs.
    option.initFrom(page);
    option.widget = page;
    // The last row ends with a different gap than the others. Each height is measured without its
    // own gap, which leaves only the text to compare.
    const int one = tile->sizeHint(option, model.index(3)).height() - ReversalTile::kBottomGap;
    const int three = tile->sizeHint(option, model.index(1)).height() - ReversalTile::kGap;
    EXPECT_GT(three, one + 20) << "the long name takes more lines";
    // Neither of these rows is the last, so their gaps are equal and the full heights can be
    // compared.
    EXPECT_EQ(tile->sizeHint(option, model.index(2)).height(), tile->sizeHint(option, model.index(1)).height()) << "three at most";
    root->navigator().pushAndRemoveAll(page);
    saveScreenshots(*root, QStringLiteral("history_payout_row"));
}
