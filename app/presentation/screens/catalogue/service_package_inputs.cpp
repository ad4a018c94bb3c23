/*
 * Supplies the number reading and the small widgets shared by the service-package forms. Reading
 * goes through TypedAmount, so the readers here and the refusal shown under an input follow the
 * same rules when given the same ones. The widgets come back without a parent, and the caller
 * places them in a layout. Symbols are drawn by code on a 24-unit grid, so one drawing serves any
 * icon size.
 */
#include "app/presentation/screens/catalogue/service_package_inputs.h"

#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/pos_service_package_tile.h"
#include "app/presentation/screens/auth/auth_messages.h"
#include "app/utils/typed_amount.h"

#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QLocale>

#include <cmath>

namespace ServicePackageInputs {

std::optional<qint64> readConsumptions(const QString& text)
{
    const std::optional<double> value = TypedAmount::value(text, kConsumptionRules);
    if (!value)
        return std::nullopt;
    // Nothing is lost in the cast, since kConsumptionRules refuses decimals before this point.
    return static_cast<qint64>(*value);
}

std::optional<double> readPrice(const QString& text)
{
    return TypedAmount::value(text);
}

QLineEdit* searchLine(const QString& objectName, const QString& hint)
{
    auto* line = new QLineEdit;
    line->setObjectName(objectName);
    line->setFrame(false);
    line->setMinimumHeight(42);
    line->setPlaceholderText(hint);
    line->setStyleSheet(QStringLiteral("QLineEdit { border: none; border-radius: 21px; padding: 0 12px; font-size: 15px; }"));
    line->addAction(paintedIcon(PaintedIcon::search, PosServicePackageTile::kAccent, 20), QLineEdit::LeadingPosition);
    return line;
}

QLabel* invalidDataLine(const QString& objectName)
{
    auto* line = new QLabel;
    line->setObjectName(objectName);
    line->setStyleSheet(QStringLiteral("color: #E53935; font-size: 11px;"));
    // Room for one line is held from the start, so the widgets below do not jump when a message
    // appears.
    line->setMinimumHeight(line->fontMetrics().height());
    return line;
}

void showRefusal(QLabel* line, const QString& text, TypedAmount::Rules rules)
{
    // No refusal means the text reads, and the empty string then wipes an earlier message.
    line->setText(TypedAmount::refusal(text, rules).value_or(QString()));
}

QWidget* captioned(const QString& caption, QWidget* input, QWidget* below)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* label = new QLabel(caption);
    label->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600;"));
    column->addWidget(label);
    column->addWidget(input);
    if (below)
        column->addWidget(below);
    return box;
}

void paintSymbol(QPainter& p, Symbol symbol, const QRectF& box, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // One grid unit in pixels, taken from the width alone: a box 48 wide gives u = 2, so at(12, 5)
    // lies 24 right and 10 down from its corner. Pen widths are scaled too, so strokes keep their
    // proportion.
    const qreal u = box.width() / 24.0;
    const auto at = [&](qreal x, qreal y) { return QPointF(box.left() + x * u, box.top() + y * u); };
    switch (symbol) {
    case Symbol::plus:
        p.setPen(QPen(color, 2.4 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(at(12, 5), at(12, 19));
        p.drawLine(at(5, 12), at(19, 12));
        break;
    case Symbol::bin:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRect(QRectF(at(5, 4), at(19, 6)));
        p.drawRect(QRectF(at(9.5, 2.5), at(14.5, 4.5)));
        p.drawRoundedRect(QRectF(at(6.5, 7.5), at(17.5, 21)), 1.5 * u, 1.5 * u);
        break;
    case Symbol::calendarEdit:
        p.setPen(QPen(color, 1.8 * u));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(at(3, 5), at(17, 19)), 1.5 * u, 1.5 * u);
        p.drawLine(at(3, 9), at(17, 9));
        p.drawLine(at(7, 3), at(7, 6));
        p.drawLine(at(13, 3), at(13, 6));
        // The thicker diagonal runs past the frame, which ends at 17 by 19, to read as a pen laid
        // over the calendar's corner.
        p.setPen(QPen(color, 2.4 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(at(13, 21), at(21, 13));
        break;
    }
    p.restore();
}

QIcon symbolIcon(Symbol symbol, const QColor& color, int side)
{
    // Symbol and colour are captured by value, so the painting function does not depend on this
    // call's arguments staying alive.
    return iconFromPainter(side, [symbol, color](QPainter& p, const QRectF& box) { paintSymbol(p, symbol, box, color); });
}

} // namespace ServicePackageInputs
