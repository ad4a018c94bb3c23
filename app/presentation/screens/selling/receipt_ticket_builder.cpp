/*
 * Turns the values kept from a sale and the choices of one print into the flat ReceiptTicketData
 * that the printers draw. The coroutine reads the stored footer first, then the plain function
 * does the rest without waiting. Lines, total, remaining amount and customer name each have an
 * order of sources, and the first usable one wins. The last two functions decide, from the
 * signed-in user's role and permissions, whether a receipt counts as not cashed in and whether it
 * may be printed at all.
 */
#include "app/presentation/screens/selling/receipt_ticket_builder.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/utils/enums.h"
#include "app/utils/globals.h"
#include "app/data/permissions.h"
#include "app/data/signed_in_session.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

QString fullName(const QString& firstName, const QString& name)
{
    // The outer trim removes the joining space when one part is blank, so two blank parts give an
    // empty string, which callers test for.
    return (firstName.trimmed() + QLatin1Char(' ') + name.trimmed()).trimmed();
}

std::vector<ReceiptPackageChild> childrenOf(const ReceiptSaleValues& sale, const SaleProduct& line)
{
    std::vector<ReceiptPackageChild> children;
    // A service package is looked up first and its consumptions are taken as they stand. An
    // ordinary package's contents are multiplied by the line: a content of 2 in a line of 3 prints
    // as 6. A product in neither map has no children.
    if (const auto service = sale.cartServicePackageDetails.constFind(line.productId);
        service != sale.cartServicePackageDetails.cend()) {
        for (const ServicePackageProductView& content : service->contents)
            children.push_back({content.name, double(content.totalConsumptions)});
    } else if (const auto package = sale.cartPackageDetails.constFind(line.productId);
               package != sale.cartPackageDetails.cend()) {
        for (const PackageProductView& content : package->contents)
            children.push_back({content.name, content.quantity * line.quantity.toDouble()});
    }
    return children;
}

// The unit price charged: the promotional price when the line has one.
double chargedPrice(const SaleProduct& line)
{
    // A promotional price of 0 still counts, as only an absent one falls back to productAmount.
    return line.promoPrice.value_or(line.productAmount);
}

} // namespace

ReceiptTicketData buildReceiptTicketData(const ReceiptSaleValues& sale, const ReceiptPrintArgs& args,
                                         const QString& footer)
{
    const TransactionResponseModel& answer = args.answer;
    const std::optional<SaleHistoryModel>& detail = answer.saleHistoryDetail;
    ReceiptTicketData data;
    data.saleReference = answer.reference;
    // An answer whose date can't be parsed is dated with the time of printing.
    data.date = rec::parseIsoDate(answer.transactionDate).value_or(QDateTime::currentDateTime());
    // The login stands in only when the first name is absent; a first name that is present but
    // empty is kept.
    if (signedInRecord())
        data.sellerName = signedInRecord()->firstName.value_or(signedInRecord()->login.value_or(QString()));
    data.customerName = _resolveReceiptCustomerName(sale.selectedCustomer, answer, args.receiptCustomerName);
    data.isProforma = args.isProforma;
    data.isCopy = args.isCopy;
    data.isGift = sale.isGiftSale;
    data.notCashedIn = _isCashierModeSeller();
    data.footerMessage = footer;
    data.loyaltyPointsAdded = sale.loyaltyPointsEarned;
    data.changeCreditedToCard = sale.loyaltyPointsCredited;
    data.showRemainingLine = args.showRemainingLine;

    // The request's lines come first. When there is no request, or it has no lines, they are
    // rebuilt from the sale detail of the answer, if it has one.
    std::vector<SaleProduct> lines = sale.pendingSaleRequest ? sale.pendingSaleRequest->salesProducts
                                                             : std::vector<SaleProduct>();
    const bool fromRequest = !lines.empty();
    if (!fromRequest && detail) {
        for (const SoldProductModel& sold : detail->salesProducts) {
            SaleProduct line;
            line.productId = sold.productId;
            line.name = sold.productName;
            line.quantity = sold.quantity;
            line.productAmount = sold.sellingprice.toDouble();
            line.isFromPos = true;
            line.withConsigne = false;
            lines.push_back(line);
        }
    }
    double subtotal = 0;
    for (const SaleProduct& line : lines) {
        ReceiptLineItem item;
        item.name = line.name;
        item.quantity = line.quantity.toDouble();
        item.unitPrice = chargedPrice(line);
        // The package maps are filled from the cart's lines, so lines rebuilt from the sale detail
        // are printed without children.
        if (fromRequest)
            item.children = childrenOf(sale, line);
        subtotal += item.lineTotal();
        data.lines.push_back(std::move(item));
    }

    // An amount handed over of 0 is kept as 0; only when it is absent does the request's amount,
    // then 0, take its place.
    const double amountGiven = sale.amountGiven.value_or(sale.pendingSaleRequest ? sale.pendingSaleRequest->amount : 0);

    data.proformaTotal = sale.saleTotalRounded;
    // The proforma prints its rounded total; a sale prints the backend's total when the answer has
    // a detail, else the one the screen knew.
    if (args.isProforma)
        data.total = sale.saleTotalRounded;
    else
        data.total = detail ? detail->totalAmount.toDouble() : sale.saleTotal;
    data.subtotal = subtotal;
    const double difference = data.total - subtotal;
    // Taxes are what the total adds to the lines: 1180 over lines of 1000 gives 180. A gap that
    // rounds below 1, such as 0.4, or a negative one is shown as no tax, which keeps rounding
    // leftovers off the ticket.
    data.taxes = !args.isProforma && std::round(difference) >= 1 ? difference : 0;

    // The gap between total and amount given is the last resort: 700 given on 1000 leaves 300. The
    // sale detail's own figure replaces it even when that is 0, and without a detail a positive
    // amountDue does.
    double remaining = amountGiven < data.total ? data.total - amountGiven : 0;
    if (detail)
        remaining = detail->remainingAmount.toDouble();
    else if (args.amountDue > 0)
        remaining = args.amountDue;
    data.remainingAmount = remaining;
    // An explicit payment wins. Otherwise a remaining 300 on 1000 means 700 was received, and a
    // remaining amount above the total gives 0. With nothing remaining the amount given is shown
    // as it is, even above the total. The upper bound is held at 0 or more because std::clamp
    // needs its bounds in order.
    if (args.paid)
        data.amountReceived = *args.paid;
    else if (remaining > 0)
        data.amountReceived = std::clamp(data.total - remaining, 0.0, std::max(data.total, 0.0));
    else
        data.amountReceived = amountGiven;
    return data;
}

// Both arguments are taken by value so that the coroutine owns them while it waits for the footer.
QCoro::Task<ReceiptTicketData> _buildReceiptTicketData(ReceiptSaleValues sale, ReceiptPrintArgs args)
{
    const QString footer = co_await _getReceiptFooterMessage(sale.receiptFooter);
    co_return buildReceiptTicketData(sale, args, footer);
}

QCoro::Task<QString> _getReceiptFooterMessage(QString currentFooter)
{
    const QVariant stored = co_await LocalStorage(StorageKeys::receiptFooter).getData();
    // A missing value, or one stored with another type, counts as blank and leaves currentFooter
    // in use.
    const QString footer = stored.metaType().id() == QMetaType::QString ? stored.toString().trimmed() : QString();
    co_return footer.isEmpty() ? currentFooter : footer;
}

std::optional<QString> _resolveReceiptCustomerName(const std::optional<CustomerModel>& selectedCustomer,
                                                   const TransactionResponseModel& answer,
                                                   const std::optional<QString>& name)
{
    if (selectedCustomer) {
        const QString selected = fullName(selectedCustomer->firstname, selectedCustomer->name);
        // A selected customer with a blank name doesn't end the search; the next source is tried.
        if (!selected.isEmpty())
            return selected;
    }
    if (answer.saleHistoryDetail && answer.saleHistoryDetail->customer) {
        const CustomerModel& customer = *answer.saleHistoryDetail->customer;
        const QString fromSale = fullName(customer.firstname, customer.name);
        if (!fromSale.isEmpty())
            return fromSale;
    }
    const QString given = name.value_or(QString()).trimmed();
    if (!given.isEmpty())
        return given;
    return std::nullopt;
}

bool _isCashierModeSeller()
{
    // With no session, or when the flag is absent, the user is not treated as a cashier-mode
    // seller.
    if (!signedInRecord() || !signedInRecord()->isCashierMode.value_or(false))
        return false;
    return tpeRoleFromString(signedInRecord()->tpeRole) != TpeRole::Caissier;
}

bool _blockPrintForCashierModeSeller(const std::function<void(const QString&)>& tellUser, const QString& message)
{
    // A cashier-mode seller needs both permissions, other users only the first.
    const bool refused = !can(QStringLiteral("MOB.Sale.Print"))
                      || (_isCashierModeSeller() && !can(QStringLiteral("MOB.Sale.PrintUncashed")));
    // The refusal holds even when there is no callback to announce it.
    if (refused && tellUser)
        tellUser(message);
    return refused;
}
