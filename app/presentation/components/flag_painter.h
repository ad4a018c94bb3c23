#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// Paints the flag of a language the application speaks ("fr": France, "en": United Kingdom)
// into box, with slightly rounded corners. Flag emoji are not drawn by every system font, so
// the application draws its two flags itself. Other codes paint nothing and give false.
bool paintLanguageFlag(QPainter& painter, const QString& languageCode, const QRectF& box);
