#include "app/presentation/state/cash_register_session_provider.h"

#include "app/utils/globals.h"

#include <QDebug>
#include <QPointer>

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

CashRegisterSessionProvider::CashRegisterSessionProvider(Backend backend, QObject* parent)
    : QObject(parent)
    , m_backend(std::move(backend))
{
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
    ++m_loadsUnderWay;
    emit changed();
    // The answer may come after the holder is gone (the window closed meanwhile).
    QPointer<CashRegisterSessionProvider> self(this);
    const auto getCurrentSession = m_backend.getCurrentSession;
    try {
        std::optional<CashRegisterSessionModel> loaded = co_await getCurrentSession();
        if (!self)
            co_return;
        m_currentSession = std::move(loaded);
    } catch (const std::exception& error) {
        logError("Error loading session: ", error);
    }
    if (self) {
        --m_loadsUnderWay;
        emit changed();
    }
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
                m_currentSession = opened.record;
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
            m_currentSession.reset();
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
    const auto lookUpCurrent = m_backend.lookUpCurrentSession;
    WriteLookUp<CashRegisterSessionModel> current = WriteLookUp<CashRegisterSessionModel>::noAnswer();
    if (lookUpCurrent) {
        // Named values only inside the co_await expression (g++ 12 destroys a temporary argument twice).
        auto lookUp = [lookUpCurrent] { return lookUpCurrent(); };
        auto alive = [self] { return !self.isNull(); };
        try {
            current = co_await lookUpWrite<CashRegisterSessionModel>(lookUp, WriteLookUpPauses::standard(), clock, alive);
        } catch (const std::exception& error) {
            logError("Error loading session: ", error);
            current = WriteLookUp<CashRegisterSessionModel>::noAnswer();
        }
    }
    if (self) {
        if (current.outcome == WriteOutcome::done)
            m_currentSession = current.record;
        else if (current.outcome == WriteOutcome::notDone)
            m_currentSession.reset();
        emit changed();
    }
    co_return current;
}
