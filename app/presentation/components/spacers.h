#pragma once

class QWidget;

// An empty box of the given height (vSpacer) or width (hSpacer).
QWidget* vSpacer(int height);
QWidget* hSpacer(int width);
