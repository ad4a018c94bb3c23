/*
 * Lays out a drag handle above an empty column that subclasses fill, and paints the sheet's
 * surface behind both.
 */
#include "app/presentation/screens/auth/sheet_frame.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int kHandleWidth = 40;
constexpr int kHandleHeight = 4;
constexpr qreal kCornerRadius = 16;

} // namespace

SheetFrame::SheetFrame(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(15, 5, 15, 25);
    outer->setSpacing(0);
    auto* handle = new QWidget;
    handle->setObjectName(QStringLiteral("sheetDragHandle"));
    handle->setFixedSize(kHandleWidth, kHandleHeight);
    // A plain QWidget paints no background of its own; this makes it fill itself with the Window
    // colour set below.
    handle->setAutoFillBackground(true);
    QPalette palette = handle->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 0, 60));
    handle->setPalette(palette);
    outer->addWidget(handle, 0, Qt::AlignHCenter);
    outer->addSpacing(12);
    m_content = new QVBoxLayout;
    m_content->setSpacing(0);
    outer->addLayout(m_content);
}

void SheetFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath surface;
    const QRectF area = rect();
    // The shape extends 16 below the widget, so the lower rounded corners are clipped away and
    // only the top ones show.
    surface.addRoundedRect(area.adjusted(0, 0, 0, kCornerRadius), kCornerRadius, kCornerRadius);
    painter.fillPath(surface, palette().color(QPalette::Window));
}
