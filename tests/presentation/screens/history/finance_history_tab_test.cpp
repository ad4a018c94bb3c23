/*
 * Drives the finance tab of the sale history through the app's real screens against a stubbed
 * backend, and checks the period dates apart from them. The fixture fixes the clock, signs in a
 * shop and registers default answers; openFinance then builds the app and walks to the tab, and
 * choose presses a chip and returns when the load it started is over. An answer must be registered
 * before the load that is to use it. The backend's request log grows through a test, so counts are
 * cumulative and moving a step changes the numbers expected after it.
 */
#include "app/presentation/screens/history/finance_history_tab.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/presentation/screens/history/finance_list_model.h"
#include "app/presentation/screens/history/history_tabs.h"
#include "app/presentation/screens/history/sale_date_picker.h"
#include "app/presentation/screens/history/sale_history_screen.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/utils/globals.h"
#include "app/utils/now_source.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/sale_history_samples.h"
#include "support/wait_until.h"
#include "app/data/signed_in_session.h"

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

using namespace SaleSamples;
using namespace std::chrono_literals;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kFinances = kApi + QStringLiteral("BeneficiaryFinance/GetFinances");
const QString kSummary = kApi + QStringLiteral("BeneficiaryFinance/GetSummary");
const QString kCurrentSession = kApi + QStringLiteral("CashRegisterSession/GetCurrentSession");
// A Wednesday afternoon.
const QDateTime kNow(QDate(2026, 12, 16), QTime(15, 30));

QString summaryAddress(const char* start, const char* end)
{
    return kSummary + QStringLiteral("?startDate=%1&endDate=%2").arg(QLatin1String(start), QLatin1String(end));
}

// Leaves the category key out altogether when none is given, rather than writing a null; such a
// row is expected to show Caisse in its title.
rec::Json operation(const char* id, const char* date, double amount, const char* type, std::optional<const char*> category = {})
{
    rec::Json row{{"beneficiaryFinanceId", id}, {"date", date}, {"amount", amount}, {"type", type}};
    if (category)
        row["category"] = *category;
    return row;
}

// The four operations sit around the period limits: two on the 16th, one on Sunday the 13th, just
// before the week of the 14th, and one on the 1st. The types vary in letter case, and 1500.4 and
// 99.6 have decimals so that rounding shows.
QByteArray operations()
{
    return QByteArray::fromStdString(rec::Json::array({operation("F-1", "2026-12-16T09:00:00", 1500.4, "RECETTE"),
                                                       operation("F-2", "2026-12-16T11:30:00", 200, "Dépense", "Loyer"),
                                                       operation("F-3", "2026-12-13T14:05:00", 50, "recette", "Divers"),
                                                       operation("F-4", "2026-12-01T08:00:00", 99.6, "Dépense", "Transport")})
                                         .dump());
}

template <typename T>
T* child(QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

class FinanceHistoryTabTest : public BackendTest {
protected:
    // LOCALAPPDATA is pointed at a temporary folder before the tests of the suite run. The folder
    // object is static so that it outlives this function; as a plain local it would delete its
    // directory on return.
    static void SetUpTestSuite()
    {
        static QTemporaryDir folder;
        qputenv("LOCALAPPDATA", folder.path().toUtf8());
    }
    void SetUp() override
    {
        BackendTest::SetUp();
        setNowSource([] { return kNow; });
        SignedInSession::instance().replace(ResultModel::fromJson(QStringLiteral(
            R"({"isSuccess":true,"token":"tok-SECRET-finance","beneficiaryId":"B-7","firstName":"Awa","lastName":"Koffi",)"
            R"("deviceId":"DEV-9","permissions":["MOB.History.Finance"]})")));
        backend->on("GET", kApi + QStringLiteral("setting/GetAllSettings")).reply(200, "[]");
        backend->on("POST", QString::fromLatin1(kReportAddress)).reply(200, report(rec::Json::array()));
        backend->on("GET", kCurrentSession).reply(404);
        backend->on("GET", kFinances).reply(200, operations());
        // Only the summary of the 16th gets an answer here, so a test that moves to another period
        // finds no balance for it unless it registers one.
        backend->on("GET", summaryAddress("2026-12-16", "2026-12-16")).reply(200, R"({"totalRecettes":1500.4,"totalDepenses":200,"balance":1300.4})");
    }
    void TearDown() override
    {
        // The widgets go first, while the fixed clock, the picker and the backend are still in
        // place, so nothing in the tree runs against state already reset.
        root.reset();
        setNowSource({});
        SaleDatePicker::picker() = {};
        BackendTest::TearDown();
    }

    // The finance tab of the history screen, once its first load is over.
    FinanceHistoryTab* openFinance()
    {
        // Assigning destroys the app of an earlier call, so a test may call this again to start
        // over; tab pointers from the previous call are then dangling.
        root = makeAppRoot(network);
        auto* main = new MainScreen(BeneficiaryType::pos);
        root->navigator().pushAndRemoveAll(main);
        EXPECT_TRUE(waitUntil([&] { return main->versionChecked(); }));
        for (int i = 0; i < int(main->tabs().size()); ++i)
            if (main->tabs()[size_t(i)].screen == TabScreen::saleHistory)
                main->selectTab(i);
        auto* history = qobject_cast<SaleHistoryScreen*>(main->currentTab());
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns one.
        EXPECT_NE(history, nullptr);
        history->outerTabs()->tabBar()->setCurrentIndex(1);
        auto* tab = qobject_cast<FinanceHistoryTab*>(history->outerTabs()->content());
        EXPECT_NE(tab, nullptr);
        EXPECT_TRUE(waitUntil([&] { return tab && !tab->isLoading(); }));
        return tab;
    }
    // Counts by prefix: kSummary counts the summaries of all periods, while a full summaryAddress
    // counts those of one period.
    int countTo(const QString& address) const
    {
        int count = 0;
        for (const RecordedRequest& request : backend->requests())
            count += request.address.startsWith(address) ? 1 : 0;
        return count;
    }
    // Presses a chip and waits for the load it starts.
    void choose(FinanceHistoryTab* tab, const char* chip)
    {
        // isLoading may still be false right after the click, so the wait also needs a summary
        // request beyond those counted here. A button passed to this function must therefore cause
        // a summary read, even when it is the chip already selected. A failed ASSERT leaves only
        // this function, and the calling test goes on.
        const int before = countTo(kSummary);
        QTest::mouseClick(child<QPushButton>(tab, chip), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return countTo(kSummary) > before && !tab->isLoading(); })) << chip;
    }
    static QStringList ids(const FinanceHistoryTab* tab)
    {
        QStringList out;
        for (const BeneficiaryFinanceModel& finance : tab->finances())
            out << finance.beneficiaryFinanceId;
        return out;
    }

    // Declared before root, so that it is destroyed after the app that was built on it.
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
};

TEST(HistoryPeriodTest, PeriodsCoverTheirDays)
{
    const PeriodDates picked{QDateTime(QDate(2026, 11, 3), QTime(10, 0)), QDateTime(QDate(2026, 11, 9), QTime(18, 0))};
    // Weeks start on Monday and a running period ends today, not at its calendar end: on Wednesday
    // the 16th the week runs from the 14th to the 16th, and on Sunday the 20th it still starts on
    // the 14th.
    const struct {
        QDate today;
        HistoryPeriod period;
        QDate start;
        QDate end;
    } cases[] = {
        {QDate(2026, 12, 16), HistoryPeriod::today, QDate(2026, 12, 16), QDate(2026, 12, 16)},
        {QDate(2026, 12, 16), HistoryPeriod::thisWeek, QDate(2026, 12, 14), QDate(2026, 12, 16)}, // a Wednesday
        {QDate(2026, 12, 14), HistoryPeriod::thisWeek, QDate(2026, 12, 14), QDate(2026, 12, 14)}, // a Monday
        {QDate(2026, 12, 20), HistoryPeriod::thisWeek, QDate(2026, 12, 14), QDate(2026, 12, 20)}, // a Sunday
        {QDate(2026, 12, 1), HistoryPeriod::thisMonth, QDate(2026, 12, 1), QDate(2026, 12, 1)},
        {QDate(2026, 12, 16), HistoryPeriod::custom, QDate(2026, 11, 3), QDate(2026, 11, 9)},
    };
    for (const auto& c : cases) {
        const PeriodDates dates = periodDates(c.period, QDateTime(c.today, QTime(15, 30)), picked);
        EXPECT_EQ(dates.start, QDateTime(c.start, QTime(0, 0))) << c.today.toString().toStdString();
        EXPECT_EQ(dates.end, QDateTime(c.end, QTime(0, 0))) << c.today.toString().toStdString();
    }
}

TEST_F(FinanceHistoryTabTest, TheRowsAreNarrowedToThePeriodAndTheType)
{
    FinanceHistoryTab* tab = openFinance();
    EXPECT_EQ(countTo(summaryAddress("2026-12-16", "2026-12-16")), 1);
    // The stub sends all four operations whatever the period, so the narrowing seen here is the
    // app's own work.
    EXPECT_EQ(ids(tab), QStringList({"F-1", "F-2"})) << "today's operations only";
    EXPECT_EQ(child<QLabel>(tab, "financeCount")->text(), QStringLiteral("2 transactions"));
    // What the operations leave: the revenue of 1500.4 less the expense of 200, rounded up.
    EXPECT_EQ(child<QLabel>(tab, "financeTotal")->text(), QString::fromUtf8("Total: 1\u202F301\u00A0F\u00A0CFA")) << "1500.4 - 200, rounded up";
    EXPECT_TRUE(child<QLabel>(tab, "financeBalance")->isVisible());
    // The balance is the summary's 1300.4 shown as 1 300, while the total comes from the rows and
    // is rounded up to 1 301. U+202F separates the thousands and U+00A0 stands before and inside
    // the currency, so ordinary spaces would not match.
    EXPECT_EQ(child<QLabel>(tab, "financeBalance")->text(), QString::fromUtf8("Balance: 1\u202F300\u00A0F\u00A0CFA"));
    EXPECT_TRUE(child<QWidget>(tab, "financeSummary")->isVisible());
    EXPECT_EQ(child<QLabel>(tab, "financePeriod")->text(), QStringLiteral("16/12/2026 - 16/12/2026"));

    // Fetched once and used again after later loads, which relies on the tab refilling one model
    // instead of giving the list a new one.
    auto* model = qobject_cast<FinanceListModel*>(tab->listView()->model());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->data(model->index(0), FinanceListModel::TitleRole).toString(), QStringLiteral("RECETTE - Caisse"));
    // A row's amount goes to the nearest unit, 1500.4 to 1 500 here and 99.6 to 100 further down,
    // unlike the total, which is rounded up.
    EXPECT_EQ(model->data(model->index(0), FinanceListModel::AmountRole).toString(), QString::fromUtf8("+ 1\u202F500\u00A0F\u00A0CFA"));
    EXPECT_TRUE(model->data(model->index(0), FinanceListModel::IsRevenueRole).toBool());
    EXPECT_EQ(model->data(model->index(1), FinanceListModel::TitleRole).toString(), QStringLiteral("Dépense - Loyer"));
    EXPECT_EQ(model->data(model->index(1), FinanceListModel::AmountRole).toString(), QString::fromUtf8("- 200\u00A0F\u00A0CFA"));

    choose(tab, "financeChip_thisWeek");
    EXPECT_EQ(countTo(summaryAddress("2026-12-14", "2026-12-16")), 1) << "from the Monday";
    EXPECT_EQ(ids(tab), QStringList({"F-1", "F-2"})) << "the 13th belongs to the week before";
    EXPECT_EQ(child<QLabel>(tab, "financeBalance")->text(), QStringLiteral("Balance: non lue")) << "no summary read for that period";

    choose(tab, "financeChip_thisMonth");
    EXPECT_EQ(countTo(summaryAddress("2026-12-01", "2026-12-16")), 1);
    EXPECT_EQ(ids(tab), QStringList({"F-1", "F-2", "F-3", "F-4"}));
    EXPECT_EQ(model->data(model->index(2), FinanceListModel::WhenRole).toString(), QStringLiteral("13/12/2026 14:05"));
    EXPECT_EQ(model->data(model->index(3), FinanceListModel::AmountRole).toString(), QString::fromUtf8("- 100\u00A0F\u00A0CFA"));

    choose(tab, "financeType_recettes");
    EXPECT_EQ(ids(tab), QStringList({"F-1", "F-3"})) << "\"recette\" in any letter case";
    EXPECT_EQ(child<QLabel>(tab, "financeTotal")->text(), QString::fromUtf8("Total: 1\u202F551\u00A0F\u00A0CFA"));
    choose(tab, "financeType_depenses");
    EXPECT_EQ(ids(tab), QStringList({"F-2", "F-4"}));
    // -200 - 99.6 = -299.6 is shown as -300, just as 1550.4 was shown as 1 551 above: the total is
    // rounded away from zero, where a plain ceiling would give -299.
    EXPECT_EQ(child<QLabel>(tab, "financeTotal")->text(), QString::fromUtf8("Total: -300\u00A0F\u00A0CFA")) << "expenses take away";

    // A custom period keeps the month's dates until a day is picked; a start after the end is sent.
    choose(tab, "financeChip_custom");
    EXPECT_TRUE(child<QWidget>(tab, "financeStartDate")->isVisible());
    // The four reads are those of the month chip, the two type chips and the custom chip, all with
    // the same dates.
    EXPECT_EQ(countTo(summaryAddress("2026-12-01", "2026-12-16")), 4);
    // Stands in for the date dialog and checks the range offered. The day it returns, the 20th,
    // lies past the last day offered, which puts the start after the end on the 16th.
    SaleDatePicker::picker() = [](QWidget*, QDate, QDate first, QDate last) -> QCoro::Task<std::optional<QDate>> {
        EXPECT_EQ(first, QDate(2020, 1, 1));
        EXPECT_EQ(last, QDate(2026, 12, 16));
        co_return QDate(2026, 12, 20);
    };
    const int before = countTo(kSummary);
    QTest::mouseClick(child<QPushButton>(tab, "financeStartDate"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return countTo(kSummary) > before && !tab->isLoading(); }));
    EXPECT_EQ(countTo(summaryAddress("2026-12-20", "2026-12-16")), 1);
    EXPECT_TRUE(tab->finances().empty());
    EXPECT_EQ(child<QStackedWidget>(tab, "financeBody")->currentWidget(), child<QLabel>(tab, "financeEmpty"));
}

TEST_F(FinanceHistoryTabTest, FailuresAndCounts)
{
    // Ten rows with one and the same id: the count of 10 expected below shows that rows are not
    // merged by id.
    rec::Json ten = rec::Json::array();
    for (int i = 0; i < 10; ++i)
        ten.push_back(operation("F", "2026-12-16T10:00:00", 10, "Recette"));
    // Registering an address again replaces its answer. Both must be set before openFinance, whose
    // first load uses them.
    backend->on("GET", kFinances).reply(200, QByteArray::fromStdString(ten.dump()));
    backend->on("GET", summaryAddress("2026-12-16", "2026-12-16")).reply(500);
    FinanceHistoryTab* tab = openFinance();
    EXPECT_EQ(child<QLabel>(tab, "financeCount")->text(), QStringLiteral("10 transactions"));
    EXPECT_TRUE(child<QLabel>(tab, "financeBalance")->isVisible());
    EXPECT_EQ(child<QLabel>(tab, "financeBalance")->text(), QStringLiteral("Balance: non lue")) << "the summary failed, and says so";
    EXPECT_TRUE(child<QWidget>(tab, "financeSummary")->isVisible());
    // Read once, the period's balance stays when a later read of it fails, marked as not refreshed.
    backend->on("GET", summaryAddress("2026-12-16", "2026-12-16")).reply(200, R"({"totalRecettes":100,"totalDepenses":0,"balance":100})");
    choose(tab, "financeChip_today");
    EXPECT_EQ(child<QLabel>(tab, "financeBalance")->text(), QString::fromUtf8("Balance: 100\u00A0F\u00A0CFA"));
    // A reply of 200 whose balance is not a number counts as a failed read, so the 100 read before
    // stays on the label.
    backend->on("GET", summaryAddress("2026-12-16", "2026-12-16")).reply(200, R"({"balance":"abc"})");
    choose(tab, "financeChip_today");
    EXPECT_EQ(child<QLabel>(tab, "financeBalance")->text(), QString::fromUtf8("Balance: 100\u00A0F\u00A0CFA (non actualisée)"));

    // A list that does not come keeps the operations read before, and says why.
    backend->on("GET", kFinances).reply(500);
    // The wait in choose needs a summary request, so this also shows that the summary is still
    // asked for when the list has failed.
    choose(tab, "financeChip_today");
    EXPECT_EQ(tab->finances().size(), 10u);
    auto* notice = child<QLabel>(tab, "financeNotice");
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QStringLiteral("Non actualisé : le serveur a répondu par une erreur."));
    EXPECT_EQ(child<QLabel>(tab, "financeCount")->text(), QStringLiteral("10 transactions"));

    // The notice names the cause of the last read as soon as it ends, not the one before it
    // while the period's balance is still being read.
    backend->on("GET", kFinances).closeWithoutAnswer();
    // Holding the summary's answer keeps the load open after the list has failed, so the notice
    // can be looked at before the load ends.
    backend->on("GET", summaryAddress("2026-12-16", "2026-12-16")).reply(500).holdUntilReleased();
    const int summaries = countTo(kSummary);
    // choose cannot be used here: it waits for the load to end, and the held answer prevents that.
    QTest::mouseClick(child<QPushButton>(tab, "financeChip_today"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return countTo(kSummary) > summaries; }));
    EXPECT_TRUE(tab->isLoading()) << "the balance is still being read";
    EXPECT_EQ(notice->text(), QStringLiteral("Non actualisé : le serveur ne répond pas."));
    // Later loads get an answer that is not held; releaseHeld then lets the pending one through.
    backend->on("GET", summaryAddress("2026-12-16", "2026-12-16")).reply(500);
    backend->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !tab->isLoading(); }));

    // An empty period is told as one only when the operations were read.
    backend->on("GET", kFinances).reply(200, "[]");
    choose(tab, "financeChip_today");
    auto* empty = child<QLabel>(tab, "financeEmpty");
    EXPECT_EQ(child<QStackedWidget>(tab, "financeBody")->currentWidget(), empty);
    EXPECT_EQ(empty->text(), QStringLiteral("Aucune opération trouvée"));
    EXPECT_FALSE(notice->isVisible());
    // The rows kept are now the empty list read just before, so the empty page has to speak of the
    // failure and not claim that the period has no operations.
    backend->on("GET", kFinances).reply(500);
    choose(tab, "financeChip_today");
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(empty->text(), QStringLiteral("Les opérations n'ont pas pu être lues."));
}

TEST_F(FinanceHistoryTabTest, AnOlderLoadIsDroppedAndPullingReloads)
{
    FinanceHistoryTab* tab = openFinance();
    // The first load answers late, the second at once: the late answer must not win.
    backend->on("GET", kFinances).reply(200, operations()).after(500ms);
    QTest::mouseClick(child<QPushButton>(tab, "financeType_all"), Qt::LeftButton);
    // Gives the first request time to reach the backend and take the slow answer before the route
    // is replaced.
    QTest::qWait(100);
    backend->on("GET", kFinances).reply(200, operations());
    choose(tab, "financeType_depenses");
    EXPECT_EQ(ids(tab), QStringList({"F-2"}));
    // At most about 400 ms of the delay are left at this point, so 700 ms are enough for the late
    // answer to arrive.
    QTest::qWait(700);
    EXPECT_EQ(ids(tab), QStringList({"F-2"})) << "the older answer was dropped";
    EXPECT_FALSE(tab->isLoading());

    choose(tab, "financeType_all");
    const int finances = countTo(kFinances);
    const int sessions = countTo(kCurrentSession);
    QWidget* viewport = tab->listView()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, 10));
    // The move ends 5 pixels past the pull distance, so it counts as a pull and not as a short
    // drag.
    QTest::mouseMove(viewport, QPoint(100, 10 + FinanceHistoryTab::kPullDistance + 5));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, 10 + FinanceHistoryTab::kPullDistance + 5));
    EXPECT_TRUE(tab->isRefreshing());
    ASSERT_TRUE(waitUntil([&] { return !tab->isRefreshing(); }));
    EXPECT_EQ(countTo(kFinances), finances + 1);
    EXPECT_EQ(countTo(kCurrentSession), sessions + 1) << "then the session";
}

TEST_F(FinanceHistoryTabTest, RowsAndScreenshotsInBothLanguages)
{
    const QDir folder(screenshotFolder());
    for (const char* language : {"fr", "en"}) {
        for (const auto& [theme, mode] : {std::pair{"day", 1.0}, std::pair{"night", 0.0}}) {
            // Language and theme are stored before openFinance, so that the app it builds starts
            // with them; waitFor blocks until each write is over.
            QCoro::waitFor(LocalStorage(StorageKeys::appLanguage).setData(QString::fromLatin1(language)));
            QCoro::waitFor(LocalStorage(StorageKeys::themeMode).setData(mode));
            FinanceHistoryTab* tab = openFinance();
            choose(tab, "financeChip_thisMonth");
            auto* model = qobject_cast<FinanceListModel*>(tab->listView()->model());
            // In the month's list row 2 is F-3, of 13 December at 14:05, so one row shows both the
            // order of day and month and the 12-hour clock.
            QString when = model->data(model->index(2), FinanceListModel::WhenRole).toString();
            // Locale data may put a narrow no-break space before PM; it is made an ordinary space
            // so that either form passes.
            when.replace(QChar(0x202F), QLatin1Char(' '));
            EXPECT_EQ(when, QLatin1String(language) == QLatin1String("fr") ? QStringLiteral("13/12/2026 14:05")
                                                                           : QStringLiteral("12/13/2026 2:05 PM"));
            for (const QSize size : {QSize(1200, 700), QSize(1920, 1080)}) {
                root->resize(size);
                QTest::qWait(150);
                // Languages, themes and sizes give 2 x 2 x 2 = 8 pictures, such as
                // finance_tab_fr_day_1200x700.png. Only the writing of them is checked, not what
                // they show.
                const QString name = QStringLiteral("finance_tab_%1_%2_%3x%4.png")
                                         .arg(QLatin1String(language), QLatin1String(theme))
                                         .arg(size.width())
                                         .arg(size.height());
                EXPECT_TRUE(root->grab().save(folder.filePath(name))) << name.toStdString();
            }
        }
    }
}
