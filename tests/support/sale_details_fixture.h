#pragma once

// The sale details screen opened as a page of a test window, against the local test backend,
// at a fixed "now" (16 December 2026, 15:30).

#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/sale_details/sale_details_screen.h"
#include "app/services/printing/landi_print_service.h"
#include "app/utils/globals.h"
#include "app/utils/now_source.h"
#include "app/utils/unawaited.h"
#include "support/app_root.h"
#include "support/backend_fixture.h"
#include "support/manual_clock.h"
#include "support/page_result.h"

#include <QTest>

class SaleDetailsTest : public BackendTest {
protected:
    static inline const QDateTime kNow{QDate(2026, 12, 16), QTime(15, 30)};

    void SetUp() override
    {
        BackendTest::SetUp();
        setNowSource([] { return kNow; });
        root = makeAppRoot(network);
    }
    void TearDown() override
    {
        root.reset();
        setNowSource({});
        SaleDetailsScreen::editPendingSale() = {};
        SaleDetailsScreen::terminalPrinter() = nullptr;
        SaleDetailsScreen::mobileMoneyPage() = m_defaultMobileMoneyPage;
        currentDeviceType = DeviceType::generic;
        currentDeviceInfo.reset();
        BackendTest::TearDown();
    }

    // Pushes the screen for sale; what it closes with lands in result.
    SaleDetailsScreen* open(const rec::Json& sale)
    {
        auto* screen = new SaleDetailsScreen(appOwners(), SaleHistoryModel::fromMap(sale), clock);
        result.reset();
        unawaited(awaitPageResult(&root->navigator(), screen, &result, m_resultOwner));
        QTest::qWait(20);
        return screen;
    }
    QString snackText() const
    {
        auto* bar = qobject_cast<SnackBarMessage*>(root->navigator().messages().current());
        return bar ? bar->text() : QString();
    }

    SimulatedNetwork network;
    std::unique_ptr<RootView> root;
    ManualClock clock;
    std::optional<QVariant> result;
    std::shared_ptr<const void> m_resultOwner = std::make_shared<int>(0); // results of pages closed later are dropped
    SaleDetailsScreen::MobileMoneyPage m_defaultMobileMoneyPage = SaleDetailsScreen::mobileMoneyPage();
};
