#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

// Notices a keyboard-wedge barcode scanner by the rhythm of hardware keystrokes: a scanner types
// its code as a run of keystrokes that each follow the previous one within 50 ms. One instance
// for the process. Screens listen to changed() and read isRichKeyboardMode() when they build their
// text fields; nothing turns that mode on yet, so changed() is not emitted.
class BarcodeScannerPresenceService : public QObject {
    Q_OBJECT
public:
    using Now = std::function<std::chrono::microseconds()>;

    static BarcodeScannerPresenceService& instance();
    // A service on a time source of its own (tests); the instance uses a steady clock.
    explicit BarcodeScannerPresenceService(Now now, QObject* parent = nullptr);

    // The longest pause between two keystrokes of one scanner run.
    static constexpr std::chrono::microseconds kScannerKeystrokeGap{50000};
    // Keystrokes in a run from which on the run counts as a scanner.
    static constexpr int kScannerRunLength = 5;

    // Once per process (later calls return at once): reads the stored manual scanner mode, which
    // changes nothing yet, and turns the keyboard mode off. Tells no listener.
    QCoro::Task<> hydrate();
    // Counts one hardware keystroke; from the fifth quick one of a run on, each marks scanner activity.
    void noteHardwareKeystroke();
    // Records that a scanner (keyboard wedge or a terminal's built-in one) was just active.
    void markScannerActivity();

    bool isHydrated() const { return m_hydrated; }
    bool isRichKeyboardMode() const { return m_richKeyboardMode; }
    // When scanner activity was last recorded, on the service's time source.
    std::optional<std::chrono::microseconds> lastScannerActivity() const { return m_lastScannerActivity; }

signals:
    void changed();

private:
    Now m_now;
    bool m_hydrated = false;
    bool m_richKeyboardMode = false;
    std::optional<std::chrono::microseconds> m_lastKeystroke;
    int m_runLength = 0;
    std::optional<std::chrono::microseconds> m_lastScannerActivity;
};
