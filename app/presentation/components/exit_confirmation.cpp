#include "app/presentation/components/exit_confirmation.h"

#include "app/config/app_localizations.h"
#include "app/presentation/components/yes_dialog.h"
#include "app/utils/unawaited.h"

#include <QCoreApplication>

void confirmExit(QWidget* context)
{
    const QString question = AppLocalizations::of().choose(QStringLiteral("Voulez-vous vraiment quitter l'application ?"),
                                                           QStringLiteral("Are you sure you want to exit the application?"));
    unawaited(yesDialog(context, question, std::nullopt, [] { QCoreApplication::exit(0); }));
}
