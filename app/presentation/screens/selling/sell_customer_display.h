#pragma once

#include "app/data/models/pos/customer_model.h"
#include "app/data/models/record.h"
#include "app/utils/clock.h"

#include <QScopedValueRollback>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <map>
#include <optional>

class CustomerDisplayService;
class PosCartNotifier;

// What the selling screen shows the customer on the pole display: the line that grew, the total
// to pay, the welcome, the thanks after a sale. Keeps what it last showed of the cart, so that
// only a line that grew is announced.
class SellCustomerDisplay {
public:
    // The welcome frame follows the thank-you frame after this.
    static constexpr std::chrono::milliseconds welcomeDelay{3000};

    explicit SellCustomerDisplay(Clock& clock);

    // The cart changed: the line whose quantity grew, or the welcome (by the customer's first
    // name when one is chosen) for an empty cart. Nothing while a sale empties the cart.
    void followCart(const PosCartNotifier& cart, const std::optional<CustomerModel>& customer);
    // While the returned guard lives, the cart's changes are a sale emptying it: its thanks
    // follow, not a welcome.
    [[nodiscard]] QScopedValueRollback<bool> quietWhileSaleEmptiesCart() { return QScopedValueRollback<bool>(m_saleEmptiesCart, true); }
    // Thanks the customer, then welcomes the next one after welcomeDelay.
    void thankCustomer();
    void showCartTotal(double total);
    void welcomeCustomer(const QString& firstName);
    QCoro::Task<bool> showWelcome();

private:
    CustomerDisplayService& m_display;
    Clock& m_clock;
    std::map<QString, rec::Number> m_shownQuantities; // by product id
    bool m_saleEmptiesCart = false;
};
