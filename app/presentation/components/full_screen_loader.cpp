/*
 * Paints a translucent black layer with a centred loader, and follows the parent's size through an
 * event filter on it.
 */
#include "app/presentation/components/full_screen_loader.h"

#include "app/presentation/components/loader.h"

#include <QEvent>
#include <QGridLayout>
#include <QPainter>

FullScreenLoader::FullScreenLoader(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fullScreenLoader"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(loader(), 0, 0, Qt::AlignCenter);
    // Without a parent there is nothing to follow, and the geometry is left to the caller.
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
        raise();
    }
}

void FullScreenLoader::paintEvent(QPaintEvent*)
{
    // An alpha of 153 out of 255 is 0.6.
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 153));
}

bool FullScreenLoader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
