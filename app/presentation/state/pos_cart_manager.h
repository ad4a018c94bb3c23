#pragma once

#include "app/presentation/state/pos_cart_notifier.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

// The application-wide holder of the cart being sold (the active cart) and of the carts the
// seller saved for later (saved carts, also printed as proformas); root holder 1. Every cart is
// kept in the preference store under "pos_saved_carts_v1":
//   {"activeCart": cart, "savedCarts": {id: cart, ...}}   cart = PosCartNotifier::toMap()
// The saved carts are read back when the manager is made; after a start the active cart is
// always an empty default cart.
//
// Any change of the active cart or of the manager announces changed() at once and asks for a
// write; the writes asked for in one event-loop turn are folded into one, made in the next turn
// and written to disk behind the UI thread.
//
// A saved cart loaded with loadCartAsActive() is the active cart itself: edits change the saved
// cart too. Clearing never empties a saved cart: setDefaultAsActive() and clearActiveCart() put a
// new default cart in its place.
class PosCartManager : public QObject {
    Q_OBJECT
public:
    explicit PosCartManager(QObject* parent = nullptr);
    ~PosCartManager() override;

    PosCartNotifier& activeCart() const { return *m_activeCart; }
    // The saved carts in the order they were saved (or stored).
    const std::vector<PosCartNotifier*>& savedCarts() const { return m_savedCarts; }
    PosCartNotifier* savedCart(const QString& id) const;
    // True when the active cart is a loaded saved cart.
    bool activeCartIsSaved() const;

    // A new saved cart (random UUID) holding the active cart's lines; gives its id.
    QString saveActiveCartAsProforma(const QString& name);
    // The saved cart takes a copy of the active cart's lines, keeping its id and name.
    void updateSavedCart(const QString& id);
    // The saved cart becomes the active cart; the previous active cart's lines are let go
    // (the caller asks first when they are not saved).
    void loadCartAsActive(const QString& id);
    // Removes the saved cart; when it was the active cart the caller follows with
    // setDefaultAsActive().
    void deleteCart(const QString& id);
    // A default active cart: the lines of a saved entry "active_cart" when there is one, else
    // empty. A loaded saved cart keeps its lines.
    void setDefaultAsActive();
    // Empties the active cart; a loaded saved cart is left as it is and a new empty default cart
    // becomes active.
    void clearActiveCart();
    // A new default cart "active_cart" / "Active Cart" with a copy of the active cart's lines.
    void updateActiveCartIdentity();
    // The saved cart holds (or no longer holds) the lines of that unsettled sale (see
    // PosCartNotifier::unsettledSale); stored with it.
    void markUnsettledSale(const QString& id, std::optional<qint64> write);

    // The whole state as stored.
    rec::Json toStoredMap() const;

signals:
    void changed();

private:
    void _restoreFromStorage();
    void restore(const QVariant& stored);
    void _onCartChanged();
    void _schedulePersist();
    void _persistToStorage();
    void _announce();
    void listen(PosCartNotifier* cart);
    void stopListening(PosCartNotifier* cart);
    // Makes cart the active cart; the previous one is released unless it is a saved cart.
    void replaceActiveCart(PosCartNotifier* cart);
    void release(PosCartNotifier* cart);

    PosCartNotifier* m_activeCart = nullptr;
    std::vector<PosCartNotifier*> m_savedCarts;
    bool m_restoring = false;
    bool m_persistScheduled = false;
};
