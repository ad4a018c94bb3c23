#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QWidget;

// Where a keyboard-wedge scan goes. A scanner in keyboard mode types its code as keystrokes a
// few milliseconds apart and ends it with Enter (or Tab); left alone, whatever has the focus
// takes them: a scan made while the payment dialog is open types its digits into the amount
// field, and its Enter presses a button. A scan goes to a destination that takes scans now (the
// selling screen with nothing over it puts the product in the cart) or nowhere.
//
// The router watches the key presses of its root view's window and tells a scan from typing by
// the keystrokes' own times, as the window system stamped them (a busy moment of the program
// does not bunch them up), and by its end: a scanner types its code in one burst, each key within
// kKeystrokeGap of the one before, and ends it with its suffix (Enter or Tab). A person, even a
// fast typist or a password manager's auto-type (35–40 ms a key), is slower than that. Until a
// burst is known a key is held back, for at most twice kKeystrokeGap after the last one, then
// handed to its control as typed: a burst of at least kScanRunLength keys ended by the suffix is
// a scan, and neither its keys nor its suffix reach a control; anything else (a slower key, a
// pause, a burst without its suffix, a shorter one) reaches the focused control in its order, so
// typing loses nothing. Keys without a time (made by a program), repeated keys and a Space that
// would open a code are never held back. A field made for codes (a ticket's code, a product's
// reference, the customer search that takes a loyalty card: markScanField) takes the scanner's
// keys as they come.
//
// A reader of its own that takes the keys before the router sees them (the selling screen's,
// while the focus is on the screen) keeps doing so: the router only sees the keys it leaves.
class WedgeScanRouter : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kKeystrokeGap{15};
    static constexpr int kScanRunLength = 4;

    using Accepts = std::function<bool()>;
    using Take = std::function<void(const QString& code)>;

    // Watches the key presses of root's window, for as long as root lives.
    explicit WedgeScanRouter(QWidget* root);
    ~WedgeScanRouter() override;

    // A destination of scans, for as long as owner lives: the first one that accepts when a
    // scan ends takes it. Process-wide, whichever router sees the scan.
    static void addDestination(QObject* owner, Accepts accepts, Take take);
    // Lets field take a scanner's keys as they come (it is made for codes).
    static void markScanField(QWidget* field);
    static bool isScanField(const QWidget* widget);

    // The character a key adds to a code, empty for a key outside the map: digits, letters (as
    // capitals), "-", ".", "/" and space.
    static QString scanCharacter(int key, Qt::KeyboardModifiers modifiers);

    // Whether keys are being held back.
    bool isBusy() const { return !m_held.empty(); }

signals:
    // A scan that nothing took: it went nowhere.
    void scanDropped(const QString& code);
    // A scan handed to a destination.
    void scanRouted(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Held {
        QPointer<QWidget> target;
        std::unique_ptr<QKeyEvent> event;
    };

    bool onKey(QWidget* target, QKeyEvent* key);
    void startHolding(QWidget* target, QKeyEvent* key, const QString& character);
    // Gives the held keys to their controls, in order, and forgets them.
    void release();
    // Hands the held burst, a scan, to the first destination that takes it.
    void finishScan();

    QPointer<QWidget> m_root;
    std::vector<Held> m_held;
    QString m_code;
    quint64 m_lastTime = 0;
    QTimer m_holdTimer; // held keys go to their controls when it fires
    bool m_releasing = false;
};
