/*
 * Starts the exit question without waiting for the answer; the callback given to the dialog is
 * what later ends the event loop.
 */
#include "app/presentation/components/exit_confirmation.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/yes_dialog.h"
#include "app/utils/unawaited.h"

#include <QCoreApplication>

void confirmExit(QWidget* context)
{
    const QString question = Texts::areYouSureYouWantTo();
    unawaited(yesDialog(context, question, std::nullopt, [] { QCoreApplication::exit(0); }));
}
