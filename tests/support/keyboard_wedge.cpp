/*
 * Sends made-up key presses and releases straight to the focused widget. Nothing waits: the gaps
 * exist only in the events' timestamps, which come from one clock shared by all calls, so code
 * under test must judge speed by those stamps.
 */
#include "support/keyboard_wedge.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace KeyboardWedge {

namespace {

quint64 now = 1000000;

void press(int key, const QString& text, int gapMs)
{
    // The clock moves on even when no widget takes the key.
    now += quint64(gapMs);
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (!target)
        return;
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    down.setTimestamp(now);
    QApplication::sendEvent(target, &down);
    // The release goes where the focus is now (a press may have moved it).
    target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (!target)
        return;
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    // The release is stamped 2 ms later without moving the clock, so gaps count from press to
    // press.
    up.setTimestamp(now + 2);
    QApplication::sendEvent(target, &up);
}

int keyOf(QChar c)
{
    if (c.isDigit())
        return Qt::Key_0 + c.digitValue();
    // Counts from A whatever the case: both 'c' and 'C' give Key_A + 2, which is Key_C.
    if (c.isLetter())
        return Qt::Key_A + (c.toUpper().unicode() - 'A');
    return c.unicode();
}

} // namespace

void scan(const QString& code, int gapMs)
{
    for (const QChar c : code)
        press(keyOf(c), QString(c), gapMs);
    press(Qt::Key_Return, QStringLiteral("\r"), gapMs);
}

void type(const QString& text, int gapMs)
{
    for (const QChar c : text)
        press(keyOf(c), QString(c), gapMs);
}

void enter(int gapMs)
{
    press(Qt::Key_Return, QStringLiteral("\r"), gapMs);
}

} // namespace KeyboardWedge
