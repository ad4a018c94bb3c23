/*
 * Checks web addresses and phone numbers before handing them to the platform's launcher. Both
 * coroutines await nothing, and a failure is held in the task until the caller awaits it.
 */
#include "app/utils/launchers.h"

#include "app/utils/app_log.h"

#include <QRegularExpression>

#include <stdexcept>

namespace {

[[noreturn]] void couldNotLaunch(const QString& address)
{
    throw std::runtime_error("Could not launch " + address.toStdString());
}

} // namespace

QCoro::Task<> openUrl(QString url, platform::UrlLauncher& launcher)
{
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || address.host().isEmpty()) {
        qCWarning(appLog) << "openUrl refused an address that is not a web address:" << url;
        couldNotLaunch(url);
    }
    if (!launcher.open(address))
        couldNotLaunch(url);
    co_return;
}

QCoro::Task<> makingPhoneCall(QString number, platform::UrlLauncher& launcher)
{
    const QString address = QStringLiteral("tel:") + number;
    // The middle class demands at least one digit: "*100#" passes, "+-" does not.
    static const QRegularExpression dialable(QStringLiteral("^[0-9+\\-.()*# ]*[0-9][0-9+\\-.()*# ]*$"));
    if (!dialable.match(number).hasMatch()) {
        qCWarning(appLog) << "makingPhoneCall refused a number that is not dialable:" << number;
        couldNotLaunch(address);
    }
    QUrl tel;
    tel.setScheme(QStringLiteral("tel"));
    tel.setPath(number); // "#" stays part of the number, not a fragment
    if (!launcher.open(tel))
        couldNotLaunch(address);
    co_return;
}
