#pragma once

class QEvent;
class QObject;

// Enter (or the keypad's Enter) on a focused button, tile or chip presses it, as Space does.
// The root view calls it from its application-wide event filter; true when the key was used.
bool activateOnEnter(QObject* watched, QEvent* event);
