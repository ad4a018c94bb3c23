// A helper program for the shared product list tests: it ends the way the application does
// (the application object goes, then the process-wide values) while the process-wide catalogue
// holds a list large enough to be freed on the work pool while the application runs.
//
//   catalogue_exit_child <products>
#include "app/presentation/state/pos_catalogue.h"
#include "app/utils/globals.h"
#include "app/utils/work_pool.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    {
        QCoreApplication application(argc, argv);
        const int count = argc > 1 ? std::atoi(argv[1]) : 0;
        std::vector<ProductModel> products(size_t(std::max(count, 0)));
        for (int i = 0; i < count; ++i)
            products[size_t(i)].productId = QStringLiteral("P-%1").arg(i);
        PosCatalogue::instance().putNow(makeProductList(std::move(products)));
        workPool().start([] {}); // the pool has started, as in the application
        workPool().waitForDone();
    }
    return 0; // the catalogue is let go with the process-wide values
}
