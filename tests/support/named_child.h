#pragma once

#include <QList>
#include <QObject>
#include <QString>

// The descendant of parent of type T with that object name; nullptr when there is none (or no
// parent). Its parameters are the widest, so that a file's own finder of a narrower kind is
// always the one chosen where both are seen.
template <typename T>
T* child(const QObject* parent, const QString& name)
{
    return parent ? parent->findChild<T*>(name) : nullptr;
}

// The descendant of parent of type T, with that object name when one is given, that is on
// screen; nullptr when none is. A closed dialog may still wait, hidden, for its deletion while
// another of its kind is open.
template <typename T>
T* shownChild(QObject* parent, const QString& name = {})
{
    if (!parent)
        return nullptr;
    for (T* one : parent->findChildren<T*>(name)) {
        if (one->isVisible())
            return one;
    }
    return nullptr;
}

// The descendant of that type and name on screen, else a hidden one (nullptr when none).
template <typename T>
T* shownChildFirst(QObject* parent, const char* name)
{
    const QString objectName = QString::fromLatin1(name);
    T* onScreen = shownChild<T>(parent, objectName);
    return onScreen ? onScreen : child<T>(parent, objectName);
}
