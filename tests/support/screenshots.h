#pragma once

#include <QString>

class MyApp;

// Pictures of the root view for looking at, in both themes, at 1920 × 1080 and at the host
// window's least size (1200 × 700): "<name>_<day|night>_<width>x<height>.png" in the screenshot
// folder. The theme is switched as the settings switch it, on the living screens. The root is
// left in the day theme at 1280 × 720, the size it was made with.
void saveScreenshots(MyApp& root, const QString& name);
