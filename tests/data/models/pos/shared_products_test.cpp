#include "app/data/models/pos/shared_products.h"

#include <QProcess>

#include <gtest/gtest.h>

// A process that ends while the process-wide catalogue holds a large list ends: the list is
// freed at once once the application object is gone, where the pool it would be handed to
// is no longer there (the process hung in its exit).
TEST(SharedProductsTest, AProcessEndsWhileItsCatalogueHoldsManyProducts)
{
    for (const int products : {10, 5000}) {
        QProcess child;
        child.start(QStringLiteral(CATALOGUE_EXIT_CHILD), {QString::number(products)});
        ASSERT_TRUE(child.waitForStarted());
        const bool ended = child.waitForFinished(60000);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        ASSERT_TRUE(ended) << products << " products: the process did not end";
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << products << " products";
        EXPECT_EQ(child.exitCode(), 0) << products << " products";
    }
}
