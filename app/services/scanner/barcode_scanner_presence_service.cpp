/*
 * Measures the time between keystrokes, counts how many follow each other quickly, and records the
 * time once a run is long enough. All times come from the injected clock, so they compare only
 * with each other.
 */
#include "app/services/scanner/barcode_scanner_presence_service.h"

#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"

BarcodeScannerPresenceService& BarcodeScannerPresenceService::instance()
{
    static BarcodeScannerPresenceService service([] {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch());
    });
    return service;
}

BarcodeScannerPresenceService::BarcodeScannerPresenceService(Now now, QObject* parent)
    : QObject(parent), m_now(std::move(now))
{
}

QCoro::Task<> BarcodeScannerPresenceService::hydrate()
{
    if (m_hydrated)
        co_return;
    // Set before the first co_await, so a second call made while the read is pending returns at
    // once instead of reading again.
    m_hydrated = true;
    // What a stored manual mode should change is not settled; the value is read and left alone.
    co_await LocalStorage(StorageKeys::barcodeScannerManualMode).getData();
    m_richKeyboardMode = false;
}

void BarcodeScannerPresenceService::noteHardwareKeystroke()
{
    const std::chrono::microseconds now = m_now();
    // A gap of exactly 50 ms continues the run; a longer one restarts it at 1, since the late
    // keystroke is itself the first of a new run.
    if (!m_lastKeystroke || now - *m_lastKeystroke > kScannerKeystrokeGap)
        m_runLength = 1;
    else
        ++m_runLength;
    m_lastKeystroke = now;
    if (m_runLength >= kScannerRunLength)
        markScannerActivity();
}

void BarcodeScannerPresenceService::markScannerActivity()
{
    m_lastScannerActivity = m_now();
}
