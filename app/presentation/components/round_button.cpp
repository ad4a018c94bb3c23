/*
 * Builds fixed-size circular tool buttons carrying an icon or a text glyph. Both public functions
 * style the button through one shared helper and then add their content. The buttons are created
 * without a parent, so the caller must place them in a layout or give them one.
 */
#include "app/presentation/components/round_button.h"

#include <QToolButton>

namespace {

QToolButton* roundButton(const QString& objectName, const QColor& fill, const QColor& glyphColor, int side)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(side, side);
    // Half the side as radius makes the circle: a side of 40 gives 20. HexArgb keeps the alpha of
    // translucent colours, which the plain name would drop.
    button->setStyleSheet(QStringLiteral("QToolButton { border-radius: %1px; background: %2; color: %3; border: none;"
                                         " font-size: 20px; font-weight: bold; }")
                              .arg(side / 2)
                              .arg(fill.name(QColor::HexArgb), glyphColor.name(QColor::HexArgb)));
    return button;
}

} // namespace

QToolButton* roundIconButton(const QString& objectName, const QIcon& icon, const QColor& fill, int side)
{
    QToolButton* button = roundButton(objectName, fill, Qt::black, side);
    button->setIconSize(QSize(side / 2, side / 2));
    button->setIcon(icon);
    return button;
}

QToolButton* roundGlyphButton(const QString& objectName, const QString& glyph, const QColor& fill,
                              const QColor& glyphColor, int side)
{
    QToolButton* button = roundButton(objectName, fill, glyphColor, side);
    button->setText(glyph);
    return button;
}
