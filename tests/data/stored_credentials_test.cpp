/*
 * Checks that a login and password come back after the store is reopened, do not stand readable in
 * its file and are gone once removed, and that values of another shape read as no pair.
 */
#include "app/data/stored_credentials.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "support/temp_store.h"

#include <QFile>

#include <qcoro/qcorotask.h>

class StoredCredentialsTest : public TempStoreTest {};

TEST_F(StoredCredentialsTest, ThePairIsKeptSealedAndReadBack)
{
    QCoro::waitFor(StoredCredentials::write({QStringLiteral("awa"), QStringLiteral("pw-SECRET-7")}));
    QFile file(storeFile());
    // Must stop here on failure: nothing read would let both checks below pass.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    EXPECT_FALSE(onDisk.contains("pw-SECRET-7"));
    EXPECT_FALSE(onDisk.contains("awa"));

    reopenStore();
    const std::optional<CredentialPair> read = QCoro::waitFor(StoredCredentials::read());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->login, "awa");
    EXPECT_EQ(read->password, "pw-SECRET-7");

    QCoro::waitFor(StoredCredentials::remove());
    EXPECT_FALSE(QCoro::waitFor(StoredCredentials::read()));
}

TEST_F(StoredCredentialsTest, AnythingButAPairOfTwoTextsIsNoPair)
{
    // Neither one text, three texts, a single text with a space nor a number may be split or
    // padded into a pair.
    const QVariant values[] = {QStringList{"awa"}, QStringList{"awa", "pw", "extra"}, QStringLiteral("awa pw"), 7};
    for (const QVariant& value : values) {
        QCoro::waitFor(LocalStorage(StorageKeys::credentials).setData(value));
        EXPECT_FALSE(QCoro::waitFor(StoredCredentials::read())) << value.toString().toStdString();
    }
}
