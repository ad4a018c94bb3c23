#include "app/presentation/screens/register/sell_register_session.h"

#include "app/config/app_localizations.h"
#include "app/data/local_storage.h"
#include "app/data/requests/api_requests.h"
#include "app/data/writes/write_outcome.h"
#include "app/data/storage_keys.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/register/cash_count_sheet.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/screens/register/session_amount_sheet.h"
#include "app/presentation/screens/register/session_summary_dialog.h"
#include "app/presentation/state/cash_register_session_provider.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString tr2(const char* french, const char* english)
{
    return AppLocalizations::of().choose(QString::fromUtf8(french), QString::fromUtf8(english));
}

void showFailure(QWidget* screen)
{
    snackBar(screen, tr2("Une erreur est survenue. Veuillez réessayer s'il vous plaît.", "Something went wrong. Please try again."),
             messageOptions(MessageKind::failure));
}

// The application's one register state, when the screen is in a root that holds it, which the
// screen then follows. Made only when `make` (making it starts its load): a screen in automatic
// mode asks for no session.
CashRegisterSessionProvider* sessionHolder(SellProductsScreen& screen, bool make = true)
{
    RootRegistry* registry = RootRegistry::of(&screen);
    if (!registry || !registry->isRegistered(RootHolder::cashRegisterSessionProvider)
        || (!make && !registry->isMade(RootHolder::cashRegisterSessionProvider)))
        return nullptr;
    CashRegisterSessionProvider* holder = &registry->get<CashRegisterSessionProvider>();
    SellProductsScreenState& state = screen.state();
    if (!state._followsSessionHolder) {
        state._followsSessionHolder = true;
        const auto follow = [&state, holder] {
            // Taken also before the screen is mounted (its start-up asks for the session).
            // Sold only within a session the backend reports open, as the history's band shows it.
            state._cashSession = holder->hasOpenSession() ? holder->currentSession() : std::nullopt;
            state._isSessionLoading = holder->isLoading();
            state._isSessionUnchecked = holder->isUnchecked() && !holder->hasOpenSession();
            state.setState();
        };
        QObject::connect(holder, &CashRegisterSessionProvider::changed, &state, follow);
        follow();
    }
    return holder;
}

// A padlock with a small clock on its body.
QPixmap lockWithClock(int side, qreal ratio)
{
    QPixmap picture(QSize(side, side) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor grey(0x9E9E9E);
    const qreal s = side;
    p.setPen(QPen(grey, s * 0.07, Qt::SolidLine, Qt::RoundCap));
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
    p.drawLine(centre, centre + QPointF(0, -s * 0.11));
    p.drawLine(centre, centre + QPointF(s * 0.08, 0));
    return picture;
}

// A whole amount is sent as a whole number.
rec::Number amountNumber(double amount)
{
    if (std::floor(amount) == amount && std::abs(amount) < 9.0e15)
        return rec::Number(qint64(amount));
    return rec::Number(amount);
}

// The terminal's current session, asked again after an opening or a closing that gave nothing
// back: its reply may have been lost.
QCoro::Task<WriteLookUp<CashRegisterSessionModel>> recheckSession(QPointer<SellProductsScreen> screen)
{
    auto lookUp = [] { return ApiRequests::lookUpCurrentCashRegisterSession(); };
    auto alive = [screen] { return !screen.isNull(); };
    co_return co_await lookUpWrite<CashRegisterSessionModel>(lookUp, WriteLookUpPauses::standard(), screen->state().clock(), alive);
}

// The session the backend holds after an open or a close made here becomes the holder's, which
// every screen follows (without a holder, the screen's own copy).
void takeSession(SellProductsScreen& screen, std::optional<CashRegisterSessionModel> session)
{
    if (CashRegisterSessionProvider* holder = sessionHolder(screen)) {
        holder->takeSession(std::move(session));
        return;
    }
    SellProductsScreenState& state = screen.state();
    ++state._sessionChanges;
    state.setState([&] { state._cashSession = std::move(session); });
}

QCoro::Task<WriteOutcome> openCounted(QPointer<SellProductsScreen> screen, CashCountSheet::Count count)
{
    const QString deviceId = currentAuth ? currentAuth->deviceId.value_or(QString()) : QString();
    if (deviceId.isEmpty()) {
        snackBar(screen, tr2("Identifiant du terminal introuvable. Veuillez vous reconnecter.",
                             "Terminal ID not found. Please log in again."));
        co_return WriteOutcome::notDone;
    }
    const std::optional<qint64> entry =
        RegisterWrites::enter(screen, UnsettledKind::registerOpen, RegisterWrites::registerTarget(),
                              RegisterWrites::openingIdentity(screen->state()._cashSession));
    if (!entry)
        co_return RegisterWrites::notEntered(RegisterWrites::registerTarget());
    const LocalStorage storage(StorageKeys::sessionDenominationDetails);
    const QVariant stored = rec::dump(count.denominations);
    co_await storage.setData(stored);
    std::vector<rec::Json> details(count.denominations.begin(), count.denominations.end());
    const std::optional<QString> creator = CashRegisterSessionProvider::openingAuthor();
    const WriteLookUp<CashRegisterSessionModel> opened =
        co_await ApiRequests::sendOpenCashRegisterSession(creator, std::move(details), deviceId, count.notes, count.total);
    std::optional<CashRegisterSessionModel> session = opened.record;
    WriteOutcome lookedUp = WriteOutcome::unknown;
    if (screen && opened.outcome == WriteOutcome::unknown) {
        // Its reply was lost: the current session, asked again, tells whether it opened.
        const WriteLookUp<CashRegisterSessionModel> current = co_await recheckSession(screen);
        if (current.outcome == WriteOutcome::done) {
            lookedUp = current.record->isOpen() ? WriteOutcome::done : WriteOutcome::notDone;
            session = current.record;
        } else {
            lookedUp = current.outcome;
        }
    }
    const WriteOutcome outcome = RegisterWrites::conclude(*entry, opened.outcome, lookedUp);
    if (!screen)
        co_return outcome;
    switch (outcome) {
    case WriteOutcome::done:
        takeSession(*screen, session);
        snackBar(screen, tr2("Session ouverte", "Session opened"), messageOptions(MessageKind::success));
        break;
    case WriteOutcome::notDone:
        showFailure(screen);
        break;
    case WriteOutcome::unknown:
        RegisterWrites::heldBack(screen, RegisterWrites::registerTarget());
        break;
    }
    co_return outcome;
}

// The summary of a session closed from the sheet, shown once the sheet has gone.
struct ClosedSummary {
    std::optional<CashRegisterSessionSummaryModel> summary;
};

QCoro::Task<WriteOutcome> closeCounted(QPointer<SellProductsScreen> screen, std::shared_ptr<ClosedSummary> closed, double amount,
                                       std::optional<QString> notes)
{
    const rec::Number closing = amountNumber(amount);
    const std::optional<CashRegisterSessionModel> session = screen->state()._cashSession;
    const std::optional<qint64> entry = RegisterWrites::enter(screen, UnsettledKind::registerClose, RegisterWrites::registerTarget(),
                                                              RegisterWrites::closingIdentity(session));
    if (!entry)
        co_return RegisterWrites::notEntered(RegisterWrites::registerTarget());
    const WriteLookUp<CashRegisterSessionSummaryModel> summary = co_await ApiRequests::sendCloseCashRegisterSession(closing, notes);
    std::optional<CashRegisterSessionModel> current;
    WriteOutcome lookedUp = WriteOutcome::unknown;
    if (screen && summary.outcome == WriteOutcome::unknown) {
        // Its reply was lost: the current session, asked again, tells whether it closed.
        const WriteLookUp<CashRegisterSessionModel> now = co_await recheckSession(screen);
        lookedUp = closedByNow(session, now);
        if (now.record && now.record->isOpen())
            current = now.record; // another session opened meanwhile
    }
    const WriteOutcome outcome = RegisterWrites::conclude(*entry, summary.outcome, lookedUp);
    if (!screen)
        co_return outcome;
    switch (outcome) {
    case WriteOutcome::done:
        takeSession(*screen, current);
        if (summary.record)
            closed->summary = summary.record;
        else
            snackBar(screen, SessionOutcomeTexts::closedWithoutSummary(), messageOptions(MessageKind::success));
        break;
    case WriteOutcome::notDone:
        showFailure(screen);
        break;
    case WriteOutcome::unknown:
        RegisterWrites::heldBack(screen, RegisterWrites::registerTarget());
        break;
    }
    co_return outcome;
}

} // namespace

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
    const auto button = [](const QString& name, const QString& text) {
        auto* made = new QPushButton(text);
        made->setObjectName(name);
        made->setCursor(Qt::PointingHandCursor);
        made->setMinimumSize(220, 46);
        made->setStyleSheet(QStringLiteral("QPushButton { background: #DC5D2A; color: white; border: none; border-radius: 10px;"
                                           " font-weight: bold; padding: 0 20px; }"));
        return made;
    };
    m_open = button(QStringLiteral("openSessionButton"), tr2("Ouvrir une session", "Open a session"));
    connect(m_open, &QPushButton::clicked, this, [openSession = std::move(openSession)] {
        if (openSession)
            openSession();
    });
    column->addWidget(m_open, 0, Qt::AlignCenter);
    m_check = button(QStringLiteral("checkSessionButton"), tr2("Vérifier", "Check"));
    connect(m_check, &QPushButton::clicked, this, [checkSession = std::move(checkSession)] {
        if (checkSession)
            checkSession();
    });
    column->addWidget(m_check, 0, Qt::AlignCenter);
    m_loader = new WaveLoader(kLoaderColor, 40);
    m_loader->setObjectName(QStringLiteral("sessionLoading"));
    column->addWidget(m_loader, 0, Qt::AlignCenter);
    column->addStretch();
    showState();
}

void NoSessionBody::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    m_open->setText(tr2("Ouvrir une session", "Open a session"));
    m_check->setText(tr2("Vérifier", "Check"));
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

void NoSessionBody::showState()
{
    if (m_unchecked) {
        m_title->setText(tr2("Caisse non vérifiée", "Register not checked"));
        m_text->setText(tr2("Le serveur n'a pas pu dire si une session de caisse est ouverte.\n"
                            "Vérifiez-la avant de vendre : aucune session n'est ouverte sans cette vérification.",
                            "The server could not tell whether a register session is open.\n"
                            "Check it before selling: no session is opened without this check."));
    } else {
        m_title->setText(tr2("Caisse fermee", "Register closed"));
        m_text->setText(tr2("Aucune session de caisse n'est ouverte.\n"
                            "Vous devez ouvrir une session avant de pouvoir effectuer des ventes.",
                            "No register session is open.\nOpen a session before making sales."));
    }
    m_open->setVisible(!m_loading && !m_unchecked);
    m_check->setVisible(!m_loading && m_unchecked);
    m_loader->setVisible(m_loading);
}

NoSessionBody* _buildNoSessionBody(std::function<void()> openSession, std::function<void()> checkSession)
{
    return new NoSessionBody(std::move(openSession), std::move(checkSession));
}

void _followSessionHolder(SellProductsScreen& screen)
{
    sessionHolder(screen, false);
}

QCoro::Task<> _loadSession(SellProductsScreen& screen)
{
    if (CashRegisterSessionProvider* holder = sessionHolder(screen)) {
        co_await holder->loadSession();
        co_return;
    }
    // One load at a time: the load under way answers for this one too.
    if (screen.state()._isSessionLoading)
        co_return;
    QPointer<SellProductsScreen> self(&screen);
    const quint64 changesBefore = screen.state()._sessionChanges;
    screen.state().setState([&] { screen.state()._isSessionLoading = true; });
    const std::optional<CashRegisterSessionModel> session = co_await ApiRequests::getCurrentCashRegisterSession();
    if (!self)
        co_return;
    SellProductsScreenState& state = self->state();
    // A session opened or closed here meanwhile is newer than this answer.
    const bool current = state._sessionChanges == changesBefore;
    state.setState([&] {
        if (current)
            state._cashSession = session;
        state._isSessionLoading = false;
    });
}

QCoro::Task<> _openSession(SellProductsScreen& screen)
{
    Navigator* navigator = Navigator::of(&screen);
    if (!navigator || RegisterWrites::heldBack(&screen, RegisterWrites::registerTarget()))
        co_return;
    QPointer<SellProductsScreen> self(&screen);
    auto* sheet = new CashCountSheet([self](CashCountSheet::Count count) -> QCoro::Task<WriteOutcome> {
        if (!self)
            co_return WriteOutcome::notDone;
        co_return co_await openCounted(self, std::move(count));
    });
    ModalOptions options;
    options.sheetHeight = 0.92;
    co_await navigator->showModal(sheet, RouteKind::bottomSheet, options);
}

QCoro::Task<> _closeSession(SellProductsScreen& screen)
{
    Navigator* navigator = Navigator::of(&screen);
    if (!navigator || !screen.state()._cashSession || RegisterWrites::heldBack(&screen, RegisterWrites::registerTarget()))
        co_return;
    QPointer<SellProductsScreen> self(&screen);
    auto closed = std::make_shared<ClosedSummary>();
    auto* sheet = new SessionAmountSheet(
        {QStringLiteral("closeSessionSheet"), tr2("Fermer la session de caisse", "Close the register session"),
         tr2("Montant compte en caisse", "Amount counted in the register"), tr2("Notes", "Notes")},
        &SessionAmountSheet::checkCountedAmount, [self, closed](double amount, std::optional<QString> notes) -> QCoro::Task<WriteOutcome> {
            if (!self)
                co_return WriteOutcome::notDone;
            co_return co_await closeCounted(self, closed, amount, std::move(notes));
        });
    sheet->setUnsettledTarget(RegisterWrites::registerTarget());
    co_await navigator->showModal(sheet, RouteKind::bottomSheet);
    if (self && closed->summary) {
        const CashRegisterSessionSummaryModel summary = *closed->summary;
        co_await _showSessionSummary(*self, summary);
    }
}

QCoro::Task<> _showSessionSummary(SellProductsScreen& screen, CashRegisterSessionSummaryModel summary)
{
    if (Navigator* navigator = Navigator::of(&screen))
        co_await navigator->showModal(sessionSummaryDialog(summary), RouteKind::dialog);
}
