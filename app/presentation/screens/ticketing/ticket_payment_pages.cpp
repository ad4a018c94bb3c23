#include "app/presentation/screens/ticketing/ticket_payment_pages.h"

#include "app/presentation/screens/payment/direct_card_payment.h"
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
    static TicketPaymentPages pages{noMobileMoneyPage, [](QWidget* context, double amount) {
                                        unawaited(DirectCardPayment::open(context, amount, CardPaymentContext::ticket));
                                    }};
    return pages;
}
