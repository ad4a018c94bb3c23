#pragma once

#include <QObject>
#include <QString>

// The descendant of parent of type T with that object name; nullptr when there is none (or no
// parent).
template <typename T>
T* child(QObject* parent, const char* name)
{
    return parent ? parent->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}
