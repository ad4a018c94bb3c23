/*
 * Keeps preferences in memory as one JSON object and mirrors them to a file that other processes
 * may also write. A change goes through update(), which takes the lock file, reloads the file,
 * edits a copy, saves it and then swaps it into memory. Reads are answered from memory without
 * touching the file. Protected keys take an extra step both ways: their JSON text is sealed and
 * base64-encoded on writing, then decoded, unsealed and parsed on reading. A non-empty
 * m_unreadable, set by load() or setAsideDamaged(), is what blocks writing.
 */
#include "app/data/preference_store.h"

#include "app/data/models/record.h"
#include "app/data/storage_keys.h"
#include "platform/private_folder.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

const char* const kFileName = "preferences.json";
// A protected value is kept as {"protected": "<base64 of the sealed JSON text of the value>"};
// plain values are never objects, so the two cannot be confused.
const char* const kProtectedTag = "protected";
// How long a write waits for another process's write of the same file.
constexpr int kLockWaitMs = 5000;

std::shared_ptr<PreferenceStore>& processStore()
{
    static std::shared_ptr<PreferenceStore> store;
    return store;
}

QString defaultDirectory()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return dir.isEmpty() ? QDir::homePath() + QStringLiteral("/.merchant") : dir;
}

// The stored JSON of a value, by the value's own kind: boolean, real, integer, text, list of texts.
rec::Json toStoredJson(const QVariant& value)
{
    // Null is refused because it would not survive the round trip: fromStoredJson() turns a JSON
    // null into an invalid QVariant.
    if (!value.isValid() || value.isNull())
        throw std::invalid_argument("the value is null");
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::QString:
        return rec::toStd(value.toString());
    case QMetaType::QStringList:
        return rec::json(value.toStringList());
    case QMetaType::QVariantList: {
        rec::Json list = rec::Json::array();
        for (const QVariant& item : value.toList()) {
            // Lists hold texts alone, since fromStoredJson() gives an array back as a QStringList
            // and another element kind would be lost.
            if (item.metaType().id() != QMetaType::QString)
                throw std::invalid_argument("a list element is not a text");
            list.push_back(rec::toStd(item.toString()));
        }
        return list;
    }
    default:
        throw std::invalid_argument(std::string("unsupported value kind ") + value.typeName());
    }
}

QVariant fromStoredJson(const rec::Json& stored)
{
    if (stored.is_boolean())
        return stored.get<bool>();
    // Must come before the is_number() test, which is true for reals as well: 2.5 would otherwise
    // be read as the integer 2.
    if (stored.is_number_float())
        return stored.get<double>();
    if (stored.is_number())
        return qlonglong(stored.get<qint64>());
    if (stored.is_string())
        return rec::fromStd(stored.get_ref<const std::string&>());
    if (stored.is_array()) {
        QStringList list;
        for (const rec::Json& item : stored)
            list << rec::displayText(item);
        return list;
    }
    // Reached for a null or an object, such as the sealed form of a protected value.
    return {};
}

// Why a write failed: the system's own reason (no space left, file too large) when it gave one,
// else what Qt says.
std::string failureReason(const QFileDevice& file, int systemError)
{
    // Callers set errno to 0 just before the file operation, so a value other than 0 here belongs
    // to that operation and not to an earlier call.
    if (systemError != 0)
        return std::strerror(systemError);
    return file.errorString().toStdString();
}

} // namespace

PreferenceStore& PreferenceStore::instance()
{
    // The reference does not keep the store alive. Code that may still be using it when openAt()
    // runs must hold the pointer from shared() instead.
    return *shared();
}

std::shared_ptr<PreferenceStore> PreferenceStore::shared()
{
    auto& store = processStore();
    if (!store)
        store = std::make_shared<PreferenceStore>(defaultDirectory());
    return store;
}

void PreferenceStore::openAt(const QString& directory)
{
    // The new store is fully built before the pointer is assigned, so the current one stays in
    // place if the constructor throws.
    processStore() = std::make_shared<PreferenceStore>(directory);
}

PreferenceStore::PreferenceStore(const QString& directory)
    : m_directory(directory)
    , m_filePath(QDir(directory).filePath(QString::fromLatin1(kFileName)))
    , m_values(rec::Json::object())
{
    // The folder comes first: the value protector is given the same directory, and the lock file
    // and temporary file are later created in it.
    platform::makePrivateFolder(directory);
    m_protector = platform::createValueProtector(directory);
    load();
}

bool PreferenceStore::isProtectedKey(const QString& key)
{
    // Matching is exact and case-sensitive. If a key is added here, a plain value already stored
    // under it reads as absent, because value() accepts nothing but the sealed form for protected
    // keys.
    return key == QLatin1String(StorageKeys::authData) || key == QLatin1String(StorageKeys::credentials);
}

void PreferenceStore::load()
{
    QFile file(m_filePath);
    // A missing file is a valid empty store. Clearing m_unreadable lets writes go ahead again,
    // even if an earlier file could not be read.
    if (!file.exists()) {
        replaceValues(rec::Json::object());
        m_loadedContent.clear();
        m_unreadable.clear();
        return;
    }
    QByteArray content;
    if (file.open(QIODevice::ReadOnly))
        content = file.readAll();
    // Covers both a failed open and a read that broke off midway, so partial content is never
    // parsed and mistaken for a damaged file.
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        // Logged on the change from readable to unreadable, not again on each load() while the
        // trouble lasts.
        if (m_unreadable.isEmpty())
            qWarning().noquote() << "GET DATA FROM STORAGE: cannot read" << m_filePath << file.errorString()
                                 << "; the file is kept and no value is written until it can be read";
        m_unreadable = file.errorString();
        replaceValues(rec::Json::object());
        m_loadedContent.clear();
        return;
    }
    file.close();
    // An empty file would equal the cleared m_loadedContent of a store that has loaded nothing, so
    // it is sent on to the parser instead of passing as unchanged.
    if (m_unreadable.isEmpty() && content == m_loadedContent && !content.isEmpty())
        return; // unchanged since it was last read or written here
    m_unreadable.clear();
    m_loadedContent.clear();
    try {
        rec::Json parsed = rec::parse(content);
        if (!parsed.is_object())
            throw rec::FormatError("the store is not a JSON object");
        replaceValues(std::move(parsed));
        m_loadedContent = content;
    } catch (const std::exception& error) {
        // m_loadedContent stays empty on this path, so the next load() does not take the shortcut
        // above and looks at the disk afresh.
        replaceValues(rec::Json::object());
        setAsideDamaged(QString::fromUtf8(error.what()));
    }
}

void PreferenceStore::replaceValues(rec::Json values)
{
    // Held for the swap alone; parsing and file writing happen outside it, so plainValue() and
    // keys() wait only briefly.
    std::lock_guard lock(m_valuesMutex);
    m_values = std::move(values);
}

void PreferenceStore::setAsideDamaged(const QString& reason)
{
    // Kept for inspection under a name of its own; defaults are used from then on.
    const QString stem = m_filePath + QStringLiteral(".damaged-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = stem;
    // Two damaged files within the same second get different names: the first ends in the time,
    // the next adds "-2", then "-3".
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stem + QLatin1Char('-') + QString::number(n);
    // With the damaged file still in place, setting m_unreadable makes update() refuse to write
    // over it. The next load() parses it again, so a repaired file is picked up.
    if (!QFile::rename(m_filePath, aside)) {
        m_unreadable = QStringLiteral("the damaged file could not be set aside");
        qWarning().noquote() << "GET DATA FROM STORAGE: the preference file is unreadable (" << reason
                             << ") and could not be set aside; it is kept in place and no value is written";
        return;
    }
    qWarning().noquote() << "GET DATA FROM STORAGE: the preference file is unreadable (" << reason
                         << "); it was kept as" << aside << "and defaults are used";
}

void PreferenceStore::update(const std::function<bool(rec::Json&)>& change)
{
    // Writers of other processes wait for each other; a lock left by a crashed process is taken over.
    QLockFile lock(m_filePath + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) {
        switch (lock.error()) {
        case QLockFile::LockFailedError:
            throw std::runtime_error("the preference file is being written by another process");
        case QLockFile::PermissionError:
            throw std::runtime_error("the preference folder is not writable: " + m_directory.toStdString());
        default:
            throw std::runtime_error("cannot write the preference file: its lock file cannot be made (is the disk full?)");
        }
    }
    // Must run under the lock: loading earlier would let another process write in between, and its
    // change would be overwritten by the save below.
    load(); // takes in what other processes wrote since

    if (!m_unreadable.isEmpty())
        throw std::runtime_error("the preference file cannot be read (" + m_unreadable.toStdString()
                                 + "); it is kept and not overwritten");
    // The change is made on a copy, so an exception from it or from save() leaves m_values as
    // load() left it.
    rec::Json next = m_values;
    if (!change(next))
        return;
    // Disk first, memory second: readers do not see the new value until the file has been
    // replaced. Recording the written bytes lets the next load() recognise this write and skip
    // parsing.
    m_loadedContent = save(next);
    replaceValues(std::move(next));
}

QByteArray PreferenceStore::save(const rec::Json& values)
{
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot open the preference file: " + file.errorString().toStdString());
    // Set before any content is written, so the values are not readable by other users even in the
    // temporary file.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The buffered bytes must reach the temporary file before it may replace the good one: a
    // failed flush inside commit() would go unreported and leave an empty or cut file in place.
    const QByteArray content = rec::dumpUtf8(values);
    errno = 0;
    if (file.write(content) != content.size() || !file.flush()) {
        // The reason is taken before cancelWriting(), which could change errno.
        const std::string why = failureReason(file, errno);
        file.cancelWriting();
        throw std::runtime_error("cannot write the preference file: " + why);
    }
    errno = 0;
    if (!file.commit())
        throw std::runtime_error("cannot write the preference file: " + failureReason(file, errno));
    return content;
}

std::optional<QVariant> PreferenceStore::plainValue(const QString& key) const
{
    // The lock covers the conversion too, because the iterator points into m_values and a swap
    // would invalidate it.
    std::lock_guard lock(m_valuesMutex);
    const auto it = m_values.find(rec::toStd(key));
    if (it == m_values.end())
        return std::nullopt;
    return fromStoredJson(*it);
}

QStringList PreferenceStore::keys() const
{
    std::lock_guard lock(m_valuesMutex);
    QStringList names;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        names << rec::fromStd(it.key());
    return names;
}

std::optional<QVariant> PreferenceStore::value(const QString& key)
{
    const auto it = m_values.find(rec::toStd(key));
    if (it == m_values.end())
        return std::nullopt;
    if (!isProtectedKey(key))
        return fromStoredJson(*it);
    const rec::Value sealedText = rec::at(*it, kProtectedTag);
    // A protected key holding anything but a sealed text counts as absent.
    if (!it->is_object() || sealedText.absent() || !sealedText.json->is_string())
        return std::nullopt; // never readable plain text for a protected key
    const QByteArray sealed = QByteArray::fromBase64(QByteArray::fromStdString(sealedText.json->get<std::string>()));
    const auto plain = m_protector->unprotect(sealed);
    if (!plain)
        return std::nullopt;
    try {
        // What was sealed is JSON text, so the kind survives: the text "12" was sealed with its
        // quotes and comes back as a text, not as the integer 12.
        return fromStoredJson(rec::parse(*plain));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void PreferenceStore::setValue(const QString& key, const QVariant& value)
{
    // Conversion and sealing come before update(), so a value that cannot be stored is refused
    // without taking the lock or touching the file.
    rec::Json stored = toStoredJson(value);
    if (isProtectedKey(key)) {
        const QByteArray sealed = m_protector->protect(rec::dumpUtf8(stored));
        if (sealed.isEmpty())
            throw std::runtime_error("the value could not be protected");
        stored = rec::Json::object({{kProtectedTag, sealed.toBase64().toStdString()}});
    }
    update([&](rec::Json& values) {
        values[rec::toStd(key)] = std::move(stored);
        return true;
    });
}

void PreferenceStore::remove(const QString& key)
{
    const std::string stdKey = rec::toStd(key);
    // erase() gives the number of entries removed, so for an absent key the change returns false
    // and the file is not rewritten.
    update([&](rec::Json& values) { return values.erase(stdKey) > 0; });
}

QVariant PreferenceStore::storedForm(const QVariant& value)
{
    // A round trip through JSON without touching the store: an unsigned 7 comes back as qlonglong
    // 7. PreferenceWriter::set() queues this form, so a pending value has the same kind as one
    // read from the store.
    return fromStoredJson(toStoredJson(value));
}
