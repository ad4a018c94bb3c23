#pragma once

#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

// The signed-in user's rights (permissions and modules) as the backend reads them again: the one
// way they change. The reply lands only in the session that asked (a session that ended meanwhile
// gets nothing of it); the session record takes them through SignedInSession (whose
// recordChanged every screen showing what the rights allow follows) and is stored again as
// "authData". Gives the permissions read, none when the read failed or was dropped.
namespace SessionRights {

QCoro::Task<std::optional<QStringList>> refresh();

} // namespace SessionRights
