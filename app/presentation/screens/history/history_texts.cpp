#include "app/presentation/screens/history/history_texts.h"

#include "app/config/app_localizations.h"
#include "app/data/models/record.h"
#include "app/utils/amount_rounding.h"
#include "app/utils/date_helpers.h"
#include "app/utils/locale_format.h"
#include "app/utils/now_source.h"

#include <cmath>

namespace HistoryTexts {

std::optional<QDateTime> writtenDateTime(const QString& text)
{
    const std::optional<QDateTime> moment = rec::parseIsoDate(text);
    if (!moment || !moment->isValid())
        return std::nullopt;
    return QDateTime(moment->date(), moment->time());
}

QString when(const QString& text)
{
    const std::optional<QDateTime> moment = writtenDateTime(text);
    return moment ? LocaleFormat::dateTime(*moment, QStringLiteral("yMd"), QStringLiteral("jm")) : text;
}

QString detailsWhen(const QString& text)
{
    const std::optional<QDateTime> moment = writtenDateTime(text);
    if (!moment)
        return text;
    if (isSameDay(*moment, currentLocalDateTime()))
        return AppLocalizations::of().choose(QStringLiteral("Aujourd'hui à"), QStringLiteral("Today at")).toLower()
             + QStringLiteral(": ") + LocaleFormat::date(*moment, QStringLiteral("jm"));
    return when(text);
}

QString transactionStatusLabel(const QString& code)
{
    const AppLocalizations& l = AppLocalizations::of();
    if (code == QLatin1String("02"))
        return l.choose(QStringLiteral("Annulée"), QStringLiteral("Canceled"));
    if (code == QLatin1String("03"))
        return l.choose(QStringLiteral("En attente de validation"), QStringLiteral("Awaiting validation"));
    if (code == QLatin1String("04"))
        return l.choose(QStringLiteral("Echec de la transaction"), QStringLiteral("Transaction failed"));
    return l.choose(QStringLiteral("Validé(e)"), QStringLiteral("Validated"));
}

QString loadError()
{
    return AppLocalizations::of().choose(QStringLiteral("Une erreur est survenue. Veuillez réessayer plus tard."),
                                         QStringLiteral("An error occured. Please try again later."));
}

} // namespace HistoryTexts
