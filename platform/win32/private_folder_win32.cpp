#include "platform/private_folder.h"

#include <filesystem>
#include <system_error>

namespace platform {

// The folders are under the user's profile, whose access rules they inherit: only the user (and
// the system's administrators) may enter them.
bool makePrivateFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const std::filesystem::path folder(path.toStdWString());
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return !error && std::filesystem::is_directory(folder, error);
}

} // namespace platform
