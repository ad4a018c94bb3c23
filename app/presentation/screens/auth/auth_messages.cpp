/*
 * Looks the shared sign-in texts up in Texts on each call and keeps none, so a screen follows a
 * language change by asking again.
 */
#include "app/presentation/screens/auth/auth_messages.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/request_frame.h"

namespace AuthMessages {

QString serverUnreachable()
{
    return Texts::weCouldnTAccessTheServer();
}

QString genericError()
{
    return Texts::somethingWentWrongPleaseTryAgain();
}

QString requiredField()
{
    return Texts::requiredData();
}

QString invalidData()
{
    return Texts::invalidData();
}

QString ofRecordMessage(const QString& message, const QString& fallback)
{
    // Transport texts are tested before the fallback, so neither kind is shown raw.
    if (RequestFrame::isNetworkText(message))
        return serverUnreachable();
    if (RequestFrame::isHttpText(message))
        return genericError();
    return message.isEmpty() ? fallback : message;
}

} // namespace AuthMessages
