#pragma once

#include <QMetaObject>

#include <functional>

class QWidget;

// Ties a screen to the scanner presence service for the screen's life: each change the service
// announces asks the screen to rebuild (its text fields follow the keyboard mode), as long as the
// screen exists. A screen holds one as a member; its own listener goes with it.
class RichKeyboardAwareMixin {
public:
    RichKeyboardAwareMixin(QWidget* screen, std::function<void()> rebuild);
    ~RichKeyboardAwareMixin();
    RichKeyboardAwareMixin(const RichKeyboardAwareMixin&) = delete;
    RichKeyboardAwareMixin& operator=(const RichKeyboardAwareMixin&) = delete;

private:
    QMetaObject::Connection m_listener;
};
