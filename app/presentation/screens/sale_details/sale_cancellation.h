#pragma once

#include "app/data/models/pos/sale_history_model.h"

#include <QDate>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;
class WriteAction;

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
// id) and the cancellation sent once through the page's write on the sale. busy(true) is called
// when the request leaves and busy(false) when nothing moved (refused, not sent). While its
// outcome is unknown busy stays on and Cancel is not offered again: the page follows the write's
// settling. Answers true when the backend cancelled the sale (a message is shown); false
// otherwise, also when screen went away.
QCoro::Task<bool> run(QWidget* screen, WriteAction* write, SaleHistoryModel sale, std::function<void(bool)> busy);
// Whether a write on the sale may be sent now: none is being checked, or one past its settle time
// that the merchant said was not recorded. Else says until when the earlier one is checked (it is
// looked up at once).
QCoro::Task<bool> mayChange(WriteAction* write, QString saleId);

} // namespace SaleCancellation
