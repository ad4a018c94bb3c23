/*
 * Splits the value lists of MERCHANT_ENUM into names and maps two of the enums to their codes.
 */
#include "app/utils/enums.h"

namespace enum_detail {

// A name's position is taken as its enum number, so a MERCHANT_ENUM list must not assign explicit
// values.
QStringList splitNames(const char* list)
{
    QStringList names;
    for (const QString& part : QString::fromLatin1(list).split(QLatin1Char(',')))
        names << part.trimmed();
    return names;
}

} // namespace enum_detail

int paidModeValue(PaidMode mode)
{
    switch (mode) {
    case PaidMode::cash: return 1;
    case PaidMode::wallet: return 2;
    case PaidMode::cardOrMobileMoney: return 3;
    }
    return 0;
}

// Searches through paidModeValue, so both directions share one table: 3 gives cardOrMobileMoney,
// while 0 matches no mode and throws.
PaidMode paidModeFromValue(qint64 code)
{
    for (PaidMode mode : enumValues<PaidMode>())
        if (paidModeValue(mode) == code)
            return mode;
    throw std::invalid_argument("Invalid value: " + std::to_string(code));
}

QString beneficiaryCategoryCode(BeneficiaryType type)
{
    switch (type) {
    case BeneficiaryType::restaurant: return QStringLiteral("01");
    case BeneficiaryType::event: return QStringLiteral("300");
    case BeneficiaryType::shopping: return QString();
    case BeneficiaryType::pos: return QStringLiteral("1");
    case BeneficiaryType::gaz: return QStringLiteral("400");
    }
    return QString();
}
