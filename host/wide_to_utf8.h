#pragma once

#include <string>

// Converts NUL-terminated UTF-16 text to UTF-8. No text, the empty text, and text that is not
// valid UTF-16 (an unpaired surrogate) all give the empty text. Written over char16_t so that
// it is the same on every system; on Windows, wchar_t text is UTF-16 and is passed as is.
std::string WideToUtf8(const char16_t* text);
