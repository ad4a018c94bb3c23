/*
 * Checks which permissions and modules a signed-in session opens. can() and hasModule() take only
 * a key and read the rest from the shared SignedInSession, so each case first replaces that
 * session and then asks. A permission list in the session decides alone; without one, the role
 * text is looked up in a fixed role table. The shared session is cleared after each test so that
 * no case depends on an earlier one.
 */
#include "app/data/permissions.h"

#include "app/utils/globals.h"
#include "app/data/signed_in_session.h"

#include <gtest/gtest.h>

namespace {

// Leaving out a list and passing an empty one are different: the first leaves the pointer in the
// session untouched, the second points it to a list with no entries. The permission cases below
// depend on that difference.
ResultModel sessionWith(std::optional<QString> role, std::optional<QStringList> permissions = std::nullopt,
                        std::optional<QStringList> modules = std::nullopt)
{
    ResultModel session;
    session.tpeRole = std::move(role);
    if (permissions)
        session.permissions = std::make_shared<const QStringList>(*permissions);
    if (modules)
        session.erpModules = std::make_shared<const QStringList>(*modules);
    return session;
}

class PermissionsTest : public ::testing::Test {
protected:
    // The session object is shared by the whole process, so a role left in it would decide the
    // answers in later tests.
    void TearDown() override { SignedInSession::instance().replace(std::nullopt); }
};

} // namespace

TEST_F(PermissionsTest, RoleTextsReadWithoutRegardToCaseOrSurroundingBlanks)
{
    EXPECT_EQ(tpeRoleFromString(QStringLiteral("  admin ")), TpeRole::Admin);
    EXPECT_EQ(tpeRoleFromString(QStringLiteral("CAISSIER")), TpeRole::Caissier);
    EXPECT_EQ(tpeRoleFromString(QStringLiteral("Vendeur")), TpeRole::Vendeur);
    // A text that is not a known role gives no role at all, with no fallback to a similar one such
    // as Vendeur.
    EXPECT_EQ(tpeRoleFromString(QStringLiteral("seller")), std::nullopt);
    EXPECT_EQ(tpeRoleFromString(std::nullopt), std::nullopt);
}

TEST_F(PermissionsTest, CanFollowsThePermissionListOrTheRoleTable)
{
    // The list replaces the role in both directions: a Vendeur with "MOB.Tpe.Dezidu" listed gets
    // it although the role table gives it to Admin alone, and an Admin with an empty list is
    // refused "MOB.Sale.Print", which the table would grant. Role texts are read loosely, so "
    // admin " works, while keys must match in case. An unknown role, a missing role, an unknown
    // key and a missing session are each refused.
    const struct {
        std::optional<ResultModel> session;
        const char* key;
        bool allowed;
    } cases[] = {
        // An explicit list decides alone, compared exactly.
        {sessionWith(QStringLiteral("Vendeur"), QStringList{"MOB.Tpe.Dezidu"}), "MOB.Tpe.Dezidu", true},
        {sessionWith(QStringLiteral("Vendeur"), QStringList{"MOB.Tpe.Dezidu"}), "MOB.Sale.Print", false},
        {sessionWith(QStringLiteral("Admin"), QStringList{"MOB.Tpe.Dezidu"}), "mob.tpe.dezidu", false},
        {sessionWith(QStringLiteral("Admin"), QStringList{}), "MOB.Sale.Print", false},
        // Without a list, the role table.
        {sessionWith(QStringLiteral("  admin ")), "MOB.Tpe.Dezidu", true},
        {sessionWith(QStringLiteral("Caissier")), "MOB.Sale.CashIn", true},
        {sessionWith(QStringLiteral("Caissier")), "MOB.History.Finance", false},
        {sessionWith(QStringLiteral("Caissier")), "MOB.Sale.PrintUncashed", false},
        {sessionWith(QStringLiteral("Admin")), "MOB.Sale.PrintUncashed", false},
        {sessionWith(QStringLiteral("Manager")), "MOB.History.AllSellers", true},
        {sessionWith(QStringLiteral("Manager")), "MOB.Package.Edit", false},
        {sessionWith(QStringLiteral("Kitchen")), "MOB.Finance.Create", true},
        {sessionWith(QStringLiteral("Waiter")), "MOB.CashRegister.Dezidu", false},
        {sessionWith(QStringLiteral("Admin")), "MOB.Unknown.Key", false},
        {sessionWith(QStringLiteral("Chef")), "MOB.Sale.Print", false},
        {sessionWith(std::nullopt), "MOB.Sale.Print", false},
        {std::nullopt, "MOB.Sale.Print", false},
    };
    for (const auto& c : cases) {
        SignedInSession::instance().replace(c.session);
        EXPECT_EQ(can(QLatin1String(c.key)), c.allowed)
            << c.key << " role=" << (c.session ? c.session->tpeRole.value_or("<none>").toStdString() : "<no session>");
    }
}

TEST_F(PermissionsTest, TheRoleTableGrantsEachKeyToItsRolesOnly)
{
    using enum TpeRole;
    // The loop below asks for each of these roles, so a role added to the program has to be added
    // here too before its rights are checked.
    const QList<TpeRole> all{Caissier, Manager, Admin, Waiter, Kitchen, Vendeur};
    const QList<TpeRole> managers{Manager, Admin};
    // Spells out the expected grants independently of the program's own table. An empty list, as
    // for "MOB.Sale.PrintUncashed", means that none of the roles gets the key, not even Admin.
    const struct {
        const char* key;
        QList<TpeRole> roles;
    } table[] = {
        {"MOB.Sale.Create", all},
        {"MOB.Sale.Cancel", all},
        {"MOB.Sale.CancelBeyondDelay", managers},
        {"MOB.Sale.CashIn", {Caissier, Manager, Admin}},
        {"MOB.Sale.Print", all},
        {"MOB.Sale.PrintUncashed", {}},
        {"MOB.Sale.Customer", all},
        {"MOB.History.AllSellers", managers},
        {"MOB.History.Subscriptions", managers},
        {"MOB.History.Finance", managers},
        {"MOB.Catalog.Dezidu", managers},
        {"MOB.Product.Edit", all},
        {"MOB.Category.Edit", all},
        {"MOB.MeasureUnit.Edit", all},
        {"MOB.Package.Edit", {Admin}},
        {"MOB.ServicePackage.Edit", {Admin}},
        {"MOB.Customer.Edit", all},
        {"MOB.Customer.Create", all},
        {"MOB.Wallet.ViewBalance", managers},
        {"MOB.Reversal.View", {Admin}},
        {"MOB.Tpe.Dezidu", {Admin}},
        {"MOB.CashRegister.Dezidu", managers},
        {"MOB.CashierMode.Toggle", managers},
        {"MOB.Finance.Create", all},
    };
    // 24 keys with 6 roles make 144 checks, refusals included, so a right given to one role too
    // many fails as surely as a missing one.
    for (const auto& row : table)
        for (TpeRole role : all) {
            // The session has no permission list, which is what makes can() use the role table.
            // The role goes in as text, so its name must also be readable by the role parser.
            SignedInSession::instance().replace(sessionWith(enumName(role)));
            EXPECT_EQ(can(QLatin1String(row.key)), row.roles.contains(role)) << row.key << " " << enumName(role).toStdString();
        }
    EXPECT_EQ(permissionRoles().size(), qsizetype(std::size(table))); // no key beyond these
}

TEST_F(PermissionsTest, ModulesAreAllOpenUntilTheSessionListsSome)
{
    // An empty module list counts as no list and leaves CRM open, the opposite of an empty
    // permission list, which refuses. Once at least one module is listed, only an exact match
    // opens: "crm" does not open "CRM".
    const struct {
        std::optional<ResultModel> session;
        bool hasCrm;
    } cases[] = {
        {std::nullopt, true},
        {sessionWith(QStringLiteral("Admin")), true},
        {sessionWith(QStringLiteral("Admin"), std::nullopt, QStringList{}), true},
        {sessionWith(QStringLiteral("Admin"), std::nullopt, QStringList{"POS", "Stock"}), false},
        {sessionWith(QStringLiteral("Admin"), std::nullopt, QStringList{"crm"}), false},
        {sessionWith(QStringLiteral("Admin"), std::nullopt, QStringList{"POS", "CRM"}), true},
    };
    for (const auto& c : cases) {
        SignedInSession::instance().replace(c.session);
        EXPECT_EQ(hasModule(QStringLiteral("CRM")), c.hasCrm);
    }
}
