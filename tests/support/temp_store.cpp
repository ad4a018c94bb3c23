/*
 * Opens both process-wide stores on the fixture's folder, waiting for pending writes before each
 * opening and before the file's path is given out.
 */
#include "support/temp_store.h"

#include "app/data/local_cache_store.h"
#include "app/data/local_storage.h"
#include "app/data/preference_store.h"

void TempStoreTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    // Lets writes still queued for the former stores finish first.
    LocalStorage::waitForPendingWrites();
    PreferenceStore::openAt(m_dir.path());
    LocalCacheStore::openAt(m_dir.path());
}

void TempStoreTest::reopenStore()
{
    LocalStorage::waitForPendingWrites();
    PreferenceStore::openAt(m_dir.path());
    LocalCacheStore::openAt(m_dir.path());
}

QString TempStoreTest::storeFile() const
{
    LocalStorage::waitForPendingWrites(); // the file as the changes made so far leave it
    return PreferenceStore::instance().filePath();
}
