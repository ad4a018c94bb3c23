/*
 * Paints the row of numbered step circles from two pieces of state, the labels and the current
 * step, with every position worked out afresh in paintEvent. Setters only store a value and ask
 * for a repaint; a change of step also runs a 0 to 1 animation whose ticks repaint the widget. The
 * number of labels decides how many circles there are, so nothing appears until setLabels has been
 * given some.
 */
#include "app/presentation/screens/auth/register_step_indicator.h"

#include "app/config/app_colors.h"
#include "app/presentation/components/painted_icons.h"

#include <QPainter>

namespace {

const QColor kDone = QColor::fromRgba(0xFF2E7D32);
const QColor kLater = QColor::fromRgba(0xFFBDBDBD);
const QColor kLaterText = QColor::fromRgba(0xFF9E9E9E);

// Linear blend per channel: t = 0 gives from, t = 1 gives to. Alpha is not carried over, so the
// result is opaque.
QColor mix(const QColor& from, const QColor& to, qreal t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}

} // namespace

RegisterStepIndicator::RegisterStepIndicator(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("registerStepIndicator"));
    setMinimumHeight(kCircle + 26);
    m_change.setStartValue(0.0);
    m_change.setEndValue(1.0);
    m_change.setDuration(250);
    connect(&m_change, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void RegisterStepIndicator::setLabels(const QStringList& labels)
{
    m_labels = labels;
    update();
}

void RegisterStepIndicator::setCurrentStep(int step)
{
    // Setting the same step again must not replay the animation.
    if (step == m_step)
        return;
    m_step = step;
    // start() does nothing on a running animation, so it is stopped first; a quick second change
    // then begins again from 0.
    m_change.stop();
    m_change.start();
}

void RegisterStepIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaving on an empty list also keeps the slot division below from dividing by zero.
    const int count = int(m_labels.size());
    if (count == 0)
        return;
    // At rest t is 1, so the first paint already shows the final colours.
    const qreal t = m_change.state() == QAbstractAnimation::Running ? m_change.currentValue().toReal() : 1.0;
    // Equal slots: 320 wide with two steps gives slots of 160, centres at 80 and 240, and a line
    // from 102 to 218.
    const qreal slot = qreal(width()) / count;
    QFont labelFont = font();
    labelFont.setPixelSize(12);
    for (int i = 0; i < count; ++i) {
        const QPointF centre(slot * i + slot / 2, kCircle / 2.0 + 1);
        // The line to the next step: green after a done step, grey otherwise.
        if (i + 1 < count) {
            painter.setPen(QPen(i < m_step ? kDone : kLater, 2));
            painter.drawLine(QPointF(centre.x() + kCircle / 2.0 + 6, centre.y()), QPointF(centre.x() + slot - kCircle / 2.0 - 6, centre.y()));
        }
        const bool done = i < m_step;
        const bool current = i == m_step;
        const QColor target = done ? kDone : current ? appColor : kLater;
        // Only the current circle fades in from grey; its ring, the lines and done circles change
        // at once.
        const QColor fill = current ? mix(kLater, target, t) : target;
        painter.setPen(current ? QPen(appColor, 2) : Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(centre, kCircle / 2.0 - 1, kCircle / 2.0 - 1);
        const QRectF circle(centre - QPointF(kCircle / 2.0, kCircle / 2.0), QSizeF(kCircle, kCircle));
        if (done) {
            paintIcon(painter, PaintedIcon::check, circle.adjusted(7, 7, -7, -7), Qt::white);
        } else {
            QFont number = font();
            number.setPixelSize(14);
            number.setWeight(QFont::Bold);
            painter.setFont(number);
            painter.setPen(Qt::white);
            painter.drawText(circle, Qt::AlignCenter, QString::number(i + 1));
        }
        // The weight is set before the text is measured, so the elision fits the font really
        // drawn.
        labelFont.setWeight(current ? QFont::DemiBold : QFont::Normal);
        painter.setFont(labelFont);
        painter.setPen(done ? kDone : current ? appColor : kLaterText);
        const QRectF label(slot * i + 4, kCircle + 6, slot - 8, 18);
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, QFontMetricsF(labelFont).elidedText(m_labels[i], Qt::ElideRight, label.width()));
    }
}
