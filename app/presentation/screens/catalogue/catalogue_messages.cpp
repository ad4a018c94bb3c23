/*
 * Gathers the wording and the message bars of the catalogue screens, and reads backend replies
 * whatever their shape: a missing reply, a value that is not an object or a field of another type
 * gives false or an empty text.
 */
#include "app/presentation/screens/catalogue/catalogue_messages.h"

#include "app/config/app_texts.h"
#include "app/config/app_themes.h"

#include "app/config/app_localizations.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/screens/auth/auth_messages.h"

namespace CatalogueMessages {

QString success()
{
    return Texts::success();
}

void showSuccess(QWidget* context, const QString& text)
{
    snackBar(context, text, messageOptions(MessageKind::success));
}

void showFailure(QWidget* context, const QString& text)
{
    snackBar(context, text, messageOptions(MessageKind::failure));
}

// context is kept as a bare pointer, so the function must not be called once the widget is gone.
// Kinds other than success are shown as failures.
std::function<void(const QString&, MessageKind)> writeTeller(QWidget* context)
{
    return [context](const QString& text, MessageKind kind) {
        if (kind == MessageKind::success)
            showSuccess(context, text);
        else
            showFailure(context, text);
    };
}

QString quantityNotPositive()
{
    return Texts::theQuantityMustBeGreaterThan();
}

QString negativeSellingPrice()
{
    return Texts::theSellingPriceCannotBeNegative();
}


QString checkCreation()
{
    return Texts::checkTheCreation();
}

// Blank counts as empty: a message of two spaces gives the generic error, while " Refused" is
// returned with its space.
QString replyMessageOr(const QString& message)
{
    return message.trimmed().isEmpty() ? AuthMessages::genericError() : message;
}

// Only a JSON true counts; 1 or "true" gives false.
bool replyIsTrue(const std::optional<rec::Json>& reply, const char* key)
{
    if (!reply || !reply->is_object())
        return false;
    const auto found = reply->find(key);
    return found != reply->end() && found->is_boolean() && found->get<bool>();
}

QString replyText(const std::optional<rec::Json>& reply)
{
    if (reply && reply->is_object()) {
        const auto found = reply->find("message");
        if (found != reply->end() && found->is_string())
            return rec::text(*found);
    }
    return QString();
}

QString replyMessage(const std::optional<rec::Json>& reply)
{
    return replyMessageOr(replyText(reply));
}

} // namespace CatalogueMessages
