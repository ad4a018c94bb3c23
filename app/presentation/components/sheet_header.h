#pragma once

#include <QIcon>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

// The header row of a picker sheet or dialog: an icon, a bold title (titleName, at most two
// lines) and a close button (closeName) that calls onClose.
QWidget* sheetHeader(const QIcon& icon, const QString& titleName, const QString& title, int titleSize,
                     const QString& closeName, std::function<void()> onClose);
