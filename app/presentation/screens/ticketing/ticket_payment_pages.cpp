/*
 * Supplies the default pages for a ticket sale: the mobile-money one finishes at once without a
 * payment, while the card one runs as a detached task.
 */
#include "app/presentation/screens/ticketing/ticket_payment_pages.h"

#include "app/utils/unawaited.h"

#include <QDebug>

namespace {

QCoro::Task<std::optional<DirectPaymentModel>> noMobileMoneyPage(QWidget*, std::vector<OperatorModel>, double)
{
    qInfo().noquote() << "[TICKETS] no mobile-money page: nothing sent";
    co_return std::nullopt;
}

} // namespace

TicketPaymentPages& TicketPaymentPages::current()
{
    // Built on the first call and returned by reference, so replacing a member affects later
    // callers too.
    static TicketPaymentPages pages{noMobileMoneyPage, [](QWidget* context, double amount, DirectCardPayment::TicketSaleSender send) {
                                        unawaited(DirectCardPayment::open(context, amount, CardPaymentContext::ticket, std::move(send)));
                                    }};
    return pages;
}
