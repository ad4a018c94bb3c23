#pragma once

#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

// A handle on one key of the preference store. Build one for the key you need, call one
// operation, drop it. Values are QVariants of exactly one of: bool, qlonglong, double, QString,
// QStringList. An invalid QVariant stands for "none".
//
// Changes are written behind the UI thread, in order (PreferenceWriter): a change is seen by
// every read at once, and its task completes once it is on disk.
class LocalStorage {
public:
    explicit LocalStorage(QString key) : key(std::move(key)) {}
    explicit LocalStorage(const char* key) : key(QString::fromUtf8(key)) {}

    // The stored value, or an invalid QVariant when absent. Never fails.
    QCoro::Task<QVariant> getData() const;
    // Stores the value; its kind follows the value (bool, real, integer, text, list of texts).
    // True once the value is on disk. None, a list that holds anything but texts, or a value
    // that cannot be written (full disk, unwritable or unreadable file) gives false, logged with
    // the key; the old value stays then.
    QCoro::Task<bool> setData(const QVariant& value) const;
    // Removes the key; true once it is gone from the disk (at once when it is absent). False,
    // logged with the key, when the file cannot be written; the value stays then.
    QCoro::Task<bool> removeData() const;

    // Blocks until every change made so far is on disk (a store reopened elsewhere, tests).
    static void waitForPendingWrites();

    QString key;
};
