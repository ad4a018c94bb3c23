#pragma once

#include "app/data/models/numeric_payment/operator_model.h"

#include <QString>

#include <optional>

// The last mobile-money or card payment taken on this till, one for the application: its
// reference (set by the sale or the card checkout it paid), the operator last picked on a
// mobile-money page (the next page offers it first) and the phone typed on a payment page (dial
// code and digits on a mobile-money page, the digits on the card page). A ticket sale that used
// the payment forgets it: the next sale starts from none. Never stored.
class LastDirectPayment {
public:
    static LastDirectPayment& instance();

    const std::optional<QString>& reference() const { return m_reference; }
    const std::optional<OperatorModel>& pickedOperator() const { return m_operator; }
    const std::optional<QString>& phone() const { return m_phone; }

    void paidWith(const QString& reference) { m_reference = reference; }
    void picked(const OperatorModel& chosen) { m_operator = chosen; }
    void typed(const QString& phone) { m_phone = phone; }
    // The payment is spent (or the session ends): none is known.
    void forget();

private:
    LastDirectPayment() = default;

    std::optional<QString> m_reference;
    std::optional<OperatorModel> m_operator;
    std::optional<QString> m_phone;
};
