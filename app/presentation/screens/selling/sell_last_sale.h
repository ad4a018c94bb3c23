#pragma once

#include "app/data/models/pos/create_transaction_model.h"
#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/pos/transaction_response_model.h"
#include "app/services/printing/receipt_ticket_data.h"

#include <QString>

#include <optional>
#include <utility>

// The selling screen's last recorded sale and the sale still awaiting its payment: the backend's
// answer and the receipt the printer sheet prints again, the request of the sale whose receipt is
// still due, and the pending sale (its id, and its detail as last read) that the poll and the
// sale-status overlay follow. Each value has one writer here; the screen's parts reach them
// through these methods and redraw through the screen's state.
class SellLastSale {
public:
    // ---- the last recorded sale ----------------------------------------------------------------
    const std::optional<TransactionResponseModel>& transaction() const { return m_transaction; }
    // A sale (or a payment towards one) was answered: it is the last sale, and its receipt is
    // built anew when the printer sheet needs it.
    void recorded(std::optional<TransactionResponseModel> answer)
    {
        m_transaction = std::move(answer);
        m_receipt.reset();
    }
    // The receipt of the sale that opened the printer sheet, built from that sale's recorded values.
    const std::optional<ReceiptTicketData>& receipt() const { return m_receipt; }
    void setReceipt(ReceiptTicketData receipt) { m_receipt = std::move(receipt); }
    // The printer sheet is done with the last sale: neither it nor its receipt is offered again.
    void forgetLastSale()
    {
        m_transaction.reset();
        m_receipt.reset();
    }

    // ---- the sale awaiting its payment or its receipt -------------------------------------------
    // The request of the sale whose receipt is still to print.
    const std::optional<CreateTransactionModel>& pendingRequest() const { return m_pendingRequest; }
    void setPendingRequest(std::optional<CreateTransactionModel> request) { m_pendingRequest = std::move(request); }
    // The id of the sale whose payment is awaited.
    const std::optional<QString>& pendingSaleId() const { return m_pendingSaleId; }
    void setPendingSaleId(std::optional<QString> id) { m_pendingSaleId = std::move(id); }
    // The pending sale as last read from the backend. When it is the last recorded sale (a
    // mobile-money payment answered pending), that sale's state becomes the one of its last
    // payment as read: the state the backend holds now, not the one it answered.
    const std::optional<SaleHistoryModel>& pendingSale() const { return m_pendingSale; }
    void setPendingSale(std::optional<SaleHistoryModel> sale)
    {
        if (sale && m_transaction && !sale->saleId.isEmpty() && sale->saleId == m_transaction->salesId
            && !sale->beneficiaryTransactions.empty())
            m_transaction->status = sale->beneficiaryTransactions.back().transactionstatus;
        m_pendingSale = std::move(sale);
    }
    // No sale is awaited any more: its request, its id and its detail go.
    void forgetPending()
    {
        m_pendingRequest.reset();
        m_pendingSaleId.reset();
        m_pendingSale.reset();
    }

    // Back to the start of a sale (the screen's refresh): no last sale, nothing awaited. The
    // request of a receipt still due stays for that receipt.
    void forgetForRefresh()
    {
        forgetLastSale();
        m_pendingSaleId.reset();
        m_pendingSale.reset();
    }

private:
    std::optional<TransactionResponseModel> m_transaction;
    std::optional<ReceiptTicketData> m_receipt;
    std::optional<CreateTransactionModel> m_pendingRequest;
    std::optional<QString> m_pendingSaleId;
    std::optional<SaleHistoryModel> m_pendingSale;
};
