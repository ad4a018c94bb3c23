#pragma once

#include "app/data/models/record.h"
#include "app/data/models/store_and_restaurant/order_model.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class Clock;
class PeriodicTimer;
namespace platform {
class AlertSound;
class WakeChannel;
} // namespace platform

// The process-wide alert for incoming store and restaurant orders. The orders screen hands it
// every list of new orders; it remembers the keys of the last list, and when a list holds an
// order it has not seen it starts the alert: a beep at once and every 3 s for at most 120 s, a
// wake request to the native side, the navigation callback (the main screen brings its orders
// tab forward) and the new-order callback (the orders screen shows its pop-up). While an alert
// plays, further new orders start nothing.
//
// The callbacks outlive the screens that set them: each checks that its screen still exists.
class NewOrderNotificationService {
public:
    static constexpr std::chrono::milliseconds kBeepInterval{3000};
    static constexpr std::chrono::milliseconds kAlertLength{120000};
    static constexpr int kToneHz = 1200;
    static constexpr std::chrono::milliseconds kToneLength{400};

    // What the alert needs of the device and of time; tests hand in their own.
    struct Facilities {
        std::shared_ptr<platform::AlertSound> sound;
        std::shared_ptr<platform::WakeChannel> wake;
        Clock* clock = nullptr;
    };

    static NewOrderNotificationService& instance();
    // The device's own facilities on the system clock.
    static Facilities systemFacilities();

    // Stops a running alert, forgets the known orders and the callbacks, and uses these
    // facilities from now on.
    void reset(Facilities facilities);
    Clock& clock() const { return *m_facilities.clock; }

    // Start-up (and again after the first frame): logs how the alert sounds. Known orders and
    // callbacks are kept.
    QCoro::Task<> initialize();

    // One list of new orders: see the class comment. An empty list stops a running alert. True
    // when the list holds an order that the previous list did not.
    bool checkNewOrders(const std::vector<OrderModel>& orders);
    // The same for entries of any shape (a cloud message's list): each keyed by orderKey().
    bool checkNewOrders(const rec::Json& entries);

    // The key of an order: its saleid.
    static QString orderKey(const OrderModel& order);
    // A map: the first of "saleId", "saleid", "id", "orderId", "commandeId", "salesId",
    // "reference", "code", "uuid", "createdAt", "date" that holds a non-null value, as text;
    // when none does, and for anything that is not a map, the entry's JSON text.
    static QString orderKey(const rec::Json& entry);

    // Ends the alert: no more beeps, the auto-stop is cancelled.
    void stopNotificationSequence();
    // Asks the native side to bring the application forward; a failure is logged.
    QCoro::Task<> wakeApp();
    // Logs only: the order desk calls it after accepting or refusing an order.
    void resetOrderCount();

    bool isPlaying() const { return _isPlaying; }
    const QSet<QString>& knownOrderKeys() const { return m_knownKeys; }

    void setOnNewOrder(std::function<void()> callback) { m_onNewOrder = std::move(callback); }
    void setOnNavigate(std::function<void()> callback) { m_onNavigate = std::move(callback); }

private:
    NewOrderNotificationService();
    bool checkKeys(const QStringList& keys);
    QCoro::Task<> _handleNewOrder();
    void _startNotificationSequence();
    void _windowsBeep();

    Facilities m_facilities;
    bool _isPlaying = false;
    QSet<QString> m_knownKeys;
    std::function<void()> m_onNewOrder;
    std::function<void()> m_onNavigate;
    std::unique_ptr<PeriodicTimer> m_beepTimer;
    std::unique_ptr<PeriodicTimer> m_autoStopTimer;
};
