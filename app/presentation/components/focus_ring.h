#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

class QPainter;

// The keyboard-focus ring of the controls that paint themselves (tiles, chips, cards, raised
// buttons), matching the one the theme's style sheet gives push and tool buttons: 2 wide in the
// theme's text colour along the edge of shape, with a thin line of the page colour inside it so
// that it shows on any fill. Nothing is drawn while widget does not have the focus. A widget that
// calls it sets the property ownFocusRing=true, so that KeyboardFocusRing leaves it alone.
void paintFocusRing(QPainter& painter, const QWidget* widget, const QRectF& shape, qreal radius);

// The focus ring of every control that does not draw one itself: a ring 2 wide in the theme's
// focus colour, with a thin line of the page colour inside it, drawn just outside the control
// that has the keyboard focus (a layer of the root view, above its pages). It follows the control
// as it or a panel holding it moves, resizes or hides, and is not drawn when a mouse press gave
// the focus (a click shows where the pointer is already).
//
// Widgets that Tab does not reach (a dialog's content given the focus) get no ring; controls
// that draw their own ring are left alone: text fields (their border changes), push and
// tool buttons under the theme's style sheet alone (the sheet rings them), and any widget with
// the property ownFocusRing=true (the tiles, chips and cards that call paintFocusRing).
//
// The root view makes one for its window: KeyboardFocusRing ring(root);
class KeyboardFocusRing : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOutset = 3;

    // Watches the focus inside scope (the root view).
    explicit KeyboardFocusRing(QWidget* scope);

    // The control the ring is drawn around now; nullptr while none is.
    QWidget* target() const { return m_target; }
    // Whether the ring would be drawn around widget when it had the focus from the keyboard.
    static bool wantsRing(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(QWidget* widget);
    void place();

    QPointer<QWidget> m_scope;
    QPointer<QWidget> m_target;
    bool m_pointerFocus = false;
};
