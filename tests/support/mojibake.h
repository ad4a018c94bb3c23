#pragma once

#include <QString>

// The Latin-1 reading of a text's UTF-8 bytes: what a wrongly decoded reply carries
// ("Café" arrives as "CafÃ©").
inline QString latin1ReadingOfUtf8(const QString& text)
{
    return QString::fromLatin1(text.toUtf8());
}
