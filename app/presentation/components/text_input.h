#pragma once

class QWidget;

// Whether widget takes typed text (a line or text edit, a spin box).
bool isTextInput(const QWidget* widget);
