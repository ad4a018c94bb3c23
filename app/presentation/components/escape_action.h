#pragma once

#include "app/presentation/navigation/navigator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <functional>

// Lets Escape do what a page's or a panel's own leave button does (the back arrow of a payment
// page, "Stop waiting" of a payment still awaited). While the owner is on screen and no dialog or
// sheet takes the keys above it, Escape pressed anywhere in its window runs the action, when
// `applies` allows it now, and goes no further. It lives as long as its owner.
class EscapeAction : public QObject {
public:
    EscapeAction(QWidget* owner, std::function<void()> action, std::function<bool()> applies = {})
        : QObject(owner)
        , m_owner(owner)
        , m_action(std::move(action))
        , m_applies(std::move(applies))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        const auto* target = qobject_cast<QWidget*>(watched);
        if (!target || !m_owner->isVisible() || target->window() != m_owner->window())
            return false;
        const Navigator* navigator = Navigator::of(m_owner);
        if (navigator && navigator->isModalOnTop())
            return false; // the dialog or sheet on top answers its own Escape
        if (m_applies && !m_applies())
            return false;
        m_action();
        return true;
    }

private:
    QWidget* m_owner;
    std::function<void()> m_action;
    std::function<bool()> m_applies;
};
