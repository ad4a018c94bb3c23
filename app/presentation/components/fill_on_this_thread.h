#pragma once

#include <functional>

class QBrush;
class QPainter;
class QPainterPath;
class QRect;

// Fills `path` with `brush` in horizontal bands of a few device lines, with the very pixels one
// fill would give. The raster engine hands a translucent antialiased fill of many spans to its
// thread pool; for a widget-sized shape the hand-off costs more than the fill, and the first such
// fill of the process starts the pool's threads and waits for them (about 15 ms, which held up
// the welcome screen's first frame). A band has too few spans to be handed off.
void fillPathOnThisThread(QPainter& painter, const QPainterPath& path, const QBrush& brush);

// The device lines of a band of a picture or a line (a span a line): under the 96 from which the
// raster engine hands a painting to its thread pool.
inline constexpr int kPictureBandDeviceLines = 90;

// Calls `paint` once for each horizontal band of `area` (in the painter's coordinates), the painter
// clipped to that band, so that no one painting has enough spans to be handed to the raster
// engine's thread pool; the pixels are those of one call. A band is `deviceLines` lines of the
// device: under 96 for a picture or a line (a span a line). Where bands would not fall on whole
// lines of the device (a rotation, a fractional pixel ratio), `paint` is called once.
void paintInBandsOnThisThread(QPainter& painter, const QRect& area, int deviceLines, const std::function<void()>& paint);
