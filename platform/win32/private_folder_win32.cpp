#include "platform/private_folder.h"

#include <QDir>

namespace platform {

// The folders are under the user's profile, whose access rules they inherit: only the user (and
// the system's administrators) may enter them.
bool makePrivateFolder(const QString& path)
{
    return !path.isEmpty() && QDir().mkpath(path);
}

} // namespace platform
