/*
 * Reads and changes the double-receipt setting through the two backend functions, with one loading
 * flag raised around either call. The setting moves only on an answer that gives a value or
 * confirms the update; a refusal or an exception is logged or passed over, and the flag still
 * drops.
 */
#include "app/presentation/state/double_print_provider.h"

#include <QDebug>
#include <QPointer>

DoublePrintProvider::DoublePrintProvider(DoublePrintSetting backend, QObject* parent)
    : QObject(parent), m_backend(std::move(backend))
{
}

void DoublePrintProvider::setLoading(bool value)
{
    // Only a real change of the flag is announced, so a second call started meanwhile adds no
    // signal.
    if (value == m_isLoading)
        return;
    m_isLoading = value;
    emit changed();
}

// An answer that arrives after the provider went (its session's holders released) is dropped.
QCoro::Task<> DoublePrintProvider::loadDoubleImpression()
{
    QPointer<DoublePrintProvider> self(this);
    setLoading(true);
    try {
        const std::optional<bool> value = co_await m_backend.read();
        if (!self)
            co_return;
        if (value)
            m_doubleImpression = *value;
    } catch (const std::exception& error) {
        qWarning().noquote() << QString::fromUtf8(error.what());
    }
    // Also announces a changed setting.
    if (self)
        setLoading(false);
}

QCoro::Task<> DoublePrintProvider::updateDoubleImpression(bool value)
{
    QPointer<DoublePrintProvider> self(this);
    setLoading(true);
    try {
        const bool updated = co_await m_backend.update(value);
        if (!self)
            co_return;
        if (updated) {
            m_doubleImpression = value;
            // Sent while the flag is still up; lowering it below announces again.
            emit changed();
        } else {
            qWarning().noquote() << QStringLiteral("Erreur lors de la mise à jour");
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << QString::fromUtf8(error.what());
    }
    if (self)
        setLoading(false);
}
