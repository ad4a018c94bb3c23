/*
 * Turns successive lists of orders into a single alert by comparing each list's keys with those of
 * the list before it. Both kinds of input, typed orders and raw JSON, are reduced to text keys and
 * meet in checkKeys(), which starts the alert, stops it or leaves it alone. The playing flag and
 * the two timers are the alert's whole state: starting sets them together, and the one stop
 * routine clears them for an emptied list, the time limit, a reset or an outside caller. The wake
 * request is awaited between the first beep and the callbacks, so the sound does not wait for the
 * native side.
 */
#include "app/services/notification/new_order_notification_service.h"

#include "app/services/notification/background_order_service.h"
#include "app/utils/app_log.h"
#include "app/utils/clock.h"
#include "app/utils/unawaited.h"
#include "platform/alert_sound.h"
#include "platform/wake_channel.h"

#include <QSysInfo>

#include <array>

namespace {

// Order is priority: the identifiers come before the two date fields, which two different orders
// could share.
const std::array<const char*, 11> kKeyFields = {"saleId", "saleid", "id", "orderId", "commandeId", "salesId",
                                                "reference", "code", "uuid", "createdAt", "date"};

// Strings are taken without JSON quotes, so the number 12 and the string "12" give the same key.
QString jsonText(const rec::Json& value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

// A QSet has no fixed iteration order; sorting makes equal sets read the same in the log.
QString keyList(const QSet<QString>& keys)
{
    QStringList sorted(keys.begin(), keys.end());
    sorted.sort();
    return QStringLiteral("{") + sorted.join(QStringLiteral(", ")) + QStringLiteral("}");
}

} // namespace

NewOrderNotificationService& NewOrderNotificationService::instance()
{
    static NewOrderNotificationService service;
    return service;
}

NewOrderNotificationService::Facilities NewOrderNotificationService::systemFacilities()
{
    return {platform::createAlertSound(), platform::createWakeChannel(), &Clock::system()};
}

NewOrderNotificationService::NewOrderNotificationService() : m_facilities(systemFacilities()) {}

void NewOrderNotificationService::reset(Facilities facilities)
{
    // Comes before the swap because the running timers were made by the old clock.
    stopNotificationSequence();
    m_facilities = std::move(facilities);
    m_knownKeys.clear();
    m_onNewOrder = nullptr;
    m_onNavigate = nullptr;
}

QCoro::Task<> NewOrderNotificationService::initialize()
{
    // On Windows the alert is the system sound and a tone from the OS, no media player is
    // involved, and the log says so; elsewhere the tone goes through the media library.
    if (m_facilities.sound && m_facilities.sound->usesSystemBeeps())
        qCInfo(appLog).noquote()
            << QStringLiteral("Windows: beeps système utilisés (AudioPlayer désactivé pour éviter les problèmes de threading)");
    co_return;
}

QString NewOrderNotificationService::orderKey(const OrderModel& order)
{
    return order.saleid;
}

QString NewOrderNotificationService::orderKey(const rec::Json& entry)
{
    // A null field is passed over: {"saleId": null, "id": 7} gives "7".
    if (entry.is_object()) {
        for (const char* field : kKeyFields) {
            const auto found = entry.find(field);
            if (found != entry.end() && !found->is_null())
                return jsonText(*found);
        }
    }
    return QString::fromStdString(entry.dump());
}

bool NewOrderNotificationService::checkNewOrders(const std::vector<OrderModel>& orders)
{
    QStringList keys;
    for (const OrderModel& order : orders)
        keys << orderKey(order);
    return checkKeys(keys);
}

bool NewOrderNotificationService::checkNewOrders(const rec::Json& entries)
{
    QStringList keys;
    // Anything but an array counts as an empty list, and so ends a running alert.
    if (entries.is_array()) {
        for (const rec::Json& entry : entries)
            keys << orderKey(entry);
    }
    return checkKeys(keys);
}

bool NewOrderNotificationService::checkKeys(const QStringList& list)
{
    const QSet<QString> keys(list.begin(), list.end());
    // subtract() changes the set it is called on, hence the copy: keys is still needed whole
    // below.
    const QSet<QString> fresh = QSet<QString>(keys).subtract(m_knownKeys);
    // The lists are checked every few seconds: their details are traced, not logged.
    qCDebug(traceLog).noquote() << QStringLiteral("checkNewOrders: %1 commande(s)").arg(list.size());
    qCDebug(traceLog).noquote() << QStringLiteral("Clés connues: ") + keyList(m_knownKeys);
    qCDebug(traceLog).noquote() << QStringLiteral("Clés reçues: ") + keyList(keys);
    qCDebug(traceLog).noquote() << QStringLiteral("Nouvelles clés: ") + keyList(fresh);
    qCDebug(traceLog).noquote() << QStringLiteral("Nouvelle commande: %1, alerte en cours: %2")
                                     .arg(fresh.isEmpty() ? QStringLiteral("false") : QStringLiteral("true"),
                                          _isPlaying ? QStringLiteral("true") : QStringLiteral("false"));
    if (!fresh.isEmpty()) {
        qCInfo(appLog).noquote() << QStringLiteral("🔔 Nouvelle(s) commande(s) détectée(s): ") + keyList(fresh);
        unawaited(_handleNewOrder());
    } else {
        qCDebug(traceLog).noquote() << QStringLiteral("Aucune nouvelle commande");
    }
    if (keys.isEmpty() && _isPlaying) {
        qCInfo(appLog).noquote() << QStringLiteral("Plus aucune nouvelle commande: arrêt de l'alerte");
        stopNotificationSequence();
    }
    // Replaced, not merged: with lists {A, B}, {B}, {A, B}, A counts as new again in the third.
    // This also happens when an alert was already playing, so orders that arrived during it do not
    // ring once it ends.
    m_knownKeys = keys;
    return !fresh.isEmpty();
}

QCoro::Task<> NewOrderNotificationService::_handleNewOrder()
{
    if (_isPlaying)
        co_return;
    // Sets the playing flag before the first suspension, so a list checked while the wake request
    // is pending cannot start a second alert.
    _startNotificationSequence();
    co_await wakeApp();
    // The callbacks as they are once the wake request has answered.
    if (m_onNavigate)
        m_onNavigate();
    if (m_onNewOrder)
        m_onNewOrder();
}

void NewOrderNotificationService::_startNotificationSequence()
{
    qCInfo(appLog).noquote() << QStringLiteral("Démarrage de la séquence de notification");
#ifdef Q_OS_WIN
    qCInfo(appLog).noquote() << QStringLiteral("Plateforme: windows");
#else
    qCInfo(appLog).noquote() << QStringLiteral("Plateforme: ") + QSysInfo::kernelType();
#endif
    _isPlaying = true;
    // The timer's first tick comes one interval later, so this beep is made by hand: beeps fall at
    // 0, 3, ... 117 s, 40 in a full alert.
    _windowsBeep();
    // The auto-stop first: at 120 s it ends the alert before a beep falls due at the same time.
    m_autoStopTimer = clock().every(kAlertLength, [this] { stopNotificationSequence(); });
    // Assignment alone would create the new timer while the old one still existed.
    m_beepTimer.reset();
    m_beepTimer = clock().every(kBeepInterval, [this] {
        if (_isPlaying)
            _windowsBeep();
    });
}

void NewOrderNotificationService::_windowsBeep()
{
    m_facilities.sound->systemAlert();
    m_facilities.sound->tone(kToneHz, kToneLength);
}

void NewOrderNotificationService::stopNotificationSequence()
{
    if (_isPlaying)
        qCInfo(appLog).noquote() << QStringLiteral("Arrêt de la séquence de notification");
    // The known keys stay as they are, so orders still listed after a stop do not ring again.
    _isPlaying = false;
    m_autoStopTimer.reset();
    m_beepTimer.reset();
}

QCoro::Task<> NewOrderNotificationService::wakeApp()
{
    try {
        co_await m_facilities.wake->invokeMethod(QStringLiteral("awakeapp"));
    } catch (const std::exception& error) {
        // The exception ends here, so _handleNewOrder() still runs its callbacks when the wake
        // request fails.
        logWakeChannelFailure(QStringLiteral("Erreur: wakeApp wakeApp wakeApp  "), error);
    }
}

void NewOrderNotificationService::resetOrderCount()
{
    // No counter is kept, and the known keys are untouched: a handled order leaves them when a
    // later list no longer holds it.
    qCInfo(appLog).noquote() << QStringLiteral("Compteur de nouvelles commandes réinitialisé à 0");
}
