// Linux: libsodium secretbox (XSalsa20-Poly1305) with a random per-user key kept in a file
// of mode 0600 beside the preference store. Sealed form: nonce followed by the box.
#include "platform/value_protector.h"

#include "platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <sodium.h>

namespace platform {
namespace {

const char* const kKeyFileName = "store.key";

// Owner-only, whatever mode the file was found or made with.
void keepOwnerOnly(const QString& path)
{
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (QFile::permissions(path) != ownerOnly && !QFile::setPermissions(path, ownerOnly))
        qWarning("Value protection key file: its access could not be limited to its owner");
}

// A key file whose content is not a key is kept beside under a name of its own.
void setAsideDamagedKey(const QString& path)
{
    const QString stem = path + QStringLiteral(".damaged");
    QString aside = stem;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stem + QLatin1Char('-') + QString::number(n);
    if (QFile::rename(path, aside))
        qWarning("Value protection key file has a wrong size; it was set aside and a new key is made");
}

// The key from the key file, or a fresh random key written to a new key file. Nothing when the
// file exists but cannot be read (a new key would make the values sealed with the old one
// unreadable for good) or when a new key cannot be written completely.
std::optional<QByteArray> loadOrCreateKey(const QString& directory)
{
    makePrivateFolder(directory);
    const QString path = QDir(directory).filePath(QString::fromLatin1(kKeyFileName));
    if (QFileInfo::exists(path)) {
        QFile existing(path);
        if (!existing.open(QIODevice::ReadOnly)) {
            qWarning("Value protection key file cannot be read (%s); it is kept and protected values "
                     "are refused",
                     qUtf8Printable(existing.errorString()));
            return std::nullopt;
        }
        const QByteArray key = existing.read(qint64(crypto_secretbox_KEYBYTES) + 1);
        if (existing.error() != QFileDevice::NoError) {
            qWarning("Value protection key file cannot be read (%s); it is kept and protected values "
                     "are refused",
                     qUtf8Printable(existing.errorString()));
            return std::nullopt;
        }
        existing.close();
        if (key.size() == qsizetype(crypto_secretbox_KEYBYTES)) {
            keepOwnerOnly(path);
            return key;
        }
        setAsideDamagedKey(path);
        if (QFileInfo::exists(path))
            return std::nullopt;
    }
    QByteArray key(int(crypto_secretbox_KEYBYTES), Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning("Value protection key file could not be created (%s)", qUtf8Printable(file.errorString()));
        return std::nullopt;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(key) != key.size() || !file.flush()) {
        qWarning("Value protection key file could not be written (%s)", qUtf8Printable(file.errorString()));
        file.cancelWriting();
        return std::nullopt;
    }
    if (!file.commit()) {
        qWarning("Value protection key file could not be written (%s)", qUtf8Printable(file.errorString()));
        return std::nullopt;
    }
    keepOwnerOnly(path);
    return key;
}

// The key is read (or made) at the first use, and again at each use until that succeeds.
class SodiumValueProtector final : public ValueProtector {
public:
    explicit SodiumValueProtector(QString directory) : m_directory(std::move(directory)) { haveKey(); }

    QByteArray protect(const QByteArray& plain) override
    {
        if (!haveKey())
            return {};
        QByteArray sealed(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(), Qt::Uninitialized);
        auto* out = reinterpret_cast<unsigned char*>(sealed.data());
        randombytes_buf(out, crypto_secretbox_NONCEBYTES);
        crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES,
                              reinterpret_cast<const unsigned char*>(plain.constData()), quint64(plain.size()),
                              out, keyBytes());
        return sealed;
    }

    std::optional<QByteArray> unprotect(const QByteArray& sealed) override
    {
        const auto minimum = qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
        if (sealed.size() < minimum || !haveKey())
            return std::nullopt;
        const auto* in = reinterpret_cast<const unsigned char*>(sealed.constData());
        QByteArray plain(sealed.size() - minimum, Qt::Uninitialized);
        if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                       in + crypto_secretbox_NONCEBYTES,
                                       quint64(sealed.size()) - crypto_secretbox_NONCEBYTES,
                                       in, keyBytes()) != 0)
            return std::nullopt;
        return plain;
    }

private:
    bool haveKey()
    {
        if (!m_key)
            m_key = loadOrCreateKey(m_directory);
        return m_key.has_value();
    }
    const unsigned char* keyBytes() const { return reinterpret_cast<const unsigned char*>(m_key->constData()); }

    QString m_directory;
    std::optional<QByteArray> m_key;
};

} // namespace

std::unique_ptr<ValueProtector> createValueProtector(const QString& keyDirectory)
{
    if (sodium_init() < 0)
        qFatal("libsodium could not be initialised");
    return std::make_unique<SodiumValueProtector>(keyDirectory);
}

} // namespace platform
