/*
 * Reads typed numbers under a set of rules and writes numbers back as field text. read() does all
 * the parsing: it scans the characters once, checks grouping, length and decimals, then converts
 * and checks the sign and zero. value(), refusal() and cannotTake() each call it and keep one side
 * of the result, so they cannot disagree about a text. No state is kept between calls.
 */
#include "app/utils/typed_amount.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"

#include <QLocale>

#include <cmath>
#include <vector>

namespace TypedAmount {

namespace {

// The value stays 0, and money is carried along so that message() can choose between the amount
// and number wordings.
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

// Only ASCII digits count; those of other scripts are refused as unreadable.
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
        return Texts::requiredData();
    case Fault::unreadable:
        return money ? Texts::invalidAmountDigitsOnlyEG()
                     : Texts::invalidNumberDigitsOnly();
    case Fault::badGrouping:
        return money ? Texts::invalidAmountDigitsAreGroupedBy()
                     : Texts::invalidNumberDigitsAreGroupedBy();
    case Fault::decimals:
        return money ? Texts::aWholeAmountIsExpectedThe()
                           .arg(NumFormat::currencyLabel())
                     : Texts::aWholeNumberIsExpectedWithout();
    case Fault::tooLong:
        return (money ? Texts::amountTooLongDigitsAtMost()
                      : Texts::numberTooLongDigitsAtMost())
            .arg(kMaxWholeDigits);
    case Fault::negative:
        return money ? Texts::theAmountCannotBeNegative()
                     : Texts::theNumberCannotBeNegative();
    case Fault::notPositive:
        return money ? Texts::theAmountMustBeGreaterThan()
                     : Texts::theNumberMustBeGreaterThan();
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
        // The sign is only noted here; whether it is allowed is decided once the value is known.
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
                // A blank opens a new group only when a digit follows it: "1 500" gives groups of
                // 1 and 3.
                if (blankPending)
                    groups.push_back(0);
                blankPending = false;
                whole += c;
                ++groups.back();
            }
        } else if (isBlank(c) && !pointSeen && groups.back() > 0 && !blankPending) {
            // A blank is accepted only singly, after a digit and before the decimal point.
            // Otherwise it falls through to the refusal, as in "1  500" or "- 5".
            blankPending = true;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !pointSeen && !blankPending) {
            pointSeen = true;
        } else {
            // A misplaced blank is a grouping fault, while a letter, a second point or a point
            // right after a blank is unreadable.
            return refused(isBlank(c) ? Fault::badGrouping : Fault::unreadable, rules);
        }
    }
    if (blankPending)
        return refused(Fault::badGrouping, rules);
    // Catches a lone sign or a lone point.
    if (whole.isEmpty() && fraction.isEmpty())
        return refused(Fault::unreadable, rules);
    if (groups.size() > 1) {
        // The first group may have one to three digits and the others need exactly three: "15 000"
        // passes, "1500 000" and "15 00" do not. An ungrouped "1500" is a single group and skips
        // this check.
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
    // Checked before the decimals, so a text with both faults is reported as too long.
    if (whole.size() - firstSignificant > kMaxWholeDigits)
        return refused(Fault::tooLong, rules);
    // The point alone is enough for refusal: "12." fails here even without a digit after it.
    if (pointSeen && !rules.decimalsAllowed)
        return refused(Fault::decimals, rules);
    QString number = whole.isEmpty() ? QStringLiteral("0") : whole;
    if (!fraction.isEmpty())
        number += QLatin1Char('.') + fraction;
    double value = number.toDouble();
    // "-0" is not treated as negative: it stays a plain 0 and is left to the zero rule.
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
    // A refused text gives no value rather than 0, so it cannot be mistaken for a typed zero.
    return reading.ok() ? std::optional<double>(reading.value) : std::nullopt;
}

std::optional<QString> refusal(const QString& text, Rules rules)
{
    const Reading reading = read(text, rules);
    return reading.ok() ? std::nullopt : std::optional<QString>(reading.message());
}

bool cannotTake(const QString& text, Rules rules)
{
    // An empty text and a barred zero give false, but a lone "-" gives true because it is
    // unreadable.
    const Fault fault = read(text, rules).fault;
    return fault != Fault::none && fault != Fault::empty && fault != Fault::notPositive;
}

QString fieldText(double value)
{
    // Infinity and NaN have no digits to show, so the field is left empty.
    if (!std::isfinite(value))
        return {};
    // Whole values below 1e15 are exact in a double and print without decimals. Adding 0.0 turns
    // -0.0 into 0, which avoids "-0".
    if (value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(value + 0.0, 'f', 0);
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace TypedAmount
