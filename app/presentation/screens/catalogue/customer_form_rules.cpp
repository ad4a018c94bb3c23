/*
 * Checks and converts the text of the customer forms through free functions that share no changing
 * state; the patterns and lists are constants built on first use. A check returns nullopt when the
 * input passes and otherwise the message to show. Checking and converting are separate steps:
 * normalizedPhone does not validate, so its result is a usable number only for text that
 * checkPhone accepts.
 */
#include "app/utils/date_helpers.h"
#include "app/presentation/screens/catalogue/customer_form_rules.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/screens/auth/auth_messages.h"

#include <QRegularExpression>

namespace CustomerFormRules {

QString normalizedPhone(const QString& typed)
{
    const QString phone = typed.trimmed();
    if (phone.startsWith(QLatin1Char('+')))
        return phone;
    // "090 12" becomes "+22890 12". Just one zero goes, so "0090" gives "+228090", and blank text
    // would give a bare "+228".
    return QStringLiteral("+228") + (phone.startsWith(QLatin1Char('0')) ? phone.mid(1) : phone);
}

std::optional<QString> checkPhone(const QString& typed)
{
    static const QRegularExpression phone(QStringLiteral("^\\+?[0-9\\s\\-\\(\\)]+$"));
    if (typed.trimmed().isEmpty())
        return AuthMessages::requiredField();
    if (!phone.match(typed).hasMatch())
        return Texts::invalidPhoneNumberFormat();
    return std::nullopt;
}

bool isEmail(const QString& text)
{
    static const QRegularExpression email(QStringLiteral("^[A-Za-z0-9_.-]+@([A-Za-z0-9_-]+\\.)+[A-Za-z0-9_-]{2,10}$"));
    return email.match(text).hasMatch();
}

QString invalidEmail()
{
    return Texts::invalidEmail();
}

std::optional<QString> checkOptionalEmail(const QString& typed)
{
    if (typed.trimmed().isEmpty() || isEmail(typed))
        return std::nullopt;
    return invalidEmail();
}

std::optional<QString> checkRequiredEmail(const QString& typed)
{
    if (typed.trimmed().isEmpty())
        return AuthMessages::requiredField();
    if (!isEmail(typed.trimmed()))
        return invalidEmail();
    return std::nullopt;
}

QString shownDate(const QDate& date)
{
    return shownDay(date);
}

QString sentDate(const QDate& date)
{
    // Built from the numbers, so the user's language has no effect: 7 December 2004 gives
    // "2004-12-07". An invalid QDate would give "0-00-00".
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month(), 2, 10, QLatin1Char('0')).arg(date.day(), 2, 10, QLatin1Char('0'));
}

const std::vector<std::pair<QString, QString>>& genders()
{
    // The shown text comes first and the code second, the reverse of the pairs in nationalities().
    static const std::vector<std::pair<QString, QString>> list{{QStringLiteral("Male"), QStringLiteral("M")},
                                                              {QStringLiteral("Female"), QStringLiteral("F")}};
    return list;
}

const std::vector<std::pair<QString, QString>>& nationalities()
{
    static const std::vector<std::pair<QString, QString>> list{
        {QStringLiteral("TG"), QStringLiteral("Togo")},         {QStringLiteral("BF"), QStringLiteral("Burkina Faso")},
        {QStringLiteral("CI"), QStringLiteral("Côte d'Ivoire")}, {QStringLiteral("NE"), QStringLiteral("Niger")},
        {QStringLiteral("BJ"), QStringLiteral("Bénin")},        {QStringLiteral("ML"), QStringLiteral("Mali")},
        {QStringLiteral("SN"), QStringLiteral("Sénégal")},      {QStringLiteral("GH"), QStringLiteral("Ghana")},
        {QStringLiteral("NG"), QStringLiteral("Nigeria")},      {QStringLiteral("CG"), QStringLiteral("Congo")},
    };
    return list;
}

} // namespace CustomerFormRules
