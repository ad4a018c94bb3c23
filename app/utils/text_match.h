#pragma once

#include <QString>

#include <algorithm>
#include <initializer_list>

// Whether `text` contains any of the words (UTF-8), letter case as given.
inline bool containsAny(const QString& text, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(),
                       [&](const char* word) { return text.contains(QString::fromUtf8(word)); });
}
