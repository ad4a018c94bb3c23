/*
 * Paints a pill-shaped button from the one language it holds. setLanguage() changes that language
 * and asks for a new layout and a repaint; sizeHint() and paintEvent() add up the same widths from
 * left to right, so a change to one has to be made in the other.
 */
#include "app/presentation/screens/auth/language_chip.h"

#include "app/presentation/components/fill_on_this_thread.h"
#include "app/presentation/components/flag_painter.h"
#include "app/presentation/components/focus_ring.h"
#include "app/presentation/components/painted_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kHeight = 36;
constexpr int kFlagWidth = 24;
constexpr int kFlagHeight = 16;
constexpr int kPadding = 12;
constexpr int kGap = 8;
constexpr int kArrow = 20;

// Shared by sizeHint() and paintEvent(): measured in another font, the label would not match the
// width asked for.
QFont chipFont(QFont font)
{
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

LanguageChip::LanguageChip(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("languageChip"));
    setProperty("ownFocusRing", true);
    setCursor(Qt::PointingHandCursor);
    // welcomeLanguages() must have at least one entry, as first() needs an element.
    setLanguage(welcomeLanguages().first());
}

void LanguageChip::setLanguage(const WelcomeLanguage& language)
{
    m_language = language;
    setText(language.label);
    setAccessibleName(language.flag + QLatin1Char(' ') + language.label);
    // The label's width is part of sizeHint(), so the layout has to measure again.
    updateGeometry();
    update();
}

QSize LanguageChip::sizeHint() const
{
    const int label = QFontMetrics(chipFont(font())).horizontalAdvance(m_language.label);
    // A label 50 wide gives 12 + 24 + 8 + 50 + 4 + 20 + 12 - 4 = 126. The arrow then runs from 98
    // to 118, 8 short of the right edge.
    return QSize(kPadding + kFlagWidth + kGap + label + 4 + kArrow + kPadding - 4, kHeight);
}

void LanguageChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath chip;
    chip.addRoundedRect(QRectF(rect()), kHeight / 2.0, kHeight / 2.0);
    fillPathOnThisThread(painter, chip, QColor(255, 255, 255, isDown() ? 200 : 230));

    qreal x = kPadding;
    paintLanguageFlag(painter, m_language.code, QRectF(x, (kHeight - kFlagHeight) / 2.0, kFlagWidth, kFlagHeight));
    x += kFlagWidth + kGap;
    painter.setFont(chipFont(font()));
    painter.setPen(QColor(0x1A, 0x1D, 0x21));
    const int label = painter.fontMetrics().horizontalAdvance(m_language.label);
    painter.drawText(QRectF(x, 0, label + 1, kHeight), Qt::AlignVCenter | Qt::AlignLeft, m_language.label);
    x += label + 4;
    paintIcon(painter, PaintedIcon::arrowDropDown, QRectF(x, (kHeight - kArrow) / 2.0, kArrow, kArrow), QColor(0x1A, 0x1D, 0x21));
    paintFocusRing(painter, this, QRectF(rect()), kHeight / 2.0);
}
