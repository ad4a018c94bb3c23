#include "app/presentation/state/cash_register_session_provider.h"

#include "app/data/local_storage.h"
#include "app/data/signed_in_session.h"
#include "app/data/storage_keys.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/presentation/screens/register/session_amount_sheet.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorosignal.h>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace {

void logError(const char* prefix, const std::exception& error)
{
    qWarning().noquote() << QString::fromUtf8(prefix) + QString::fromUtf8(error.what());
}

std::optional<QString> presentText(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

QString CashRegisterSessionProvider::openingAuthor()
{
    if (!currentAuth)
        throw std::runtime_error("no signed-in session");
    const auto firstName = presentText(currentAuth->firstName);
    const auto lastName = presentText(currentAuth->lastName);
    if (firstName && lastName)
        return *lastName + QLatin1Char(' ') + *firstName;
    return currentAuth->deviceId.value_or(QString());
}

std::chrono::milliseconds CashRegisterSessionProvider::recheckPeriod{30000};

CashRegisterSessionProvider::CashRegisterSessionProvider(Backend backend, QObject* parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_recheck(new QTimer(this))
{
    m_recheck->setSingleShot(true);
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
        m_lastTaken = ++m_stamps;
        m_recheck->stop();
        emit changed();
        if (m_loadsUnderWay > 0)
            m_loadAgain = true; // the load under way is the previous session's
        else if (currentAuth)
            unawaited(loadSession());
    });
}

QString CashRegisterSessionProvider::shopAccount()
{
    if (!currentAuth)
        return {};
    const QString account = currentAuth->beneficiaryAccountId.value_or(QString());
    return account.isEmpty() ? currentAuth->beneficiaryId.value_or(QString()) : account;
}

void CashRegisterSessionProvider::followConnectivity(CubitBase& connectivity, std::function<bool()> online)
{
    connect(&connectivity, &CubitBase::stateChanged, this, [this, online = std::move(online)] {
        if (m_unchecked && online && online())
            unawaited(loadSession());
    });
}

void CashRegisterSessionProvider::scheduleRecheck()
{
    if (m_unchecked && !m_recheck->isActive())
        m_recheck->start(int(recheckPeriod.count()));
}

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

QCoro::Task<> CashRegisterSessionProvider::restoreKept(quint64 stamp)
{
    const QString account = shopAccount();
    if (account.isEmpty() || account == m_restoredFor || !m_backend.keptSession)
        co_return;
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
    // One load at a time: the load under way answers for this one too (an open or a close made
    // since it was sent sets the session itself).
    if (m_loadsUnderWay > 0) {
        co_await qCoro(this, &CashRegisterSessionProvider::loadEnded);
        co_return;
    }
    QPointer<CashRegisterSessionProvider> self(this);
    ++m_loadsUnderWay;
    emit changed();
    while (true) {
        m_loadAgain = false;
        co_await loadOnce();
        if (!self || !m_loadAgain || !currentAuth)
            break;
    }
    if (self) {
        --m_loadsUnderWay;
        emit changed();
        emit loadEnded();
    }
}

QCoro::Task<> CashRegisterSessionProvider::loadOnce()
{
    // The answer may come after the holder is gone (the window closed meanwhile).
    QPointer<CashRegisterSessionProvider> self(this);
    const quint64 stamp = ++m_stamps;
    const auto getCurrentSession = m_backend.getCurrentSession;
    WriteLookUp<CashRegisterSessionModel> loaded = WriteLookUp<CashRegisterSessionModel>::noAnswer();
    try {
        loaded = co_await getCurrentSession();
    } catch (const std::exception& error) {
        logError("Error loading session: ", error);
    }
    // An open, a close or a newer answer taken since this load was sent is newer than its answer.
    if (!self || stamp < m_lastTaken)
        co_return;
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

QCoro::Task<WriteLookUp<CashRegisterSessionModel>>
CashRegisterSessionProvider::openSession(rec::Json denominations, QString deviceId, std::optional<QString> notes,
                                         qint64 openingAmount)
{
    emit changed();
    // As in loadSession: the holder may be gone when the answer comes; the caller still gets it.
    QPointer<CashRegisterSessionProvider> self(this);
    const auto open = m_backend.openSession;
    WriteLookUp<CashRegisterSessionModel> opened = WriteLookUp<CashRegisterSessionModel>::absent();
    std::optional<OpenRequest> request;
    try {
        request = OpenRequest{std::move(denominations), std::move(deviceId), std::move(notes), openingAmount, openingAuthor()};
    } catch (const std::exception& error) {
        logError("Error opening session: ", error); // nothing sent
    }
    if (request) {
        try {
            opened = co_await open(*request);
            if (opened.record && self)
                setSession(opened.record);
        } catch (const std::exception& error) {
            logError("Error opening session: ", error);
            opened = WriteLookUp<CashRegisterSessionModel>::noAnswer();
        }
    }
    if (self)
        emit changed();
    co_return opened;
}

QCoro::Task<WriteLookUp<CashRegisterSessionSummaryModel>>
CashRegisterSessionProvider::closeSession(double closingAmount, std::optional<QString> notes)
{
    if (!m_currentSession)
        co_return WriteLookUp<CashRegisterSessionSummaryModel>::absent();
    emit changed();
    QPointer<CashRegisterSessionProvider> self(this);
    const auto close = m_backend.closeSession;
    WriteLookUp<CashRegisterSessionSummaryModel> summary = WriteLookUp<CashRegisterSessionSummaryModel>::noAnswer();
    try {
        summary = co_await close(closingAmount, notes);
        if (summary.record && self)
            setSession(std::nullopt);
    } catch (const std::exception& error) {
        logError("Error closing session: ", error);
        summary = WriteLookUp<CashRegisterSessionSummaryModel>::noAnswer();
    }
    if (self)
        emit changed();
    co_return summary;
}

QCoro::Task<WriteLookUp<CashRegisterSessionModel>> CashRegisterSessionProvider::recheckSession(Clock& clock)
{
    emit changed();
    QPointer<CashRegisterSessionProvider> self(this);
    const auto lookUpCurrent = m_backend.getCurrentSession;
    WriteLookUp<CashRegisterSessionModel> current = WriteLookUp<CashRegisterSessionModel>::noAnswer();
    // Named values only inside the co_await expression (g++ 12 destroys a temporary argument twice).
    auto lookUp = [lookUpCurrent] { return lookUpCurrent(); };
    auto alive = [self] { return !self.isNull(); };
    try {
        current = co_await lookUpWrite<CashRegisterSessionModel>(lookUp, WriteLookUpPauses::standard(), clock, alive);
    } catch (const std::exception& error) {
        logError("Error loading session: ", error);
        current = WriteLookUp<CashRegisterSessionModel>::noAnswer();
    }
    if (self) {
        if (current.known())
            setSession(current.record);
        emit changed();
    }
    co_return current;
}

// ---- what the screens ask of the register -----------------------------------------------------

rec::Number CashRegisterSessionProvider::amountOnTheWire(double amount)
{
    if (std::floor(amount) == amount && std::abs(amount) < 9.0e15)
        return rec::Number(qint64(amount));
    return rec::Number(amount);
}

QCoro::Task<WriteOutcome> CashRegisterSessionProvider::sendWrite(QWidget* teller, const RegisterWrite& write)
{
    const std::optional<qint64> entry = RegisterWrites::enter(teller, write.kind, write.target, write.identity);
    if (!entry)
        co_return RegisterWrites::notEntered(write.target); // the reason is shown already
    QPointer<QWidget> tellerAlive(teller);
    const WriteOutcome answered = co_await write.send();
    WriteOutcome lookedUp = WriteOutcome::unknown;
    if (answered == WriteOutcome::unknown && write.lookUp)
        lookedUp = co_await write.lookUp(*entry);
    const rec::Json held = write.held ? write.held() : rec::Json();
    const WriteOutcome outcome = RegisterWrites::conclude(*entry, answered, lookedUp, held);
    // It may have been carried out: nothing contradicting it is sent until the record settles it.
    if (outcome == WriteOutcome::unknown && tellerAlive)
        RegisterWrites::heldBack(tellerAlive, write.target);
    co_return outcome;
}

QCoro::Task<WriteOutcome> CashRegisterSessionProvider::openCounted(QWidget* teller, rec::Json denominations,
                                                                    std::optional<QString> notes, qint64 total, Clock& clock)
{
    const QString deviceId = currentAuth ? currentAuth->deviceId.value_or(QString()) : QString();
    if (deviceId.isEmpty())
        co_return WriteOutcome::notDone;
    QPointer<CashRegisterSessionProvider> self(this);
    Clock* pauses = &clock;
    RegisterWrite write;
    write.kind = UnsettledKind::registerOpen;
    write.target = RegisterWrites::registerTarget();
    write.identity = RegisterWrites::openingIdentity(m_currentSession);
    write.send = [self, denominations, deviceId, notes, total]() -> QCoro::Task<WriteOutcome> {
        if (!self)
            co_return WriteOutcome::unknown;
        // Named values only inside a co_await expression (g++ 12 destroys a temporary argument twice).
        const LocalStorage storage(StorageKeys::sessionDenominationDetails);
        const QVariant stored = rec::dump(denominations);
        co_await storage.setData(stored);
        if (!self)
            co_return WriteOutcome::unknown;
        const WriteLookUp<CashRegisterSessionModel> opened = co_await self->openSession(denominations, deviceId, notes, total);
        co_return opened.outcome;
    };
    write.lookUp = [self, pauses](qint64) -> QCoro::Task<WriteOutcome> {
        // Its reply was lost: the current session, asked again, tells whether it opened.
        if (!self)
            co_return WriteOutcome::unknown;
        const WriteLookUp<CashRegisterSessionModel> current = co_await self->recheckSession(*pauses);
        if (current.outcome == WriteOutcome::done)
            co_return current.record->isOpen() ? WriteOutcome::done : WriteOutcome::notDone;
        co_return current.outcome;
    };
    const WriteOutcome outcome = co_await sendWrite(teller, write);
    co_return outcome;
}

QCoro::Task<CashRegisterSessionProvider::Closing> CashRegisterSessionProvider::closeCounted(QWidget* teller, double amount,
                                                                                         std::optional<QString> notes, Clock& clock)
{
    Closing closing;
    if (!m_currentSession)
        co_return closing;
    QPointer<CashRegisterSessionProvider> self(this);
    Clock* pauses = &clock;
    const std::optional<CashRegisterSessionModel> closed = m_currentSession;
    auto summary = std::make_shared<std::optional<CashRegisterSessionSummaryModel>>();
    RegisterWrite write;
    write.kind = UnsettledKind::registerClose;
    write.target = RegisterWrites::registerTarget();
    write.identity = RegisterWrites::closingIdentity(closed);
    write.send = [self, amount, notes, summary]() -> QCoro::Task<WriteOutcome> {
        if (!self)
            co_return WriteOutcome::unknown;
        const WriteLookUp<CashRegisterSessionSummaryModel> answer = co_await self->closeSession(amount, notes);
        *summary = answer.record;
        co_return answer.outcome;
    };
    write.lookUp = [self, pauses, closed](qint64) -> QCoro::Task<WriteOutcome> {
        // Its reply was lost: the current session, asked again, tells whether it closed.
        if (!self)
            co_return WriteOutcome::unknown;
        const WriteLookUp<CashRegisterSessionModel> current = co_await self->recheckSession(*pauses);
        co_return closedByNow(closed, current);
    };
    closing.outcome = co_await sendWrite(teller, write);
    if (closing.outcome == WriteOutcome::done)
        closing.summary = *summary;
    co_return closing;
}

QCoro::Task<WriteOutcome> CashRegisterSessionProvider::addMovement(QWidget* teller, bool deposit, double amount,
                                                                    std::optional<QString> description, Clock& clock)
{
    if (!m_currentSession || !m_backend.addMovement)
        co_return WriteOutcome::notDone;
    QPointer<CashRegisterSessionProvider> self(this);
    QPointer<QWidget> tellerAlive(teller);
    Clock* pauses = &clock;
    const QString sessionId = m_currentSession->id;
    const QString type = deposit ? QStringLiteral("Deposit") : QStringLiteral("Withdrawal");
    // The operations listed before it: a look-up tells it from an earlier one alike by them.
    std::optional<std::vector<BeneficiaryFinanceModel>> listedBefore;
    if (m_backend.listFinances) {
        const auto listFinances = m_backend.listFinances;
        listedBefore = co_await listFinances();
    }
    if (!tellerAlive)
        co_return WriteOutcome::notDone;
    const auto send = m_backend.addMovement;
    auto recorded = std::make_shared<std::optional<rec::Json>>();
    RegisterWrite write;
    write.kind = deposit ? UnsettledKind::registerDeposit : UnsettledKind::registerWithdrawal;
    write.target = RegisterWrites::sessionTarget(sessionId);
    write.identity = RegisterWrites::movementIdentity(sessionId, type, amount, description, listedBefore);
    write.send = [send, amount, description, type, recorded]() -> QCoro::Task<WriteOutcome> {
        const WriteLookUp<BeneficiaryFinanceModel> answer = co_await send(amount, description, type);
        if (answer.record)
            *recorded = answer.record->toMap();
        co_return answer.outcome;
    };
    write.lookUp = [pauses, recorded](qint64 id) -> QCoro::Task<WriteOutcome> {
        // Its reply was lost: it is looked up among the finance operations.
        const std::optional<UnsettledWrite> entered = UnsettledWrites::instance().find(id);
        if (!entered)
            co_return WriteOutcome::unknown;
        auto lookUp = [entered] { return RegisterWrites::lookUpMovement(*entered); };
        const std::vector<std::chrono::milliseconds> steps = WriteLookUpPauses::standard();
        const WriteLookUp<rec::Json> found = co_await lookUpWrite<rec::Json>(lookUp, steps, *pauses);
        if (found.record)
            *recorded = found.record;
        co_return found.outcome;
    };
    write.held = [recorded] { return recorded->value_or(rec::Json()); };
    const WriteOutcome outcome = co_await sendWrite(teller, write);
    co_return outcome;
}
