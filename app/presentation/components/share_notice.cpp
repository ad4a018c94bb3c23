#include "app/presentation/components/share_notice.h"

#include "app/config/app_localizations.h"
#include "app/presentation/components/snack_bar.h"

#include <QDir>
#include <QFileInfo>

QString shareFallbackText(const platform::ShareRequest& request)
{
    const AppLocalizations& texts = AppLocalizations::of();
    if (request.files.isEmpty())
        return texts.choose(QStringLiteral("Texte copié dans le presse-papiers."), QStringLiteral("Text copied to the clipboard."));
    const QString folder = QDir::toNativeSeparators(QFileInfo(request.files.front()).absolutePath());
    return (request.files.size() == 1 ? texts.choose(QStringLiteral("Fichier enregistré dans : %1"), QStringLiteral("File saved in: %1"))
                                      : texts.choose(QStringLiteral("Fichiers enregistrés dans : %1"), QStringLiteral("Files saved in: %1")))
        .arg(folder);
}

void shareAndTell(QWidget* context, const platform::ShareRequest& request)
{
    if (platform::ShareSheet::current().share(request))
        return;
    if (context)
        snackBar(context, shareFallbackText(request), messageOptions(MessageKind::standard, std::chrono::seconds(10)));
}
