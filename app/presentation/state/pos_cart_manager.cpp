/*
 * Owns the active cart and the saved carts as child objects and writes them together to local
 * storage as one JSON document. Of all the carts, just the active one has its changed() connected
 * here, so an operation that swaps carts or alters a saved one ends in _announce(), which signals
 * and asks for a write. Construction puts an empty default cart in place, then reads storage
 * asynchronously, and no write is queued until that reading is over. Carts no longer needed go
 * through release(), which leaves their deletion to the event loop.
 */
#include "app/presentation/state/pos_cart_manager.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/utils/log_channels.h"
#include "app/utils/unawaited.h"

#include <QUuid>

#include <algorithm>
#include <exception>

namespace {

PosCartNotifier* newDefaultCart(std::vector<SaleProduct> lines, QObject* parent)
{
    return new PosCartNotifier(QString::fromLatin1(PosCartNotifier::defaultId),
                               QString::fromLatin1(PosCartNotifier::defaultName), std::move(lines), parent);
}

} // namespace

PosCartManager::PosCartManager(QObject* parent)
    : QObject(parent)
{
    // The default cart must exist before the reading starts: activeCart() dereferences this
    // pointer, and callers can use it while the stored carts are still on their way.
    m_activeCart = newDefaultCart({}, this);
    listen(m_activeCart);
    _restoreFromStorage();
}

PosCartManager::~PosCartManager()
{
    // The child carts are deleted by ~QObject, after this body has run and the members are gone.
    // Cutting the connections here keeps a late signal from reaching _onCartChanged().
    stopListening(m_activeCart);
    for (PosCartNotifier* cart : m_savedCarts)
        stopListening(cart);
}

PosCartNotifier* PosCartManager::savedCart(const QString& id) const
{
    const auto it = std::find_if(m_savedCarts.begin(), m_savedCarts.end(),
                                 [&id](const PosCartNotifier* cart) { return cart->id() == id; });
    return it == m_savedCarts.end() ? nullptr : *it;
}

bool PosCartManager::activeCartIsSaved() const
{
    return std::find(m_savedCarts.begin(), m_savedCarts.end(), m_activeCart) != m_savedCarts.end();
}

QString PosCartManager::saveActiveCartAsProforma(const QString& name)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The lines are copied, so later edits of the active cart do not reach the saved one until
    // updateSavedCart(). The active cart stays active.
    m_savedCarts.push_back(new PosCartNotifier(id, name, m_activeCart->products(), this));
    _announce();
    return id;
}

void PosCartManager::updateSavedCart(const QString& id)
{
    PosCartNotifier* saved = savedCart(id);
    if (!saved)
        return;
    if (saved != m_activeCart) // a loaded saved cart already holds the active lines
        saved->setProducts(m_activeCart->products());
    // The manager does not listen to a saved cart that is not active, so the signal from
    // setProducts() goes unheard here and the change has to be announced by hand.
    _announce();
}

void PosCartManager::loadCartAsActive(const QString& id)
{
    PosCartNotifier* saved = savedCart(id);
    if (!saved)
        return;
    replaceActiveCart(saved);
    _announce();
}

void PosCartManager::deleteCart(const QString& id)
{
    PosCartNotifier* saved = savedCart(id);
    if (!saved)
        return;
    m_savedCarts.erase(std::find(m_savedCarts.begin(), m_savedCarts.end(), saved));
    // An active cart stays alive although it has left the list, because m_activeCart still points
    // to it; the next replaceActiveCart() no longer finds it there and releases it.
    if (saved != m_activeCart)
        release(saved);
    _announce();
}

void PosCartManager::setDefaultAsActive()
{
    const PosCartNotifier* entry = savedCart(QString::fromLatin1(PosCartNotifier::defaultId));
    std::vector<SaleProduct> lines = entry ? entry->products() : std::vector<SaleProduct>();
    replaceActiveCart(newDefaultCart(std::move(lines), this));
    _announce();
}

void PosCartManager::clearActiveCart()
{
    if (activeCartIsSaved()) {
        replaceActiveCart(newDefaultCart({}, this));
        _announce();
    } else {
        m_activeCart->clearProducts(); // announced through the cart
    }
}

void PosCartManager::updateActiveCartIdentity()
{
    // The lines are copied before the old cart can be released. If a saved cart was active, it
    // stays in the list and later edits touch the copy alone.
    replaceActiveCart(newDefaultCart(m_activeCart->products(), this));
    _announce();
}

void PosCartManager::markUnsettledSale(const QString& id, std::optional<qint64> write)
{
    PosCartNotifier* saved = savedCart(id);
    if (!saved || saved->unsettledSale() == write)
        return;
    // The setter emits nothing, hence the announcement below.
    saved->setUnsettledSale(write);
    _announce();
}

rec::Json PosCartManager::toStoredMap() const
{
    rec::Json saved = rec::Json::object();
    for (const PosCartNotifier* cart : m_savedCarts)
        saved[rec::toStd(cart->id())] = cart->toMap();
    rec::Json state = rec::Json::object();
    state["activeCart"] = m_activeCart->toMap();
    state["savedCarts"] = std::move(saved);
    return state;
}

void PosCartManager::_restoreFromStorage()
{
    // Holds back _schedulePersist(): a write made before the stored carts are in would replace
    // them with the state of a manager that has just started.
    m_restoring = true;
    // self is a parameter, not a capture, so it lives in the coroutine's frame across the wait. It
    // turns null if the manager is deleted meanwhile.
    [](QPointer<PosCartManager> self) -> QCoro::Task<> {
        const QVariant stored = co_await LocalStorage(StorageKeys::posSavedCarts).getData();
        if (!self)
            co_return;
        self->restore(stored);
        self->m_restoring = false;
    }(this);
}

void PosCartManager::restore(const QVariant& stored)
{
    if (stored.metaType().id() != QMetaType::QString || stored.toString().trimmed().isEmpty())
        return;
    rec::Json state;
    try {
        state = rec::parse(stored.toString());
    } catch (const std::exception& error) {
        developerLog(QStringLiteral("Paniers enregistrés illisibles: ") + QString::fromUtf8(error.what()));
        return;
    }
    if (!state.is_object())
        return;
    // The stored list replaces the present one; the two are not merged.
    for (PosCartNotifier* cart : m_savedCarts)
        release(cart);
    m_savedCarts.clear();
    const rec::Value saved = rec::at(state, "savedCarts");
    if (!saved.absent() && saved.json->is_object()) {
        for (const auto& [id, map] : saved.json->items()) {
            if (!map.is_object())
                continue;
            try {
                // The cart takes its id from its own map; the entry's key serves just the log
                // message.
                m_savedCarts.push_back(PosCartNotifier::fromMap(map, this));
            } catch (const std::exception& error) {
                // One unreadable cart must not cost the others; it is gone after the next write.
                developerLog(QStringLiteral("Panier enregistré illisible ignoré (") + rec::fromStd(id)
                             + QStringLiteral("): ") + QString::fromUtf8(error.what()));
            }
        }
    }
    // The stored active cart is not read: after a start the active cart is always empty.
    replaceActiveCart(newDefaultCart({}, this));
    // What was just read needs no writing back, so this signals without _announce().
    emit changed();
}

void PosCartManager::_onCartChanged()
{
    emit changed();
    _schedulePersist();
}

void PosCartManager::_announce()
{
    emit changed();
    _schedulePersist();
}

void PosCartManager::_schedulePersist()
{
    // Ten changes in one turn emit changed() ten times but queue one write: the first raises the
    // flag and the other nine return here.
    if (m_restoring || m_persistScheduled)
        return;
    m_persistScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Lowered before the write, so that a later change can queue the next one. The carts
            // are gathered now, not when the write was asked for.
            m_persistScheduled = false;
            _persistToStorage();
        },
        Qt::QueuedConnection);
}

void PosCartManager::_persistToStorage()
{
    unawaited(LocalStorage(StorageKeys::posSavedCarts).setData(rec::dump(toStoredMap())));
}

void PosCartManager::listen(PosCartNotifier* cart)
{
    connect(cart, &PosCartNotifier::changed, this, &PosCartManager::_onCartChanged);
}

void PosCartManager::stopListening(PosCartNotifier* cart)
{
    disconnect(cart, &PosCartNotifier::changed, this, &PosCartManager::_onCartChanged);
}

void PosCartManager::replaceActiveCart(PosCartNotifier* cart)
{
    PosCartNotifier* previous = m_activeCart;
    if (previous == cart)
        return;
    stopListening(previous);
    m_activeCart = cart;
    listen(cart);
    // Relies on the list being up to date: deleteCart() and restore() take carts out of it before
    // they call for a swap.
    if (std::find(m_savedCarts.begin(), m_savedCarts.end(), previous) == m_savedCarts.end())
        release(previous);
}

void PosCartManager::release(PosCartNotifier* cart)
{
    stopListening(cart);
    cart->deleteLater(); // a listener may still be inside its announcement
}
