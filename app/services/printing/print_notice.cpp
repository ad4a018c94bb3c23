/*
 * Logs each message, then hands it to the one presenter of the process while the asking widget
 * still exists.
 */
#include "app/services/printing/print_notice.h"

#include "app/utils/app_log.h"

namespace print_notice {
namespace {

Presenter& presenter()
{
    static Presenter current;
    return current;
}

} // namespace

Presenter setPresenter(Presenter next)
{
    // The old presenter goes back to the caller, who can reinstall it.
    return std::exchange(presenter(), std::move(next));
}

void show(const QPointer<QWidget>& context, const QString& text)
{
    qCInfo(appLog).noquote() << QStringLiteral("[PRINT-NOTICE] ") + text;
    if (context && presenter())
        presenter()(context.data(), text);
}

} // namespace print_notice
