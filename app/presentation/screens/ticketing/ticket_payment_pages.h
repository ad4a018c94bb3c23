#pragma once

#include "app/data/models/numeric_payment/direct_payment_model.h"
#include "app/data/models/numeric_payment/operator_model.h"
#include "app/presentation/screens/payment/direct_card_payment.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

// The payment pages the ticket sale opens. Until the application has its mobile-money page, that
// page gives back no payment (nothing is sent; logged); the card page is DirectCardPayment.
// Tests put their own pages in.
struct TicketPaymentPages {
    // The mobile-money page for the operators and the amount: the payment it took, or none.
    std::function<QCoro::Task<std::optional<DirectPaymentModel>>(QWidget* context, std::vector<OperatorModel> operators,
                                                                 double amount)>
        mobileMoney;
    // The card page for a ticket sale of the amount; it sends the sale itself, through `send`
    // (the selling screen's own sale).
    std::function<void(QWidget* context, double amount, DirectCardPayment::TicketSaleSender send)> card;

    // The pages in use (process-wide).
    static TicketPaymentPages& current();
};
