#pragma once

#include "app/data/models/numeric_payment/payment_response_model.h"
#include "app/data/models/numeric_payment/recharge_model.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>

// Opens hosted card checkouts at the card-checkout service of the settings. One JSON POST per
// attempt; the account key travels in the body only and is never logged. Without the service's
// settings nothing is sent and the attempt fails.
class PaymentService {
public:
    // How long an attempt waits for the service before it counts as failed.
    static constexpr std::chrono::seconds kTimeLimit{60};

    // What an attempt gives: the service's reply, and the hosted checkout page when it succeeded.
    struct Checkout {
        PaymentResponseModel reply;
        QString paymentUrl; // empty unless reply.success
    };

    // The checkout attempt; a reply that says nothing of its success counts as a success. It
    // keeps nothing: the page that asked may be gone by the time the service answers, and writes
    // what it needs from the result once it has checked that it is still there.
    static QCoro::Task<Checkout> addPaymentCard(RechargeModel recharge);
    // The request itself: a reply with success false when the service refused, did not answer,
    // answered something unreadable or gave no checkout page.
    static QCoro::Task<Checkout> cinetpayCardPaymentApi(RechargeModel recharge);
};
