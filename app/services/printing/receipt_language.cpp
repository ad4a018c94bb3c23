/*
 * Derives the receipt language from the active texts, afresh at each call.
 */
#include "app/services/printing/receipt_language.h"

#include "app/config/app_localizations.h"

ReceiptLanguage activeReceiptLanguage()
{
    return AppLocalizations::of().isFrench() ? ReceiptLanguage::french : ReceiptLanguage::english;
}
