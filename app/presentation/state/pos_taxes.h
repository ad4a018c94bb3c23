#pragma once

#include "app/data/models/pos/tax_model.h"

#include <QElapsedTimer>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

template <typename T>
class QPromise;

// The taxes the point of sale applies, one list for the application: appliedTaxes(), the
// merchant's taxes whose isApply is true, in the backend's order. Every cart computes its taxes
// from it and a sale sends its codes ("TaxeCodes"), so that what is charged and what is declared
// agree.
//
// The list is the last one read from the backend, or, before the first read of a session
// answers, the last good list kept for this shop (in the local cache store, beside the
// catalogue copy, so that another shop's sign-in drops it). A read that fails never changes
// what is known: a failed read is not "no tax". None is known only while no list was ever read
// for this shop; a sale then waits for one.
//
// The taxes of a sale are those of the moment: before a sale is sent the list is read again when
// the last answer is older than freshFor (a read of the taxes is also the light read whose reply
// tells the write pipeline the backend's clock, so that one read serves both).
class PosTaxes : public QObject {
    Q_OBJECT
public:
    static PosTaxes& instance();

    static constexpr const char* cacheKey = "cached_taxes";
    // How long a list read stays the list of the moment (tests lower it).
    static std::chrono::milliseconds freshFor;

    // The applied taxes known; none while no list is known.
    const std::optional<std::vector<TaxModel>>& appliedTaxes() const { return m_applied; }
    // A read of the backend is on its way.
    bool isReading() const { return m_reading != nullptr; }
    // The last read of this session failed (no answer, or one that does not read whole).
    bool lastReadFailed() const { return m_lastReadFailed; }
    // A list was read from the backend in this session (not only the kept one).
    bool readThisSession() const { return m_readThisSession; }

    // The kept list, put in place only while none is known.
    QCoro::Task<> showKept();
    // Reads the list from the backend; a read asked for while one is on its way waits for that
    // one. True when it answered with a list, which is then in place and kept.
    QCoro::Task<bool> read();
    // The list of the moment: read again unless the backend answered one within freshFor (a read
    // on its way is waited for). True when the list known was read within freshFor.
    QCoro::Task<bool> readUnlessFresh();
    // Puts the merchant's taxes in place (their applied ones) as the shop's taxes of this moment;
    // a read keeps what it put in place.
    void take(const std::vector<TaxModel>& merchantTaxes);
    // Forgets the list and the read's state (the session ends); a read still on its way then
    // lands nowhere and answers false. The kept copy stays for this shop's next session.
    void clear();

    // The kept list's text and back (a list of TaxModel maps); reading throws on anything else.
    static QString keptText(const std::vector<TaxModel>& applied);
    static std::vector<TaxModel> fromKeptText(const QString& text);

signals:
    // The list, or the state of its read, changed.
    void changed();

private:
    PosTaxes() = default;
    QCoro::Task<> readFromBackend(std::shared_ptr<QPromise<bool>> answer);

    std::optional<std::vector<TaxModel>> m_applied;
    std::shared_ptr<QPromise<bool>> m_reading;
    bool m_lastReadFailed = false;
    bool m_readThisSession = false;
    QElapsedTimer m_answered; // since the last list taken in this session; invalid: none
    quint64 m_session = 0; // sessions ended so far: a read sent before one belongs to the one that ended
};
