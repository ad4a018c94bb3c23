// Linux: libsodium secretbox (XSalsa20-Poly1305) with a random per-user key kept in a file
// of mode 0600 beside the preference store. Sealed form: nonce followed by the box.
#include "platform/value_protector.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

#include <sodium.h>

namespace platform {
namespace {

const char* const kKeyFileName = "store.key";

class SodiumValueProtector final : public ValueProtector {
public:
    explicit SodiumValueProtector(QByteArray key) : m_key(std::move(key)) {}

    QByteArray protect(const QByteArray& plain) override
    {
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
        if (sealed.size() < minimum)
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
    const unsigned char* keyBytes() const { return reinterpret_cast<const unsigned char*>(m_key.constData()); }
    QByteArray m_key;
};

// Reads the key file, or creates it with a fresh random key. The file is readable by its owner only.
QByteArray loadOrCreateKey(const QString& directory)
{
    QDir().mkpath(directory);
    const QString path = QDir(directory).filePath(QString::fromLatin1(kKeyFileName));
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        const QByteArray key = existing.readAll();
        if (key.size() == qsizetype(crypto_secretbox_KEYBYTES))
            return key;
        qWarning("Value protection key file has a wrong size; a new key is made");
    }
    QByteArray key(int(crypto_secretbox_KEYBYTES), Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(key);
        if (!file.commit())
            qWarning("Value protection key file could not be written");
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return key;
}

} // namespace

std::unique_ptr<ValueProtector> createValueProtector(const QString& keyDirectory)
{
    if (sodium_init() < 0)
        qFatal("libsodium could not be initialised");
    return std::make_unique<SodiumValueProtector>(loadOrCreateKey(keyDirectory));
}

} // namespace platform
