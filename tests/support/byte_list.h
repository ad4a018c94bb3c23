#pragma once

#include <QByteArray>

#include <initializer_list>

// Bytes written as numbers: bytes({0x1B, 0x40}).
inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int value : values)
        out += char(value);
    return out;
}
