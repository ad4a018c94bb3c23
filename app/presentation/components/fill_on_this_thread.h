#pragma once

class QBrush;
class QPainter;
class QPainterPath;

// Fills `path` with `brush` in horizontal bands of a few device lines, with the very pixels one
// fill would give. The raster engine hands a translucent antialiased fill of many spans to its
// thread pool; for a widget-sized shape the hand-off costs more than the fill, and the first such
// fill of the process starts the pool's threads and waits for them (about 15 ms, which held up
// the welcome screen's first frame). A band has too few spans to be handed off.
void fillPathOnThisThread(QPainter& painter, const QPainterPath& path, const QBrush& brush);
