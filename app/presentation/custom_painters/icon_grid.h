/*
 * Turns 24-unit coordinates into painter coordinates, so that one drawing fits boxes of different
 * sizes. Shapes use the pen and brush of the last stroke() or fill(), beginning with the
 * constructor's stroke(). The painter is held by reference and its state is not restored here, so
 * the caller saves it and keeps it alive.
 */
#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

#include <initializer_list>

// Draws on the 24-unit grid of box.
class IconGrid {
public:
    // The unit comes from the width alone: a box 48 wide at (10, 10) has a unit of 2 and puts (12,
    // 12) at (34, 34).
    IconGrid(QPainter& painter, const QRectF& box, const QColor& color)
        : m_painter(painter)
        , m_box(box)
        , m_u(box.width() / 24.0)
        , m_color(color)
    {
        stroke();
    }

    QPointF at(qreal x, qreal y) const { return m_box.topLeft() + QPointF(x * m_u, y * m_u); }
    QRectF rect(qreal x, qreal y, qreal w, qreal h) const { return QRectF(at(x, y), QSizeF(w * m_u, h * m_u)); }
    qreal u() const { return m_u; }

    void stroke(qreal width = 2.0)
    {
        m_painter.setPen(QPen(m_color, width * m_u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_painter.setBrush(Qt::NoBrush);
    }
    void fill()
    {
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(m_color);
    }

    void line(qreal x1, qreal y1, qreal x2, qreal y2) { m_painter.drawLine(at(x1, y1), at(x2, y2)); }
    void polyline(std::initializer_list<QPointF> points)
    {
        QPolygonF polygon;
        for (const QPointF& p : points)
            polygon << at(p.x(), p.y());
        m_painter.drawPolyline(polygon);
    }
    void polygon(std::initializer_list<QPointF> points)
    {
        QPolygonF shape;
        for (const QPointF& p : points)
            shape << at(p.x(), p.y());
        m_painter.drawPolygon(shape);
    }
    void box(qreal x, qreal y, qreal w, qreal h, qreal radius = 1.5)
    {
        m_painter.drawRoundedRect(rect(x, y, w, h), radius * m_u, radius * m_u);
    }
    void circle(qreal cx, qreal cy, qreal r) { m_painter.drawEllipse(at(cx, cy), r * m_u, r * m_u); }
    void arc(qreal cx, qreal cy, qreal r, qreal startDegrees, qreal spanDegrees)
    {
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock: 90
        // becomes 1440.
        m_painter.drawArc(rect(cx - r, cy - r, 2 * r, 2 * r), int(startDegrees * 16), int(spanDegrees * 16));
    }
    // Drawn as given: the path's points must already have gone through at() or rect().
    void path(const QPainterPath& shape) { m_painter.drawPath(shape); }

private:
    QPainter& m_painter;
    QRectF m_box;
    qreal m_u;
    QColor m_color;
};
