#include "app/presentation/components/write_action.h"

#include "app/config/app_settings.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/data/requests/http_transport.h"
#include "app/data/writes/backend_clock.h"
#include "app/data/writes/catalogue_update_write.h"
#include "app/data/writes/stock_supply_write.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/data/writes/write_kinds.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/utils/now_source.h"
#include "app/utils/unawaited.h"
#include "support/backend_fixture.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>
#include <memory>

// The screen side of a write, over the kinds it sends: a form sends its write through the action,
// which holds it while the write is being checked, ends the form once the write is done (whoever
// found it: its answer, the background look-up, the merchant) and gives it back with the reason
// when nothing moved. Whatever happens, pressing what the form offers never records the write twice.
// A kind sent by a form is tested by adding its row to kinds().

using namespace std::chrono_literals;
using rec::Json;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");

// What the backend holds of the rows' records.
struct Shop {
    int recorded = 0;
    double stock = 10;
    QString categoryName = QStringLiteral("Boissons");
};

// A kind of write as a form sends it, over a backend that keeps what it stores.
struct KindRow {
    const char* name;
    QByteArray method;
    QString address;
    // The routes that read what the backend holds (evidence and look-ups).
    std::function<void(TestBackend&, std::shared_ptr<Shop>)> readRoutes;
    // What storing the write does.
    std::function<void(Shop&)> store;
    std::function<WriteOrder()> order;
};

std::vector<KindRow> kinds()
{
    return {
        {"a stock supply", "POST", kApi + "Products/Supplying",
         [](TestBackend& backend, std::shared_ptr<Shop> shop) {
             backend.on("GET", kApi + "Products/GetAllProducts").answerWith([shop](const RecordedRequest&) {
                 const Json product{{"productid", "P-1"}, {"name", "Savon"}, {"sellingprice", 500}, {"quantity", shop->stock}};
                 return Route().reply(200, QByteArray::fromStdString(Json::array({product}).dump()));
             });
         },
         [](Shop& shop) { shop.stock += 5; },
         [] {
             WriteOrder order;
             order.kind = QString::fromLatin1(StockSupplyWrite::kind);
             order.target = StockSupplyWrite::target(QStringLiteral("P-1"));
             order.identity = StockSupplyWrite::identity(QStringLiteral("P-1"), 5);
             order.send = [](Json) { return CatalogueRequests::sendSupply(5, QStringLiteral("P-1")); };
             return order;
         }},
        {"a category's change", "PUT", kApi + "Category/UpdateCategory/CAT-1",
         [](TestBackend& backend, std::shared_ptr<Shop> shop) {
             backend.on("GET", kApi + "Category/GetAllCategory").answerWith([shop](const RecordedRequest&) {
                 const Json category{{"productcategorycode", "CAT-1"}, {"name", shop->categoryName.toStdString()},
                                     {"istop", false}, {"isActive", true}};
                 return Route().reply(200, QByteArray::fromStdString(Json::array({category}).dump()));
             });
         },
         [](Shop& shop) { shop.categoryName = QStringLiteral("Jus"); },
         [] {
             CreateCategoryModel model;
             model.productcategorycode = QStringLiteral("CAT-1");
             model.name = QStringLiteral("Jus");
             model.isActive = true;
             return CatalogueUpdate::categoryOrder(QStringLiteral("CAT-1"), model);
         }},
    };
}

// A form with one field, whose write the action sends: cleared or closed once the write is done.
class WriteForm : public QWidget {
public:
    WriteForm(WriteAction::AfterDone afterDone, WritePipeline& pipeline, std::function<WriteOrder()> order)
        : m_order(std::move(order))
    {
        auto* column = new QVBoxLayout(this);
        field = new QLineEdit(QStringLiteral("5"));
        submit = new QPushButton(QStringLiteral("Valider"));
        notice = new QLabel;
        column->addWidget(field);
        column->addWidget(submit);
        column->addWidget(notice);
        write = new WriteAction(this, afterDone, &pipeline);
        write->bindButton(submit, [this] { return !field->text().isEmpty(); });
        write->setNoticeLabel(notice);
        write->setClear([this] { field->clear(); });
        write->setDoneText(QStringLiteral("Enregistré"));
        write->setFollowUp([this](const Json&, const UnsettledWrite&) { ++followUps; });
        write->setTarget(m_order().target);
        connect(submit, &QPushButton::clicked, this, [this] { press(); });
        // The form's readiness changes as it is typed in.
        connect(field, &QLineEdit::textChanged, write, &WriteAction::refresh);
    }

    // What a press does, also when the button is held (a key press reaches the form anyway).
    void press() { unawaited(write->send(m_order())); }

    QLineEdit* field;
    QPushButton* submit;
    QLabel* notice;
    WriteAction* write;
    int followUps = 0;

private:
    std::function<WriteOrder()> m_order;
};

} // namespace

class WriteActionTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signIn();
        BackendClock::forget();
        HttpTransport::defaultTimeLimit = 1s;
        navigator = std::make_unique<Navigator>();
        navigator->resize(1200, 700);
        navigator->show();
        navigator->pushAndRemoveAll(new QWidget);
    }

    void TearDown() override
    {
        navigator.reset();
        pipeline.reset();
        checker.reset();
        record.reset();
        setNowSource({});
        HttpTransport::defaultTimeLimit = HttpTransport::kDefaultTimeLimit;
        BackendTest::TearDown();
    }

    // A record, checker and pipeline over one file, as at a start of the program: the write left
    // by an earlier run is still there.
    void start()
    {
        pipeline.reset();
        checker.reset();
        record = std::make_unique<UnsettledWrites>(storeDir() + QStringLiteral("/writes.sqlite"));
        record->setAccount(QStringLiteral("ACC-1"));
        checker = std::make_unique<UnsettledWriteChecker>(*record, Clock::system());
        registerUnsettledWriteLookUps(*checker);
        checker->setPauses({300ms, 600ms});
        pipeline = std::make_unique<WritePipeline>(*record, *checker, Clock::system());
    }

    WriteForm* open(WriteAction::AfterDone afterDone, const KindRow& row)
    {
        auto* form = new WriteForm(afterDone, *pipeline, row.order);
        navigator->push(form);
        return form;
    }

    // The write's route: stores the write (now, or after the client gave up) and answers as told.
    enum class Answer { done, refused, lostAfterStoring, lostNeverStored };
    void answer(const KindRow& row, Answer how, std::shared_ptr<Shop> shop)
    {
        const auto store = row.store;
        backend->on(row.method, row.address).answerWith([store, shop, how](const RecordedRequest&) {
            Route route;
            switch (how) {
            case Answer::done:
                store(*shop);
                ++shop->recorded;
                route.reply(200, R"({"isSuccess":true,"message":"Fait"})");
                break;
            case Answer::refused:
                route.reply(400, R"({"message":"Refusé par le serveur de test"})");
                break;
            case Answer::lostAfterStoring:
                store(*shop);
                ++shop->recorded;
                route.closeWithoutAnswer();
                break;
            case Answer::lostNeverStored:
                route.closeWithoutAnswer();
                break;
            }
            return route;
        });
    }

    int sent(const KindRow& row) const
    {
        int n = 0;
        for (const RecordedRequest& request : backend->requests())
            n += request.method == row.method && request.address == row.address ? 1 : 0;
        return n;
    }

    QString shownMessage() const
    {
        auto* bar = qobject_cast<SnackBarMessage*>(navigator->messages().current());
        return bar ? bar->text() : QString();
    }

    bool ended(QPointer<WriteForm> form, WriteAction::AfterDone afterDone) const
    {
        if (afterDone == WriteAction::AfterDone::closeForm)
            return form.isNull() || !navigator->holdsRoute(form);
        return form && form->field->text().isEmpty();
    }

    std::unique_ptr<UnsettledWrites> record;
    std::unique_ptr<UnsettledWriteChecker> checker;
    std::unique_ptr<WritePipeline> pipeline;
    std::unique_ptr<Navigator> navigator;
};

// Answered: done ends the form (its own words, its follow-up once); a refusal gives the action back
// with the backend's words, the form as typed; a connection refused before sending gives it back
// with nothing recorded.
TEST_F(WriteActionTest, AnAnswerEndsTheFormOrGivesTheActionBackWithTheReason)
{
    for (const KindRow& row : kinds()) {
        for (const WriteAction::AfterDone afterDone : {WriteAction::AfterDone::clearForm, WriteAction::AfterDone::closeForm}) {
            SCOPED_TRACE(std::string(row.name) + (afterDone == WriteAction::AfterDone::clearForm ? ", cleared" : ", closed"));
            start();
            record->removeAll();
            auto shop = std::make_shared<Shop>();
            row.readRoutes(*backend, shop);

            answer(row, Answer::refused, shop);
            WriteForm* form = open(afterDone, row);
            QPointer<WriteForm> alive(form);
            form->submit->click();
            ASSERT_TRUE(waitUntil([&] { return shownMessage() == QStringLiteral("Refusé par le serveur de test"); }));
            EXPECT_TRUE(form->submit->isEnabled());
            EXPECT_EQ(form->field->text(), QStringLiteral("5"));
            EXPECT_FALSE(record->on(form->write->target()));

            const AppSettings reachable = AppSettings::current();
            backend->refuse(QUrl(row.address).host());
            const int before = sent(row);
            form->submit->click();
            ASSERT_TRUE(waitUntil([&] { return shownMessage().startsWith(QStringLiteral("Le serveur est injoignable")); }))
                << shownMessage().toStdString();
            EXPECT_EQ(sent(row), before);
            EXPECT_TRUE(form->submit->isEnabled());
            AppSettings::setCurrent(reachable);

            answer(row, Answer::done, shop);
            form->submit->click();
            ASSERT_TRUE(waitUntil([&] { return ended(alive, afterDone); }));
            EXPECT_EQ(shownMessage(), QStringLiteral("Enregistré"));
            if (alive) {
                EXPECT_EQ(form->followUps, 1);
                form->submit->click(); // what the form offers once it is cleared: nothing
                QTest::qWait(50);
            }
            EXPECT_EQ(shop->recorded, 1);
            EXPECT_FALSE(record->on(row.order().target));
            while (navigator->messages().current())
                navigator->messages().removeCurrentSnackBar();
            navigator->pushAndRemoveAll(new QWidget);
        }
    }
}

// The reply is lost: the action is held with the pipeline's words while the write is checked, and
// a press sends nothing. However the write is settled done — found by the background look-up while
// the form is open, found after a restart in a form opened again, or taken as recorded by the
// merchant past its settle time — the form ends, its follow-up shows once, and nothing more is
// sent: the backend holds the write once.
TEST_F(WriteActionTest, AWriteFoundDoneEndsTheFormThatHoldsItWhoeverFoundIt)
{
    enum class Settle { foundWhileOpen, foundAfterRestart, takenAsRecordedPastTheSettleTime };
    const struct {
        const char* name;
        Settle settle;
    } settles[] = {
        {"found by the checker while the form is open", Settle::foundWhileOpen},
        {"found after a restart", Settle::foundAfterRestart},
        {"never recorded, taken as recorded past the settle time", Settle::takenAsRecordedPastTheSettleTime},
    };
    for (const KindRow& row : kinds()) {
        for (const auto& s : settles) {
            for (const WriteAction::AfterDone afterDone : {WriteAction::AfterDone::clearForm, WriteAction::AfterDone::closeForm}) {
                SCOPED_TRACE(std::string(row.name) + ", " + s.name + (afterDone == WriteAction::AfterDone::clearForm ? ", cleared" : ", closed"));
                start();
                record->removeAll();
                auto shop = std::make_shared<Shop>();
                row.readRoutes(*backend, shop);
                const bool stores = s.settle != Settle::takenAsRecordedPastTheSettleTime;
                // Stored only once the client has given up: the look-ups made at once find nothing.
                const auto storesLate = std::make_shared<bool>(false);
                const auto store = row.store;
                backend->on(row.method, row.address).answerWith([storesLate](const RecordedRequest&) {
                    *storesLate = true;
                    return Route().closeWithoutAnswer();
                });
                const int sentBefore = sent(row);
                WriteForm* form = open(afterDone, row);
                QPointer<WriteForm> alive(form);
                form->submit->click();
                ASSERT_TRUE(waitUntil([&] { return !form->write->isSending(); }, 30000));
                ASSERT_TRUE(record->on(form->write->target())) << "being checked";
                EXPECT_FALSE(form->submit->isEnabled());
                EXPECT_TRUE(form->notice->text().contains(QStringLiteral("en cours de vérification jusqu'à "))) << form->notice->text().toStdString();
                EXPECT_TRUE(form->notice->isVisible());
                form->press(); // held: nothing is sent, the write is looked up
                QTest::qWait(50);
                EXPECT_EQ(sent(row), sentBefore + 1);
                if (stores && *storesLate) {
                    store(*shop);
                    ++shop->recorded;
                }

                switch (s.settle) {
                case Settle::foundWhileOpen:
                    checker->start();
                    break;
                case Settle::foundAfterRestart: {
                    navigator->pushAndRemoveAll(new QWidget);
                    start(); // the program starts again over the record's file
                    form = open(afterDone, row);
                    alive = form;
                    EXPECT_FALSE(form->submit->isEnabled()) << "held in the form opened again";
                    EXPECT_FALSE(form->notice->text().isEmpty());
                    checker->start();
                    break;
                }
                case Settle::takenAsRecordedPastTheSettleTime: {
                    setNowSource([] { return QDateTime::currentDateTime().addSecs(UnsettledWrites::defaultSettleTime.count() + 60); });
                    const std::optional<UnsettledWrite> write = record->on(form->write->target());
                    ASSERT_TRUE(write);
                    record->decide(write->id, WriteOutcome::done); // the merchant's answer, the safe default
                    break;
                }
                }
                ASSERT_TRUE(waitUntil([&] { return ended(alive, afterDone); }, 30000));
                EXPECT_FALSE(record->on(row.order().target));
                if (alive) {
                    form->field->setText(QStringLiteral("5"));
                    EXPECT_TRUE(form->submit->isEnabled()) << "a new write may be made";
                }
                EXPECT_EQ(sent(row), sentBefore + 1) << "never sent twice";
                EXPECT_EQ(shop->recorded, stores ? 1 : 0);
                setNowSource({});
                navigator->pushAndRemoveAll(new QWidget);
            }
        }
    }
}

// The form moves to another target while its write is checked (a list it chose from was read
// again and dropped the choice, the merchant picked another item): the write it made still ends it
// once found done, so that nothing left open invites the same write again.
TEST_F(WriteActionTest, AWriteFoundDoneEndsTheFormThatMadeItThoughTheFormMovedOn)
{
    const std::vector<KindRow> rows = kinds();
    const KindRow& row = rows.front();
    for (const WriteAction::AfterDone afterDone : {WriteAction::AfterDone::clearForm, WriteAction::AfterDone::closeForm}) {
        SCOPED_TRACE(afterDone == WriteAction::AfterDone::clearForm ? "cleared" : "closed");
        start();
        record->removeAll();
        auto shop = std::make_shared<Shop>();
        row.readRoutes(*backend, shop);
        backend->on(row.method, row.address).closeWithoutAnswer();
        const int sentBefore = sent(row);
        WriteForm* form = open(afterDone, row);
        QPointer<WriteForm> alive(form);
        const QString made = form->write->target();
        form->submit->click();
        ASSERT_TRUE(waitUntil([&] { return !form->write->isSending(); }, 30000));
        ASSERT_TRUE(record->on(made)) << "being checked";
        form->write->setTarget(StockSupplyWrite::target(QStringLiteral("P-2")));

        row.store(*shop); // recorded after the client gave up
        checker->start();
        ASSERT_TRUE(waitUntil([&] { return ended(alive, afterDone); }, 30000)) << "the form that made the write is still open";
        EXPECT_FALSE(record->on(made));
        EXPECT_EQ(sent(row), sentBefore + 1);
        navigator->pushAndRemoveAll(new QWidget);
    }
}
