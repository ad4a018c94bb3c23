#include "app/presentation/screens/ticketing/ticket_payment_pages.h"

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
    static TicketPaymentPages pages{noMobileMoneyPage,
                                    [](QWidget*, double) { qInfo().noquote() << "[TICKETS] no card page: nothing sent"; }};
    return pages;
}
