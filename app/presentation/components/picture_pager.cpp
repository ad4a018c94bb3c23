/*
 * Shows a stack of pictures one page at a time, with a counter and side buttons laid over it.
 * Buttons, arrow keys and sideways drags all end in setCurrentIndex, which keeps the index in
 * range, switches the page, refreshes the overlays and calls place to position them. No layout is
 * used, so place also runs on each resize.
 */
#include "app/presentation/components/picture_pager.h"

#include "app/presentation/components/network_image.h"
#include "app/presentation/components/round_button.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// A drag this far sideways turns the page.
constexpr int kSwipeDistance = 40;
// The application's picture stands in for a page's picture at this size, centred.
constexpr int kFallbackSide = 250;

QToolButton* sideButton(const QString& objectName, const QString& glyph, QWidget* parent)
{
    QToolButton* button = roundGlyphButton(objectName, glyph, QColor(0, 0, 0, 90), Qt::white);
    button->setParent(parent);
    return button;
}

} // namespace

PicturePager::PicturePager(const QStringList& addresses, QWidget* parent) : QWidget(parent), m_addresses(addresses)
{
    // Lets a click or the Tab key give the pager the focus, without which the arrow keys would not
    // reach it.
    setFocusPolicy(Qt::StrongFocus);
    m_pages = new QStackedWidget(this);
    // Pages are added in the order of the addresses, so an index means the same in m_addresses and
    // in the stack.
    for (const QString& address : m_addresses) {
        auto* page = new NetworkImageView(address);
        page->setFallbackSide(kFallbackSide);
        m_pages->addWidget(page);
    }
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("pictureCounter"));
    m_counter->setStyleSheet(QStringLiteral("QLabel { color: rgba(255, 255, 255, 179); background: rgba(0, 0, 0, 128);"
                                            " border-radius: 5px; padding: 2px 7px; font-size: 13px; }"));
    auto* previous = sideButton(QStringLiteral("previousPictureButton"), QStringLiteral("\u2039"), this);
    auto* next = sideButton(QStringLiteral("nextPictureButton"), QStringLiteral("\u203A"), this);
    connect(previous, &QToolButton::clicked, this, [this] { setCurrentIndex(m_index - 1); });
    connect(next, &QToolButton::clicked, this, [this] { setCurrentIndex(m_index + 1); });
    m_previous = previous;
    m_next = next;
    // Sets the counter and the buttons for the first page, so it must come after all of them have
    // been created.
    setCurrentIndex(0);
}

void PicturePager::setCurrentIndex(int index)
{
    // With no page the upper bound below would be -1, under the lower one, which std::clamp does
    // not allow.
    if (m_addresses.isEmpty())
        return;
    // Callers may ask for one step too far: on the last of five pages, index 5 becomes 4 and the
    // page stays.
    m_index = std::clamp(index, 0, count() - 1);
    m_pages->setCurrentIndex(m_index);
    m_counter->setText(counterText());
    // The text's width changes, as from "9 / 12" to "10 / 12", so the label is resized before
    // place aligns its right edge.
    m_counter->adjustSize();
    m_previous->setVisible(m_index > 0);
    m_next->setVisible(m_index < count() - 1);
    place();
}

QString PicturePager::counterText() const
{
    return QString::number(m_index + 1) + QStringLiteral(" / ") + QString::number(count());
}

// Null for an index outside the stack.
NetworkImageView* PicturePager::page(int index) const
{
    return qobject_cast<NetworkImageView*>(m_pages->widget(index));
}

void PicturePager::resizeEvent(QResizeEvent*)
{
    place();
}

void PicturePager::place()
{
    m_pages->setGeometry(rect());
    m_counter->move(width() - m_counter->width() - 10, height() - m_counter->height() - 10);
    m_previous->move(10, (height() - m_previous->height()) / 2);
    m_next->move(width() - m_next->width() - 10, (height() - m_next->height()) / 2);
    // The pages fill the whole widget, so the overlays are raised to stay visible above them.
    m_counter->raise();
    m_previous->raise();
    m_next->raise();
}

void PicturePager::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressX = int(event->position().x());
    QWidget::mousePressEvent(event);
}

void PicturePager::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_pressX >= 0) {
        const int moved = int(event->position().x()) - m_pressX;
        // A press at 200 released at 150 moved by -50 and shows the next page; a move of 30 either
        // way does nothing.
        if (moved <= -kSwipeDistance)
            setCurrentIndex(m_index + 1);
        else if (moved >= kSwipeDistance)
            setCurrentIndex(m_index - 1);
    }
    // -1 means that no drag is under way, so a release without a left press before it turns no
    // page.
    m_pressX = -1;
    QWidget::mouseReleaseEvent(event);
}

void PicturePager::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left)
        setCurrentIndex(m_index - 1);
    else if (event->key() == Qt::Key_Right)
        setCurrentIndex(m_index + 1);
    else
        QWidget::keyPressEvent(event);
}
