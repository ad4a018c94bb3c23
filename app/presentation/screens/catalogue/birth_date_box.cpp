/*
 * Lets the user choose a date of birth through a button that paints itself. A click starts the
 * pick() coroutine, which waits for the date picker, stores a valid answer through setDate() and
 * then emits dateChanged. The date, the placeholder and the error flag are plain state: each
 * setter changes its own and asks for a repaint, and paintEvent() reads them together with the
 * focus.
 */
#include "app/presentation/screens/catalogue/birth_date_box.h"

#include "app/config/app_colors.h"
#include "app/presentation/screens/history/sale_date_picker.h"
#include "app/presentation/screens/catalogue/customer_form_rules.h"
#include "app/utils/unawaited.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

const QColor kErrorRed = QColor::fromRgba(0xFFE53935);

void paintCalendar(QPainter& p, const QRectF& box, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.8));
    p.setBrush(Qt::NoBrush);
    const QRectF page = box.adjusted(2, 4, -2, -2);
    p.drawRoundedRect(page, 2, 2);
    p.drawLine(QPointF(page.left(), page.top() + 5), QPointF(page.right(), page.top() + 5));
    p.drawLine(QPointF(page.left() + 5, box.top() + 2), QPointF(page.left() + 5, page.top() + 2));
    p.drawLine(QPointF(page.right() - 5, box.top() + 2), QPointF(page.right() - 5, page.top() + 2));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // With the 22 × 22 box given by paintEvent() the page is 18 × 16, so the columns start 3, 7
    // and 11 from its left and the rows 8 and 12.5 below its top; the last row ends at 15, just
    // inside the frame.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(page.left() + 3 + col * (page.width() - 6) / 3, page.top() + 8 + row * 4.5, 2.5, 2.5));
    p.restore();
}

} // namespace

BirthDateBox::BirthDateBox(const QString& objectName, const QString& placeholder, QDate initialWhenNone,
                           std::optional<QLocale> locale, QWidget* parent)
    : QAbstractButton(parent)
    , m_placeholder(placeholder)
    , m_initialWhenNone(initialWhenNone)
    , m_locale(std::move(locale))
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(52);
    setAccessibleName(placeholder);
    connect(this, &QAbstractButton::clicked, this, [this] { unawaited(pick()); });
}

// Does not emit dateChanged: only a day taken from the picker is announced.
void BirthDateBox::setDate(std::optional<QDate> date)
{
    m_date = date;
    setAccessibleDescription(m_date ? CustomerFormRules::shownDate(*m_date) : QString());
    update();
}

void BirthDateBox::setPlaceholder(const QString& placeholder)
{
    m_placeholder = placeholder;
    update();
}

void BirthDateBox::setError(bool error)
{
    m_error = error;
    update();
}

QCoro::Task<> BirthDateBox::pick()
{
    // If the box is destroyed while the picker is open, the coroutine must not touch a member when
    // it resumes.
    QPointer<BirthDateBox> self(this);
    const QDate today = QDate::currentDate();
    const QDate initial = m_date.value_or(m_initialWhenNone);
    const std::optional<QDate> picked = co_await SaleDatePicker::pick(this, initial, firstDay(), today, m_locale);
    if (!self || !picked || !picked->isValid())
        co_return;
    setDate(*picked);
    emit dateChanged(*picked);
}

void BirthDateBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette().color(QPalette::WindowText);
    // The error colour wins over the focus colour, and only the resting frame is faded.
    QColor frame = m_error ? kErrorRed : hasFocus() ? appColor : text;
    if (!m_error && !hasFocus())
        frame.setAlphaF(0.35);
    p.setPen(QPen(frame, hasFocus() ? 1.6 : 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    QFont font = this->font();
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(m_date ? text : QColor(Qt::gray));
    // Leaves 44 free at the right: the calendar takes 22, starting 36 from the edge, which keeps 8
    // between text and symbol and 14 beyond it, as at the left.
    const QRect textBox = rect().adjusted(14, 0, -44, 0);
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, m_date ? CustomerFormRules::shownDate(*m_date) : m_placeholder);
    paintCalendar(p, QRectF(width() - 36, height() / 2.0 - 11, 22, 22), m_date ? text : QColor(Qt::gray));
}
