/*
 * Turns the optional fields of a session into the texts of the profile card, as pure functions
 * that keep no state and treat a missing name or address like an empty one.
 */
#include "app/presentation/screens/account/account_profile.h"

#include "app/utils/num_format.h"
#include "app/utils/text_helpers.h"

#include <QStringList>

#include <cmath>

namespace AccountProfile {

namespace {

QString textOf(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

} // namespace

// "Awa" and "Diop" give "AD"; "Awa" alone gives "A", since left(1) of an empty string is empty.
QString initials(const ResultModel& session)
{
    const QString first = textOf(session.firstName);
    const QString last = textOf(session.lastName);
    if (!first.isEmpty() || !last.isEmpty())
        return (first.left(1) + last.left(1)).toUpper();
    // Splitting an empty name still yields one empty part, so first() has an element to return and
    // the result is "".
    const QString firstWord = textOf(session.beneficiaryName).split(QLatin1Char(' ')).first();
    return firstWord.left(1).toUpper();
}

QString nameLine(const ResultModel& session)
{
    QStringList names;
    for (const auto& name : {session.firstName, session.lastName})
        if (!textOf(name).isEmpty())
            names << *name;
    const QString joined = names.join(QLatin1Char(' '));
    return joined.isEmpty() ? textOf(session.beneficiaryName) : joined;
}

QString roleLine(const ResultModel& session)
{
    return capitalize(textOf(session.tpeRole));
}

QString telephoneLine(const ResultModel& session)
{
    // Only a missing phone falls back to telephone; one that is set but empty is returned as it
    // is.
    return session.phone ? *session.phone : textOf(session.telephone);
}

QString locationLine(const ResultModel& session)
{
    const QString name = textOf(session.beneficiaryName);
    const QString address = textOf(session.address);
    return name.isEmpty() || address.isEmpty() ? QString() : name + QStringLiteral(" - ") + address;
}

QString balanceText(double balance)
{
    return NumFormat::fmtPrice(balance);
}

} // namespace AccountProfile
