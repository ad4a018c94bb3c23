#pragma once

#include <QStringList>

class QWidget;

// The texts a widget and its children paint, as they are drawn (labels, buttons, and what item
// delegates draw in the rows of lists), in drawing order, one entry a drawing call: the widget is
// rendered onto a device that keeps the texts and draws nothing. What a widget draws into a
// picture of its own first is not among them.
QStringList paintedTexts(QWidget* widget);
