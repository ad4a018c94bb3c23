/*
 * Drives the units page and its form sheet against a simulated backend, covering creation,
 * editing, deletion and the edit right. Tests open the page through the fixture, press the widgets
 * a user would press, and then check the recorded requests, the shown message and which route is
 * on top. Form and dialog are reached through the navigator's top route, so each has to be open
 * before it is used and closed before the page's rows are pressed again. Reloads are measured as a
 * difference from a count taken just before the action.
 */
#include "app/presentation/screens/catalogue/units_management_screen.h"

#include "app/data/signed_in_session.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/toggle_switch.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/catalogue/unit_form_sheet.h"
#include "app/presentation/screens/catalogue/unit_row_delegate.h"
#include "app/utils/globals.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/recorded_requests.h"
#include "support/screenshots.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString kApi = QStringLiteral("https://tg.merchant-backend.test/api/");
const QString kUnits = kApi + QStringLiteral("BeneficiaryUnit");
// One decimal and one whole unit, in this order: tests address U-1 as row 0 and U-2 as row 1.
const char* kUnitList = R"([{"id":"U-1","code":"KG","value":"Kilogramme","isDecimal":true},)"
                        R"({"id":"U-2","code":"PCS","value":"Piece","isDecimal":false}])";

// permissions is the text of a JSON array, placed unquoted into the object; a plain word would
// make the JSON invalid.
ResultModel session(const char* permissions)
{
    return ResultModel::fromJson(QStringLiteral(R"({"isSuccess":true,"token":"tok-SECRET-units","beneficiaryId":"B-7","permissions":)")
                                 + QString::fromLatin1(permissions) + QStringLiteral("}"));
}

QStringList values(const UnitsManagementScreen* screen)
{
    QStringList out;
    for (const BeneficiaryUnitModel& unit : screen->units())
        out << unit.value;
    return out;
}

} // namespace

// Signs in with the edit right by default, so a test of the read-only page has to replace the
// session before it opens the page.
class UnitsManagementScreenTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        SignedInSession::instance().replace(session(R"(["MOB.MeasureUnit.Edit"])"));
        backend->on("GET", kUnits).reply(200, kUnitList);
        backend->on("POST", kUnits).reply(201, R"({"id":"U-3"})");
    }
    void TearDown() override
    {
        // Page, sheets and dialogs are destroyed before the base fixture is taken down.
        root.reset();
        BackendTest::TearDown();
    }

    // The units page over a first page, once its list has come.
    UnitsManagementScreen* openUnits()
    {
        root = makeAppRoot(network);
        root->navigator().pushAndRemoveAll(new QWidget);
        auto* page = new UnitsManagementScreen(appOwners());
        root->navigator().push(page);
        // Waits for exactly two units, so a test that changes the list's answer before opening
        // cannot use this helper as it stands.
        EXPECT_TRUE(waitUntil([&] { return !page->isLoading() && page->units().size() == 2; }));
        return page;
    }
    // Waits until the top route is a T and returns it. With QWidget any top route matches at once,
    // so the deletion test counts on the press having already opened its dialog.
    template <typename T>
    T* top()
    {
        T* found = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (found = qobject_cast<T*>(root->navigator().topRoute())) != nullptr; }));
        return found;
    }
    UnitFormSheet* openNewUnit(UnitsManagementScreen* page)
    {
        // The button exists only with the edit right; without it findChild gives null and there is
        // nothing to click.
        page->findChild<QPushButton*>(QStringLiteral("unitsNewButton"))->click();
        return top<UnitFormSheet>();
    }
    // Presses a row's pencil or bin.
    static void pressRow(UnitsManagementScreen* page, int row, QRect (*button)(const QRect&))
    {
        // The caller passes the delegate's own function for the button's place, such as editRect
        // or deleteRect, so the click follows the drawn layout without coordinates being repeated
        // here.
        QListView* list = page->list();
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button(rect).center());
    }
    static void submit(UnitFormSheet* form) { form->findChild<QAbstractButton*>(QStringLiteral("unitFormSubmit"))->click(); }
    int count(const QByteArray& method, const QString& address) const { return requestCount(*backend, method, address); }
    RecordedRequest lastSent(const QByteArray& method) const { return lastRequestOf(*backend, method); }
    QString shownMessage() const { return ::shownMessage(root->navigator()); }

    // Declared before root, which is made with it, and so destroyed after it.
    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
};

TEST_F(UnitsManagementScreenTest, ANewUnitIsSentTrimmedAndTheListReloads)
{
    UnitsManagementScreen* page = openUnits();
    EXPECT_EQ(values(page), QStringList({"Kilogramme", "Piece"}));
    EXPECT_EQ(UnitRowDelegate::subtitle(page->units().front()), QStringLiteral("KG • Décimal"));
    saveScreenshots(*root, QStringLiteral("units_list"));

    UnitFormSheet* form = openNewUnit(page);
    // The trailing blank and small first letter still have to select the "Kilogramme" chip.
    form->nameInput()->setText(QStringLiteral("kilogramme "));
    EXPECT_TRUE(form->chip(QStringLiteral("Kilogramme"))->isChecked()) << "letter case and blanks aside";
    EXPECT_FALSE(form->chip(QStringLiteral("Litre"))->isChecked());
    saveScreenshots(*root, QStringLiteral("unit_form"));

    // Blanks are refused before anything is sent.
    form->nameInput()->setText(QStringLiteral("   "));
    submit(form);
    // Read straight after the click without waiting: the blank name is refused within the click
    // itself.
    EXPECT_EQ(shownMessage(), QStringLiteral("Champ requis"));
    QTest::qWait(50);
    EXPECT_EQ(count("POST", kUnits), 0);

    // A refusal keeps the sheet with its name and switch.
    backend->on("POST", kUnits).reply(400, "{}");
    form->nameInput()->setText(QStringLiteral("  Litre "));
    form->decimalSwitch()->click();
    submit(form);
    // The count rises when the request arrives, before its answer is handled, so the end of the
    // submission is awaited as well.
    ASSERT_TRUE(waitUntil([&] { return count("POST", kUnits) == 1 && !form->isSubmitting(); }));
    // The refusal's body is an empty object with no message, so the general wording is shown; the
    // deletion test covers a refusal that brings its own.
    EXPECT_EQ(shownMessage(), QStringLiteral("Une erreur est survenue. Veuillez réessayer s'il vous plaît."));
    EXPECT_EQ(root->navigator().topRoute(), form);
    // The blanks are still in the field: trimming applies to what is sent, not to what the user
    // typed.
    EXPECT_EQ(form->nameInput()->text(), QStringLiteral("  Litre "));
    EXPECT_TRUE(form->decimalSwitch()->isChecked());

    backend->on("POST", kUnits).reply(201, R"({"id":"U-3"})");
    // The switch was turned on before the refusal and kept on, so this click turns it off, which
    // gives the false expected in the body below.
    form->decimalSwitch()->click();
    const int loads = count("GET", kUnits);
    // Becomes null once the sheet is deleted, which is how its closing is noticed; form itself
    // must not be used after that.
    QPointer<UnitFormSheet> formAlive(form);
    submit(form);
    // The units of that name are read before the creation is sent, the list once it is done.
    ASSERT_TRUE(waitUntil([&] { return formAlive.isNull() && count("GET", kUnits) == loads + 2 && !page->isLoading(); }))
        << "the list reloads";
    // The whole body is compared, so an extra field would fail the test as surely as an untrimmed
    // name.
    EXPECT_EQ(lastSent("POST").json(), rec::Json::parse(R"({"value":"Litre","isDecimal":false})"));
    EXPECT_EQ(shownMessage(), QStringLiteral("Succès !"));
}

TEST_F(UnitsManagementScreenTest, EditingSendsTheNameAndFlagOnly)
{
    UnitsManagementScreen* page = openUnits();
    // A 204 carries no body, so the page has to take the status alone as success.
    backend->on("PUT", kUnits + QStringLiteral("/U-1")).reply(204);
    pressRow(page, 0, &UnitRowDelegate::editRect);
    auto* form = top<UnitFormSheet>();
    EXPECT_TRUE(form->_isEditing());
    EXPECT_EQ(form->nameInput()->text(), QStringLiteral("Kilogramme"));
    EXPECT_TRUE(form->decimalSwitch()->isChecked());
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("unitFormDecimalNote"))->text(), QStringLiteral("ex : 1,5 kg — 0,75 L"));
    // Pressing a chip writes its name into the field, and that text is what gets submitted.
    form->chip(QStringLiteral("Gramme"))->click();
    EXPECT_EQ(form->nameInput()->text(), QStringLiteral("Gramme"));
    const int loads = count("GET", kUnits);
    submit(form);
    // One read only, against two for a creation: no look-up of the name comes before this PUT.
    ASSERT_TRUE(waitUntil([&] { return count("GET", kUnits) == loads + 1 && !page->isLoading(); }));
    EXPECT_EQ(lastSent("PUT").address, kUnits + QStringLiteral("/U-1"));
    // Neither the id nor the code "KG" is in the body; the id travels in the address.
    EXPECT_EQ(lastSent("PUT").json(), rec::Json::parse(R"({"value":"Gramme","isDecimal":true})"));
}

TEST_F(UnitsManagementScreenTest, ARefusedDeletionKeepsTheRowAndCancelSendsNothing)
{
    UnitsManagementScreen* page = openUnits();
    const QString address = kUnits + QStringLiteral("/U-2");
    backend->on("DELETE", address).reply(400, R"({"message":"Unité utilisée"})");
    pressRow(page, 1, &UnitRowDelegate::deleteRect);
    QWidget* dialog = top<QWidget>();
    dialog->findChild<QAbstractButton*>(QStringLiteral("deleteUnitCancel"))->click();
    // The dialog has to be gone before the row is pressed again, otherwise the next top route
    // could still be the old one.
    ASSERT_TRUE(waitUntil([&] { return root->navigator().topRoute() == page; }));
    QTest::qWait(50);
    EXPECT_EQ(count("DELETE", address), 0);

    pressRow(page, 1, &UnitRowDelegate::deleteRect);
    dialog = top<QWidget>();
    dialog->findChild<QAbstractButton*>(QStringLiteral("deleteUnitConfirm"))->click();
    ASSERT_TRUE(waitUntil([&] { return !shownMessage().isEmpty(); }));
    EXPECT_EQ(shownMessage(), QStringLiteral("Unité utilisée"));
    EXPECT_EQ(count("DELETE", address), 1);
    // The row stays because the backend refused: the page may not drop it on the strength of the
    // confirmation alone.
    EXPECT_EQ(values(page), QStringList({"Kilogramme", "Piece"}));
}

TEST_F(UnitsManagementScreenTest, WithoutTheEditRightTheListIsReadOnly)
{
    SignedInSession::instance().replace(session(R"(["MOB.Catalog.Dezidu"])"));
    UnitsManagementScreen* page = openUnits();
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("unitsNewButton")), nullptr);
    // The rectangles are computed from the row alone, so these clicks land where the buttons would
    // be if the right were there.
    pressRow(page, 0, &UnitRowDelegate::editRect);
    pressRow(page, 0, &UnitRowDelegate::deleteRect);
    QTest::qWait(100);
    EXPECT_EQ(root->navigator().topRoute(), page) << "the rows have no buttons";

    // The rights read again while the page shows: granted, then withdrawn, the page follows them.
    ResultModel::Changes rights;
    // The first right stays in both lists, so the edit right is the only thing that changes
    // between the two updates.
    rights.permissions = QStringList{QStringLiteral("MOB.Catalog.Dezidu"), QStringLiteral("MOB.MeasureUnit.Edit")};
    SignedInSession::instance().update(signedInRecord()->copyWith(rights));
    // Looked up without waiting, so the page has to react to the session's change before update()
    // returns.
    auto* create = page->findChild<QPushButton*>(QStringLiteral("unitsNewButton"));
    ASSERT_NE(create, nullptr);
    EXPECT_TRUE(create->isVisible());
    rights.permissions = QStringList{QStringLiteral("MOB.Catalog.Dezidu")};
    SignedInSession::instance().update(signedInRecord()->copyWith(rights));
    // findChild also finds hidden widgets, so the button has to be gone from the page, not merely
    // invisible.
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("unitsNewButton")), nullptr);
}
