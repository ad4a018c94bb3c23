#pragma once

#include "app/data/offline_data_manager.h"
#include "app/data/signed_in_session.h"

#include <QString>

#include <qcoro/qcorotask.h>

enum class OfflineSignInResult {
    signedIn,          // the stored session is the current one again
    expired,           // the offline window is closed: stored pair, session and stamp removed
    noCredentials,     // no stored pair
    mismatch,          // the typed pair is not the stored one
    noSession,         // no stored session record
    unreadableSession, // the stored session record cannot be read
};

// Signs in without the network: the typed pair must equal the stored pair exactly, and the
// stored session record becomes the current one (`signedInRecord()`, `unauthorized` lowered, its
// branding colour applied). Allowed only within the offline window, which runs from the last
// online sign-in and is not renewed here. When the window is closed, the stored pair, the stored
// session and the window's stamp are removed. Writes one console line per outcome; never the
// pair.
QCoro::Task<OfflineSignInResult> tryOfflineSignIn(QString login, QString password,
                                                  OfflineDataManager offlineData = OfflineDataManager());
