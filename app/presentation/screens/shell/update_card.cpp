/*
 * Draws a dimmed layer over its parent with a centred card, and reports a press of the card's
 * button through updateRequested(); what the press leads to is left to the receiver. The layer is
 * an event filter on its parent: a resize of the parent sets the layer's geometry, and the layer's
 * own resizeEvent() then places the card.
 */
#include "app/presentation/screens/shell/update_card.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/filled_button.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/theme_brightness.h"
#include "app/presentation/custom_painters/shell_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The card with rounded corners: white under the day theme, the theme's raised surface at night.
class CardSurface : public QWidget {
public:
    CardSurface() { setObjectName(QStringLiteral("updateCardSurface")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isNightTheme(this) ? palette().color(QPalette::Button) : QColor(Qt::white));
        painter.drawRoundedRect(QRectF(rect()), 16, 16);
    }
};

} // namespace

UpdateCard::UpdateCard(QWidget* parent)
    : QWidget(parent)
    , m_card(new CardSurface)
    , m_button(filledButton(QStringLiteral("updateButton"), QString(), shellIcon(ShellIcon::download, Qt::white, 18), appColor))
{
    setObjectName(QStringLiteral("updateCard"));

    // The badge: the update symbol and the title on the accent tint.
    auto* badge = new QWidget;
    badge->setObjectName(QStringLiteral("updateBadge"));
    badge->setStyleSheet(QStringLiteral("#updateBadge { background: rgba(220, 93, 42, 30); border-radius: 12px; }"));
    auto* symbol = new QLabel;
    symbol->setPixmap(shellIcon(ShellIcon::systemUpdate, appColor, 18).pixmap(18, 18));
    auto* badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(10, 5, 12, 5);
    badgeRow->setSpacing(6);
    badgeRow->addWidget(symbol);
    badgeRow->addWidget(styledLabel(QStringLiteral("updateTitle"), 13, QFont::DemiBold, appColor, QStringLiteral("Mise a jour disponible")));

    auto* message = styledLabel(QStringLiteral("updateMessage"), 15, QFont::Normal, std::nullopt,
                                Texts::aNewVersionOfBrivoDezidu());
    message->setWordWrap(true);

    connect(m_button, &QPushButton::clicked, this, &UpdateCard::updateRequested);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_button);

    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(24, 22, 24, 22);
    column->setSpacing(14);
    column->addWidget(badge, 0, Qt::AlignLeft);
    column->addWidget(message);
    column->addLayout(bottom);
    // The card was made without a parent; from here on this widget owns it, together with the
    // children its layout has taken in.
    m_card->setParent(this);

    retranslate();
    if (parent) {
        parent->installEventFilter(this);
        // The filter reports only later resizes, so the present size is taken here.
        setGeometry(parent->rect());
    }
    // Puts the layer above the siblings that exist now; one added later would lie over it.
    raise();
}

void UpdateCard::retranslate()
{
    m_button->setText(Texts::update());
}

void UpdateCard::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 115));
}

void UpdateCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The card centred, at most 560 wide, 20 from each side.
    const int width = std::max(0, std::min(kMaximumCardWidth, this->width() - 2 * kSideMargin));
    // In a window 1000 wide the card gets min(560, 960) = 560 and starts at x = 220; in one 400
    // wide it gets 360 and starts at 20. The message wraps, so the height depends on the width; a
    // layout without such a dependence answers -1, and the size hint is used.
    const int forWidth = m_card->layout()->heightForWidth(width);
    const int height = forWidth > 0 ? forWidth : m_card->sizeHint().height();
    m_card->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

void UpdateCard::mousePressEvent(QMouseEvent* event)
{
    event->accept(); // the window below takes no tap
}

bool UpdateCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The event is passed on, so the parent still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void UpdateCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}
