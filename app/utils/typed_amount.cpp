#include "app/utils/typed_amount.h"

#include "app/config/app_localizations.h"

#include <QLocale>

#include <cmath>
#include <vector>

namespace TypedAmount {

namespace {

QString chooseAmountText(const char* french, const char* english)
{
    return AppLocalizations::of().choose(QString::fromUtf8(french), QString::fromUtf8(english));
}

Reading refused(Fault fault, const Rules& rules)
{
    Reading reading;
    reading.fault = fault;
    reading.money = rules.money;
    return reading;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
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
        return money ? chooseAmountText("Montant invalide : chiffres seulement (ex. 1 500)", "Invalid amount: digits only (e.g. 1 500)")
                     : chooseAmountText("Nombre invalide : chiffres seulement", "Invalid number: digits only");
    case Fault::badGrouping:
        return money ? chooseAmountText("Montant invalide : les chiffres se groupent par trois (ex. 1 500 000)",
                                        "Invalid amount: digits are grouped by three (e.g. 1 500 000)")
                     : chooseAmountText("Nombre invalide : les chiffres se groupent par trois",
                                        "Invalid number: digits are grouped by three");
    case Fault::decimals:
        return money ? chooseAmountText("Montant entier attendu : le %1 n'a pas de centimes", "A whole amount is expected: the %1 has no cents")
                           .arg(NumFormat::currencyLabel())
                     : chooseAmountText("Nombre entier attendu, sans virgule", "A whole number is expected, without decimals");
    case Fault::tooLong:
        return (money ? chooseAmountText("Montant trop long (%1 chiffres au plus)", "Amount too long (%1 digits at most)")
                      : chooseAmountText("Nombre trop long (%1 chiffres au plus)", "Number too long (%1 digits at most)"))
            .arg(kMaxWholeDigits);
    case Fault::negative:
        return money ? chooseAmountText("Le montant ne peut pas être négatif", "The amount cannot be negative")
                     : chooseAmountText("Le nombre ne peut pas être négatif", "The number cannot be negative");
    case Fault::notPositive:
        return money ? chooseAmountText("Le montant doit être supérieur à 0", "The amount must be greater than 0")
                     : chooseAmountText("Le nombre doit être supérieur à 0", "The number must be greater than 0");
    }
    return {};
}

Reading read(const QString& text, Rules rules)
{
    const QString plain = text.trimmed();
    if (plain.isEmpty())
        return refused(Fault::empty, rules);

    qsizetype at = 0;
    bool negative = false;
    if (plain[0] == QLatin1Char('-') || plain[0] == QLatin1Char('+')) {
        negative = plain[0] == QLatin1Char('-');
        ++at;
    }
    QString whole;
    QString fraction;
    bool pointSeen = false;
    // The sizes of the runs of digits of the whole part, split by single blanks.
    std::vector<qsizetype> groups{0};
    bool blankPending = false;
    for (; at < plain.size(); ++at) {
        const QChar c = plain[at];
        if (isDigit(c)) {
            if (pointSeen) {
                fraction += c;
            } else {
                if (blankPending)
                    groups.push_back(0);
                blankPending = false;
                whole += c;
                ++groups.back();
            }
        } else if (isBlank(c) && !pointSeen && groups.back() > 0 && !blankPending) {
            blankPending = true;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !pointSeen && !blankPending) {
            pointSeen = true;
        } else {
            return refused(isBlank(c) ? Fault::badGrouping : Fault::unreadable, rules);
        }
    }
    if (blankPending)
        return refused(Fault::badGrouping, rules);
    if (whole.isEmpty() && fraction.isEmpty())
        return refused(Fault::unreadable, rules);
    if (groups.size() > 1) {
        bool byThree = groups.front() <= 3;
        for (size_t i = 1; i < groups.size(); ++i)
            byThree = byThree && groups[i] == 3;
        if (!byThree)
            return refused(Fault::badGrouping, rules);
    }

    // Leading zeros say nothing about the size of the amount.
    qsizetype firstSignificant = 0;
    while (firstSignificant < whole.size() && whole[firstSignificant] == QLatin1Char('0'))
        ++firstSignificant;
    if (whole.size() - firstSignificant > kMaxWholeDigits)
        return refused(Fault::tooLong, rules);
    if (pointSeen && !rules.decimalsAllowed)
        return refused(Fault::decimals, rules);
    QString number = whole.isEmpty() ? QStringLiteral("0") : whole;
    if (!fraction.isEmpty())
        number += QLatin1Char('.') + fraction;
    double value = number.toDouble();
    if (value != 0 && negative) {
        if (!rules.negativeAllowed)
            return refused(Fault::negative, rules);
        value = -value;
    }
    if (value == 0 && !rules.zeroAllowed)
        return refused(Fault::notPositive, rules);

    Reading reading;
    reading.fault = Fault::none;
    reading.value = value;
    reading.money = rules.money;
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

QString fieldText(double value)
{
    if (!std::isfinite(value))
        return {};
    if (value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(value + 0.0, 'f', 0);
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace TypedAmount
