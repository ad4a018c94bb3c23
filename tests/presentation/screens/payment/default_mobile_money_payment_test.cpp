// The mobile-money page through the navigator: the amount and the USSD code it shows and dials,
// the phone rules of the country, the one-time code, and what it gives back.
#include "app/presentation/screens/payment/default_mobile_money_payment.h"

#include "app/config/app_localizations.h"
#include "app/data/requests/host_country.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/state/country_list.h"
#include "app/presentation/state/last_direct_payment.h"
#include "app/utils/globals.h"

#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/screenshots.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Takes the "tel:" links the page hands to the system.
class DialCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> dialled;
public slots:
    // Qt calls this by the name given to setUrlHandler, so it must stay a slot that takes one
    // QUrl. The .moc include at the end of the file is there for this class's Q_OBJECT.
    void dial(const QUrl& url) { dialled.push_back(url); }
};

// The id follows the otp flag: 12 with a one-time code of four digits, 11 without. The record's id
// therefore tells which kind of operator was paid with.
OperatorModel operatorNamed(const char* name, bool otp, std::optional<QString> instructions = std::nullopt)
{
    OperatorModel op;
    op.name = QString::fromLatin1(name);
    op.serviceProviderId = otp ? 12 : 11;
    op.otpRequired = otp;
    op.otpLength = otp ? 4 : 0;
    op.instructions = std::move(instructions);
    return op;
}

} // namespace

// Runs the page in a real navigator with Togo as the only country, whose numbers have exactly 8
// digits. The country, the language and the last payment are held outside the fixture, so SetUp
// sets them before the root is built and a test does not start with the operator or phone of the
// one before.
class MobileMoneyPageTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        AppLocalizations::setActiveLanguage(QStringLiteral("fr"));
        HostCountry::use(QStringLiteral("tg"));
        CountryModel togo;
        togo.code = QStringLiteral("TG");
        togo.dial_code = QStringLiteral("+228");
        togo.dial_min_length = 8;
        togo.dial_max_length = 8;
        CountryList::instance().put({togo}, -1);
        LastDirectPayment::instance().forget();
        QDesktopServices::setUrlHandler(QStringLiteral("tel"), &catcher, "dial");
        root = makeAppRoot(network);
        root->navigator().pushAndRemoveAll(new QWidget);
    }
    void TearDown() override
    {
        // The handler points at the catcher, a member of this fixture, so it is removed before the
        // fixture goes.
        QDesktopServices::unsetUrlHandler(QStringLiteral("tel"));
        root.reset();
        CountryList::instance().clear();
        LastDirectPayment::instance().forget();
        BackendTest::TearDown();
    }

    // Opens the page (not awaited); its answer lands in `payment` once `answered`.
    DefaultMobileMoneyPayment* open(std::vector<OperatorModel> operators, double amount)
    {
        answered = false;
        payment.reset();
        // The lambda captures nothing on purpose. It is a temporary that is gone once this
        // statement ends, while the coroutine runs on until the page closes. Parameters live in
        // the coroutine's own frame, and the two references point at fixture members that outlast
        // it. `done` is set last, so the answer is in place once `answered` is true.
        [](QWidget* context, std::vector<OperatorModel> ops, double total, std::optional<DirectPaymentModel>& out,
           bool& done) -> QCoro::Task<> {
            out = co_await openMobileMoneyPayment(context, std::move(ops), total);
            done = true;
        }(root->navigator().currentPage(), std::move(operators), amount, payment, answered);
        QCoreApplication::processEvents();
        // Gives null when no such page is under the navigator, which the tests check before they
        // use it. Only one page should be open at a time, as the first match is taken and the
        // answer members are shared.
        return root->navigator().findChild<DefaultMobileMoneyPayment*>();
    }

    // Declared before the root, which is built on it, so that it is destroyed after the root.
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
    DialCatcher catcher;
    std::optional<DirectPaymentModel> payment;
    bool answered = false;
};

TEST_F(MobileMoneyPageTest, TheAmountIsRoundedInTheTextItShowsAndInTheCodeItDials)
{
    // Both amounts round to the nearest whole franc, the half going up: 2499.6 gives 2500 and
    // 1499.5 gives 1500. The text groups thousands with a narrow no-break space, while the dialled
    // code has bare digits.
    const std::tuple<double, const char*, const char*> cases[] = {
        {2499.6, "2\u202F500\u00A0F\u00A0CFA", "tel:*145*2*2500#"},
        {1499.5, "1\u202F500\u00A0F\u00A0CFA", "tel:*145*2*1500#"},
    };
    for (const auto& [amount, shown, dialled] : cases) {
        SCOPED_TRACE(shown);
        // The instructions hold two codes. MONTANT in the first is replaced by the rounded amount,
        // and the click must dial that one, not *999#.
        DefaultMobileMoneyPayment* page =
            open({operatorNamed("Moov", true, QStringLiteral("Composez *145*2*MONTANT# puis *999#"))}, amount);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("mobileMoneyAmount"))->text(), QString::fromUtf8(shown));
        page->selectOperator(0);
        EXPECT_TRUE(page->instructionsLabel()->isVisible());
        // mid(4) drops "tel:", leaving the code as the label shows it.
        EXPECT_TRUE(page->instructionsLabel()->text().contains(QString::fromLatin1(dialled).mid(4)));
        // Emptied before the click, so that the wait and front() below concern this case's link
        // only.
        catcher.dialled.clear();
        QTest::mouseClick(page->instructionsLabel(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !catcher.dialled.isEmpty(); }));
        // The hash travels percent-encoded, as a "tel:" link must carry it.
        EXPECT_EQ(QUrl::fromPercentEncoding(catcher.dialled.front().toEncoded()), QString::fromLatin1(dialled));
        root->navigator().pop();
        // The next turn of the loop resets the same `answered` and `payment`, so this page must
        // have given its answer first.
        ASSERT_TRUE(waitUntil([&] { return answered; }));
        EXPECT_FALSE(payment) << "back gives no payment";
    }
    EXPECT_EQ(DefaultMobileMoneyPayment::_getInstruction(QStringLiteral("no code")), std::nullopt);
}

// Operators without a picture, whose names begin alike: each tile shows its whole name, and no
// two tiles look the same.
TEST_F(MobileMoneyPageTest, OperatorsWithoutPicturesAndAlikeNamesCanBeToldApart)
{
    DefaultMobileMoneyPayment* page =
        open({operatorNamed("Operateur Alpha Mobile", false), operatorNamed("Operateur Beta Money", false),
              operatorNamed("Operateur Gamma", false)}, 1678.82);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("mobileMoneyAmount"))->text(), QString::fromUtf8("1\u202F679\u00A0F\u00A0CFA"));
    auto* strip = page->findChild<QListView*>(QStringLiteral("mobileMoneyOperators"));
    ASSERT_NE(strip, nullptr);
    // The rectangle of the last tile stays empty until the list has been laid out. Grabbing
    // earlier would compare blank pictures.
    ASSERT_TRUE(waitUntil([&] { return strip->isVisible() && !strip->visualRect(strip->model()->index(2, 0)).isEmpty(); }));
    const QImage shown = strip->viewport()->grab().toImage();
    const qreal ratio = shown.devicePixelRatio();
    std::vector<QImage> tiles;
    for (int row = 0; row < 3; ++row) {
        const QRect tile = strip->visualRect(strip->model()->index(row, 0));
        EXPECT_TRUE(strip->viewport()->rect().contains(tile)) << row;
        // Tile rectangles are in logical pixels while the grabbed image is in device pixels. At a
        // ratio of 2, a tile at x = 100 starts at pixel 200 of the image.
        tiles.push_back(shown.copy(QRect((QRectF(tile).topLeft() * ratio).toPoint(), tile.size() * ratio)));
        // The whole name fits the tile's two lines of text.
        QFont name = strip->font();
        name.setPixelSize(12);
        name.setWeight(QFont::DemiBold);
        const QFontMetrics metrics(name);
        // The rectangle is 1000 high so that the height does not limit the wrapping. The name is
        // laid out over the tile's width less 12, and the height it then takes must not exceed two
        // lines.
        const QRect needed = metrics.boundingRect(QRect(0, 0, tile.width() - 12, 1000), Qt::AlignHCenter | Qt::TextWordWrap,
                                                  strip->model()->index(row, 0).data().toString());
        EXPECT_LE(needed.height(), metrics.lineSpacing() * 2) << row;
    }
    EXPECT_NE(tiles[0], tiles[1]);
    EXPECT_NE(tiles[1], tiles[2]);
    EXPECT_NE(tiles[0], tiles[2]);
    saveScreenshots(*root, QStringLiteral("mobile_money_operators"));
}

TEST_F(MobileMoneyPageTest, PayNeedsAnOperatorAndTheCountrysDigitsAndGivesTheRecord)
{
    DefaultMobileMoneyPayment* page = open({operatorNamed("Flooz", false), operatorNamed("Moov", true)}, 1500);
    ASSERT_NE(page, nullptr);
    // isVisibleTo asks whether the field itself is hidden within the page, whatever the state of
    // the windows around it.
    EXPECT_FALSE(page->otpField()->isVisibleTo(page));
    saveScreenshots(*root, QStringLiteral("mobile_money_page"));

    // With no operator chosen, pay() opens a dialog and the page stays open. The dialog must be
    // gone before the test goes on with the page.
    page->pay();
    ASSERT_TRUE(waitUntil([&] { return root->navigator().findChild<QWidget*>("mobileMoneySelectOperatorDialog") != nullptr; }));
    root->navigator().findChild<QAbstractButton*>("mobileMoneySelectOperatorOk")->click();
    ASSERT_TRUE(waitUntil([&] { return root->navigator().findChild<QWidget*>("mobileMoneySelectOperatorDialog") == nullptr; }));

    // The code block of a carrier that asks for one comes under the phone field, which stays
    // where it was, under the pointer.
    QLineEdit* phone = page->phoneField()->line();
    // An operator without a code comes first, to record where the phone field stands while the
    // code block is hidden.
    page->selectOperator(0);
    QCoreApplication::processEvents();
    const QPoint phoneBefore = phone->mapTo(root.get(), QPoint(0, 0));
    page->selectOperator(1);
    EXPECT_TRUE(page->otpField()->isVisibleTo(page));
    ASSERT_TRUE(waitUntil([&] { return page->otpField()->isVisible(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(phone->mapTo(root.get(), QPoint(0, 0)), phoneBefore);
    // Seven digits, one short of the country's 8, so pay() stops at the phone field.
    QTest::keyClicks(phone, QStringLiteral("9011223"));
    page->pay();
    EXPECT_EQ(page->phoneField()->errorText(), "Entre 8 et 8 caratères");
    // Only the "3" fits: 9011223 and 34 would make nine digits, and the "4" is dropped.
    QTest::keyClicks(phone, QStringLiteral("34"));
    EXPECT_EQ(phone->text(), "90112233") << "typing stops at the country's longest number";
    // The number is remembered with its dial code before any payment has gone through.
    EXPECT_EQ(LastDirectPayment::instance().phone(), "+22890112233");
    // The phone is now valid, so the empty one-time code is what stops the payment.
    page->pay();
    EXPECT_EQ(page->otpField()->errorText(), "Champ requis");
    QTest::keyClicks(page->otpField()->line(), QStringLiteral("4321"));
    page->pay();
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    ASSERT_TRUE(payment);
    EXPECT_EQ(payment->transactionPhoneNumber, "+22890112233");
    EXPECT_EQ(payment->operatorName, "Moov");
    EXPECT_EQ(payment->serviceProviderId, 12);
    EXPECT_EQ(payment->codeOtp, "4321");
    EXPECT_EQ(payment->paidMode, PaidMode::cardOrMobileMoney);
    // 36 characters is the length of a UUID written without braces: 32 hex digits and 4 hyphens.
    EXPECT_EQ(payment->reference.value_or(QString()).size(), 36);

    // The next page opens with that operator outlined, and pays with it.
    page = open({operatorNamed("Flooz", false), operatorNamed("Moov", true)}, 1500);
    EXPECT_EQ(page->selectedIndex(), 1);
    // The page may be deleted once popped, so the pointer is dropped first.
    page = nullptr;
    root->navigator().pop();
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    // The remembered operator is Moov, which this list lacks, so nothing is selected rather than
    // the first tile.
    page = open({operatorNamed("Togocel", false)}, 1500);
    EXPECT_EQ(page->selectedIndex(), std::nullopt) << "an operator of no tile is not in force";
}

#include "default_mobile_money_payment_test.moc"
