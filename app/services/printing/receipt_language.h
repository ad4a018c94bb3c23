#pragma once

#include <QString>

// The language a receipt is printed in.
enum class ReceiptLanguage { french, english };

// French when the active texts are the French ones, English otherwise.
ReceiptLanguage activeReceiptLanguage();

// The French or the English phrasing (both UTF-8).
inline QString receiptText(ReceiptLanguage language, const char* french, const char* english)
{
    return QString::fromUtf8(language == ReceiptLanguage::french ? french : english);
}
