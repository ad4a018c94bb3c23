/*
 * Answers from the current session's record whether the user may do an action and whether the
 * merchant has a module. can() lets the session's permission list decide, and takes the role path,
 * tpeRoleFromString() then permissionRoles(), when that list is absent. Lacking data, the two
 * questions fall in opposite directions: can() denies, hasModule() allows.
 */
#include "app/data/permissions.h"

#include "app/data/signed_in_session.h"
#include "app/utils/globals.h"

std::optional<TpeRole> tpeRoleFromString(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // Both sides of the comparison are lowercased, so " ADMIN " is looked up as "admin".
    const QString wanted = text->trimmed().toLower();
    for (TpeRole role : enumValues<TpeRole>())
        if (enumName(role).toLower() == wanted)
            return role;
    return std::nullopt;
}

const QMap<QString, QList<TpeRole>>& permissionRoles()
{
    using enum TpeRole;
    static const QList<TpeRole> all{Caissier, Manager, Admin, Waiter, Kitchen, Vendeur};
    static const QList<TpeRole> managers{Manager, Admin};
    static const QList<TpeRole> admins{Admin};
    // MOB.Sale.PrintUncashed has an empty list, so no role grants it; it takes a session
    // permission list that names it.
    static const QMap<QString, QList<TpeRole>> table{
        {QStringLiteral("MOB.Sale.Create"), all},
        {QStringLiteral("MOB.Sale.Cancel"), all},
        {QStringLiteral("MOB.Sale.CancelBeyondDelay"), managers},
        {QStringLiteral("MOB.Sale.CashIn"), {Caissier, Manager, Admin}},
        {QStringLiteral("MOB.Sale.Print"), all},
        {QStringLiteral("MOB.Sale.PrintUncashed"), {}},
        {QStringLiteral("MOB.Sale.Customer"), all},
        {QStringLiteral("MOB.History.AllSellers"), managers},
        {QStringLiteral("MOB.History.Subscriptions"), managers},
        {QStringLiteral("MOB.History.Finance"), managers},
        {QStringLiteral("MOB.Catalog.Dezidu"), managers},
        {QStringLiteral("MOB.Product.Edit"), all},
        {QStringLiteral("MOB.Category.Edit"), all},
        {QStringLiteral("MOB.MeasureUnit.Edit"), all},
        {QStringLiteral("MOB.Package.Edit"), admins},
        {QStringLiteral("MOB.ServicePackage.Edit"), admins},
        {QStringLiteral("MOB.Customer.Edit"), all},
        {QStringLiteral("MOB.Customer.Create"), all},
        {QStringLiteral("MOB.Wallet.ViewBalance"), managers},
        {QStringLiteral("MOB.Reversal.View"), admins},
        {QStringLiteral("MOB.Tpe.Dezidu"), admins},
        {QStringLiteral("MOB.CashRegister.Dezidu"), managers},
        {QStringLiteral("MOB.CashierMode.Toggle"), managers},
        {QStringLiteral("MOB.Finance.Create"), all},
    };
    return table;
}

bool can(const QString& key)
{
    if (!signedInRecord())
        return false;
    // A list that is present but empty still decides: it denies every key, and the role is not
    // consulted.
    if (signedInRecord()->permissions)
        return signedInRecord()->permissions->contains(key);
    const std::optional<TpeRole> role = tpeRoleFromString(signedInRecord()->tpeRole);
    if (!role)
        return false;
    // A key without a row in the table is denied, whatever the role.
    const auto entry = permissionRoles().constFind(key);
    return entry != permissionRoles().cend() && entry->contains(*role);
}

bool hasModule(const QString& module)
{
    // An empty module list counts as no list, unlike an empty permission list in can().
    if (!signedInRecord() || !signedInRecord()->erpModules || signedInRecord()->erpModules->isEmpty())
        return true;
    return signedInRecord()->erpModules->contains(module);
}
