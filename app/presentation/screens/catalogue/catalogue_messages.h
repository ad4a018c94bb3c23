#pragma once

#include "app/config/app_themes.h"
#include "app/data/models/record.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The short messages of the catalogue forms, in the active language: white on green for a
// success, white on red for a failure.
namespace CatalogueMessages {

// "Succès !" / "Success !".
QString success();
void showSuccess(QWidget* context, const QString& text = success());
void showFailure(QWidget* context, const QString& text);
// How a catalogue form tells the outcome of its write: a success in green, anything else in red.
std::function<void(const QString&, MessageKind)> writeTeller(QWidget* context);
// The refusals of a package line, at creation as at editing.
QString quantityNotPositive();
QString negativeSellingPrice();
// The create button while a creation is not confirmed: a press looks it up, it sends nothing.
QString checkCreation();
// The text when it is not blank, else the generic failure.
QString replyMessageOr(const QString& message);
// Whether the reply is an object whose key holds true.
bool replyIsTrue(const std::optional<rec::Json>& reply, const char* key);
// The reply's "message" when it is a text, else an empty text.
QString replyText(const std::optional<rec::Json>& reply);
// The reply's "message" when it is a text that is not blank, else the generic failure.
QString replyMessage(const std::optional<rec::Json>& reply);

} // namespace CatalogueMessages
