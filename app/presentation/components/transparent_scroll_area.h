#pragma once

class QScrollArea;

// Lets the screen's own background show through the scroll area and its content; the scroll
// bars keep the platform's look.
void makeTransparent(QScrollArea* area);
