/*
 * Finds the list a lenient reply carries and logs the replies and elements that cannot be used.
 * The list stays owned by the reply, which must outlive the returned pointer.
 */
#include "app/data/requests/reply_shapes.h"

#include "app/utils/log_channels.h"

namespace ReplyShapes {

const rec::Json* lenientListOf(const char* operation, const rec::Json& reply,
                               std::initializer_list<std::string_view> keys)
{
    const QString name = QString::fromLatin1(operation);
    if (reply.is_array())
        return &reply;
    if (!reply.is_object()) {
        developerLog(name + QStringLiteral(": unexpected response type ") + QString::fromLatin1(reply.type_name()));
        return nullptr;
    }
    // The key is chosen before its type is checked: with keys data and items, {"data": null,
    // "items": []} gives the items list, but {"data": 5, "items": []} gives null.
    const rec::Value found = rec::fallback(reply, keys);
    if (found.absent() || !found.json->is_array()) {
        developerLog(name + QStringLiteral(": unexpected response shape (map without list)"));
        return nullptr;
    }
    return found.json;
}

void logMalformedItem(const char* operation, const char* noun, const std::exception& error)
{
    const QString what = noun ? QString::fromLatin1(noun) + QStringLiteral(" item: ") : QStringLiteral("item: ");
    developerLog(QString::fromLatin1(operation) + QStringLiteral(": skip malformed ") + what
                 + QString::fromUtf8(error.what()));
}

} // namespace ReplyShapes
