#pragma once

#include <QSize>
#include <QString>

#include <functional>

class RootView;
class QComboBox;

// What the smallest window (1200 × 700 with its frame) leaves to the application on Windows: a
// title bar 31 high and borders of 8 on the left, right and bottom.
inline constexpr QSize kSmallestWindowContent{1184, 661};

// Pictures of the root view for looking at, in both themes, at 1920 × 1080 and at the content
// size of the smallest window (kSmallestWindowContent): "<name>_<day|night>_<width>x<height>.png"
// in the screenshot folder. The theme is switched as the settings switch it, on the living screens. The root is
// left in the day theme at 1280 × 720, the size it was made with.
void saveScreenshots(RootView& root, const QString& name);

// The same, calling look after each picture with the look's name ("day 1920x1080"), so that a
// test checks every look it saves.
void saveScreenshots(RootView& root, const QString& name, const std::function<void(const QString& look)>& look);

// The same with box's drop-down list open, drawn where it opens over the root view (the list is
// a window of its own, which a picture of the root would miss): "<name>_<day|night>_<w>x<h>.png"
// at the smallest window's content size.
void saveDropDownScreenshots(RootView& root, QComboBox& box, const QString& name);
