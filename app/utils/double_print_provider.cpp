/*
 * Keeps a copy of a yes/no setting that is read from and written to a backend. A load or an update
 * raises the loading flag, awaits the backend and lowers the flag, with changed() emitted as the
 * flag turns. Exceptions end in the log.
 */
#include "app/utils/double_print_provider.h"

#include <QDebug>

DoublePrintProvider::DoublePrintProvider(DoublePrintSetting backend, QObject* parent)
    : QObject(parent), m_backend(std::move(backend))
{
}

void DoublePrintProvider::setLoading(bool value)
{
    if (value == m_isLoading)
        return;
    m_isLoading = value;
    emit changed();
}

QCoro::Task<> DoublePrintProvider::loadDoubleImpression()
{
    setLoading(true);
    try {
        if (const std::optional<bool> value = co_await m_backend.read())
            m_doubleImpression = *value;
    } catch (const std::exception& error) {
        qWarning().noquote() << QString::fromUtf8(error.what());
    }
    // Also announces a changed setting.
    setLoading(false);
}

QCoro::Task<> DoublePrintProvider::updateDoubleImpression(bool value)
{
    setLoading(true);
    try {
        if (co_await m_backend.update(value)) {
            // The copy changes only after the backend has accepted the value, so a refusal or an
            // exception keeps the old one.
            m_doubleImpression = value;
            emit changed();
        } else {
            qWarning().noquote() << QStringLiteral("Erreur lors de la mise à jour");
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << QString::fromUtf8(error.what());
    }
    setLoading(false);
}
