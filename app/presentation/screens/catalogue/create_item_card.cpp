/*
 * Draws a clickable card by hand on top of QAbstractButton, which supplies the click handling and
 * holds the title as its text. The subtitle is optional and decides between a one-line and a
 * two-line layout at each paint.
 */
#include "app/presentation/screens/catalogue/create_item_card.h"

#include <QPainter>

namespace {

constexpr int kIconSize = 35;
constexpr int kSideMargin = 15;
constexpr int kRadius = 12;

} // namespace

CreateItemCard::CreateItemCard(const QString& objectName, const QString& title, const std::optional<QString>& subtitle,
                               const QIcon& icon, QWidget* parent)
    : QAbstractButton(parent)
    , m_subtitle(subtitle)
    , m_icon(icon)
{
    setObjectName(objectName);
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CreateItemCard::setTexts(const QString& title, const std::optional<QString>& subtitle)
{
    setText(title);
    m_subtitle = subtitle;
    // Requested here because the button knows nothing of the subtitle, which may be all that
    // changed.
    update();
}

QSize CreateItemCard::sizeHint() const
{
    return QSize(320, kHeight);
}

void CreateItemCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette().color(QPalette::WindowText);
    QColor outline = text;
    // Pressed wins over hovered, and hovered over idle.
    outline.setAlphaF(isDown() ? 0.5 : underMouse() ? 0.35 : 0.2);
    p.setPen(QPen(outline, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the 1-wide pen on whole pixels and keeps it inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);

    const QRect iconBox(width() - kSideMargin - kIconSize, (height() - kIconSize) / 2, kIconSize, kIconSize);
    m_icon.paint(&p, iconBox);
    // On a card 320 wide the icon starts at 270, so the text gets 245 and ends at 260, 10 before
    // the icon.
    const int textWidth = iconBox.left() - 10 - kSideMargin;
    QFont title = font();
    title.setWeight(QFont::DemiBold);
    title.setPixelSize(14);
    const QFontMetrics titleMetrics(title);
    p.setPen(text);
    p.setFont(title);
    if (!m_subtitle) {
        p.drawText(QRect(kSideMargin, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   titleMetrics.elidedText(this->text(), Qt::ElideRight, textWidth));
        return;
    }
    // Two lines share the height of 55: the title takes 10 to 28, the subtitle 29 to 45.
    p.drawText(QRect(kSideMargin, 10, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(this->text(), Qt::ElideRight, textWidth));
    QFont second = font();
    second.setPixelSize(11);
    QColor faded = text;
    faded.setAlphaF(0.65);
    p.setPen(faded);
    p.setFont(second);
    p.drawText(QRect(kSideMargin, 29, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(second).elidedText(*m_subtitle, Qt::ElideRight, textWidth));
}
