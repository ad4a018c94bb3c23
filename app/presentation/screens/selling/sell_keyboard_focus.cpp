/*
 * Moves the keyboard focus back to the selling screen when nothing covers it and nobody is typing
 * in it. install() attaches a follower that reacts to the screen's Show events and to route
 * changes of the navigator around it; both end in rest(), which checks the situation on a later
 * event-loop turn.
 */
#include "app/presentation/screens/selling/sell_keyboard_focus.h"

#include "app/presentation/components/text_input.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/selling/sell_products_screen.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace SellKeyboardFocus {

namespace {

bool coveredOrTyping(const SellProductsScreen& screen)
{
    if (!screen.isVisible())
        return true;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return true;
    if (const Navigator* navigator = Navigator::of(&screen)) {
        const QWidget* page = navigator->currentPage();
        // isAncestorOf() is false for the widget itself, so a screen that is the page needs its
        // own comparison. A navigator without a current page counts as covered.
        if (navigator->isModalOnTop() || !page || !(page == &screen || page->isAncestorOf(&screen)))
            return true;
    }
    const QWidget* focused = QApplication::focusWidget();
    return focused && isTextInput(focused) && screen.isAncestorOf(focused);
}

// Rests the focus when the screen is shown and whenever the navigator's routes change.
class FocusFollower : public QObject {
public:
    explicit FocusFollower(SellProductsScreen& screen) : QObject(&screen), m_screen(&screen)
    {
        screen.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_screen && event->type() == QEvent::Show) {
            // Looked up at each showing, since the screen may have had no navigator before or may
            // now sit under another one.
            followNavigator();
            rest(*m_screen);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void followNavigator()
    {
        Navigator* navigator = Navigator::of(m_screen);
        if (!navigator || navigator == m_navigator)
            return;
        // Dropped first, so that route changes of the former navigator no longer move the focus.
        if (m_navigator)
            disconnect(m_navigator, nullptr, this, nullptr);
        m_navigator = navigator;
        connect(navigator, &Navigator::routesChanged, this, [this] {
            if (m_screen)
                rest(*m_screen);
        });
    }

    QPointer<SellProductsScreen> m_screen;
    QPointer<Navigator> m_navigator;
};

} // namespace

void install(SellProductsScreen& screen)
{
    screen.setFocusPolicy(Qt::ClickFocus);
    new FocusFollower(screen);
}

void rest(SellProductsScreen& screen)
{
    // The checks run when the timer fires, not when rest() is called, so they see the focus as it
    // is then. With the screen as context, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, &screen, [guard = QPointer<SellProductsScreen>(&screen)] {
        if (guard && !coveredOrTyping(*guard) && QApplication::focusWidget() != guard)
            guard->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace SellKeyboardFocus
