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

    // The checkout attempt; a reply that says nothing of its success counts as a success. On
    // success paymentUrl() and the process-wide cardPaymentUrl give the hosted checkout page.
    QCoro::Task<PaymentResponseModel> addPaymentCard(RechargeModel recharge);
    // The request itself: a reply with success false when the service refused, did not answer,
    // answered something unreadable or gave no checkout page.
    QCoro::Task<PaymentResponseModel> cinetpayCardPaymentApi(RechargeModel recharge);

    // The checkout page of the last successful attempt; empty before one.
    QString paymentUrl() const { return m_paymentUrl; }

private:
    QString m_paymentUrl;
    QString m_replyUrl; // of the last reply read, successful or not
};
