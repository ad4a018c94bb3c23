#pragma once

#include "app/utils/typed_amount.h"

#include <QString>

#include <optional>

class QColor;
class QIcon;
class QLabel;
class QLineEdit;
class QPainter;
class QRectF;
class QToolButton;
class QWidget;

// Reading and writing the numbers of the service-package screens, and the small input pieces
// they share.
namespace ServicePackageInputs {

// How a number of consumptions is read: a whole number above 0.
inline constexpr TypedAmount::Rules kConsumptionRules{.negativeAllowed = false, .zeroAllowed = false, .decimalsAllowed = false,
                                                      .money = false};
// A number of consumptions as the shared amount reader reads it under those rules.
std::optional<qint64> readConsumptions(const QString& text);
// A price as the shared amount reader reads money: whole francs, 0 or more, never too long.
std::optional<double> readPrice(const QString& text);

// A search line named objectName: a search symbol in front, no frame, the hint given.
QLineEdit* searchLine(const QString& objectName, const QString& hint);
// The red line under an input that says why its text is refused while it is; it keeps its room
// while empty.
QLabel* invalidDataLine(const QString& objectName);
// Shows the refusal of text under rules on line, or clears it when the text reads.
void showRefusal(QLabel* line, const QString& text, TypedAmount::Rules rules);
// A caption over input, and below it the widget given (an invalid-data line).
QWidget* captioned(const QString& caption, QWidget* input, QWidget* below = nullptr);

// The symbols these screens draw that the shared sets lack, on a 24-unit grid.
enum class Symbol { plus, bin, calendarEdit };
void paintSymbol(QPainter& painter, Symbol symbol, const QRectF& box, const QColor& color);
QIcon symbolIcon(Symbol symbol, const QColor& color, int side);

} // namespace ServicePackageInputs
