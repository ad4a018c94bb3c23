/*
 * Drives the field that picks the customer of a sale, first through its matching rule alone, then
 * inside the real selling screen against a test backend. The fixture signs in with the customer
 * permission, serves a catalogue and two customers, and opens the screen. The tests then click,
 * type and press keys as a user would, and read the choice from the sale in progress instead of
 * from the widget. Lists and answers arrive through the event loop, so steps that depend on them
 * wait for a condition first.
 */
#include "app/presentation/screens/selling/customer_picker.h"

#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/utils/globals.h"
#include "support/screenshots.h"
#include "support/sell_screen_fixture.h"
#include "support/wait_until.h"
#include "support/signed_in_edit.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kAllCustomers = kApi + QStringLiteral("BeneficiaryCustomers/GetAllCustomerBeneficiary");
const QString kSearch = kApi + QStringLiteral("BeneficiaryCustomers/SearchCustomerByPhoneOrLoyaltyCard/");

// Without a card the customer holds no assignment at all, rather than one with an empty reference.
CustomerModel person(const QString& id, const QString& firstname, const QString& name, const QString& tel,
                     const QString& card = {})
{
    CustomerModel customer;
    customer.customerid = id;
    customer.firstname = firstname;
    customer.name = name;
    customer.tel1 = tel;
    if (!card.isEmpty()) {
        LoyaltyCardAssignment holding;
        holding.loyaltycard.reference = card;
        customer.loyaltyCardAssignment.push_back(holding);
    }
    return customer;
}

} // namespace

TEST(CustomerPickerMatch, ANameFirstNamePhoneOrCardHoldsTheTypedText)
{
    const CustomerModel awa = person("C-1", QStringLiteral("Awa"), QStringLiteral("Diallo"), QStringLiteral("90 12 34 56"),
                                     QStringLiteral("CARD-7"));
    const CustomerModel eloi = person("C-2", QStringLiteral("Éloi"), QStringLiteral("Agbéko"), QStringLiteral("91000000"));
    // The customers are held by reference, so both must be declared before the table and outlive
    // it.
    const struct {
        const char* term;
        const CustomerModel& customer;
        bool found;
    } cases[] = {
        {"awa", awa, true},
        {"AWA DIA", awa, true},        // first name then name, any case
        {"diallo awa", awa, true},     // name then first name
        {"eloi agbeko", eloi, true},   // accents aside
        {"Éloi", eloi, true},
        {"9012", awa, true},           // a phone with its spaces
        {"12 34 56", awa, true},       // typed with spaces
        {"card-7", awa, true},         // a card reference
        {"zz", awa, false},
        {"", awa, false},
        {"   ", awa, false},
        {"a9", awa, false},            // one digit is no phone
        {"91000000", awa, false},
        {"C-1", awa, false},           // the id is not searched
    };
    // Terms are written as UTF-8 so that the accented one reaches the matcher intact.
    for (const auto& c : cases)
        EXPECT_EQ(CustomerPicker::matches(c.customer, QString::fromUtf8(c.term)), c.found) << c.term;
}

// Holds a selling screen that is ready to use, with its picker. Both pointers are borrowed from
// the open screen and must not be deleted by a test.
class CustomerPickerTest : public SellScreenFixture {
protected:
    void SetUp() override
    {
        SellScreenFixture::SetUp();
        // The permission has to be in place before the screen opens, because the picker is shown
        // on the strength of it. This replaces the whole list of permissions.
        editSignedIn([&](ResultModel& record) { record.permissions = std::make_shared<const QStringList>(QStringList{QStringLiteral("MOB.Sale.Customer")}); });
        serveCatalogue(rec::Json::array({rec::Json{{"productid", "P-1"},
                                                   {"name", "Riz gras"},
                                                   {"reference", "P-1"},
                                                   {"sellingprice", 1500},
                                                   {"discountPrice", 0},
                                                   {"productcategorycode", "PLATS"}}}));
        // The second customer carries a card, which lets a test check that the card follows the
        // choice into the sale.
        backend->on("GET", kAllCustomers)
            .reply(200, R"([{"customerid":"C-1","firstname":"Awa","name":"Diallo","tel1":"90123456"},
                            {"customerid":"C-2","firstname":"Kofi","name":"Mensah","tel1":"91234567",
                             "loyaltyCardAssignment":[{"points":3,"loyaltycard":{"reference":"CARD-9"}}]}])");
        // Both halves are needed: the product must have reached the shared catalogue, and the
        // screen must have finished loading, before clicks mean anything.
        screen = openSellScreen([](SellProductsScreen& s) { return PosCatalogue::instance().products().size() == 1 && !s.state().isLoading(); });
        ASSERT_NE(screen, nullptr);
        picker = screen->customerPicker();
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(waitUntil([&] { return picker->isVisible(); })) << "shown with the customer permission";
    }

    // Opens the panel with a click on the field and waits for the customers' list.
    void openPanel()
    {
        QTest::mouseClick(picker, Qt::LeftButton);
        // A visible panel is not enough, since the list is asked for separately. listAsked() looks
        // at the requests of the whole test, so from the second opening on that half already
        // holds.
        ASSERT_TRUE(waitUntil([&] { return picker->menu()->isVisible() && listAsked(); }));
    }
    bool listAsked() const
    {
        return std::any_of(backend->requests().begin(), backend->requests().end(),
                           [](const RecordedRequest& r) { return r.address == kAllCustomers; });
    }
    QString chosenName() const { return screen->state().saleInProgress().customerName(); }

    SellProductsScreen* screen = nullptr;
    CustomerPicker* picker = nullptr;
};

TEST_F(CustomerPickerTest, TypingANameAndPressingEnterChoosesTheCustomerFromAPanelInsideTheSmallestWindow)
{
    // The smallest window is the hard case for the panel's place. The events are processed so that
    // the new layout is in force before the panel opens.
    root->resize(kSmallestWindowContent);
    QCoreApplication::processEvents();
    openPanel();
    // The panel's corner is translated into the root's coordinates; its own position would be
    // relative to its parent.
    const QRect panel(picker->menu()->mapTo(root.get(), QPoint(0, 0)), picker->menu()->size());
    EXPECT_TRUE(root->rect().contains(panel)) << "the panel stays inside the window";
    EXPECT_LE(panel.height(), CustomerPicker::kMenuMaximumHeight);

    QTest::keyClicks(picker->searchField(), QStringLiteral("kofi"));
    ASSERT_TRUE(waitUntil([&] { return picker->results().size() == 1; })) << "listed as typed, from the customers' list";
    saveScreenshots(*root, QStringLiteral("sell_customer_picker"));
    // Taking the pictures may close the panel, and Enter needs it open.
    if (!picker->menu()->isVisible())
        openPanel();
    QTest::keyClick(picker->searchField(), Qt::Key_Return);
    EXPECT_EQ(chosenName(), "Kofi Mensah");
    // The card reference comes along with the customer, without being typed.
    EXPECT_EQ(screen->state().saleInProgress().customerLoyaltyCard(), "CARD-9");
    EXPECT_FALSE(picker->menu()->isVisible());
    // The field's text is waited for, while the choice itself is already in the sale when the key
    // press returns.
    EXPECT_TRUE(waitUntil([&] { return picker->text() == "Kofi Mensah"; }));
}

TEST_F(CustomerPickerTest, EnterBeforeTheBackendAnsweredTakesItsFirstFindAndTheArrowsMoveTheHighlight)
{
    // A phone only the backend knows.
    backend->on("GET", kSearch + "97000001")
        .reply(200, R"([{"customerid":"C-3","firstname":"Ama","name":"Kouassi","tel1":"97000001"}])");
    openPanel();
    QTest::keyClicks(picker->searchField(), QStringLiteral("97000001"));
    // Enter comes right after the typing, with no wait for results. The choice is therefore made
    // later, when the backend's find arrives, and the next line waits for it.
    QTest::keyClick(picker->searchField(), Qt::Key_Enter);
    ASSERT_TRUE(waitUntil([&] { return !chosenName().isEmpty(); }));
    EXPECT_EQ(chosenName(), "Ama Kouassi");

    // Two finds: Down then Enter takes the second.
    openPanel();
    // The number from the first search must go, or the letter typed next would be added to it.
    picker->searchField()->clear();
    QTest::keyClicks(picker->searchField(), QStringLiteral("a"));
    ASSERT_TRUE(waitUntil([&] { return picker->results().size() == 2; })) << "Awa Diallo and Kofi Mensah hold an a";
    // The highlight starts on the first row, so one Down reaches the second.
    QTest::keyClick(picker->searchField(), Qt::Key_Down);
    QTest::keyClick(picker->searchField(), Qt::Key_Return);
    EXPECT_EQ(chosenName(), "Kofi Mensah");
}

TEST_F(CustomerPickerTest, OneClickChoosesEscapeClosesAndAPressElsewhereStillReachesItsControl)
{
    openPanel();
    QTest::keyClicks(picker->searchField(), QStringLiteral("diallo"));
    ASSERT_TRUE(waitUntil([&] { return picker->results().size() == 1; }));
    QListView* list = picker->resultList();
    // An item view takes its mouse events on the viewport, and visualRect() gives the row in the
    // viewport's coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    EXPECT_EQ(chosenName(), "Awa Diallo") << "one click chooses";
    EXPECT_FALSE(picker->menu()->isVisible());

    openPanel();
    QTest::keyClick(picker->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(picker->menu()->isVisible());
    EXPECT_EQ(chosenName(), "Awa Diallo") << "Escape chooses nothing";

    openPanel();
    auto* productSearch = screen->findChild<QLineEdit*>(QStringLiteral("productSearchField"));
    // The press goes to the window and not straight to the search field, so that Qt delivers it as
    // it would a real one, with the open panel in the way. Sent to the field itself, it would
    // prove nothing about the panel letting it through.
    QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, productSearch->mapTo(root.get(), productSearch->rect().center()));
    EXPECT_FALSE(picker->menu()->isVisible());
    EXPECT_TRUE(productSearch->hasFocus()) << "the press that closed the panel reached the search field";
}
