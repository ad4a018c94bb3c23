/*
 * Feeds keystrokes at chosen times to the scanner presence service and checks which of them count
 * as scanner activity. A run goes on while each gap is at most 50 ms, and it counts from its fifth
 * key on. The last test loads the stored keyboard mode from a temporary store and checks that it
 * ends up off without a signal.
 */
#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/services/scanner/barcode_scanner_presence_service.h"
#include "support/temp_store.h"

#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;

namespace {

// A service on a time source the test sets by hand.
struct PresenceFixture {
    std::chrono::microseconds now{1000000};
    // The clock reads this fixture's own field through a captured pointer, so a copied fixture
    // would still follow the time of the first.
    BarcodeScannerPresenceService service{[this] { return now; }};

    // One keystroke `gap` after the previous one; the time of the last scanner activity after it.
    std::optional<std::chrono::microseconds> keystroke(std::chrono::microseconds gap)
    {
        now += gap;
        service.noteHardwareKeystroke();
        return service.lastScannerActivity();
    }
};

} // namespace

TEST(BarcodeScannerPresenceServiceTest, FromTheFifthQuickKeystrokeOfARunEachMarksTheScanner)
{
    // The first gap has no key before it. In the third case the 60 ms pause makes the third key
    // the first of a new run, which ends at three keys and marks nothing. 50 ms still belongs to a
    // run, 51 ms does not.
    const struct {
        const char* name;
        std::vector<std::chrono::microseconds> gaps;
        std::vector<bool> marks; // whether each keystroke marked scanner activity
    } cases[] = {
        {"20 ms apart", {0us, 20ms, 20ms, 20ms, 20ms, 20ms}, {false, false, false, false, true, true}},
        {"exactly 50 ms apart", {0us, 50ms, 50ms, 50ms, 50ms}, {false, false, false, false, true}},
        {"a pause of 60 ms restarts the run", {0us, 20ms, 60ms, 20ms, 20ms}, {false, false, false, false, false}},
        {"typing by hand", {0us, 51ms, 120ms, 80ms, 200ms, 51ms}, {false, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        PresenceFixture fixture;
        for (size_t i = 0; i < c.gaps.size(); ++i) {
            const auto before = fixture.service.lastScannerActivity();
            const auto after = fixture.keystroke(c.gaps[i]);
            // A mark shows as a changed time, which works because the clock moves on before each
            // of the later keys.
            EXPECT_EQ(after != before, c.marks[i]) << c.name << ", keystroke " << i + 1;
            if (c.marks[i]) {
                EXPECT_EQ(after, fixture.now) << c.name;
            }
        }
        EXPECT_FALSE(fixture.service.isRichKeyboardMode()) << c.name;
    }
}

class BarcodeScannerHydrationTest : public TempStoreTest {};

TEST_F(BarcodeScannerHydrationTest, HydrationTurnsTheKeyboardModeOffAndTellsNoListener)
{
    // The stored mode is on, so the off state below is the work of the hydration and not just the
    // default.
    QCoro::waitFor(LocalStorage(StorageKeys::barcodeScannerManualMode).setData(true));
    PresenceFixture fixture;
    int notices = 0;
    QObject::connect(&fixture.service, &BarcodeScannerPresenceService::changed, [&] { ++notices; });
    EXPECT_FALSE(fixture.service.isHydrated());
    QCoro::waitFor(fixture.service.hydrate());
    // A second call must change nothing and stay as quiet as the first.
    QCoro::waitFor(fixture.service.hydrate());
    EXPECT_TRUE(fixture.service.isHydrated());
    EXPECT_FALSE(fixture.service.isRichKeyboardMode());
    EXPECT_EQ(notices, 0);
}
