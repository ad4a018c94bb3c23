#pragma once

#include "platform/share_sheet.h"

#include <QString>

class QWidget;

// Hands files or a text to the system's share facility. Where the system has nothing to open
// them with, the merchant is told over context where the files were written (their folder), or
// that the text is on the clipboard, so that a share never ends in silence.
void shareAndTell(QWidget* context, const platform::ShareRequest& request);

// What the merchant reads when the system could not show a share: the folder of the files, or
// the clipboard for a text alone.
QString shareFallbackText(const platform::ShareRequest& request);
