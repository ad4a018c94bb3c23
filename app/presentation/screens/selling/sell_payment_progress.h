#pragma once

#include "app/data/models/numeric_payment/operator_model.h"
#include "app/utils/clock.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Where the selling screen's payment stands, as its Sell button and dialogs show it, with what the
// payment side works with: the mobile-money operators and the poll of a pending payment. Each flag
// belongs to the step that sets it, which clears it when that step ends, whatever its outcome.
class SellPaymentProgress {
public:
    // A new cart's sale: from the payment dialog's choice to its end.
    bool isSubmitting() const { return m_submitting; }
    void setSubmitting(bool on) { m_submitting = on; }
    // A further payment towards a recorded sale (multi-payment).
    bool paymentSubmitting() const { return m_paymentSubmitting; }
    void setPaymentSubmitting(bool on) { m_paymentSubmitting = on; }
    // The payment dialog is shown, or the earlier unsettled sales are checked before it.
    bool isPaymentDialogOpen() const { return m_paymentDialogOpen; }
    void setPaymentDialogOpen(bool open) { m_paymentDialogOpen = open; }
    // A mobile-money push of the last sale waits for the customer's approval.
    bool awaitingPayment() const { return m_awaitingPayment; }
    void setAwaitingPayment(bool on) { m_awaitingPayment = on; }
    // The Sell action waits for the taxes to be read (none is known yet): its button says so.
    bool waitingForTaxes() const { return m_waitingForTaxes; }
    void setWaitingForTaxes(bool on) { m_waitingForTaxes = on; }

    // The active mobile-money operators, as last read (the screen's operator read alone sets
    // them); none until a list was read: a read that fails keeps the one known.
    const std::optional<std::vector<OperatorModel>>& activeProviders() const { return m_activeProviders; }
    void setActiveProviders(std::vector<OperatorModel> operators) { m_activeProviders = std::move(operators); }

    // The periodic poll of a pending payment, started with the screen and stopped when it leaves.
    void startPaymentPoll(std::unique_ptr<PeriodicTimer> poll) { m_paymentPoll = std::move(poll); }
    void stopPaymentPoll() { m_paymentPoll.reset(); }

private:
    std::optional<std::vector<OperatorModel>> m_activeProviders;
    std::unique_ptr<PeriodicTimer> m_paymentPoll;
    bool m_submitting = false;
    bool m_paymentSubmitting = false;
    bool m_paymentDialogOpen = false;
    bool m_awaitingPayment = false;
    bool m_waitingForTaxes = false;
};
