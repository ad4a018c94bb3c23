#pragma once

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

// A number of consumptions as the shared amount reader reads it: a whole number above 0, never
// too long, blanks around it ignored.
std::optional<qint64> readConsumptions(const QString& text);
// A price as the shared amount reader reads it: blanks around it ignored, a comma read as the
// decimal point, 0 or more, never too long, no exponent.
std::optional<double> readPrice(const QString& text);
// The shortest text that reads back as value: 2500.5 gives "2500.5", 5000 gives "5000".
QString exactPrice(double value);
// A price rounded to a whole number (halves away from zero), plain digits.
QString roundedPrice(double value);

// A search line named objectName: a search symbol in front, no frame, the hint given.
QLineEdit* searchLine(const QString& objectName, const QString& hint);
// The red line under an input that shows "Donnée invalide" / "Invalid data" while its text does
// not read; it keeps its room while empty.
QLabel* invalidDataLine(const QString& objectName);
void showInvalidData(QLabel* line, bool invalid);
// A caption over input, and below it the widget given (an invalid-data line).
QWidget* captioned(const QString& caption, QWidget* input, QWidget* below = nullptr);

// The symbols these screens draw that the shared sets lack, on a 24-unit grid.
enum class Symbol { plus, bin, calendarEdit };
void paintSymbol(QPainter& painter, Symbol symbol, const QRectF& box, const QColor& color);
QIcon symbolIcon(Symbol symbol, const QColor& color, int side);

} // namespace ServicePackageInputs
