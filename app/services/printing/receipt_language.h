#pragma once

#include <QString>

// The language a receipt is printed in.
enum class ReceiptLanguage { french, english };

// French when the active texts are the French ones, English otherwise.
ReceiptLanguage activeReceiptLanguage();

