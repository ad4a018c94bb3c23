#pragma once

class QEvent;
class QObject;
class QWidget;

// Enter (or the keypad's Enter) on a focused button, tile or chip presses it, as Space does.
// The root view calls it from its application-wide event filter; true when the key was used.
bool activateOnEnter(QObject* watched, QEvent* event);

// A control whose press changes the layout around it (the sidebar's fold button and entries, a
// page's back button): Enter does not press it, and a page shown does not give it the focus, so
// that a scanner's Enter never folds the sidebar, switches the tab or leaves the page. Space and
// a click still press it.
void markLayoutControl(QWidget* control);
bool isLayoutControl(const QWidget* widget);
