/*
 * Creates the one shared instance on first use and clears its three values together.
 */
#include "app/presentation/state/last_direct_payment.h"

LastDirectPayment& LastDirectPayment::instance()
{
    static LastDirectPayment payment;
    return payment;
}

void LastDirectPayment::forget()
{
    m_reference.reset();
    m_operator.reset();
    m_phone.reset();
}
