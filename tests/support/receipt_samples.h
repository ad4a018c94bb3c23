#pragma once

#include "app/services/printing/escpos_receipt_layout.h"
#include "app/services/printing/receipt_ticket_data.h"

// The sale that the receipt tests print: a reference, seller, cashier and customer; an ordinary
// line, a line of a decimal quantity and a package with two contents; taxes; change credited to
// a loyalty card; and a footer with accents.
ReceiptTicketData sampleSale();
// The merchant at the head of the sample receipts.
ReceiptMerchant sampleMerchant();
