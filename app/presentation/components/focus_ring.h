#pragma once

#include <QRectF>

class QPainter;
class QWidget;

// The keyboard-focus ring of the controls that paint themselves (tiles, chips, cards, raised
// buttons), matching the one the theme's style sheet gives push and tool buttons: 2 wide in the
// theme's text colour along the edge of shape, with a thin line of the page colour inside it so
// that it shows on any fill. Nothing is drawn while widget does not have the focus.
void paintFocusRing(QPainter& painter, const QWidget* widget, const QRectF& shape, qreal radius);
