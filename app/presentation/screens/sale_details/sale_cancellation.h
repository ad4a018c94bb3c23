#pragma once

#include "app/data/models/pos/sale_history_model.h"

#include <QDate>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

// The cancellation of a recorded sale with a reason, as every screen that shows one offers it:
// the rights, the reason dialog and the one request.
namespace SaleCancellation {

// Whether the signed-in user may cancel the sale: "MOB.Sale.Cancel", and for a sale dated
// before today (or with an unreadable date) also "MOB.Sale.CancelBeyondDelay".
bool mayCancel(const SaleHistoryModel& sale, const QDate& today);
// The reason's error, or none when it is acceptable.
std::optional<QString> validateReason(const QString& reason);
// Asks the reason over context's page ("cancelSaleDialog"); none when the user declined.
QCoro::Task<std::optional<QString>> askReason(QWidget* context);

// The whole flow over screen: a sale already cancelled ("02") is refused with a message; else
// the reason is asked, the identifiers worked out (the reference, else the ticket, else the sale
// id) and the request sent once. busy(true) is called when the request leaves and busy(false)
// when it failed. A request left without an answer is looked up on the sale: cancelled ("02"),
// it is a success; still there uncancelled, a failure; no answer, the seller is told to check
// the history and busy stays on, so that Cancel is not offered again. Answers true when the
// backend cancelled the sale (a message is shown); false otherwise, also when screen went away.
QCoro::Task<bool> run(QWidget* screen, SaleHistoryModel sale, std::function<void(bool)> busy);

} // namespace SaleCancellation
