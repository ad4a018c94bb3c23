/*
 * Asks a card-checkout service for a payment page and hands back its address with the service's
 * reply. The public entry point delegates to the request coroutine, then settles the success flag
 * the caller reads. A missing configuration, a refused status, an unusable body and a thrown
 * std::exception all come back as the same failed checkout, so callers test the flag and need not
 * catch those.
 */
#include "app/services/payment/payment_service.h"

#include "app/config/app_settings.h"
#include "app/data/models/numeric_payment/card_payment_model.h"
#include "app/data/requests/request_frame.h"
#include "app/utils/globals.h"
#include "app/utils/log_channels.h"

#include <exception>

namespace {

PaymentService::Checkout failed()
{
    PaymentService::Checkout checkout;
    checkout.reply.success = false;
    return checkout;
}

// "data"."payment_url" when it is a text that is not empty.
QString checkoutPage(const rec::Json& body)
{
    // A missing "data", or a "payment_url" that is null or a number, gives an empty string, which
    // the request code takes as failure.
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object())
        return {};
    const auto url = data->find("payment_url");
    return url != data->end() && url->is_string() ? rec::fromStd(url->get_ref<const std::string&>()) : QString();
}

} // namespace

QCoro::Task<PaymentService::Checkout> PaymentService::addPaymentCard(RechargeModel recharge)
{
    Checkout checkout = co_await cinetpayCardPaymentApi(std::move(recharge));
    // A reply that leaves the flag unset counts as success, since a page address was already
    // found; an explicit false stays. The flag must be filled before it is dereferenced below.
    if (!checkout.reply.success)
        checkout.reply.success = true;
    // A checkout marked unsuccessful never carries a page to open, even when the body named one.
    if (!*checkout.reply.success)
        checkout.paymentUrl.clear();
    co_return checkout;
}

QCoro::Task<PaymentService::Checkout> PaymentService::cinetpayCardPaymentApi(RechargeModel recharge)
{
    const AppSettings::CardCheckout& service = AppSettings::current().cardCheckout;
    if (!service.isConfigured()) {
        developerLog(QStringLiteral("Card payment: the card-checkout service is not configured; nothing sent"));
        co_return failed();
    }
    try {
        const CardPaymentModel payment =
            CardPaymentModel::fromRecharge(recharge, {service.apiKey, service.siteId}).copyWith(recharge.customerEmail);
        QString address = service.address;
        // A base ending in "//" loses both slashes, so the path is joined with exactly one.
        while (address.endsWith(QLatin1Char('/')))
            address.chop(1);
        const Endpoint checkoutRequest{"cardCheckout", "POST", HostForm::Absolute, address + QStringLiteral("/v2/payment"),
                                       Header::JsonContent, OkStatuses::only({200}), Rule401::None, kTimeLimit};
        const FrameReply r = co_await RequestFrame::call(checkoutRequest, {}, payment.toJson().toUtf8());
        const HttpReply& answer = r.reply;
        developerTrace(QStringLiteral("Card payment reply (%1): %2").arg(answer.status).arg(QString::fromUtf8(answer.body)));
        if (answer.status != 200)
            co_return failed();
        const rec::Json body = rec::parse(answer.body);
        if (!body.is_object())
            co_return failed();
        // A 200 answer without a page is a failure: the customer would have nowhere to pay.
        const QString page = checkoutPage(body);
        if (page.isEmpty())
            co_return failed();
        co_return Checkout{PaymentResponseModel::fromMap(body), page};
    } catch (const std::exception& error) {
        developerLog(QStringLiteral("Card payment failed: %1").arg(QString::fromUtf8(error.what())));
        co_return failed();
    }
}
