#pragma once

class QScrollArea;
class QString;

// Lets the screen's own background show through the scroll area and its content; the scroll
// bars keep the platform's look.
void makeTransparent(QScrollArea* area);

class QWidget;
// A transparent scroll area named objectName that scrolls only vertically and holds content
// centred in the page's width (content caps its own width).
QScrollArea* centredScrollArea(const QString& objectName, QWidget* content);
