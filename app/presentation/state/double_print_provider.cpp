#include "app/presentation/state/double_print_provider.h"

#include <QDebug>
#include <QPointer>

DoublePrintProvider::DoublePrintProvider(DoublePrintSetting backend, QObject* parent)
    : QObject(parent), m_backend(std::move(backend))
{
}

bool DoublePrintProvider::count(int& underWay, int step)
{
    const bool before = isLoading();
    underWay += step;
    if (isLoading() == before)
        return false;
    emit changed();
    return true;
}

// An answer that arrives after the provider went (its session's holders released) is dropped.
QCoro::Task<> DoublePrintProvider::loadDoubleImpression()
{
    QPointer<DoublePrintProvider> self(this);
    const quint64 stamp = ++m_stamps;
    count(m_loadsUnderWay, +1);
    bool taken = false;
    try {
        const std::optional<bool> value = co_await m_backend.read();
        if (!self)
            co_return;
        // An update taken since this load was sent, or a newer load's answer, is newer than it.
        if (value && stamp > m_lastTaken) {
            m_lastTaken = stamp;
            taken = m_doubleImpression != *value;
            m_doubleImpression = *value;
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    // The end of the loading also announces a changed setting.
    if (!count(m_loadsUnderWay, -1) && taken)
        emit changed();
}

QCoro::Task<> DoublePrintProvider::updateDoubleImpression(bool value)
{
    QPointer<DoublePrintProvider> self(this);
    count(m_updatesUnderWay, +1);
    try {
        const bool updated = co_await m_backend.update(value);
        if (!self)
            co_return;
        if (updated) {
            m_doubleImpression = value;
            m_lastTaken = ++m_stamps;
            emit changed();
        } else {
            qWarning().noquote() << QStringLiteral("Erreur lors de la mise à jour");
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << QString::fromUtf8(error.what());
    }
    if (self)
        count(m_updatesUnderWay, -1);
}
