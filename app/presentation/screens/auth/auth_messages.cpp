#include "app/presentation/screens/auth/auth_messages.h"

#include "app/config/app_localizations.h"
#include "app/data/requests/request_frame.h"

namespace AuthMessages {

QString serverUnreachable()
{
    return AppLocalizations::of().choose(
        QStringLiteral("Nous n'avons pas pu accéder au serveur. Vérifiez votre accès à inernet puis réessayer."),
        QStringLiteral("We couldn't access the server. Check your network access and retry."));
}

QString genericError()
{
    return AppLocalizations::of().choose(QStringLiteral("Une erreur est survenue. Veuillez réessayer s'il vous plaît."),
                                         QStringLiteral("Something went wrong. Please try again."));
}

QString requiredField()
{
    return AppLocalizations::of().choose(QStringLiteral("Champ requis"), QStringLiteral("Required data"));
}

QString invalidData()
{
    return AppLocalizations::of().choose(QStringLiteral("Donnée invalide"), QStringLiteral("Invalid data"));
}

QString ofRecordMessage(const QString& message, const QString& fallback)
{
    if (RequestFrame::isNetworkText(message))
        return serverUnreachable();
    if (RequestFrame::isHttpText(message))
        return genericError();
    return message.isEmpty() ? fallback : message;
}

} // namespace AuthMessages
