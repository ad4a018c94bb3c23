/*
 * Holds the shop's current register session and keeps it in line with the backend through loads,
 * openings, closings and look-ups of earlier writes. Each load takes a number from m_stamps when
 * it is sent, and m_lastTaken holds the number of the newest knowledge; an answer with a lower
 * number is dropped. When the backend gives no usable answer, the last known or locally kept
 * session stays, marked unchecked, and a timer or a return of the connection loads again. The
 * coroutines hold a QPointer to the holder and test it after waiting, because the holder may be
 * gone by then.
 */
#include "app/presentation/state/cash_register_session_provider.h"

#include "app/data/local_storage.h"
#include "app/data/signed_in_session.h"
#include "app/data/storage_keys.h"
#include "app/data/writes/register_writes.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_pipeline.h"
#include "app/presentation/state/session_read_run.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace {

void logError(const char* prefix, const std::exception& error)
{
    qWarning().noquote() << QString::fromUtf8(prefix) + QString::fromUtf8(error.what());
}

// Blank text counts as absent, but text that is present comes back untrimmed.
std::optional<QString> presentText(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

// Both names are needed: first name "A" and last name "B" give "B A", while a missing or blank one
// makes the device id the author. Throws without a signed-in record; openSession and openCounted
// catch that and send nothing.
QString CashRegisterSessionProvider::openingAuthor()
{
    if (!signedInRecord())
        throw std::runtime_error("no signed-in session");
    const auto firstName = presentText(signedInRecord()->firstName);
    const auto lastName = presentText(signedInRecord()->lastName);
    if (firstName && lastName)
        return *lastName + QLatin1Char(' ') + *firstName;
    return signedInRecord()->deviceId.value_or(QString());
}

// 30 seconds between an unanswered load and the next try.
std::chrono::milliseconds CashRegisterSessionProvider::recheckPeriod{30000};

CashRegisterSessionProvider::CashRegisterSessionProvider(Backend backend, QObject* parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_recheck(new QTimer(this))
{
    m_recheck->setSingleShot(true);
    // The timer fires once per start. If the session was confirmed while it ran, nothing is
    // loaded; otherwise the load that fails again starts the timer anew through loadOnce, which
    // makes the tries repeat.
    connect(m_recheck, &QTimer::timeout, this, [this] {
        if (m_unchecked)
            unawaited(loadSession()); // it announces its own end
    });
    // The register of another session (a sign-out, another user or shop) is not this one's:
    // nothing is known until it is read again (at once for a session signed in), and a load sent
    // before answers nothing.
    connect(&SignedInSession::instance(), &SignedInSession::scopeChanged, this, [this] {
        m_currentSession.reset();
        m_unchecked = true;
        // Raising the mark above the stamps given out so far makes the answers of the previous
        // session's loads too old to be taken.
        m_lastTaken = ++m_stamps;
        m_recheck->stop();
        // The load under way is the previous session's: it answers nothing (its stamp is older).
        m_loading.reset();
        emit changed();
        if (signedInRecord())
            unawaited(loadSession());
    });
}

// The key under which a session is kept locally: the beneficiary account id, or the beneficiary id
// when the first is absent or empty. An empty result means there is no shop to keep anything for,
// and keepKnown and restoreKept then do nothing.
QString CashRegisterSessionProvider::shopAccount()
{
    if (!signedInRecord())
        return {};
    const QString account = signedInRecord()->beneficiaryAccountId.value_or(QString());
    return account.isEmpty() ? signedInRecord()->beneficiaryId.value_or(QString()) : account;
}

void CashRegisterSessionProvider::followConnectivity(CubitBase& connectivity, std::function<bool()> online)
{
    connect(&connectivity, &CubitBase::stateChanged, this, [this, online = std::move(online)] {
        // Runs on each state change of the cubit, so both tests matter: a confirmed session is not
        // loaded again, and neither is an unchecked one while still offline.
        if (m_unchecked && online && online())
            unawaited(loadSession());
    });
}

void CashRegisterSessionProvider::scheduleRecheck()
{
    // A timer already running is left alone; starting it again would push the next try further
    // away with each failed load.
    if (m_unchecked && !m_recheck->isActive())
        m_recheck->start(int(recheckPeriod.count()));
}

// Stores what is known now for the shop signed in. A closed or missing session is stored as none,
// so that a later start does not bring back a register that has been closed.
void CashRegisterSessionProvider::keepKnown()
{
    const QString account = shopAccount();
    if (account.isEmpty() || !m_backend.keepSession)
        return;
    std::optional<CashRegisterSessionModel> open;
    if (hasOpenSession())
        open = m_currentSession;
    unawaited(m_backend.keepSession(account, open)); // the store writes in order
}

// Falls back on the locally kept session after a load without an answer. The stamp is that load's
// own: loadOnce has already made it m_lastTaken, so it passes the age test unless something newer
// was taken during the read. The kept session must also still be open and belong to the shop
// signed in.
QCoro::Task<> CashRegisterSessionProvider::restoreKept(quint64 stamp)
{
    const QString account = shopAccount();
    if (account.isEmpty() || account == m_restoredFor || !m_backend.keptSession)
        co_return;
    // Marked before the read, so that repeated failed loads for the same shop do not read the
    // store again.
    m_restoredFor = account;
    QPointer<CashRegisterSessionProvider> self(this);
    const auto read = m_backend.keptSession;
    std::optional<CashRegisterSessionModel> kept;
    try {
        kept = co_await read(account);
    } catch (const std::exception& error) {
        logError("Error loading session: ", error);
    }
    // Only while nothing newer is known, and for the shop signed in still.
    if (!self || stamp < m_lastTaken || m_currentSession || shopAccount() != account || !kept || !kept->isOpen())
        co_return;
    // m_unchecked stays true, so the timer still asks the backend. The end of the surrounding load
    // announces the change to the screens.
    m_currentSession = std::move(kept); // the last known session, unchecked
}

std::unique_ptr<CashRegisterSessionProvider> CashRegisterSessionProvider::createApplicationHolder(Backend backend)
{
    auto holder = std::make_unique<CashRegisterSessionProvider>(std::move(backend));
    holder->loadSession(); // not awaited: its failures are logged by loadSession itself
    return holder;
}

bool CashRegisterSessionProvider::hasOpenSession() const
{
    return m_currentSession && m_currentSession->isOpen();
}

QCoro::Task<> CashRegisterSessionProvider::loadSession()
{
    // One load at a time in a session: the load under way answers for this one too (an open or a
    // close made since it was sent sets the session itself).
    bool begun = false;
    const std::shared_ptr<SessionReadRun> loading = SessionReadRun::ofThisSession(m_loading, begun);
    if (begun) {
        emit changed();
        unawaited(loadUntilNoneIsAsked(loading));
    }
    QFuture<void> ended = loading->ended();
    co_await ended;
}

// Repeats the load while readAgainAfterSettle asks for one more during the run. It stops when the
// holder is gone, the session has changed or nobody is signed in. The holder is tested first
// because the members are out of reach once it is destroyed.
QCoro::Task<> CashRegisterSessionProvider::loadUntilNoneIsAsked(std::shared_ptr<SessionReadRun> loading)
{
    QPointer<CashRegisterSessionProvider> self(this);
    while (true) {
        loading->again = false;
        co_await loadOnce();
        if (!self || m_loading != loading || !loading->again || !signedInRecord())
            break;
    }
    if (self && m_loading == loading) {
        // Cleared before the signals, so that a slot asking for a load starts a new run instead of
        // joining this ended one.
        m_loading.reset();
        emit changed();
        emit loadEnded();
    }
    // Reached in each case, also when the holder is gone or the run belongs to an ended session,
    // because callers of loadSession wait on this run.
    loading->finish();
}

QCoro::Task<> CashRegisterSessionProvider::loadOnce()
{
    // The answer may come after the holder is gone (the window closed meanwhile).
    QPointer<CashRegisterSessionProvider> self(this);
    const quint64 stamp = ++m_stamps;
    // A copy in this coroutine's own frame: the function and its captures stay alive while the
    // call is suspended, even if the holder is destroyed.
    const auto getCurrentSession = m_backend.getCurrentSession;
    // Starts as no answer, so that a call that throws takes the same path as a backend that could
    // not tell.
    WriteLookUp<CashRegisterSessionModel> loaded = WriteLookUp<CashRegisterSessionModel>::noAnswer();
    try {
        loaded = co_await getCurrentSession();
    } catch (const std::exception& error) {
        logError("Error loading session: ", error);
    }
    // An open, a close or a newer answer taken since this load was sent is newer than its answer.
    if (!self || stamp < m_lastTaken)
        co_return;
    // A load without an answer moves the mark as well, so an older load that answers later is
    // dropped.
    m_lastTaken = stamp;
    if (loaded.outcome == WriteOutcome::unknown) {
        m_unchecked = true; // the last known session stays
        scheduleRecheck();
        if (!m_currentSession)
            co_await restoreKept(stamp);
        co_return;
    }
    m_currentSession = loaded.record;
    m_unchecked = false;
    keepKnown();
}

// Takes a session established by a write rather than by a load. The new stamp outdates loads still
// under way: if one was sent as 5 and this takes 6, the answer to 5 is ignored. Nothing is
// announced here; sendOpening and sendClosing emit once they end, and takeSession emits at once.
void CashRegisterSessionProvider::setSession(std::optional<CashRegisterSessionModel> session)
{
    m_currentSession = std::move(session);
    m_unchecked = false;
    m_lastTaken = ++m_stamps;
    keepKnown();
}

void CashRegisterSessionProvider::takeSession(std::optional<CashRegisterSessionModel> session)
{
    setSession(std::move(session));
    emit changed();
}

namespace {

// What a sent write's verdict tells as a look-up: its record read as `Record` (done), refused or
// never sent (absent), no answer that tells (unknown).
template<typename Record>
WriteLookUp<Record> asLookUp(const SentWrite& sent)
{
    // Refused and not sent both become absent, so a caller of openSession or closeSession cannot
    // tell them apart. An unknown verdict must stay distinct, since the write may have reached the
    // backend.
    switch (sent.verdict) {
    case SentWrite::Verdict::done:
        return WriteLookUp<Record>::found(Record::fromMap(sent.record));
    case SentWrite::Verdict::refused:
    case SentWrite::Verdict::notSent:
        return WriteLookUp<Record>::absent();
    case SentWrite::Verdict::unknown:
        break;
    }
    return WriteLookUp<Record>::noAnswer();
}

} // namespace

QCoro::Task<WriteLookUp<CashRegisterSessionModel>>
CashRegisterSessionProvider::openSession(rec::Json denominations, QString deviceId, std::optional<QString> notes,
                                         qint64 openingAmount)
{
    std::optional<OpenRequest> request;
    try {
        request = OpenRequest{std::move(denominations), std::move(deviceId), std::move(notes), openingAmount, openingAuthor()};
    } catch (const std::exception& error) {
        logError("Error opening session: ", error); // nothing sent
    }
    if (!request) {
        // Announced like an opening that ends at once: a screen showing progress finishes it.
        emit changed();
        emit changed();
        co_return WriteLookUp<CashRegisterSessionModel>::absent();
    }
    const SentWrite sent = co_await sendOpening(std::move(*request));
    co_return asLookUp<CashRegisterSessionModel>(sent);
}

QCoro::Task<WriteLookUp<CashRegisterSessionSummaryModel>>
CashRegisterSessionProvider::closeSession(double closingAmount, std::optional<QString> notes)
{
    if (!m_currentSession)
        co_return WriteLookUp<CashRegisterSessionSummaryModel>::absent();
    const SentWrite sent = co_await sendClosing(closingAmount, std::move(notes));
    co_return asLookUp<CashRegisterSessionSummaryModel>(sent);
}

// ---- what the screens ask of the register -----------------------------------------------------

rec::Number CashRegisterSessionProvider::amountOnTheWire(double amount)
{
    // Whole amounts go out as integers: 1500.0 becomes 1500, while 12.5 stays a double. The bound
    // lies just under 2^53, up to which a double holds each integer exactly, so the cast loses
    // nothing and cannot overflow. Infinity fails the bound and NaN the comparison; both stay
    // doubles.
    if (std::floor(amount) == amount && std::abs(amount) < 9.0e15)
        return rec::Number(qint64(amount));
    return rec::Number(amount);
}

// Opens the register from a cash count through the write pipeline. The count is stored locally
// first, then sendOpening is wrapped in an order that the given sender carries out. Without a
// device id or an opening author the result is notSent.
QCoro::Task<WriteResult> CashRegisterSessionProvider::openCounted(rec::Json denominations, std::optional<QString> notes, qint64 total,
                                                                  WriteSender send)
{
    const QString deviceId = signedInRecord() ? signedInRecord()->deviceId.value_or(QString()) : QString();
    if (deviceId.isEmpty()) {
        WriteResult nothing;
        nothing.outcome = WriteResult::Outcome::notSent;
        co_return nothing;
    }
    QPointer<CashRegisterSessionProvider> self(this);
    // Named values only inside a co_await expression (g++ 12 destroys a temporary argument twice).
    const LocalStorage storage(StorageKeys::sessionDenominationDetails);
    // Dumped before the request below moves the denominations away.
    const QVariant stored = rec::dump(denominations);
    co_await storage.setData(stored);
    if (!self) {
        WriteResult gone;
        co_return gone;
    }
    std::optional<OpenRequest> request;
    try {
        request = OpenRequest{std::move(denominations), deviceId, std::move(notes), total, openingAuthor()};
    } catch (const std::exception& error) {
        logError("Error opening session: ", error); // nothing sent
    }
    if (!request) {
        WriteResult nothing;
        nothing.outcome = WriteResult::Outcome::notSent;
        co_return nothing;
    }
    // The order owns a copy of the request and only a weak pointer to the holder, so it may run
    // after this screen call has moved on; with the holder gone it reports notSent.
    WriteOrder order = RegisterWrites::openingOrder(m_currentSession, [self, request = *request]() -> QCoro::Task<SentWrite> {
        if (!self)
            co_return SentWrite::notSent();
        co_return co_await self->sendOpening(request);
    });
    const WriteResult result = co_await WritePipeline::sendThrough(std::move(send), std::move(order));
    // An outcome found by look-up did not come from sendOpening's own answer, so the session still
    // has to be brought up to date here.
    if (self && result.foundByLookUp)
        takeSettled(QString::fromLatin1(RegisterWrites::registerOpen), result.outcome == WriteResult::Outcome::done, result.record);
    co_return result;
}

QCoro::Task<CashRegisterSessionProvider::Closing> CashRegisterSessionProvider::closeCounted(double amount, std::optional<QString> notes,
                                                                                          WriteSender send)
{
    Closing closing;
    if (!m_currentSession) {
        closing.result.outcome = WriteResult::Outcome::notSent;
        co_return closing;
    }
    QPointer<CashRegisterSessionProvider> self(this);
    WriteOrder order = RegisterWrites::closingOrder(m_currentSession, [self, amount, notes]() -> QCoro::Task<SentWrite> {
        if (!self)
            co_return SentWrite::notSent();
        co_return co_await self->sendClosing(amount, notes);
    });
    closing.result = co_await WritePipeline::sendThrough(std::move(send), std::move(order));
    // The summary is read from the closing's own answer, not from a look-up's record. If it cannot
    // be read, the error is logged and the closing still counts as done, without a summary.
    if (closing.result.isDone() && !closing.result.foundByLookUp) {
        try {
            closing.summary = CashRegisterSessionSummaryModel::fromMap(closing.result.record);
        } catch (const std::exception& error) {
            logError("Error reading the closing's summary: ", error);
        }
    }
    if (self && closing.result.foundByLookUp)
        takeSettled(QString::fromLatin1(RegisterWrites::registerClose), closing.result.isDone(), closing.result.record);
    co_return closing;
}

QCoro::Task<WriteResult> CashRegisterSessionProvider::addMovement(bool deposit, double amount, std::optional<QString> description,
                                                                  WriteSender writeSender)
{
    if (!hasOpenSession() || !m_backend.addMovement) {
        WriteResult nothing;
        nothing.outcome = WriteResult::Outcome::notSent;
        co_return nothing;
    }
    // hasOpenSession above guarantees a value here. The id is copied before the wait, during which
    // the current session may change.
    const QString sessionId = m_currentSession->id;
    const QString type = deposit ? QStringLiteral("Deposit") : QStringLiteral("Withdrawal");
    const auto send = m_backend.addMovement;
    // The order captures the backend function and the values but not the holder, so it does not
    // depend on the holder's lifetime. A movement leaves the current session as it is and
    // announces nothing.
    WriteOrder order = RegisterWrites::movementOrder(sessionId, type, amount, description,
                                                     [send, amount, description, type]() -> QCoro::Task<SentWrite> {
                                                         co_return co_await send(amount, description, type);
                                                     });
    const WriteResult result = co_await WritePipeline::sendThrough(std::move(writeSender), std::move(order));
    co_return result;
}

// Sends one opening and announces its start and its end, so that screens can follow the progress.
// A done verdict sets the session before the second signal, and listeners then see the new state.
QCoro::Task<SentWrite> CashRegisterSessionProvider::sendOpening(OpenRequest request)
{
    emit changed();
    QPointer<CashRegisterSessionProvider> self(this);
    const auto open = m_backend.openSession;
    SentWrite sent = SentWrite::unknown();
    try {
        sent = co_await open(std::move(request));
        if (self && sent.verdict == SentWrite::Verdict::done)
            setSession(CashRegisterSessionModel::fromMap(sent.record));
    } catch (const std::exception& error) {
        logError("Error opening session: ", error);
        // Also covers a done answer whose record cannot be read: the verdict falls back to
        // unknown, because no session could be taken from it.
        sent = SentWrite::unknown();
    }
    if (self)
        emit changed();
    co_return sent;
}

QCoro::Task<SentWrite> CashRegisterSessionProvider::sendClosing(double closingAmount, std::optional<QString> notes)
{
    emit changed();
    QPointer<CashRegisterSessionProvider> self(this);
    const auto close = m_backend.closeSession;
    SentWrite sent = SentWrite::unknown();
    try {
        sent = co_await close(closingAmount, std::move(notes));
        // An empty session is set as known, not as unchecked, and the locally kept one is cleared
        // along with it.
        if (self && sent.verdict == SentWrite::Verdict::done)
            setSession(std::nullopt);
    } catch (const std::exception& error) {
        logError("Error closing session: ", error);
        sent = SentWrite::unknown();
    }
    if (self)
        emit changed();
    co_return sent;
}

// Applies a register write whose outcome was settled by a look-up. Other kinds and writes that
// were not done change nothing. An opening whose record reads as an open session is taken
// directly; a closing, or an opening with an empty, unreadable or closed record, leads to a new
// load.
void CashRegisterSessionProvider::takeSettled(const QString& kind, bool done, const rec::Json& record)
{
    const bool opening = kind == QLatin1String(RegisterWrites::registerOpen);
    if (!done || (!opening && kind != QLatin1String(RegisterWrites::registerClose)))
        return;
    if (opening && record.is_object() && !record.empty()) {
        try {
            const CashRegisterSessionModel session = CashRegisterSessionModel::fromMap(record);
            if (session.isOpen()) {
                takeSession(session); // a read sent before it answers nothing
                return;
            }
        } catch (const std::exception& error) {
            logError("Error reading the session found open: ", error);
        }
    }
    readAgainAfterSettle();
}

void CashRegisterSessionProvider::readAgainAfterSettle()
{
    // What a read sent before the settle answers is older than what the settle established.
    m_lastTaken = ++m_stamps;
    // A run under way is told to go round once more instead of starting a second one. With its
    // load sent as 7 and the mark now at 8, that answer is dropped, and the next round, stamped 9,
    // is taken.
    if (m_loading)
        m_loading->again = true;
    else if (signedInRecord())
        unawaited(loadSession());
}
