/*
 * Shows a new-order alert that counts down and fades, and keeps a screen from opening two at once.
 * The button, a back request and the last tick all lead to _dismissPopup, which stops the alert
 * and plays the fade backwards. Only when that fade finishes does the dismiss callback run; the
 * mixin uses it to clear its flag and pop the route. Both callbacks are set before the pop-up is
 * handed to the navigator.
 */
#include "app/presentation/screens/orders/new_order_popup.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/custom_text_button.h"
#include "app/presentation/components/order_tile.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/services/notification/new_order_notification_service.h"
#include "app/utils/clock.h"
#include "app/utils/unawaited.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// A ringing bell in a light accent circle.
class BellBadge : public QWidget {
public:
    // The drawing below uses fixed coordinates for a 72 by 72 square, so the size must not change.
    BellBadge() { setFixedSize(72, 72); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor light = OrderTile::kAccent;
        light.setAlphaF(0.15f);
        p.setPen(Qt::NoPen);
        p.setBrush(light);
        p.drawEllipse(rect());
        p.setBrush(OrderTile::kAccent);
        // The bell spans x 22 to 50 and y 18 to 48, centred on x 36, the middle of the badge. The
        // clapper's centre is 4 below it, at y 52.
        const QRectF bell(22, 18, 28, 30);
        QPainterPath body;
        body.moveTo(bell.left(), bell.bottom());
        body.cubicTo(bell.left() + 4, bell.bottom() - 6, bell.left() + 2, bell.top(), bell.center().x(), bell.top());
        body.cubicTo(bell.right() - 2, bell.top(), bell.right() - 4, bell.bottom() - 6, bell.right(), bell.bottom());
        body.closeSubpath();
        p.drawPath(body);
        p.drawEllipse(QPointF(bell.center().x(), bell.bottom() + 4), 4, 4);
        p.setPen(QPen(OrderTile::kAccent, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree. This arc runs from 110 to 250 degrees and
        // bulges left; the next runs from -70 to 70 and bulges right.
        p.drawArc(QRectF(12, 16, 12, 22), 110 * 16, 140 * 16);
        p.drawArc(QRectF(48, 16, 12, 22), -70 * 16, 140 * 16);
    }
};

} // namespace

NewOrderPopup::NewOrderPopup(Clock& clock, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("newOrderPopup"));
    // A plain QWidget subclass needs this attribute to paint the background given by its style
    // sheet.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#newOrderPopup { background: palette(base); border-radius: 20px; }"));
    setFixedWidth(380);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 22);
    column->setSpacing(12);
    column->addWidget(new BellBadge, 0, Qt::AlignHCenter);
    m_countdown = styledLabel(QStringLiteral("newOrderCountdown"), 13, QFont::Bold, QColor(Qt::white));
    m_countdown->setStyleSheet(QStringLiteral("background: #DC5D2A; border-radius: 12px; padding: 4px 14px;"));
    column->addWidget(m_countdown, 0, Qt::AlignHCenter);
    QLabel* title = styledLabel(QStringLiteral("newOrderTitle"), 20, QFont::Bold, std::nullopt,
                                Texts::newOrder());
    column->addWidget(title, 0, Qt::AlignHCenter);
    QLabel* text = styledLabel(QStringLiteral("newOrderText"), 14, QFont::Normal, std::nullopt,
                               Texts::youHaveReceivedANewOrder());
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addSpacing(6);
    m_button = new CustomTextButton({.width = 220,
                                     .onPressed =
                                         [this] {
                                             // The callback is skipped once dismissal has begun,
                                             // so the orders are not opened again during the fade.
                                             if (!m_dismissing && m_onViewOrders)
                                                 m_onViewOrders();
                                             _dismissPopup();
                                         },
                                     .text = Texts::viewMyOrders()});
    m_button->setObjectName(QStringLiteral("viewOrdersButton"));
    column->addWidget(m_button, 0, Qt::AlignHCenter);

    m_fade = new QGraphicsOpacityEffect(this);
    // Starts invisible, so the pop-up does not flash at full opacity before the animation begins.
    m_fade->setOpacity(0);
    setGraphicsEffect(m_fade);
    _animationController.setDuration(kAnimationMs);
    _animationController.setStartValue(0.0);
    _animationController.setEndValue(1.0);
    _animationController.setEasingCurve(QEasingCurve::InQuad);
    connect(&_animationController, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_fade->setOpacity(value.toReal()); });
    connect(&_animationController, &QVariantAnimation::finished, this, [this] {
        // finished comes after the fade-in too, and m_dismissing tells the two apart. The exchange
        // empties the member before the call, so the callback runs at most once and stays alive
        // even if it destroys the pop-up.
        if (m_dismissing && m_onDismiss)
            std::exchange(m_onDismiss, nullptr)();
    });
    _animationController.start();
    m_timer = clock.every(std::chrono::seconds(1), [this] { tick(); });
    m_countdown->setText(countdownText());
}

// Defined here because the header only declares PeriodicTimer, and deleting through the unique_ptr
// needs the full type.
NewOrderPopup::~NewOrderPopup() = default;

QString NewOrderPopup::countdownText() const
{
    return QString::number(m_remaining) + Texts::seconds();
}

void NewOrderPopup::tick()
{
    // The first tick turns 120 into 119; the 120th shows 0 and dismisses the pop-up.
    m_remaining -= 1;
    m_countdown->setText(countdownText());
    if (m_remaining <= 0) {
        m_timer.reset();
        _dismissPopup();
    }
}

void NewOrderPopup::_dismissPopup()
{
    // Several triggers can arrive during the fade; without this test each would restart it from
    // full opacity.
    if (m_dismissing)
        return;
    m_dismissing = true;
    m_timer.reset();
    NewOrderNotificationService::instance().stopNotificationSequence();
    m_button->setEnabled(false);
    // The screen below takes input again while the pop-up fades away.
    if (Navigator* navigator = Navigator::of(this))
        navigator->beginLeaving(this);
    // Stopping during the fade-in emits no finished signal. Starting backwards from the stopped
    // state begins at the end value, so the fade-out runs from 1 to 0 over the full 300 ms, even
    // when dismissed early.
    _animationController.stop();
    _animationController.setDirection(QAbstractAnimation::Backward);
    _animationController.start();
}

void NewOrderPopupMixin::showNewOrderPopup(QWidget* screen, Clock& clock, std::function<void()> viewOrders)
{
    Navigator* navigator = Navigator::of(screen);
    // Without a navigator the flag stays clear, so a later call can still open the pop-up.
    if (m_popupShown || !navigator)
        return;
    m_popupShown = true;
    auto* popup = new NewOrderPopup(clock);
    popup->setOnViewOrders(std::move(viewOrders));
    const QPointer<QWidget> self(screen);
    const QPointer<Navigator> shownIn(navigator);
    const QPointer<NewOrderPopup> shown(popup);
    // Runs after the fade-out, so a new order arriving during the fade opens no second pop-up. The
    // three guarded pointers cover a screen, navigator or pop-up destroyed in the meantime; this
    // is used only while the screen lives.
    popup->setOnDismiss([this, self, shownIn, shown] {
        if (self) // the mixin is part of the screen
            m_popupShown = false;
        if (shownIn && shown)
            shownIn->popRoute(shown);
    });
    unawaited(navigator->showModal(popup, RouteKind::dialog, ModalOptions{.barrierDismissible = false}));
}
