#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

class Clock;
class QKeyEvent;
class QWidget;

// The keyboard-wedge reader of the selling screen: a scanner in keyboard mode types its code as
// a fast burst of keys. Watching the application's key presses, it collects the characters of
// mapped keys (digits of the main row and the keypad, letters as capitals, "-", ".", "/", space),
// ends the code at Enter, keypad Enter or Tab, or 140 ms after the last mapped key, and hands a
// code of at least 4 characters on. Keys are read, and keystrokes reported to the scanner
// presence service, only while the screen takes scans (it is the visible tab of the top page with
// no dialog, sheet, popup or panel of its own over it, and its window is active) and the focus
// is not in a text input: a password typed under another tab is never read. A scan made while
// the focus is in a text input of the screen comes through the application's scan router
// (WedgeScanRouter), which hands it here while the screen takes scans. The keys it reads are its own: a mapped key, and an end
// key that ends a burst, never reach the focused control, so that a scan presses no button (a
// lone Enter or Tab, or a Space that would open a code, still goes on, for the keyboard's own use).
class SellBarcodeInput : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kIdle{140};
    using Handoff = std::function<void(const QString& code)>;

    // Reads for screen (which owns it); codes go to handoff; the idle wait runs on clock.
    SellBarcodeInput(QWidget* screen, Clock& clock, Handoff handoff);
    ~SellBarcodeInput() override;

    // The character a key adds to a code, empty for a key outside the map.
    static QString _scanKeyMap(int key, Qt::KeyboardModifiers modifiers);
    // At least 4 characters once trimmed, of letters, digits, "-", ".", "/" and spaces only.
    static bool _isLikelyBarcode(const QString& text);
    // Whether a scan made now goes to this screen's cart (see above).
    bool acceptsScan() const;
    // Whether keys are read now: a scan is accepted and the focus is not in a text input.
    bool isReading() const;
    // A panel over the screen that takes no scan (its objectName does not matter): any visible
    // direct child of the screen marked so.
    static void markCover(QWidget* panel);

    void _flushBarcodeBuffer();
    const QString& buffer() const { return m_buffer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the key was read and is taken from its control.
    bool _handleHardwareKey(QObject* watched, QKeyEvent* event);
    bool _onBarcodeKey(QKeyEvent* event);
    void _noteBarcodeKeystroke();
    static QCoro::Task<> idleWait(QPointer<SellBarcodeInput> self, quint64 burst);

    QPointer<QWidget> m_screen;
    Clock& m_clock;
    Handoff m_handoff;
    QString m_buffer;
    quint64 m_burst = 0; // the idle wait of this burst flushes; earlier ones find it changed
};
