/*
 * Holds the one place where a camera factory is installed and tells plain text from codes that
 * begin with a known prefix.
 */
#include "app/presentation/screens/ticketing/ticket_camera.h"

#include <array>

TicketCamera::Factory& TicketCamera::factory()
{
    // Starts empty and is handed out by reference, so assigning to it installs a camera for later
    // callers.
    static Factory current;
    return current;
}

bool TicketCamera::isPlainText(const QString& rawValue)
{
    static const std::array<QLatin1StringView, 14> kinds = {
        QLatin1StringView("http://"), QLatin1StringView("https://"), QLatin1StringView("www."),     QLatin1StringView("mailto:"),
        QLatin1StringView("tel:"),    QLatin1StringView("sms:"),     QLatin1StringView("smsto:"),   QLatin1StringView("mms:"),
        QLatin1StringView("geo:"),    QLatin1StringView("wifi:"),    QLatin1StringView("mecard:"),  QLatin1StringView("begin:vcard"),
        QLatin1StringView("begin:vevent"), QLatin1StringView("matmsg:"),
    };
    // The prefixes are lower case, so the text is brought to that form first: " WIFI:x" is not
    // plain text, while an empty value is.
    const QString text = rawValue.trimmed().toLower();
    for (QLatin1StringView kind : kinds)
        if (text.startsWith(kind))
            return false;
    return true;
}
