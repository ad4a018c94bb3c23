/*
 * Turns cart changes and sale events into frames on the customer display. followCart() compares
 * the cart with the quantities kept from its previous call and announces one line that grew, or a
 * welcome when the cart is empty. Display calls are started without waiting for them, except in
 * showWelcome(), which hands its task to the caller.
 */
#include "app/presentation/screens/selling/sell_customer_display.h"

#include "app/presentation/state/pos_cart_notifier.h"
#include "app/services/display/customer_display_service.h"
#include "app/utils/unawaited.h"

#include <cmath>

SellCustomerDisplay::SellCustomerDisplay(Clock& clock)
    : m_display(CustomerDisplayService::instance())
    , m_clock(clock)
{
}

void SellCustomerDisplay::followCart(const PosCartNotifier& cart, const std::optional<CustomerModel>& customer)
{
    std::map<QString, rec::Number> quantities;
    for (const SaleProduct& line : cart.products())
        quantities[line.productId] = line.quantity;
    if (m_saleEmptiesCart) {
        // The sale's thank-you frame follows; the welcome comes after it.
    } else if (!cart.products().empty()) {
        // The first line above its last seen quantity is shown, then the loop stops. An unseen
        // product counts from 0; 2 seen and 3 now announces 3, while 3 seen and 2 now announces
        // nothing.
        for (const SaleProduct& line : cart.products()) {
            auto shown = m_shownQuantities.find(line.productId);
            const double before = shown == m_shownQuantities.end() ? 0.0 : shown->second.toDouble();
            if (line.quantity.toDouble() > before) {
                const double unit = line.promoPrice ? *line.promoPrice : line.productAmount;
                unawaited(m_display.showAddedItemDetails(line.name, int(std::lround(line.quantity.toDouble())), unit));
                break;
            }
        }
    } else if (customer) {
        unawaited(m_display.showWelcomeWithCustomer(customer->firstname));
    } else {
        unawaited(m_display.showWelcome());
    }
    // Recorded even while a sale empties the cart, so the next sale's products count from 0 again.
    m_shownQuantities = std::move(quantities);
}

void SellCustomerDisplay::thankCustomer()
{
    unawaited(m_display.showThankYou());
    // The clock and the display outlive the screen: the welcome comes even once it has gone.
    unawaited([](Clock& clock, CustomerDisplayService& display) -> QCoro::Task<> {
        // The clock and display come in as parameters, not captures: the lambda object is gone by
        // the time the coroutine resumes.
        co_await clock.sleep(welcomeDelay);
        co_await display.showWelcome();
    }(m_clock, m_display));
}

void SellCustomerDisplay::showCartTotal(double total)
{
    unawaited(m_display.showCartTotal(total));
}

void SellCustomerDisplay::welcomeCustomer(const QString& firstName)
{
    unawaited(m_display.showWelcomeWithCustomer(firstName));
}

QCoro::Task<bool> SellCustomerDisplay::showWelcome()
{
    return m_display.showWelcome();
}
