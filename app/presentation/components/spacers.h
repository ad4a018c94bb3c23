#pragma once

class QString;
class QWidget;

// An empty box of the given height (vSpacer) or width (hSpacer).
QWidget* vSpacer(int height);
QWidget* hSpacer(int width);
// An empty widget named objectName, to be filled later (the body of a dialog box).
QWidget* namedWidget(const QString& objectName);
