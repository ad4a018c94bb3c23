/*
 * Draws a category as a selectable card, entirely by hand in paintEvent. The chosen look depends
 * on m_chosen, not on the button's own checked state, and a click does not change it here: whoever
 * handles the click calls setChosen on the cards concerned.
 */
#include "app/presentation/screens/auth/registration_category_card.h"

#include "app/config/app_colors.h"
#include "app/presentation/components/focus_ring.h"
#include "app/presentation/components/theme_brightness.h"

#include <QPainter>

ShellIcon RegistrationCategoryCard::_categoryIcon(const QString& code)
{
    // Codes are compared as exact text, so "1" is not "01" and gets the store icon.
    if (code == QLatin1String("01"))
        return ShellIcon::restaurant;
    if (code == QLatin1String("05"))
        return ShellIcon::shoppingCart;
    return ShellIcon::store;
}

RegistrationCategoryCard::RegistrationCategoryCard(const QString& code, const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , m_code(code)
{
    setObjectName(QStringLiteral("categoryCard_") + code);
    setProperty("ownFocusRing", true);
    // The label is kept as the button's text, which paintEvent reads back.
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(64);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RegistrationCategoryCard::setChosen(bool chosen)
{
    m_chosen = chosen;
    update();
}

void RegistrationCategoryCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Read at each paint, so a repaint is enough to follow a change of theme.
    const bool night = isNightTheme(this);
    const QColor text = night ? QColor(Qt::white) : QColor::fromRgba(0xFF1A1D21);
    const QColor muted = night ? QColor(255, 255, 255, 120) : QColor::fromRgba(0xFF9E9E9E);
    // The border is centred on this edge; the inset of 1 keeps the outer half of the 2 wide pen
    // inside the widget.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(m_chosen ? QPen(appColor, 2) : QPen(night ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30), 1));
    painter.setBrush(night ? QColor(255, 255, 255, 10) : QColor(Qt::white));
    painter.drawRoundedRect(card, 12, 12);

    constexpr qreal side = 24;
    const QColor accent = m_chosen ? appColor : muted;
    paintShellIcon(painter, _categoryIcon(m_code), QRectF(card.left() + 16, card.center().y() - side / 2, side, side), m_chosen ? appColor : text);

    QFont font = this->font();
    font.setPixelSize(15);
    font.setWeight(m_chosen ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(m_chosen ? appColor : text);
    // The text starts after the icon and stops short of the mark: on a card widget 320 wide it
    // runs from 55 to 259, and the ring begins near 282.
    const QRectF label(card.left() + 16 + side + 14, card.top(), card.width() - side - 90, card.height());
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, QFontMetricsF(font).elidedText(this->text(), Qt::ElideRight, label.width()));

    // The round mark at the right: a ring, filled when chosen.
    const QPointF mark(card.right() - 26, card.center().y());
    painter.setPen(QPen(accent, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(mark, 10, 10);
    if (m_chosen) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(appColor);
        painter.drawEllipse(mark, 5.5, 5.5);
    }
    // Drawn last so that it lies over the card.
    paintFocusRing(painter, this, QRectF(rect()), 13);
}
