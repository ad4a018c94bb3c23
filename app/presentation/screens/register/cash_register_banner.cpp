/*
 * Turns the state of the two providers into what the band shows, and button clicks into signals.
 * The constructor builds the widgets once. redraw() then works out m_state and m_unchecked from
 * the providers and derives the texts, colours and button visibility from them, while paintEvent()
 * reads m_state for the background. Provider changes and language or palette changes all lead back
 * to redraw(), so no other method has to keep the widgets in step.
 */
#include "app/presentation/screens/register/cash_register_banner.h"

#include "app/presentation/components/active_theme.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/state/automatic_cash_register_provider.h"
#include "app/presentation/state/cash_register_session_provider.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

// Read as 0xAARRGGBB: the leading FF makes each colour opaque.
const QColor kOpenGreen = QColor::fromRgba(0xFF4CAF50);
const QColor kOpenGreenDark = QColor::fromRgba(0xFF1B5E20);
const QColor kClosedOrange = QColor::fromRgba(0xFFFF9800);
const QColor kClosedOrangeDark = QColor::fromRgba(0xFFE65100);
const QColor kWithdrawalOrange = QColor::fromRgba(0xFFF57C00);
const QColor kCloseRed = QColor::fromRgba(0xFFD32F2F);

enum class BandSymbol { checkCircle, info, plusCircle, minusCircle, padlock, key };

// Shapes are laid out on a 20-unit box around its centre, with y growing downwards. One unit is u:
// in a box 16 wide, u is 0.8 and the 1.8-unit stroke becomes 1.44.
void paintSymbol(QPainter& p, BandSymbol symbol, const QRectF& box, const QColor& color)
{
    p.setRenderHint(QPainter::Antialiasing);
    // This inset stays 1.5 whatever the box size, unlike the measures below, which scale with u.
    const QRectF disc = box.adjusted(1.5, 1.5, -1.5, -1.5);
    const QPointF c = box.center();
    const qreal u = box.width() / 20.0;
    QPen pen(color, 1.8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (symbol) {
    case BandSymbol::checkCircle:
    case BandSymbol::info:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(disc);
        pen.setColor(Qt::white);
        p.setPen(pen);
        if (symbol == BandSymbol::checkCircle) {
            p.drawPolyline(QPolygonF({c + QPointF(-4.5 * u, 0), c + QPointF(-1.2 * u, 3.3 * u), c + QPointF(4.8 * u, -3.2 * u)}));
        } else {
            p.drawLine(c + QPointF(0, -0.5 * u), c + QPointF(0, 4.5 * u));
            // The round cap turns this single point into a dot as wide as the pen, the dot of the
            // "i".
            p.drawPoint(c + QPointF(0, -4 * u));
        }
        break;
    case BandSymbol::plusCircle:
    case BandSymbol::minusCircle:
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Drawn one unit further in than the filled disc, because a stroke spreads half its width
        // (0.9 u) outside the outline.
        p.drawEllipse(disc.adjusted(u, u, -u, -u));
        p.drawLine(c + QPointF(-4 * u, 0), c + QPointF(4 * u, 0));
        if (symbol == BandSymbol::plusCircle)
            p.drawLine(c + QPointF(0, -4 * u), c + QPointF(0, 4 * u));
        break;
    case BandSymbol::padlock:
        paintIcon(p, PaintedIcon::lock, box, color);
        break;
    case BandSymbol::key: {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The ring spans -7.5 u to -0.5 u from the centre, so the shaft below starts exactly on
        // its right edge and ends at 7.5 u, where the outer tooth hangs.
        p.drawEllipse(QPointF(c.x() - 4 * u, c.y()), 3.5 * u, 3.5 * u);
        p.drawLine(c + QPointF(-0.5 * u, 0), c + QPointF(7.5 * u, 0));
        p.drawLine(c + QPointF(5 * u, 0), c + QPointF(5 * u, 3 * u));
        p.drawLine(c + QPointF(7.5 * u, 0), c + QPointF(7.5 * u, 3 * u));
        break;
    }
    }
}

// The lambda copies its captures, so it does not depend on this call's arguments still being alive
// when it paints.
QIcon bandIcon(BandSymbol symbol, const QColor& color, int side)
{
    return iconFromPainter(side, [=](QPainter& p, const QRectF& box) { paintSymbol(p, symbol, box, color); });
}

} // namespace

// Either provider may be null. Without `automatic` the band is never hidden; without `sessions` it
// stays closed and unchecked, and so offers only the check button.
CashRegisterBanner::CashRegisterBanner(AutomaticCashRegisterProvider* automatic, CashRegisterSessionProvider* sessions,
                                       QWidget* parent)
    : QWidget(parent)
    , m_automatic(automatic)
    , m_sessions(sessions)
    , m_icon(new QLabel)
    , m_text(styledLabel(QStringLiteral("cashRegisterBannerText"), 13, QFont::DemiBold))
{
    setObjectName(QStringLiteral("cashRegisterBanner"));
    m_icon->setObjectName(QStringLiteral("cashRegisterBannerIcon"));
    m_text->setWordWrap(true);
    m_icon->setFixedSize(20, 20);
    m_deposit = actionButton(QStringLiteral("cashRegisterDeposit"), kOpenGreen, &CashRegisterBanner::depositPressed);
    m_withdrawal = actionButton(QStringLiteral("cashRegisterWithdrawal"), kWithdrawalOrange, &CashRegisterBanner::withdrawalPressed);
    m_close = actionButton(QStringLiteral("cashRegisterClose"), kCloseRed, &CashRegisterBanner::closePressed);
    m_deposit->setIcon(bandIcon(BandSymbol::plusCircle, kOpenGreen, 16));
    m_withdrawal->setIcon(bandIcon(BandSymbol::minusCircle, kWithdrawalOrange, 16));
    m_close->setIcon(bandIcon(BandSymbol::padlock, kCloseRed, 16));

    m_open = new QPushButton;
    m_open->setObjectName(QStringLiteral("cashRegisterOpen"));
    m_open->setCursor(Qt::PointingHandCursor);
    m_open->setIcon(bandIcon(BandSymbol::key, Qt::white, 16));
    m_open->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                         " padding: 6px 14px; font-size: 13px; font-weight: 600; }")
                              .arg(kClosedOrange.name()));
    // This button has a filled style and is not made by actionButton(), so it needs its own copy
    // of the busy test.
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            emit openPressed();
    });
    m_check = actionButton(QStringLiteral("cashRegisterCheck"), kClosedOrangeDark, &CashRegisterBanner::checkPressed);

    // The icon, the text and the buttons were created without a parent; adding them to the band's
    // layout makes them its children, and the band then deletes them.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 12, 8);
    row->setSpacing(8);
    row->addWidget(m_icon);
    row->addWidget(m_text, 1);
    for (QPushButton* button : {m_deposit, m_withdrawal, m_close, m_open, m_check})
        row->addWidget(button);

    if (automatic)
        connect(automatic, &AutomaticCashRegisterProvider::changed, this, &CashRegisterBanner::redraw);
    if (sessions)
        connect(sessions, &CashRegisterSessionProvider::changed, this, &CashRegisterBanner::redraw);
    // Has to come after the layout has taken the buttons in: setVisible(true) on a button without
    // a parent would show it as a separate window.
    redraw();
}

// Makes a flat button that emits the given signal. m_busy is read at each click, so setBusy()
// takes effect at once without touching the buttons, which keep their look.
QPushButton* CashRegisterBanner::actionButton(const QString& objectName, const QColor& color,
                                              void (CashRegisterBanner::*signal)())
{
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 4px 8px; font-size: 12px;"
                                         " font-weight: 600; background: transparent; }")
                              .arg(color.name()));
    connect(button, &QPushButton::clicked, this, [this, signal] {
        if (!m_busy)
            emit(this->*signal)();
    });
    return button;
}

void CashRegisterBanner::redraw()
{
    // Automatic mode is tested first and wins even when a session is open.
    if (m_automatic && m_automatic->isAutomaticCashRegister())
        m_state = State::hidden;
    else
        m_state = m_sessions && m_sessions->hasOpenSession() ? State::open : State::closed;
    // Having no session provider counts as unchecked, since nothing can confirm the closed state.
    m_unchecked = !m_sessions || m_sessions->isUnchecked();
    const bool open = m_state == State::open;
    // The "checking" text appears only when the last known state is not open. A session last known
    // as open keeps its "last known" wording even while a check is loading.
    if (!m_unchecked)
        m_text->setText(open ? Texts::cashRegisterSessionOpen()
                             : Texts::cashRegisterSessionClosed());
    else if (!open && m_sessions && m_sessions->isLoading())
        m_text->setText(Texts::checkingTheCashRegisterSession());
    else if (open)
        m_text->setText(Texts::cashRegisterSessionOpenLastKnown());
    else
        m_text->setText(Texts::cashRegisterSessionNotCheckedThe());
    // Changes a copy of the label's palette, so that only the text colour differs from what the
    // label had.
    QPalette palette = m_text->palette();
    // The dark shade of the state's colour; on a dark screen the colour itself, which reads better.
    // The theme in force, set before its palette and style sheet reach the widgets.
    const bool darkScreen = activeTheme().isNight();
    palette.setColor(QPalette::WindowText, darkScreen ? (open ? kOpenGreen : kClosedOrange) : (open ? kOpenGreenDark : kClosedOrangeDark));
    m_text->setPalette(palette);
    m_icon->setPixmap(bandIcon(open ? BandSymbol::checkCircle : BandSymbol::info, open ? kOpenGreen : kClosedOrange, 20)
                          .pixmap(20, 20, QIcon::Normal, QIcon::Off));
    // Texts are fetched again on each redraw, which is how a language change reaches the buttons.
    m_deposit->setText(Texts::deposit());
    m_withdrawal->setText(Texts::withdrawal());
    m_close->setText(Texts::close());
    m_open->setText(Texts::openSession());
    m_check->setText(Texts::check());
    for (QPushButton* button : {m_deposit, m_withdrawal, m_close})
        button->setVisible(open);
    // At most one of these two shows: closed and checked gives m_open, closed and unchecked gives
    // m_check, open gives neither.
    m_open->setVisible(!open && !m_unchecked);
    m_check->setVisible(!open && m_unchecked);
    setVisible(m_state != State::hidden);
    // The background depends on m_state, and a setVisible() that changes nothing would not repaint
    // it.
    update();
}

void CashRegisterBanner::paintEvent(QPaintEvent*)
{
    // An 8 % tint of the state's colour fills the band, then a 20 % tint is laid over its bottom
    // pixel row as a separator.
    QPainter p(this);
    QColor color = m_state == State::open ? kOpenGreen : kClosedOrange;
    color.setAlphaF(0.08);
    p.fillRect(rect(), color);
    color.setAlphaF(0.2);
    p.fillRect(QRect(0, height() - 1, width(), 1), color);
}

void CashRegisterBanner::changeEvent(QEvent* event)
{
    // m_open is null until the constructor creates it; a change event arriving earlier must not
    // reach redraw(), which uses the buttons. redraw() sets the palette of m_text and not of the
    // band, so it does not trigger this handler again.
    const bool built = m_open != nullptr;
    if (built && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        redraw();
    QWidget::changeEvent(event);
}
