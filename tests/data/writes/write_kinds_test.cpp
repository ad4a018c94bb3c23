#include "app/data/writes/write_kinds.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

// The table of the kinds of write, as the record of unsettled writes and the notices meet it.

// The names a kind is stored under are in the merchants' database files: a write left unsettled by
// an earlier version is found again by its name, so none may change or go.
TEST(WriteKindsTest, EveryStoredNameIsStillDeclaredOnce)
{
    const QStringList stored{
        "sale", "salePayment", "cashIn", "changeCredit", "ticketSale", "payout", "orderAction", "registerOpen",
        "registerClose", "registerDeposit", "registerWithdrawal", "stockSupply", "productCreation", "packageCreation",
        "customerCreation", "categoryCreation", "servicePackageCreation", "ticketCheckIn", "offlineSale",
        "financeOperation", "saleCancellation", "pendingSaleEdit", "productEdit", "terminalSwitch", "posSwitch",
        "productSwitch", "supplementSwitch", "servicePackageUse", "categoryUpdate", "customerUpdate", "packageUpdate",
        "servicePackageUpdate", "servicePackageDeletion", "unitCreation", "unitUpdate", "unitDeletion", "cardAffiliation",
    };
    for (const QString& name : stored) {
        const WriteKind* kind = WriteKinds::find(name);
        ASSERT_NE(kind, nullptr) << name.toStdString();
        EXPECT_EQ(kind->name, name);
    }
    QSet<QString> declared;
    for (const WriteKind& kind : WriteKinds::all())
    {
        EXPECT_FALSE(declared.contains(kind.name)) << kind.name.toStdString() << " is declared twice";
        declared.insert(kind.name);
    }
}

// A kind the merchant would read as "the operation", or one that only the merchant can settle,
// is a kind declared without its words or its look-up.
TEST(WriteKindsTest, EveryKindHasItsWordsAndItsLookUp)
{
    for (const WriteKind& kind : WriteKinds::all()) {
        EXPECT_FALSE(kind.french.isEmpty()) << kind.name.toStdString();
        EXPECT_FALSE(kind.english.isEmpty()) << kind.name.toStdString();
        EXPECT_TRUE(kind.lookUp) << kind.name.toStdString();
    }
}
