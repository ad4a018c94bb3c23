#pragma once

#include "app/data/models/pos/shared_products.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

// The catalogue the point of sale sells from, one for the application: products(), the
// products on sale ("isSellable") sorted by lower-cased name, empty until loaded; only this owner
// puts a list in place (as a whole: who took the list before keeps the one it took). The selling screen and the
// pending-sale editor load it here and follow changed(); a sale switch or a product edit made
// on any screen changes it here too: a product switched off sale leaves it at once, and the
// catalogue is read again to settle what the backend holds.
//
// A list is put in place in the background (leaving out the products off sale takes a copy):
// of the lists on their way, the one begun last wins.
class PosCatalogue : public QObject {
    Q_OBJECT
public:
    static PosCatalogue& instance();

    // The catalogue as it stands.
    const SharedProducts& products() const { return m_products; }

    // What a read of the backend gave: received is none without an answer; a reply of an
    // unexpected shape (not well formed) changes nothing; kept is what was put in place.
    struct ReadOutcome {
        std::optional<size_t> received;
        bool wellFormed = false;
        size_t kept = 0;
    };

    // The saved copy, put in place only while no catalogue is known; gives how many products it
    // holds.
    QCoro::Task<size_t> showCached();
    // Reads the catalogue from the backend and puts it in place, saved as received. One read at
    // a time, whoever asks: asked for while one runs, it is read again once that one has ended,
    // and everyone who asked meanwhile gets that later read.
    QCoro::Task<ReadOutcome> read();
    // The catalogue as a list sorted by name; the products off sale are left out, and those that
    // leftOut matches.
    QCoro::Task<> take(ProductList sortedByName, std::vector<std::function<bool(const ProductModel&)>> leftOut = {});
    // A sale switch of a product ended (switched: the backend said it switched).
    void saleSwitchEnded(const QString& productId, bool switched);
    // A product was saved by the editor (addressed by its reference) with this sale flag.
    void productEdited(const QString& reference, bool sellable);
    // Forgets the catalogue (the session ends).
    void clear();
    // Puts this list in place at once, as it is, in place of any list on its way: a catalogue
    // made on this till rather than read (a test's or a benchmark's).
    void putNow(ProductList list);

signals:
    // A list was put in place (after replaced) or the catalogue was forgotten.
    void changed();
    // A list was put in place of before (products() holds the new one).
    void replaced(ProductList before);

private:
    PosCatalogue() = default;
    // Puts in place the products of list that keep says are to stay, unless another list was
    // begun meanwhile or, for onlyWhenEmpty, a catalogue is known by then.
    QCoro::Task<> putInPlace(ProductList list, std::function<bool(const ProductModel&)> keep, bool onlyWhenEmpty = false);
    // Takes out the products that match, then reads the catalogue again, when one is held.
    void takeOutAndReadAgain(const std::function<bool(const ProductModel&)>& leaving);

    // Puts list in place of the one shown and says so.
    void replaceWith(ProductList list);

    SharedProducts m_products;
    quint64 m_begun = 0; // lists begun, the latest wins
};
