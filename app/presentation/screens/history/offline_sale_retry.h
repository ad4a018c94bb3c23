#pragma once

#include "app/presentation/state/app_owners.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

// The upload of one queued cash sale at the user's request (the "Réessayer" button of a
// not-synchronised row). The sale is looked up in the application's queue by its reference,
// posted with a progress dialog over the page, and leaves the queue only when the backend
// confirms it (isSuccess); the outcome is shown in a result dialog ("Synchronisée" /
// "Échec de synchronisation"). A sale already being uploaded (here or by the selling side's
// uploader, see OfflineSaleUploadGuard) is not posted again: the call returns at once.
// The queue and the connectivity are the owners' (nothing is done without them). onSuccess runs after a confirmed upload while view still exists.
QCoro::Task<> retryOfflineSale(QWidget* view, AppOwners owners, QString reference, std::function<void()> onSuccess);

// The result dialog of a retry: a green check and "Synchronisée", or a red mark and "Échec de
// synchronisation" ("En vérification" for a sale the backend may hold already, looked up before
// it is ever posted again), above the message, with "OK" (objectNames "offlineRetryResult",
// "offlineRetryResultTitle", "offlineRetryResultMessage", "offlineRetryResultOk").
void showRetryResult(QWidget* view, bool success, const QString& message, bool beingChecked = false);
