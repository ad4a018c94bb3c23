#pragma once

#include <QString>

namespace platform {

// Makes the per-user folder `path` (and any of its parents that are missing) so that only its
// owner can enter it, and brings an existing one of the owner's that is open wider back to that
// (Linux: mode 0700; Windows: the user profile's own access rules, which the folder inherits).
// The files the application keeps there (preferences, queues, caches, logs) hold the merchant's
// sales and sign-in; their folders must not list them to other users. True when the folder
// exists afterwards.
bool makePrivateFolder(const QString& path);

} // namespace platform
