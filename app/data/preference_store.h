#pragma once

#include "platform/value_protector.h"

#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

// The per-user preference file behind LocalStorage: one JSON object, key -> value, in the
// application's config folder. Every change rewrites the file atomically (write to a temporary
// file, sync, rename), so a crash at any moment leaves either the old or the new file.
// Values keep their exact kind: boolean, integer, real, text or list of texts. The values of
// "credentials" and "authData" are stored protected for the current OS user.
class PreferenceStore {
public:
    // The process-wide store, opened on first use in the application's config folder.
    static PreferenceStore& instance();
    // Replaces the process-wide store by one kept in `directory` (tests, portable installs).
    static void openAt(const QString& directory);

    explicit PreferenceStore(const QString& directory);

    QString filePath() const { return m_filePath; }

    // Absent when the key was never written, or when a protected value cannot be read back.
    std::optional<QVariant> value(const QString& key);
    // Throws std::runtime_error (message without the value) when the value cannot be stored.
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    static bool isProtectedKey(const QString& key);
    // The value as the store gives it back (integers as qlonglong, a list of texts as a
    // QStringList); throws std::invalid_argument for a kind it cannot hold.
    static QVariant storedForm(const QVariant& value);

private:
    void load();
    void save();

    QString m_directory;
    QString m_filePath;
    nlohmann::ordered_json m_values;
    std::unique_ptr<platform::ValueProtector> m_protector;
};
