#include "app/presentation/navigation/navigator.h"

#include "app/presentation/components/enter_activation.h"
#include "app/presentation/components/text_input.h"
#include "app/presentation/navigation/message_host.h"
#include "app/presentation/navigation/modal_overlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>

namespace {

// False while the route's content asks to stay (its DismissGuard says so).
bool routeMayBeDismissed(const QWidget* content)
{
    const auto* guard = dynamic_cast<const DismissGuard*>(content);
    return !guard || guard->isDismissible();
}

} // namespace

QWidget* Navigator::Route::shown() const
{
    return overlay ? static_cast<QWidget*>(overlay.data()) : widget.data();
}

Navigator::Navigator(QWidget* parent)
    : QWidget(parent)
    , m_messages(std::make_unique<MessageHost>(this))
{
    setObjectName(QStringLiteral("navigator"));
    connect(this, &Navigator::routesChanged, m_messages.get(), &MessageHost::relayout);
}

Navigator::~Navigator()
{
    if (m_guardInstalled)
        qApp->removeEventFilter(this);
    // Routes still open when the window goes away give no result: their openers never resume.
    for (Route& route : m_routes) {
        if (route.widget)
            disconnect(route.widget, nullptr, this, nullptr);
    }
}

Navigator* Navigator::of(const QWidget* context)
{
    for (const QWidget* widget = context; widget; widget = widget->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(const_cast<QWidget*>(widget)))
            return navigator;
    }
    return nullptr;
}

QCoro::Task<QVariant> Navigator::push(QWidget* page)
{
    return addRoute({RouteKind::page, page, nullptr, {}, std::make_shared<RouteResult>()});
}

QCoro::Task<QVariant> Navigator::pushReplacement(QWidget* page, const QVariant& result)
{
    if (!m_routes.empty())
        removeRouteAt(m_routes.size() - 1, result);
    return push(page);
}

QCoro::Task<QVariant> Navigator::pushAndRemoveAll(QWidget* page)
{
    while (!m_routes.empty())
        removeRouteAt(m_routes.size() - 1, QVariant());
    return push(page);
}

QCoro::Task<QVariant> Navigator::showModal(QWidget* content, RouteKind kind, const ModalOptions& options)
{
    return showModal([content](QWidget*) { return content; }, kind, options);
}

QCoro::Task<QVariant> Navigator::showModal(const ModalBuilder& build, RouteKind kind, const ModalOptions& options)
{
    auto* overlay = new ModalOverlay(build, kind, options, this);
    connectBarrier(overlay, options);
    overlay->enter();
    return addRoute({kind, overlay->content(), overlay, options, std::make_shared<RouteResult>()});
}

ModalOverlay* Navigator::makeKeptModal(const ModalBuilder& build, RouteKind kind, const ModalOptions& options)
{
    auto* overlay = new ModalOverlay(build, kind, options, this);
    overlay->hide();
    connectBarrier(overlay, options);
    return overlay;
}

QCoro::Task<QVariant> Navigator::showKeptModal(ModalOverlay* overlay)
{
    auto result = std::make_shared<RouteResult>();
    if (!overlay || overlay->parentWidget() != this || holdsRoute(overlay)) {
        QTimer::singleShot(0, [result] { result->complete(QVariant()); });
        return RouteResult::wait(std::move(result));
    }
    overlay->enter();
    Route route{overlay->kind(), overlay->content(), overlay, overlay->options(), std::move(result)};
    route.kept = true;
    return addRoute(std::move(route));
}

void Navigator::connectBarrier(ModalOverlay* overlay, const ModalOptions& options)
{
    connect(overlay, &ModalOverlay::barrierPressed, this, [this, overlay, options] {
        if (options.barrierDismissible && routeMayBeDismissed(overlay->content()))
            popRoute(overlay->content());
    });
}

QCoro::Task<QVariant> Navigator::addRoute(Route route)
{
    QWidget* shown = route.shown();
    if (!route.overlay)
        route.widget->setParent(this);
    shown->setGeometry(rect());
    connect(route.widget, &QObject::destroyed, this, &Navigator::routeDestroyed);
    std::shared_ptr<RouteResult> result = route.result;
    m_routes.push_back(std::move(route));
    updateRoutes();
    return RouteResult::wait(std::move(result));
}

bool Navigator::pop(const QVariant& result)
{
    if (!canPop())
        return false;
    removeRouteAt(m_routes.size() - 1, result);
    updateRoutes();
    return true;
}

bool Navigator::maybePop()
{
    const int active = topActiveIndex();
    if (active < 0)
        return false;
    const Route& top = m_routes[size_t(active)];
    if (top.kind != RouteKind::page)
        return top.options.barrierDismissible && routeMayBeDismissed(top.widget) && popRoute(top.widget);
    if (auto* guard = dynamic_cast<BackGuard*>(top.widget.data())) {
        guard->onBackRequested();
        return false;
    }
    return pop();
}

bool Navigator::popRoute(const QWidget* widget, const QVariant& result)
{
    const int index = routeIndexOf(widget);
    if (index < 0 || !canPop())
        return false;
    removeRouteAt(size_t(index), result);
    updateRoutes();
    return true;
}

void Navigator::removeRouteAt(size_t index, const QVariant& result)
{
    Route route = std::move(m_routes[index]);
    m_routes.erase(m_routes.begin() + qsizetype(index));
    if (route.widget)
        disconnect(route.widget, &QObject::destroyed, this, &Navigator::routeDestroyed);
    QWidget* shown = route.shown();
    if (shown) {
        shown->hide();
        if (!route.kept)
            shown->deleteLater();
    }
    // Delivered on the next turn of the event loop, so that the opener never runs inside pop().
    QTimer::singleShot(0, [resultHolder = route.result, result] { resultHolder->complete(result); });
}

void Navigator::routeDestroyed(QObject* widget)
{
    // A route's widget was deleted by someone else (a widget says so before its pointers clear).
    for (size_t i = 0; i < m_routes.size(); ++i) {
        if (!m_routes[i].widget || static_cast<QObject*>(m_routes[i].widget.data()) == widget) {
            Route route = std::move(m_routes[i]);
            m_routes.erase(m_routes.begin() + qsizetype(i));
            if (route.overlay)
                route.overlay->deleteLater();
            QTimer::singleShot(0, [resultHolder = route.result] { resultHolder->complete(QVariant()); });
            break;
        }
    }
    updateRoutes();
}

int Navigator::topPageIndex() const
{
    for (int i = int(m_routes.size()) - 1; i >= 0; --i) {
        if (m_routes[size_t(i)].kind == RouteKind::page)
            return i;
    }
    return -1;
}

int Navigator::topActiveIndex() const
{
    for (int i = int(m_routes.size()) - 1; i >= 0; --i) {
        if (!m_routes[size_t(i)].leaving)
            return i;
    }
    return -1;
}

void Navigator::beginLeaving(const QWidget* widget)
{
    const int index = routeIndexOf(widget);
    if (index < 0)
        return;
    Route& route = m_routes[size_t(index)];
    if (route.leaving || !route.overlay)
        return;
    route.leaving = true;
    route.overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (QWidget* focused = QApplication::focusWidget(); focused && route.overlay->isAncestorOf(focused))
        focused->clearFocus();
    updateRoutes();
}

int Navigator::routeIndexOf(const QWidget* widget) const
{
    for (int i = int(m_routes.size()) - 1; i >= 0; --i) {
        const Route& route = m_routes[size_t(i)];
        for (const QWidget* w = widget; w; w = w->parentWidget()) {
            if (w == route.widget || (route.overlay && w == route.overlay))
                return i;
            if (w == this)
                break;
        }
    }
    return -1;
}

QWidget* Navigator::currentPage() const
{
    const int index = topPageIndex();
    return index < 0 ? nullptr : m_routes[size_t(index)].widget.data();
}

QWidget* Navigator::topRoute() const
{
    return m_routes.empty() ? nullptr : m_routes.back().widget.data();
}

bool Navigator::isModalOnTop() const
{
    const int active = topActiveIndex();
    return active >= 0 && m_routes[size_t(active)].kind != RouteKind::page;
}

QList<QWidget*> Navigator::pages() const
{
    QList<QWidget*> result;
    for (const Route& route : m_routes) {
        if (route.kind == RouteKind::page && route.widget)
            result << route.widget;
    }
    return result;
}

void Navigator::updateRoutes()
{
    // Only the top page is shown; modal routes above it are shown over it, the ones buried
    // under a later page are hidden with it.
    const int topPage = topPageIndex();
    for (int i = 0; i < int(m_routes.size()); ++i) {
        const Route& route = m_routes[size_t(i)];
        QWidget* shown = route.shown();
        if (shown)
            shown->setVisible(i >= topPage);
    }
    restack();
    updateModalGuard();
    if (const int active = topActiveIndex(); active >= 0)
        focusRoute(m_routes[size_t(active)].widget);
    emit routesChanged();
}

void Navigator::focusRoute(QWidget* route)
{
    if (!route || route->isAncestorOf(QApplication::focusWidget()) || route == QApplication::focusWidget())
        return;
    // A page: its first control that takes focus from the keyboard (a control that changes the
    // layout, such as a back button, is passed by), else the page itself. A
    // dialog or sheet: its first field to type in, else its default action (so that Enter on a
    // focused button confirms rather than cancels), else its first such control.
    if (!(route->focusPolicy() & Qt::TabFocus)) {
        const int index = routeIndexOf(route);
        const bool modal = index >= 0 && m_routes[size_t(index)].kind != RouteKind::page;
        QWidget* first = nullptr;
        for (QWidget* next = route->nextInFocusChain(); next && next != route; next = next->nextInFocusChain()) {
            if (!route->isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus) || !next->isVisibleTo(route)
                || !next->isEnabled() || isLayoutControl(next))
                continue;
            // Where the keyboard goes first in a dialog or sheet: a field that takes typed text.
            if (!modal || (isTextInput(next) && !next->property("readOnly").toBool())) {
                next->setFocus(Qt::OtherFocusReason);
                return;
            }
            if (!first)
                first = next;
        }
        QWidget* confirm = modal ? ModalOverlay::defaultActionOf(route) : nullptr;
        if (QWidget* chosen = confirm && (confirm->focusPolicy() & Qt::TabFocus) ? confirm : first) {
            chosen->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    route->setFocus(Qt::OtherFocusReason);
}

QRect Navigator::messageArea() const
{
    // Above a sheet that leaves less room than this, the message goes over the sheet's heading.
    constexpr int leastRoomAboveASheet = 120;
    const int top = topActiveIndex();
    if (top >= 0) {
        const Route& route = m_routes[size_t(top)];
        if (route.kind == RouteKind::bottomSheet && route.overlay) {
            const int sheetTop = route.overlay->restingContentGeometry().top();
            return QRect(0, 0, width(), std::min(height(), std::max(sheetTop, leastRoomAboveASheet)));
        }
    }
    return rect();
}

void Navigator::restack()
{
    // From the bottom: the routes in stack order, then the message, which shows above the dim
    // layer of a dialog or sheet.
    QList<QWidget*> wanted;
    for (const Route& route : m_routes) {
        if (QWidget* shown = route.shown())
            wanted << shown;
    }
    if (QWidget* message = m_messages->current())
        wanted << message;
    // Raising a widget repaints all of it, a page the whole window: only the widgets that are
    // out of place move. The first `kept` of them stay when, with the others lifted out, they
    // already lie in order above everything else shown.
    QList<QWidget*> stacked;
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && (!widget->isHidden() || wanted.contains(widget)))
            stacked << widget;
    }
    const auto inPlace = [&](qsizetype kept) {
        QList<QWidget*> rest;
        for (QWidget* widget : stacked) {
            if (!wanted.mid(kept).contains(widget))
                rest << widget;
        }
        return rest.size() >= kept && std::equal(wanted.begin(), wanted.begin() + kept, rest.end() - kept);
    };
    qsizetype kept = wanted.size();
    while (kept > 0 && !inPlace(kept))
        --kept;
    for (qsizetype i = kept; i < wanted.size(); ++i)
        wanted[i]->raise();
}

void Navigator::updateModalGuard()
{
    const bool wanted = isModalOnTop();
    if (wanted == m_guardInstalled)
        return;
    m_guardInstalled = wanted;
    if (wanted)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool Navigator::eventFilter(QObject* watched, QEvent* event)
{
    if (!isModalOnTop())
        return QWidget::eventFilter(watched, event);
    const Route& top = m_routes[size_t(topActiveIndex())];
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool insideNavigator = widget && isAncestorOf(widget);
    const bool insideModal = widget && top.overlay && (widget == top.overlay || top.overlay->isAncestorOf(widget));

    // With no control focused (a dialog that released the keyboard focus), keys go to the window.
    const bool keyForRoute = insideNavigator || (widget && widget == window());
    if (event->type() == QEvent::KeyPress && keyForRoute && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // A route that may not simply be dismissed decides itself how Escape ends it.
        if (top.options.barrierDismissible) {
            if (routeMayBeDismissed(top.widget))
                popRoute(top.widget);
        } else if (auto* guard = dynamic_cast<BackGuard*>(top.widget.data())) {
            guard->onBackRequested();
        } else if (QAbstractButton* acknowledge = ModalOverlay::escapeActionOf(top.widget)) {
            acknowledge->click();
        }
        return true;
    }
    // Keyboard focus stays inside the modal route: the page below is out of reach.
    if (event->type() == QEvent::FocusIn && insideNavigator && !insideModal && top.widget) {
        QTimer::singleShot(0, top.widget, [this, content = top.widget] { focusRoute(content); });
    }
    return QWidget::eventFilter(watched, event);
}

void Navigator::resizeEvent(QResizeEvent*)
{
    for (const Route& route : m_routes) {
        QWidget* shown = route.shown();
        if (shown)
            shown->setGeometry(rect());
    }
    m_messages->relayout();
}
