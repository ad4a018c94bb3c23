#include "support/temp_store.h"

#include "app/data/preference_store.h"

void TempStoreTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    PreferenceStore::openAt(m_dir.path());
}

void TempStoreTest::reopenStore()
{
    PreferenceStore::openAt(m_dir.path());
}

QString TempStoreTest::storeFile() const
{
    return PreferenceStore::instance().filePath();
}
