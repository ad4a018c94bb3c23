#pragma once

#include "platform/value_protector.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The per-user preference file behind LocalStorage: one JSON object, key -> value, in the
// application's config folder. Every change rewrites the file atomically (write to a temporary
// file, sync, rename), so a crash at any moment leaves either the old or the new file; a write
// that fails (full disk, read-only file or folder) leaves the old file and the old value and
// throws. Writers of other processes are taken in: a change is made under a lock file beside the
// store, on the file as it is on disk at that moment (re-read when it changed since it was read).
// A file that exists but cannot be read is never overwritten: writes are refused until it can
// be read. A file that is not a JSON object is set aside as "preferences.json.damaged-<time>".
// Values keep their exact kind: boolean, integer, real, text or list of texts. The values of
// "credentials" and "authData" are stored protected for the current OS user.
class PreferenceStore {
public:
    // The process-wide store, opened on first use in the application's config folder.
    static PreferenceStore& instance();
    // The same, held by a job of another thread that may outlive a replacement by openAt().
    static std::shared_ptr<PreferenceStore> shared();
    // Replaces the process-wide store by one kept in `directory` (tests, portable installs); the
    // one replaced lives on while a job started on it still holds it.
    static void openAt(const QString& directory);

    explicit PreferenceStore(const QString& directory);

    QString filePath() const { return m_filePath; }

    // Absent when the key was never written, or when a protected value cannot be read back.
    std::optional<QVariant> value(const QString& key);
    // The same for a key that is not protected; safe to call from one thread while another
    // changes the store: it waits only for the values in memory to be swapped, never for the
    // file to be written.
    std::optional<QVariant> plainValue(const QString& key) const;
    // Every key in the store, with the same guarantee as plainValue().
    QStringList keys() const;
    // Throws std::invalid_argument for a value of another kind, std::runtime_error (message
    // without the value) when the value cannot be stored; the old value stays then.
    void setValue(const QString& key, const QVariant& value);
    // Throws std::runtime_error when the file cannot be written; the value stays then.
    void remove(const QString& key);

    static bool isProtectedKey(const QString& key);
    // The value as the store gives it back (integers as qlonglong, a list of texts as a
    // QStringList); throws std::invalid_argument for a kind it cannot hold.
    static QVariant storedForm(const QVariant& value);

private:
    void load();
    void replaceValues(nlohmann::ordered_json values);
    void setAsideDamaged(const QString& reason);
    // Applies the change to the values as they are on disk and writes them, under the lock.
    void update(const std::function<bool(nlohmann::ordered_json&)>& change);
    // Gives the bytes written.
    QByteArray save(const nlohmann::ordered_json& values);

    QString m_directory;
    QString m_filePath;
    nlohmann::ordered_json m_values;
    // Held while m_values is replaced and while plainValue() reads it; the thread that changes
    // the store reads m_values without it.
    mutable std::mutex m_valuesMutex;
    // The file's bytes as last read or written here: a change on disk by anyone else differs.
    QByteArray m_loadedContent;
    // Why the file on disk could not be read; empty when it could. Writes are refused meanwhile.
    QString m_unreadable;
    std::unique_ptr<platform::ValueProtector> m_protector;
};
