/*
 * Fills the selling screen's place while no register session is open, and ties that screen to the
 * object that holds the session. The page keeps two flags, loading and unchecked, and one function
 * derives its texts and visible parts from them. The free functions take the screen, fetch the
 * holder from its owners, and either load through it or pass it to RegisterActions for the sheets.
 * A change the holder announces comes back as a setState on the screen's state, so these functions
 * never touch the page directly.
 */
#include "app/presentation/screens/register/sell_register_session.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/screens/register/register_actions.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/state/cash_register_session_provider.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A padlock with a small clock on its body.
QPixmap lockWithClock(int side, qreal ratio)
{
    // Allocated in device pixels, then told its ratio, so the drawing below stays in logical
    // units: side 72 at ratio 2 gives 144 x 144 pixels, painted as 72 x 72.
    QPixmap picture(QSize(side, side) * ratio);
    picture.setDevicePixelRatio(ratio);
    // A new pixmap starts with undefined content; without this fill the area around the padlock
    // could show noise.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor grey(0x9E9E9E);
    const qreal s = side;
    p.setPen(QPen(grey, s * 0.07, Qt::SolidLine, Qt::RoundCap));
    // Arcs count in sixteenths of a degree, counterclockwise from three o'clock, so this is the
    // upper half of the ellipse. Its ends lie at 0.08 + 0.45 / 2 = 0.305 of the side, where the
    // two straight legs take over at 0.3.
    p.drawArc(QRectF(s * 0.3, s * 0.08, s * 0.4, s * 0.45), 0, 180 * 16);
    p.drawLine(QPointF(s * 0.3, s * 0.3), QPointF(s * 0.3, s * 0.42));
    p.drawLine(QPointF(s * 0.7, s * 0.3), QPointF(s * 0.7, s * 0.42));
    p.setPen(Qt::NoPen);
    p.setBrush(grey);
    p.drawRoundedRect(QRectF(s * 0.18, s * 0.42, s * 0.64, s * 0.5), s * 0.06, s * 0.06);
    p.setBrush(Qt::white);
    const QPointF centre(s * 0.5, s * 0.67);
    p.drawEllipse(centre, s * 0.17, s * 0.17);
    p.setPen(QPen(grey, s * 0.035, Qt::SolidLine, Qt::RoundCap));
    // Negative y points up: the long hand stands at twelve, the short one at three.
    p.drawLine(centre, centre + QPointF(0, -s * 0.11));
    p.drawLine(centre, centre + QPointF(s * 0.08, 0));
    return picture;
}

} // namespace

// Either callback may be empty; its button then does nothing when clicked. The parts are made
// without a parent and become children of this widget as the layout takes them.
NoSessionBody::NoSessionBody(std::function<void()> openSession, std::function<void()> checkSession, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("noSessionBody"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 0, 32, 0);
    column->setSpacing(12);
    column->addStretch();
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("noSessionIcon"));
    icon->setPixmap(lockWithClock(72, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    m_title = styledLabel(QStringLiteral("closedRegisterLabel"), 22, QFont::Bold);
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    m_text = styledLabel(QStringLiteral("noSessionText"), 14, QFont::Normal);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    column->addWidget(m_text);
    column->addSpacing(8);
    // The two buttons differ in name and text only, so one can take the other's place without the
    // page changing its look.
    const auto button = [](const QString& name, const QString& text) {
        auto* made = new QPushButton(text);
        made->setObjectName(name);
        made->setCursor(Qt::PointingHandCursor);
        made->setMinimumSize(220, 46);
        made->setStyleSheet(QStringLiteral("QPushButton { background: #DC5D2A; color: white; border: none; border-radius: 10px;"
                                           " font-weight: bold; padding: 0 20px; }"));
        return made;
    };
    m_open = button(QStringLiteral("openSessionButton"), Texts::openASession());
    // The callback is moved into the connection and lives as long as it does. Calling an empty
    // std::function throws, hence the test.
    connect(m_open, &QPushButton::clicked, this, [openSession = std::move(openSession)] {
        if (openSession)
            openSession();
    });
    column->addWidget(m_open, 0, Qt::AlignCenter);
    m_check = button(QStringLiteral("checkSessionButton"), Texts::check());
    connect(m_check, &QPushButton::clicked, this, [checkSession = std::move(checkSession)] {
        if (checkSession)
            checkSession();
    });
    column->addWidget(m_check, 0, Qt::AlignCenter);
    m_loader = new WaveLoader(kLoaderColor, 40);
    m_loader->setObjectName(QStringLiteral("sessionLoading"));
    column->addWidget(m_loader, 0, Qt::AlignCenter);
    column->addStretch();
    // Must stay last: it writes to both labels and sets the visibility of both buttons and the
    // loader, so all five have to exist. The labels have no text before it.
    showState();
}

// Button texts are otherwise set only at construction, so a language change has to renew them
// here; the labels get theirs again from showState().
void NoSessionBody::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    m_open->setText(Texts::openASession());
    m_check->setText(Texts::check());
    showState();
}

void NoSessionBody::setLoading(bool loading)
{
    m_loading = loading;
    showState();
}

void NoSessionBody::setUnchecked(bool unchecked)
{
    m_unchecked = unchecked;
    showState();
}

// Exactly one of the two buttons and the loader is visible for any pair of flags: the loader while
// loading, otherwise the check button when unchecked, otherwise the opening button. The texts
// depend on unchecked alone, so a new check keeps the "not checked" wording beside the loader.
void NoSessionBody::showState()
{
    if (m_unchecked) {
        m_title->setText(Texts::registerNotChecked());
        m_text->setText(Texts::theServerCouldNotTellWhether());
    } else {
        m_title->setText(Texts::registerClosed());
        m_text->setText(Texts::noRegisterSessionIsOpenOpen());
    }
    m_open->setVisible(!m_loading && !m_unchecked);
    m_check->setVisible(!m_loading && m_unchecked);
    m_loader->setVisible(m_loading);
}

// The widget comes back without a parent; the caller owns it until it is placed in one.
NoSessionBody* _buildNoSessionBody(std::function<void()> openSession, std::function<void()> checkSession)
{
    return new NoSessionBody(std::move(openSession), std::move(checkSession));
}

namespace {

// Follows the owner once: every change of the register (here, on another screen, by another till
// once read) redraws the screen: its body, its close button and what it says of an unchecked
// register.
void follow(SellProductsScreen& screen, CashRegisterSessionProvider& holder)
{
    SellProductsScreenState& state = screen.state();
    // The mark is kept on the state as a dynamic property. Without it each load would add a
    // connection, and one change would trigger several setState calls.
    const char* followed = "followsRegisterOwner";
    if (state.property(followed).toBool())
        return;
    state.setProperty(followed, true);
    // The state is the connection's context, so the connection ends with it and the lambda cannot
    // run on a destroyed state.
    QObject::connect(&holder, &CashRegisterSessionProvider::changed, &state, [&state] { state.setState(); });
}

} // namespace

// With no holder made yet this does nothing; the subscription is then left to _loadSession().
void _followSessionHolder(SellProductsScreen& screen)
{
    // Made only when something asked for it already: a screen in automatic mode asks for no session.
    if (CashRegisterSessionProvider* holder = screen.owners().cashRegisterSession.ifMade())
        follow(screen, *holder);
}

QCoro::Task<> _loadSession(SellProductsScreen& screen)
{
    CashRegisterSessionProvider* holder = screen.owners().cashRegisterSession.get();
    if (!holder)
        co_return;
    // Followed before the load starts, so that changes announced during it already reach the
    // screen. After the await nothing here uses the screen again.
    follow(screen, *holder);
    co_await holder->loadSession();
}

QCoro::Task<> _openSession(SellProductsScreen& screen)
{
    // An empty function, as no busy state is reported from here. Being a local of the coroutine,
    // it lives until the awaited call has finished.
    const std::function<void(bool)> noBusyState; // named: see request_frame.h
    co_await RegisterActions::openSession(&screen, screen.owners().cashRegisterSession.get(), noBusyState);
}

QCoro::Task<> _closeSession(SellProductsScreen& screen)
{
    const std::function<void(bool)> noBusyState;
    co_await RegisterActions::closeSession(&screen, screen.owners().cashRegisterSession.get(), noBusyState);
}

// The summary is taken by value so that it is kept in the coroutine's frame; a reference could
// outlive the caller's object.
QCoro::Task<> _showSessionSummary(SellProductsScreen& screen, CashRegisterSessionSummaryModel summary)
{
    co_await RegisterActions::showSessionSummary(&screen, std::move(summary));
}
