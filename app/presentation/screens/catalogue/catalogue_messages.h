#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <optional>

class QWidget;
struct WriteResult;

// The short messages of the catalogue forms, in the active language: white on green for a
// success, white on red for a failure.
namespace CatalogueMessages {

// "Succès !" / "Success !".
QString success();
void showSuccess(QWidget* context, const QString& text = success());
void showFailure(QWidget* context, const QString& text);
// The refusals of a package line, at creation as at editing.
QString quantityNotPositive();
QString negativeSellingPrice();
// A creation sent without an answer, which the catalogue's list could not settle: the item may
// have been made.
QString creationNotConfirmed();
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

// A write's result as a form's reply map: {"isSuccess": true, ...} when done, {"unconfirmed": true,
// "message"} while being checked, {"isSuccess": false, "message"} otherwise, with the words the
// merchant is to read (the backend's own for a refusal).
rec::Json replyOfWrite(const WriteResult& result, const QString& kind);

} // namespace CatalogueMessages
