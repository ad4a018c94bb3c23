/*
 * Passes a share request to the platform's share sheet and, when that returns false, shows the
 * fallback text for ten seconds.
 */
#include "app/presentation/components/share_notice.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/snack_bar.h"

#include <QDir>
#include <QFileInfo>

QString shareFallbackText(const platform::ShareRequest& request)
{
    if (request.files.isEmpty())
        return Texts::textCopiedToTheClipboard();
    // The first file's folder stands for all of them, so the files of one request are expected to
    // lie together.
    const QString folder = QDir::toNativeSeparators(QFileInfo(request.files.front()).absolutePath());
    return (request.files.size() == 1 ? Texts::fileSavedIn()
                                      : Texts::filesSavedIn())
        .arg(folder);
}

void shareAndTell(QWidget* context, const platform::ShareRequest& request)
{
    if (platform::ShareSheet::current().share(request))
        return;
    if (context)
        snackBar(context, shareFallbackText(request), messageOptions(MessageKind::standard, std::chrono::seconds(10)));
}
