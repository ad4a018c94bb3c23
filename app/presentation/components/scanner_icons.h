#pragma once

#include <QColor>
#include <QIcon>

// The symbols of the scanner pages and their controls, drawn at any size.
enum class ScannerGlyph { scan, flashAuto, flashOff, flashOn, noFlash, cameraRear, cameraFront, start, stop, error };

QIcon scannerIcon(ScannerGlyph glyph, const QColor& color, int side);
