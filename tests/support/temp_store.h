#pragma once

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A fixture whose process-wide preference store and local cache store live in a fresh
// temporary folder.
class TempStoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Opens new store instances on the same folder, as a restart of the program would.
    void reopenStore();
    QString storeDir() const { return m_dir.path(); }
    // The store's file, once every change made so far is written.
    QString storeFile() const;

private:
    QTemporaryDir m_dir;
};
