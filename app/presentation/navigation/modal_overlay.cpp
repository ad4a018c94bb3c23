#include "app/presentation/navigation/modal_overlay.h"

#include "app/presentation/navigation/message_host.h"
#include "platform/large_pages.h"

#include <QAbstractButton>
#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The picture a barrier takes of the window beneath it while it darkens is kept a few seconds once
// the barrier let it go, so that the next barrier (the sheet that follows a sale, the payment
// dialog of the next one) fills it again: a window's worth of fresh memory (8 MB at 1920 × 1040)
// costs a page fault every 4 kB, which on a virtual machine held the UI thread 30–100 ms where
// filling memory already in use takes a few.
class SparePicture {
public:
    // A picture of `size` and `format` to be filled whole: the one kept when it fits, else a new
    // one (backed by large pages where the system has them).
    static QImage take(QSize size, QImage::Format format)
    {
        if (!kept().isNull() && kept().size() == size && kept().format() == format)
            return std::exchange(kept(), QImage());
        QImage made(size, format);
        if (!made.isNull())
            platform::preferLargePages(made.bits(), size_t(made.sizeInBytes()));
        return made;
    }

    // Keeps `picture` for the next take() a few seconds; a picture shared elsewhere is not kept.
    static void giveBack(QImage picture)
    {
        // Not shared: filling it again must not copy it first.
        if (picture.isNull() || !picture.isDetached() || !QCoreApplication::instance())
            return;
        kept() = std::move(picture);
        letGo().start();
    }

private:
    // Long enough for the seller's tap on a payment after the dialog's entrance, short enough
    // that the memory goes back soon once no barrier comes.
    static constexpr int kKeptMs = 5000;

    static QImage& kept()
    {
        static QImage picture;
        return picture;
    }

    static QTimer& letGo()
    {
        // One for each application object: it goes with it.
        static QPointer<QTimer> timer;
        if (!timer) {
            timer = new QTimer(QCoreApplication::instance());
            timer->setSingleShot(true);
            timer->setInterval(kKeptMs);
            QObject::connect(timer, &QTimer::timeout, [] { kept() = QImage(); });
        }
        return *timer;
    }
};

constexpr int kEntranceMs = 200;
constexpr int kDialogHorizontalInset = 40;
constexpr int kDialogVerticalInset = 24;

// The part `pixels` of `store`, in the spare picture when it fits.
QImage copyOf(const QImage& store, const QRect& pixels)
{
    if (store.depth() % 8 != 0)
        return store.copy(pixels);
    QImage picture = SparePicture::take(pixels.size(), store.format());
    if (picture.isNull())
        return store.copy(pixels);
    const size_t rowBytes = size_t(pixels.width()) * size_t(store.depth() / 8);
    const size_t offset = size_t(pixels.left()) * size_t(store.depth() / 8);
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(picture.scanLine(y), store.constScanLine(pixels.top() + y) + offset, rowBytes);
    return picture;
}

int preferredHeight(const QWidget* content, int width)
{
    const int hinted = content->hasHeightForWidth() ? content->heightForWidth(width) : -1;
    return std::max({hinted, content->sizeHint().height(), content->minimumSizeHint().height()});
}

} // namespace

ModalOverlay::ModalOverlay(const Navigator::ModalBuilder& build, RouteKind kind, const ModalOptions& options, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_options(options)
{
    setObjectName(kind == RouteKind::bottomSheet ? QStringLiteral("bottomSheetBarrier") : QStringLiteral("dialogBarrier"));
    setAttribute(Qt::WA_NoSystemBackground);
    // The barrier covers its navigator: placed so from the start, painting the routes below
    // (which sends this barrier its waiting resize) leaves the picture taken of them alone.
    if (parent)
        setGeometry(parent->rect());
    m_content = build(this);
    m_content->setParent(this); // nothing to do for a content built here
    m_content->installEventFilter(this);
    m_content->show();

    m_entrance.setDuration(kEntranceMs);
    m_entrance.setStartValue(0.0);
    m_entrance.setEndValue(1.0);
    m_entrance.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_entrance, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        placeContent();
        update();
    });
    connect(&m_entrance, &QAbstractAnimation::finished, this, &ModalOverlay::letGoOfWhatIsBeneath);
}

ModalOverlay::~ModalOverlay()
{
    // A barrier that leaves during its entrance still holds its picture: the next one fills it.
    SparePicture::giveBack(std::exchange(m_beneath, QImage()));
}

void ModalOverlay::enter()
{
    // What an earlier opening left: its picture, its last frame, input let through as it left.
    m_entrance.stop();
    m_progress = 0;
    SparePicture::giveBack(std::exchange(m_beneath, QImage()));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (parentWidget() && geometry() != parentWidget()->rect())
        setGeometry(parentWidget()->rect());
    // Taken before the barrier shows, while the window still holds the page as painted.
    takeWhatIsBeneathFromTheWindow();
    m_entrance.start();
}

void ModalOverlay::prepare(int band, int bands)
{
    if (isVisible() || bands < 1 || band < 0 || band >= bands)
        return;
    if (band == 0) {
        if (parentWidget() && geometry() != parentWidget()->rect())
            setGeometry(parentWidget()->rect());
        ensurePolished();
        m_content->setGeometry(restingContentGeometry());
    }
    const int height = m_content->height();
    const QRect part(0, height * band / bands, m_content->width(), height * (band + 1) / bands - height * band / bands);
    // Painted in the window's own format, so that the glyphs and styled frames cached now are the
    // ones its frames use.
    const QWidget* shell = window();
    const QPaintDevice* store = shell && shell->backingStore() ? shell->backingStore()->paintDevice() : nullptr;
    const QImage::Format format = store && store->devType() == QInternal::Image ? static_cast<const QImage*>(store)->format()
                                                                                : QImage::Format_ARGB32_Premultiplied;
    const qreal dpr = devicePixelRatioF();
    QImage unseen((QSizeF(part.size()) * dpr).toSize(), format);
    if (unseen.isNull())
        return;
    unseen.setDevicePixelRatio(dpr);
    m_content->render(&unseen, QPoint(), QRegion(part), QWidget::DrawChildren);
}

void ModalOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!isEntering()) {
        SparePicture::giveBack(std::exchange(m_beneath, QImage()));
        return;
    }
    const QSize expected = size() * m_beneath.devicePixelRatio();
    if (m_beneath.isNull() || m_beneath.size() != expected)
        keepWhatIsBeneath();
    else
        setAttribute(Qt::WA_OpaquePaintEvent);
}

void ModalOverlay::takeWhatIsBeneathFromTheWindow()
{
    // The window's backing store already holds the page as it was last painted: a copy of it
    // costs a fraction of painting every widget of the page again. The paintings still waiting
    // are done first, so that the copy is the page as it is now. A store that is not a plain
    // picture of the window leaves it to keepWhatIsBeneath.
    auto* navigator = qobject_cast<Navigator*>(parentWidget());
    QWidget* window = navigator ? navigator->window() : nullptr;
    if (!navigator || !navigator->isVisible() || navigator->size().isEmpty() || !window->backingStore())
        return;
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    const QPaintDevice* device = window->backingStore()->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const QImage& store = *static_cast<const QImage*>(device);
    const qreal dpr = store.devicePixelRatio();
    if (!qFuzzyCompare(dpr, navigator->devicePixelRatioF()) || (QSizeF(window->size()) * dpr).toSize() != store.size())
        return;
    const QRect area(navigator->mapTo(window, QPoint()), navigator->size());
    const QRect pixels((QPointF(area.topLeft()) * dpr).toPoint(), (QSizeF(area.size()) * dpr).toSize());
    if (!QRect(QPoint(), store.size()).contains(pixels))
        return;
    m_beneath = copyOf(store, pixels);
    m_beneath.setDevicePixelRatio(dpr);
    // A message shows above the barrier and may leave during the fade: where it lies, the
    // picture shows the routes below it instead.
    if (const QWidget* message = navigator->messages().current(); message && message->isVisible()) {
        const QRect covered = message->geometry().intersected(navigator->rect());
        if (!covered.isEmpty()) {
            const QImage routes = pictureOfRoutesBelow(*navigator, covered);
            if (!m_beneath.isNull()) {
                QPainter painter(&m_beneath);
                painter.drawImage(covered.topLeft(), routes);
            }
        }
    }
}

void ModalOverlay::keepWhatIsBeneath()
{
    // Each frame of the fade repaints the whole barrier: without this, every widget of the page
    // below (the catalogue's tiles, the cart) would be painted again at each frame, a dozen
    // times for one dialog.
    auto* navigator = qobject_cast<Navigator*>(parentWidget());
    if (!navigator || size().isEmpty())
        return;
    m_beneath = pictureOfRoutesBelow(*navigator, geometry());
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage ModalOverlay::pictureOfRoutesBelow(Navigator& navigator, const QRect& area) const
{
    const qreal dpr = devicePixelRatioF();
    QImage picture = SparePicture::take((QSizeF(area.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    navigator.render(&painter, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
    // The routes below this one, from the bottom; the message shows above the barrier.
    const QWidget* message = navigator.messages().current();
    for (QObject* child : navigator.children()) {
        if (child == this)
            break;
        auto* below = qobject_cast<QWidget*>(child);
        const QRect part = below ? area.intersected(below->geometry()) : QRect();
        if (below && !below->isHidden() && below != message && !part.isEmpty())
            below->render(&painter, part.topLeft() - area.topLeft(), QRegion(part.translated(-below->pos())), QWidget::DrawChildren);
    }
    return picture;
}

void ModalOverlay::letGoOfWhatIsBeneath()
{
    if (m_beneath.isNull())
        return;
    SparePicture::giveBack(std::exchange(m_beneath, QImage()));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // What is beneath is painted live again, as it is now.
    update();
}

QRect ModalOverlay::restingContentGeometry() const
{
    const QRect area = rect();
    if (m_kind == RouteKind::bottomSheet) {
        const int width = std::min(area.width(), kSheetMaximumWidth);
        // As tall as its content asks, so that a small window shows all of it (its buttons at the
        // end above all) rather than half of it, leaving kSheetTopGap above.
        const int height = m_options.sheetHeight
                               ? qRound(area.height() * *m_options.sheetHeight)
                               : std::min(preferredHeight(m_content, width), std::max(0, area.height() - kSheetTopGap));
        return QRect(area.left() + (area.width() - width) / 2, area.bottom() + 1 - height, width, height);
    }
    const int room = std::max(0, area.width() - 2 * kDialogHorizontalInset);
    const int width = m_options.dialogWidth ? std::min(*m_options.dialogWidth, area.width())
                                            : std::clamp(m_content->sizeHint().width(), std::min(kDialogMinimumWidth, room),
                                                         std::min(kDialogMaximumWidth, room));
    const int height = std::min(preferredHeight(m_content, width), std::max(0, area.height() - 2 * kDialogVerticalInset));
    return QRect(area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2, width, height);
}

void ModalOverlay::placeContent()
{
    QRect target = restingContentGeometry();
    if (m_kind == RouteKind::bottomSheet)
        target.translate(0, qRound((1.0 - m_progress) * target.height()));
    m_content->setGeometry(target);
}

void ModalOverlay::paintEvent(QPaintEvent*)
{
    QColor barrier = m_options.barrierColor;
    barrier.setAlphaF(barrier.alphaF() * m_progress);
    QPainter painter(this);
    if (!m_beneath.isNull())
        painter.drawImage(0, 0, m_beneath);
    painter.fillRect(rect(), barrier);
}

void ModalOverlay::resizeEvent(QResizeEvent*)
{
    if (m_beneath.size() != size() * m_beneath.devicePixelRatio())
        letGoOfWhatIsBeneath(); // painted at another size
    placeContent();
}

void ModalOverlay::mousePressEvent(QMouseEvent* event)
{
    if (!m_content->geometry().contains(event->position().toPoint()))
        emit barrierPressed();
    event->accept();
}

void ModalOverlay::markDefaultAction(QWidget* button, bool marked)
{
    if (button)
        button->setProperty("defaultAction", marked);
}

QAbstractButton* ModalOverlay::defaultActionOf(const QWidget* content)
{
    return pressableActionOf(content, [](const QAbstractButton* button) {
        const auto* push = qobject_cast<const QPushButton*>(button);
        return button->property("defaultAction").toBool() || (push && push->isDefault());
    });
}

void ModalOverlay::markEscapeAction(QWidget* button, bool marked)
{
    if (button)
        button->setProperty("escapeAction", marked);
}

QAbstractButton* ModalOverlay::escapeActionOf(const QWidget* content)
{
    return pressableActionOf(content, [](const QAbstractButton* button) { return button->property("escapeAction").toBool(); });
}

QAbstractButton* ModalOverlay::pressableActionOf(const QWidget* content, const std::function<bool(const QAbstractButton*)>& marked)
{
    if (!content)
        return nullptr;
    for (QAbstractButton* button : content->findChildren<QAbstractButton*>()) {
        if (marked(button) && button->isEnabled() && button->isVisibleTo(const_cast<QWidget*>(content)))
            return button;
    }
    return nullptr;
}

void ModalOverlay::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A field's own Enter handling ran first: when it already sent the request (the button is
    // busy) or closed the route (this barrier is hidden), nothing is pressed a second time.
    if (enter && isVisible() && !testAttribute(Qt::WA_TransparentForMouseEvents)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !event->isAutoRepeat()) {
        if (QAbstractButton* action = defaultActionOf(m_content)) {
            action->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // The content asks for another size (its text changed): place it again.
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        placeContent();
    return QWidget::eventFilter(watched, event);
}
