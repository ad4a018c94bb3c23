/*
 * Rethrows a stored exception to learn its type and text; a null pointer is answered first, as it
 * cannot be rethrown.
 */
#include "app/utils/error_text.h"

#include <stdexcept>

QString errorText(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
