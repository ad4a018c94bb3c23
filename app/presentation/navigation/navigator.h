#pragma once

#include "app/presentation/navigation/route_result.h"

#include <QColor>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MessageHost;
class ModalOverlay;

enum class RouteKind { page, dialog, bottomSheet };

// A page that answers a back request itself instead of being popped (it may ask first, or
// never leave).
class BackGuard {
public:
    virtual ~BackGuard() = default;
    virtual void onBackRequested() = 0;
};

// A dialog or sheet that may refuse to be dismissed (a tap outside, Escape, back) for a while,
// e.g. while its own request runs; closing it from inside (popRoute) stays possible.
class DismissGuard {
public:
    virtual ~DismissGuard() = default;
    virtual bool isDismissible() const = 0;
};

struct ModalOptions {
    // A tap outside the content (or Escape) closes the route without a result. Without it,
    // Escape goes to the content when it is a BackGuard, which decides how it ends.
    bool barrierDismissible = true;
    QColor barrierColor = QColor(0, 0, 0, 138);
    // A bottom sheet this share of the navigator's height tall, whatever its content asks for.
    std::optional<qreal> sheetHeight;
    // A dialog this wide (at most the navigator's width), whatever its content asks for.
    std::optional<int> dialogWidth;
};

// The one navigator of the window: a stack of routes. Pages fill the navigator and only the
// top page is shown; dialogs and bottom sheets are modal routes drawn over the page below
// them behind a dark barrier that takes every tap and key. Whoever opens a route can co_await
// its result, which the route gives when it leaves the stack:
//
//     const QVariant picked = co_await Navigator::of(this)->push(new PickerPage);
//
// The navigator owns every route's widget and deletes it once the route has left. A result is
// delivered on the next turn of the event loop, never from inside pop(); a caller that resumes
// after a wait checks with QPointer that its own screen still exists.
class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // The navigator that holds context (context itself when it is one); nullptr when none.
    static Navigator* of(const QWidget* context);

    // Shows page above every route.
    QCoro::Task<QVariant> push(QWidget* page);
    // Takes the top route off with result (for its opener) and shows page in its place.
    QCoro::Task<QVariant> pushReplacement(QWidget* page, const QVariant& result = {});
    // Takes every route off (their openers get no result) and leaves page alone.
    QCoro::Task<QVariant> pushAndRemoveAll(QWidget* page);
    // Opens content as a modal dialog (centred) or bottom sheet (rising from the bottom).
    QCoro::Task<QVariant> showModal(QWidget* content, RouteKind kind, const ModalOptions& options = {});
    // The same, with content built by build right inside the barrier that holds it. Under the
    // application's style sheet a finished branch of widgets moved into its barrier is styled a
    // second time, which a large dialog opened on every sale should not pay.
    using ModalBuilder = std::function<QWidget*(QWidget* barrier)>;
    QCoro::Task<QVariant> showModal(const ModalBuilder& build, RouteKind kind, const ModalOptions& options = {});
    // A modal route made once and opened again and again (a dialog opened at every sale):
    // makeKeptModal builds its barrier and content, hidden; showKeptModal opens it, and when the
    // route leaves, its barrier is hidden instead of deleted, so that the next opening neither
    // builds nor styles its widgets again. Whoever made it deletes it (the navigator does, with
    // itself), and starts its content anew before each opening. An overlay that is open already
    // is not opened a second time: its opener gets no result.
    ModalOverlay* makeKeptModal(const ModalBuilder& build, RouteKind kind, const ModalOptions& options = {});
    QCoro::Task<QVariant> showKeptModal(ModalOverlay* overlay);
    // Whether widget is, or lies in, a route of the stack.
    bool holdsRoute(const QWidget* widget) const { return routeIndexOf(widget) >= 0; }

    // Whether there is a route to return to: the first page is never popped.
    bool canPop() const { return m_routes.size() > 1; }
    // Takes the top route off with result. False, and nothing happens, when only the first page
    // is left.
    bool pop(const QVariant& result = {});
    // A back request (the mouse's back button, Alt+Left): closes the modal route on top when it
    // may be dismissed; else hands the request to the top page when it is a BackGuard; else
    // pops the top page like pop(). True when a route left.
    bool maybePop();
    // Takes off the route whose widget is, or holds, widget (a dialog closing itself). False
    // when widget is in no route or is the only page.
    bool popRoute(const QWidget* widget, const QVariant& result = {});

    // Lets a modal route that is playing its way out (a fade) stop taking input at once: its
    // barrier lets every press and key through to the page below, which gets the keyboard
    // focus back. The route stays drawn until it is taken off (popRoute).
    void beginLeaving(const QWidget* widget);

    int depth() const { return int(m_routes.size()); }
    QWidget* currentPage() const;
    QWidget* topRoute() const;
    // Whether a modal route that still takes input is on top.
    bool isModalOnTop() const;
    QList<QWidget*> pages() const;

    MessageHost& messages() { return *m_messages; }
    // Where messages are shown: the whole navigator, or above an open bottom sheet (over its
    // heading when the room above it is too small), so that a message never hides the sheet's
    // buttons.
    QRect messageArea() const;
    // Keeps the z-order: routes in stack order, the message layer just above the top page.
    void restack();

signals:
    void routesChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Route {
        RouteKind kind;
        QPointer<QWidget> widget;         // the page, or the modal's content
        QPointer<ModalOverlay> overlay;   // modal routes only: barrier holding the content
        ModalOptions options;
        std::shared_ptr<RouteResult> result;
        bool leaving = false; // on its way out: takes no input any more
        bool kept = false;    // its barrier is hidden, not deleted, when it leaves

        // What the route puts on screen: the barrier of a modal route, else the page.
        QWidget* shown() const;
    };

    QCoro::Task<QVariant> addRoute(Route route);
    void removeRouteAt(size_t index, const QVariant& result);
    void routeDestroyed(QObject* widget);
    int topPageIndex() const;
    // The top route that still takes input; -1 when none.
    int topActiveIndex() const;
    int routeIndexOf(const QWidget* widget) const;
    void connectBarrier(ModalOverlay* overlay, const ModalOptions& options);
    void updateRoutes();
    void updateModalGuard();
    void focusRoute(QWidget* route);

    std::vector<Route> m_routes;
    std::unique_ptr<MessageHost> m_messages;
    bool m_guardInstalled = false;
};
