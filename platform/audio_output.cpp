/*
 * Asks the media library for an output on every call and remembers only which facilities were
 * already logged, so sound can resume if an output appears later.
 */
#include "platform/audio_output.h"

#include "platform/media_library.h"

#include <QSet>
#include <QString>
#include <QtDebug>

namespace platform::detail {

bool audioOutputAvailable(const char* facility)
{
    const MediaFacilities* media = mediaFacilities();
    if (media && media->hasAudioOutput())
        return true;
    static QSet<QString> reported;
    const QString name = QString::fromLatin1(facility);
    if (!reported.contains(name)) {
        reported.insert(name);
        qWarning().noquote() << QStringLiteral("[AUDIO] no audio output: the %1 stays silent").arg(name);
    }
    return false;
}

} // namespace platform::detail
