#pragma once

class QWidget;

// For start-up measurements: when the environment variable MERCHANT_FIRST_FRAME_PROBE is set,
// writes one line to standard error once window's first frame has been drawn:
//   first-frame epoch_ns=<wall clock in ns> rss_kb=<resident memory>
// and, when the variable's value is "exit", ends the event loop right after. Without the
// variable it does nothing. MERCHANT_FIRST_FRAME_MAP=<file> also copies the process's memory
// map (with each mapping's resident size) into that file at that moment.
void installFirstFrameProbe(QWidget* window);
