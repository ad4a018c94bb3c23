/*
 * Lays out one order and carries the merchant's action on it from the press to its outcome.
 * build() makes the fixed parts once; rebuildActions() refills the action area from the status,
 * the ready mark, the running request and the record of unsettled writes. A press goes through
 * send() to the bloc and its answer comes back to onActionEnded(), while an action settled by
 * other means arrives at onSettled(). Either can close the page or schedule a rebuild, and
 * m_closing, set by close(), makes whatever arrives afterwards do nothing.
 */
#include "app/presentation/screens/orders/order_details_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/writes/order_action_look_up.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/custom_text_button.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/order_detail_tile.h"
#include "app/presentation/components/order_tile.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/write_action.h"
#include "app/data/writes/write_notices.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/orders/orders_screen.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/own_request.h"
#include "app/services/notification/new_order_notification_service.h"
#include "app/utils/date_helpers.h"
#include "app/utils/locale_format.h"
#include "app/utils/num_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The texts in the language given (not necessarily the one in force).
struct LanguageTexts {
    QString language;
    // Only the exact code "en" gives English: "fr", "de" and also "en_US" all give French.
    TextLanguage textLanguage() const { return language != QLatin1String("en") ? TextLanguage::french : TextLanguage::english; }
};

constexpr int kButtonWidth = 150;

// The fold over || stops at the first listed error state that matches and carries unconfirmed. The
// cast is tested before data is read, so a state of another type simply gives false.
template <typename... ErrorStates>
bool isUnconfirmed(const MerchantStatePtr& state)
{
    return ((stateAs<ErrorStates>(state) && stateAs<ErrorStates>(state)->data == OrderActionError::unconfirmed) || ...);
}

// Why an action failed, when it failed.
template <typename... ErrorStates>
std::optional<OrderActionFailure> failureOf(const MerchantStatePtr& state)
{
    // The comma expression stores the data and yields true, which ends the fold at the first
    // match. A state of none of the listed types leaves this empty.
    std::optional<OrderActionFailure> found;
    ((stateAs<ErrorStates>(state) && !found ? (found = stateAs<ErrorStates>(state)->data, true) : false) || ...);
    return found;
}

QString unconfirmedText()
{
    return Texts::noAnswerFromTheServerThe();
}

// By the time onActionEnded() asks this, accept, reject and delivered have already closed the
// page, so there it serves to keep a ready success out of the failure branch.
bool isActionSuccess(const MerchantStatePtr& state)
{
    return stateAs<AcceptOrderSuccessState>(state) || stateAs<RejectOrderSuccessState>(state)
        || stateAs<SetReadyOrderSuccessState>(state) || stateAs<SetDeliveredOrderSuccessState>(state);
}

// The button is made without a parent: the layout it is added to hands it to the widget it lays
// out, and the next rebuild deletes it from there. The context is read only for the window colour
// of an outlined button.
CustomTextButton* actionButton(const QString& objectName, const QString& text, std::function<void()> action, bool outlined,
                               const QWidget* context)
{
    CustomTextButton::Options options{.width = kButtonWidth, .onPressed = std::move(action), .text = text};
    if (outlined) {
        options.color = context->palette().color(QPalette::Window);
        options.borderColor = OrderTile::kAccent;
        options.style = CustomTextButton::TextStyle{.color = OrderTile::kAccent};
    }
    auto* button = new CustomTextButton(options);
    button->setObjectName(objectName);
    return button;
}

} // namespace

OrderDetailsScreen::OrderDetailsScreen(const AppOwners& owners, OrderModel order, OrderStatus status, QWidget* parent)
    : QWidget(parent)
    , m_order(std::move(order))
    , m_status(status)
    , m_bloc(owners.merchantBloc.get())
{
    setObjectName(QStringLiteral("orderDetailsScreen"));
    setAttribute(Qt::WA_StyledBackground);
    m_action = new OwnRequest(this);
    // Whether an action on this order is still being checked, and what it became: this screen's
    // own is told by its answer (the bloc's states), one found later ends the screen the same way.
    m_write = new WriteAction(this, WriteAction::AfterDone::keepForm);
    // Whatever the write would tell is dropped here; the page speaks through onActionEnded() and
    // the notice in rebuildActions().
    m_write->setTell([](const QString&, MessageKind) {});
    // Must be set before showLastDoneAction(), which looks up the last finished action by this
    // target.
    m_write->setTarget(orderActionTarget(m_order.saleid));
    // A change may put a hold on the actions or lift it, so the area is worked out again.
    connect(m_write, &WriteAction::changed, this, [this] { scheduleRebuild(); });
    connect(m_write, &WriteAction::settled, this,
            [this](const UnsettledWrite& write, WriteOutcome outcome, const rec::Json&) { onSettled(write, outcome); });
    // The order of these three calls matters: build() makes m_actions, showLastDoneAction() may
    // correct the status or the ready mark, and rebuildActions() then fills the area from the
    // corrected values.
    build();
    showLastDoneAction();
    rebuildActions();
}

void OrderDetailsScreen::showLastDoneAction()
{
    // The list this page was opened from may have been read before an action on the order was
    // found done: the page shows what that action established.
    const std::optional<UnsettledWrite> done = m_write->follower()->lastDoneOn(m_write->target());
    if (!done)
        return;
    // An action that cannot be told counts as a reject, which moves the page to history, where
    // actionsFor() offers nothing.
    switch (orderActionOf(*done).value_or(OrderAction::reject)) {
    case OrderAction::accept:
        // Only a pending order moves forward: one opened as ready must not fall back to in
        // progress because its acceptance is the last thing known.
        if (m_status == OrderStatus::pending)
            m_status = OrderStatus::inProgress;
        return;
    case OrderAction::ready:
        // The status stays as it is. The mark turns the buttons into the ready panel for an order
        // in progress, while one opened as ready keeps its collected button.
        m_readyMarked = true;
        return;
    case OrderAction::reject:
    case OrderAction::delivered:
        m_status = OrderStatus::history;
        return;
    }
}

std::optional<UnsettledWrite> OrderDetailsScreen::unsettledAction() const
{
    return m_write->heldBy();
}

// A request of this page still running is left out because its answer is yet to come;
// rebuildActions() makes the same exception.
bool OrderDetailsScreen::isActionUnconfirmed() const
{
    return !m_action->isRunning() && unsettledAction().has_value();
}

void OrderDetailsScreen::onSettled(const UnsettledWrite& write, WriteOutcome outcome)
{
    // This screen's own action settles through its answer; one settled by a look-up (in the
    // background, or from another screen) shows as that answer would have.
    if (m_closing || m_action->isRunning() || outcome != WriteOutcome::done)
        return;
    // As in showLastDoneAction(), an action that cannot be told is taken for a reject, so the page
    // closes rather than keep offering buttons.
    switch (orderActionOf(write).value_or(OrderAction::reject)) {
    case OrderAction::accept:
        close(2);
        return;
    case OrderAction::reject:
    case OrderAction::delivered:
        close(std::nullopt);
        return;
    case OrderAction::ready:
        m_readyMarked = true;
        scheduleRebuild();
        return;
    }
}

bool OrderDetailsScreen::isActionRunning() const
{
    return m_action->isRunning();
}

// The order of the names is the order of the buttons from left to right. A pending order gives
// reject, accept; one in progress gives reject, ready, or readyPanel alone once marked; history
// gives nothing. Each name needs its branch in rebuildActions(), where an unknown one draws
// nothing.
QStringList OrderDetailsScreen::actionsFor(OrderStatus status, bool readyMarked, const QString& orderCollectsBy)
{
    QStringList actions;
    if (status == OrderStatus::pending || (status == OrderStatus::inProgress && !readyMarked))
        actions << QStringLiteral("reject");
    if (status == OrderStatus::pending)
        actions << QStringLiteral("accept");
    if (status == OrderStatus::inProgress)
        actions << (readyMarked ? QStringLiteral("readyPanel") : QStringLiteral("ready"));
    // The comparison ignores case but is otherwise exact: a stray space, an empty text or another
    // collector keeps the collected button.
    const QString collector = orderCollectsBy.toLower();
    if (status == OrderStatus::ready && collector != QLatin1String("livreur tessaly") && collector != QLatin1String("tessaly"))
        actions << QStringLiteral("collected");
    return actions;
}

QString OrderDetailsScreen::reservedForText(const QString& date, const QDate& today, const QString& language)
{
    const LanguageTexts texts{language};
    QDateTime moment;
    try {
        const QDateTime parsed = parseDateTimeText(date);
        // Rebuilt from the date and time alone, so any zone or offset is dropped: a parsed 14:30
        // UTC stays 14:30, and its day is compared with today without a shift.
        moment = QDateTime(parsed.date(), parsed.time());
    } catch (const std::exception&) {
        return date;
    }
    if (moment.date() == today) {
        const QString words = Texts::todayAt(texts.textLanguage());
        return words.toLower() + QStringLiteral(": ") + LocaleFormat::date(moment, QStringLiteral("jm"), language);
    }
    return LocaleFormat::dateTime(moment, QStringLiteral("yMd"), QStringLiteral("jm"), language);
}

QString OrderDetailsScreen::totalText(const OrderModel& order, const QString& language)
{
    const LanguageTexts texts{language};
    const QString label = Texts::totalOrder(texts.textLanguage());
    // A total that comes out infinite or not a number is shown as 0 rather than handed to the
    // money format.
    const double total = order.totalAmount.toDouble();
    return label.toUpper() + QStringLiteral(": ") + NumFormat::money(std::isfinite(total) ? total : 0);
}

// Runs once, from the constructor, so the texts set here keep the language in force at that
// moment; only the contents of m_actions are made again later.
void OrderDetailsScreen::build()
{
    const QString language = AppLocalizations::of().languageCode();
    const QString reference = OrderTile::referenceText(m_order);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 12);
    column->setSpacing(8);

    QLabel* title = styledLabel(QStringLiteral("orderDetailsTitle"), 18, QFont::Bold, {},
                                reference.isEmpty() ? Texts::orderDetails() : reference);
    column->addWidget(customAppBar(this, {.title = title, .isTransparent = true}));

    // Without a reference the bar shows the general title and this line is left out altogether, so
    // no empty gap stands in its place.
    if (!reference.isEmpty()) {
        QLabel* header = styledLabel(QStringLiteral("orderReference"), 20, QFont::Bold, OrderTile::kAccent, reference);
        header->setAlignment(Qt::AlignCenter);
        column->addWidget(header);
    }
    QLabel* when = styledLabel(QStringLiteral("orderReservedFor"), 14, QFont::Normal, {},
                               Texts::reservedFor() + QStringLiteral(": ")
                                   + reservedForText(m_order.date, QDate::currentDate(), language));
    when->setAlignment(Qt::AlignCenter);
    column->addWidget(when);

    auto* list = new QListView;
    list->setObjectName(QStringLiteral("orderLines"));
    // The view takes ownership of neither its model nor its delegate, so both are given the list
    // as parent and go with it; m_lines only borrows the model.
    m_lines = new OrderLineListModel(list);
    m_lines->setRecords(m_order.salesProducts);
    list->setModel(m_lines);
    list->setItemDelegate(new OrderDetailTileDelegate(list));
    list->setResizeMode(QListView::Adjust);
    // The lines follow the list's width: nothing to scroll across.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFrameShape(QFrame::NoFrame);
    list->viewport()->setAutoFillBackground(false);
    // The only stretch in the column: the list takes the spare height, which keeps the actions and
    // the total at the bottom however few lines there are.
    column->addWidget(list, 1);

    // This widget stays for the life of the page; rebuildActions() replaces only its layout and
    // children.
    m_actions = new QWidget;
    m_actions->setObjectName(QStringLiteral("orderActions"));
    column->addWidget(m_actions);

    QLabel* total = styledLabel(QStringLiteral("orderTotal"), 17, QFont::Bold, {}, totalText(m_order, language));
    total->setAlignment(Qt::AlignCenter);
    column->addWidget(total);
}

void OrderDetailsScreen::rebuildActions()
{
    // The area anew, with a loader while this screen's action runs (the ready panel needs none:
    // it sends nothing).
    delete m_actions->layout();
    // Deleting the layout leaves its widgets alive as children of m_actions, so they are deleted
    // separately; direct children are enough, as each takes its own along. The old layout has to
    // go first because a widget accepts no second one. All this happens at once, so a button's own
    // click must not call it directly but go through scheduleRebuild().
    qDeleteAll(m_actions->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    auto* row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(16);
    row->addStretch(1);
    if (m_action->isRunning() && !m_readyMarked) {
        row->addWidget(loader());
        row->addStretch(1);
        return;
    }
    // An action on the order recorded and not settled (this screen's own once its answer was
    // lost, another screen's, an earlier run's) holds every action back. This screen's own while
    // it runs is shown by its loader or its ready panel.
    const std::optional<UnsettledWrite> unsettled = m_action->isRunning() ? std::nullopt : unsettledAction();
    if (unsettled) {
        QLabel* unconfirmed = styledLabel(QStringLiteral("orderActionUnconfirmed"), 14, QFont::Bold, {},
                                          unsettledWriteNotice(*unsettled));
        unconfirmed->setWordWrap(true);
        unconfirmed->setAlignment(Qt::AlignCenter);
        // With a stretch of 1 on either side, the notice gets 4 parts of 6, about two thirds of
        // the row, and wraps within it.
        row->addWidget(unconfirmed, 4);
        row->addStretch(1);
        return;
    }
    const QString id = m_order.saleid;
    for (const QString& action : actionsFor(m_status, m_readyMarked, m_order.orderCollectsBy)) {
        if (action == QLatin1String("reject")) {
            row->addWidget(actionButton(QStringLiteral("rejectOrderButton"), Texts::reject(), [this, id] {
                // The sender is asked for at the press, not when the button is drawn.
                send(RejectOrderEvent(id, m_write->sender()));
                // The count is reset at the press, without waiting for the answer.
                NewOrderNotificationService::instance().resetOrderCount();
            }, true, this));
        } else if (action == QLatin1String("accept")) {
            row->addWidget(actionButton(QStringLiteral("acceptOrderButton"), Texts::accept(), [this, id] {
                send(AcceptOrderEvent(id, m_write->sender()));
                NewOrderNotificationService::instance().resetOrderCount();
            }, false, this));
        } else if (action == QLatin1String("ready")) {
            row->addWidget(actionButton(QStringLiteral("readyOrderButton"), Texts::ready2(), [this, id] {
                // The panel before the answer.
                m_readyMarked = true;
                // The mark is set before the request starts, so the rebuild that send() schedules
                // draws the panel and not the loader; a refusal takes it back in onActionEnded().
                send(SetReadyOrderEvent(id, m_write->sender()));
            }, false, this));
        } else if (action == QLatin1String("readyPanel")) {
            // Text and buttons sit in one widget, so a rebuild clears them as a single child. The
            // buttons only navigate, which lets them work while the ready request is still
            // running: its answer then finds m_closing set and is ignored.
            auto* panel = new QWidget;
            panel->setObjectName(QStringLiteral("readyPanel"));
            auto* panelColumn = new QVBoxLayout(panel);
            panelColumn->setContentsMargins(0, 0, 0, 0);
            QLabel* ready = styledLabel(QStringLiteral("readyPanelText"), 15, QFont::Bold, QColor::fromRgba(0xFF4CAF50),
                                        Texts::orderReady());
            ready->setAlignment(Qt::AlignCenter);
            panelColumn->addWidget(ready);
            auto* buttons = new QHBoxLayout;
            buttons->setSpacing(16);
            buttons->addWidget(actionButton(QStringLiteral("readyPanelBackButton"), Texts::back(),
                                            [this] { close(std::nullopt); }, true, this));
            buttons->addWidget(actionButton(QStringLiteral("readyPanelOrdersButton"), Texts::viewMyOrders(),
                                            [this] { close(3); }, false, this));
            panelColumn->addLayout(buttons);
            row->addWidget(panel);
        } else if (action == QLatin1String("collected")) {
            row->addWidget(actionButton(QStringLiteral("collectedOrderButton"), Texts::collected(), [this, id] {
                send(SetDeliveredOrderEvent(id, m_write->sender()));
            }, false, this));
        }
    }
    row->addStretch(1);
}

// A template so that each event keeps its own type up to the request. A rebuild is scheduled only
// if start() says the request began; it brings the loader or the ready panel.
template <typename Event>
void OrderDetailsScreen::send(Event event)
{
    // A press while the action runs (a double click) sends nothing.
    if (m_action->start(m_bloc, std::move(event), [this](const MerchantStatePtr& last) { onActionEnded(last); }))
        scheduleRebuild();
}

// The tests go from the successes that end the page, through a lost answer, to failure. A ready
// success matches none of them and reaches only the rebuild, which keeps the panel.
void OrderDetailsScreen::onActionEnded(const MerchantStatePtr& last)
{
    if (m_closing)
        return;
    if (stateAs<AcceptOrderSuccessState>(last)) {
        close(2);
        return;
    }
    if (stateAs<RejectOrderSuccessState>(last) || stateAs<SetDeliveredOrderSuccessState>(last)) {
        close(std::nullopt);
        return;
    }
    if (isUnconfirmed<AcceptOrderErrorState, RejectOrderErrorState, SetReadyOrderErrorState, SetDeliveredOrderErrorState>(last)) {
        // The ready mark is left alone, since the action may have gone through. While the record
        // holds the action, rebuildActions() shows the notice in place of the panel or the
        // buttons.
        const std::optional<UnsettledWrite> unsettled = unsettledAction();
        snackBar(this, unsettled ? unconfirmedText() + QLatin1Char(' ') + unsettledWriteNotice(*unsettled) : unconfirmedText());
    } else if (!isActionSuccess(last)) {
        // A refusal, or nothing sent: a ready panel shown at the press goes, and the buttons come
        // back beside the message, the backend's own words for a refusal.
        m_readyMarked = false;
        const std::optional<OrderActionFailure> failure =
            failureOf<AcceptOrderErrorState, RejectOrderErrorState, SetReadyOrderErrorState, SetDeliveredOrderErrorState>(last);
        const QString kind = QString::fromLatin1(OrderActionWrite::kind);
        if (failure && failure->error == OrderActionError::notSent)
            snackBar(this, notSentWriteMessage(kind), messageOptions(MessageKind::failure));
        else if (failure)
            snackBar(this, refusedWriteMessage(kind, failure->reason), messageOptions(MessageKind::failure));
        else
            snackBar(this, Texts::somethingWentWrongPleaseTryAgain());
    }
    scheduleRebuild();
}

void OrderDetailsScreen::scheduleRebuild()
{
    // On the next turn: the button whose press led here may still be in its click.
    QTimer::singleShot(0, this, [this] {
        // The timer drops the call if the page is destroyed first; this test covers a page that is
        // closed but not yet destroyed.
        if (!m_closing)
            rebuildActions();
    });
}

// Without a tab the page just gives way to the one below; with one, that index is passed on to
// OrdersScreen::selectTab(). The navigator is fetched before the pop and serves as context
// afterwards, because a popped page may no longer lead to it.
void OrderDetailsScreen::close(std::optional<int> ordersTab)
{
    // Set before the navigator is looked for, so that pending answers and rebuilds are ignored
    // from here on even when there is none.
    m_closing = true;
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    navigator->popRoute(this);
    if (ordersTab)
        OrdersScreen::showInMainScreen(navigator, *ordersTab);
}
