/*
 * Dims a screen and lays a panel over its lower part. place() computes both geometries; showOver()
 * calls it before showing, and the event filter calls it whenever the screen is resized. The
 * overlay starts hidden and belongs to the screen, its parent.
 */
#include "app/presentation/screens/ticketing/panel_overlay.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// The panel: the window colour with rounded top corners.
class RoundedPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The shape reaches 20 below the widget, where its lower corners are clipped away, leaving
        // the bottom edge square.
        path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 20), 20, 20);
        painter.fillPath(path, palette().color(QPalette::Window));
    }
};

} // namespace

PanelOverlay::PanelOverlay(const QString& objectName, QWidget* screen) : QWidget(screen), m_panel(new RoundedPanel(this))
{
    setObjectName(objectName);
    m_panel->setObjectName(objectName + QStringLiteral("Panel"));
    screen->installEventFilter(this);
    hide();
}

void PanelOverlay::showOver()
{
    place();
    show();
    raise();
}

bool PanelOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void PanelOverlay::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 128));
}

void PanelOverlay::place()
{
    const QWidget* screen = parentWidget();
    setGeometry(screen->rect());
    // A screen 900 high gives a panel of 600 that starts at 300.
    const int height = screen->height() * 2 / 3;
    m_panel->setGeometry(0, screen->height() - height, screen->width(), height);
}
