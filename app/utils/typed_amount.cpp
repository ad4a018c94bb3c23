#include "app/utils/typed_amount.h"

#include "app/config/app_localizations.h"

namespace TypedAmount {

namespace {

QString chooseAmountText(const char* french, const char* english)
{
    return AppLocalizations::of().choose(QString::fromUtf8(french), QString::fromUtf8(english));
}

Reading refused(Fault fault)
{
    Reading reading;
    reading.fault = fault;
    return reading;
}

} // namespace

QString Reading::message() const
{
    switch (fault) {
    case Fault::none:
        return {};
    case Fault::empty:
        return chooseAmountText("Champ requis", "Required data");
    case Fault::unreadable:
        return chooseAmountText("Montant invalide", "Invalid amount");
    case Fault::tooLong:
        return chooseAmountText("Montant trop long (%1 chiffres au plus)", "Amount too long (%1 digits at most)")
            .arg(kMaxWholeDigits);
    case Fault::negative:
        return chooseAmountText("Le montant ne peut pas être négatif", "The amount cannot be negative");
    case Fault::notPositive:
        return chooseAmountText("Le montant doit être supérieur à 0", "The amount must be greater than 0");
    }
    return {};
}

Reading read(const QString& text, Rules rules)
{
    const QString plain = text.trimmed();
    if (plain.isEmpty())
        return refused(Fault::empty);

    qsizetype at = 0;
    bool negative = false;
    if (plain[0] == QLatin1Char('-') || plain[0] == QLatin1Char('+')) {
        negative = plain[0] == QLatin1Char('-');
        ++at;
    }
    QString whole;
    QString fraction;
    bool pointSeen = false;
    for (; at < plain.size(); ++at) {
        const QChar c = plain[at];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            (pointSeen ? fraction : whole) += c;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !pointSeen && rules.decimalsAllowed) {
            pointSeen = true;
        } else {
            return refused(Fault::unreadable);
        }
    }
    if (whole.isEmpty() && fraction.isEmpty())
        return refused(Fault::unreadable);

    // Leading zeros say nothing about the size of the amount.
    qsizetype firstSignificant = 0;
    while (firstSignificant < whole.size() && whole[firstSignificant] == QLatin1Char('0'))
        ++firstSignificant;
    if (whole.size() - firstSignificant > kMaxWholeDigits)
        return refused(Fault::tooLong);
    QString number = whole.isEmpty() ? QStringLiteral("0") : whole;
    if (!fraction.isEmpty())
        number += QLatin1Char('.') + fraction;
    double value = number.toDouble();
    if (value != 0 && negative) {
        if (!rules.negativeAllowed)
            return refused(Fault::negative);
        value = -value;
    }
    if (value == 0 && !rules.zeroAllowed)
        return refused(Fault::notPositive);

    Reading reading;
    reading.fault = Fault::none;
    reading.value = value;
    return reading;
}

std::optional<double> value(const QString& text, Rules rules)
{
    const Reading reading = read(text, rules);
    return reading.ok() ? std::optional<double>(reading.value) : std::nullopt;
}

std::optional<QString> refusal(const QString& text, Rules rules)
{
    const Reading reading = read(text, rules);
    return reading.ok() ? std::nullopt : std::optional<QString>(reading.message());
}

bool cannotTake(const QString& text, Rules rules)
{
    const Fault fault = read(text, rules).fault;
    return fault != Fault::none && fault != Fault::empty && fault != Fault::notPositive;
}

} // namespace TypedAmount
