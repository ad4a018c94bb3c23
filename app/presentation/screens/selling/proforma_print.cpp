/*
 * Gathers a cart's lines, total and customer into the same values a recorded sale is printed from,
 * marks them as a proforma and hands them to a SaleReceiptPrinter. The rounded total comes from
 * the screen state, so the caller stores the result of _proformaTotalOf there before it starts
 * _printProforma. From its first wait on, the print works on its own copies and watches the screen
 * through a guarded pointer. The built-in printer is tried when it can be used, otherwise the
 * Windows path.
 */
#include "app/presentation/screens/selling/proforma_print.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/screens/selling/sale_receipt_printer.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/state/pos_cart_notifier.h"
#include "app/services/printing/landi_print_service.h"
#include "app/services/printing/receipt_print_service.h"
#include "app/utils/amount_rounding.h"
#include "app/utils/globals.h"
#include "app/data/signed_in_session.h"

#include <QDateTime>

#include <cmath>

qint64 _proformaTotalOf(const PosCartNotifier& cart)
{
    return wholeFrancsUp(cart.bigTotal());
}

CreateTransactionModel proformaRequest(const PosCartNotifier& cart, const SellProductsScreenState& state)
{
    CreateTransactionModel request;
    // Without a session both ids keep their defaults; a session that lacks one of them gives an
    // empty string.
    if (signedInRecord()) {
        request.beneficiaryId = signedInRecord()->beneficiaryId.value_or(QString());
        request.storageLocationId = signedInRecord()->storageLocationId.value_or(QString());
    }
    // This is the exact total; the one rounded up to whole francs travels apart, in
    // saleTotalRounded.
    request.amount = cart.bigTotal();
    if (!state.saleInProgress().loyaltyCardText().isEmpty())
        request.loyaltyCardReference = state.saleInProgress().loyaltyCardText();
    if (state.saleInProgress().customer())
        request.customerId = state.saleInProgress().customer()->customerid;
    request.salesProducts = cart.products();
    return request;
}

QCoro::Task<bool> _printProforma(SellProductsScreen& screen, const PosCartNotifier& cart)
{
    SellProductsScreenState& state = screen.state();
    // Everything the print needs is taken now: the cart may change or go while it prints.
    ReceiptSaleValues sale;
    sale.pendingSaleRequest = proformaRequest(cart, state);
    sale.saleTotal = cart.bigTotal();
    // Read from the state and not from the cart: it must have been set for this same cart
    // beforehand, as printCart does.
    sale.saleTotalRounded = double(state.proformaTotal());
    sale.selectedCustomer = state.saleInProgress().customer();
    sale.receiptFooter = state.receiptFooter();
    ReceiptPrintArgs args;
    // No backend answers for a proforma, so a successful answer dated now stands in. It carries no
    // sale detail, hence the ticket's lines can come only from the request above.
    args.answer.isSuccess = true;
    args.answer.transactionDate = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    args.isProforma = true;

    QPointer<SellProductsScreen> self(&screen);
    SaleReceiptPrinter printer(ReceiptPrintService::instance(), &screen, [self](const QString& text) {
        if (self)
            snackBar(self, text, messageOptions(MessageKind::failure));
    });
    const QString refused = Texts::printingNotAllowed();
    const bool builtIn = co_await state.landiPrintService().canUseBuiltInPrinter();
    // The screen may close during the wait; nothing is printed then.
    if (!self)
        co_return false;
    bool printed = false;
    if (builtIn)
        printed = co_await printer._landiPrintVectorReceipt(std::move(sale), std::move(args), false, refused);
    else
        printed = co_await printer._printOnWindows(std::move(sale), std::move(args), refused);
    co_return printed;
}
