/*
 * Frames content as a bottom sheet and keeps its height in step with that content. open hands the
 * sheet to the navigator found from a context widget and waits for the result that close passes to
 * popRoute. In between, a layout request on the body is passed on to the sheet, whose size hint is
 * summed from the body, the footer and fixed margins. The scroll area takes up whatever height is
 * missing when the sheet gets less than it asks for.
 */
#include "app/presentation/components/titled_sheet.h"

#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/transparent_scroll_area.h"
#include "app/presentation/custom_painters/shell_icons.h"
#include "app/presentation/navigation/navigator.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr qreal kCornerRadius = 20;
constexpr int kSideMargin = 20;
constexpr int kTopMargin = 14;
constexpr int kBottomMargin = 20;
constexpr int kTitleRowHeight = 40;

} // namespace

TitledSheet::TitledSheet(const QString& objectName, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_title(styledLabel(objectName + QStringLiteral("Title"), 17, QFont::Medium))
    , m_close(new QToolButton)
    , m_scroll(new QScrollArea)
    , m_body(new QWidget)
    , m_content(new QVBoxLayout(m_body))
{
    setObjectName(objectName);
    setTitle(title);
    m_close->setObjectName(objectName + QStringLiteral("Close"));
    paintCloseIcon();
    m_close->setIconSize(QSize(22, 22));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    // The lambda drops the bool that clicked carries, which close would otherwise take as its
    // result.
    connect(m_close, &QToolButton::clicked, this, [this] { close(); });

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(kSideMargin, 0, kSideMargin - 8, 0);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_close);

    m_content->setContentsMargins(kSideMargin, 4, kSideMargin, 0);
    m_content->setSpacing(10);
    m_scroll->setObjectName(objectName + QStringLiteral("Scroll"));
    m_scroll->setWidget(m_body);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    makeTransparent(m_scroll);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, kTopMargin, 0, kBottomMargin);
    outer->setSpacing(6);
    outer->addLayout(titleRow);
    outer->addWidget(m_scroll, 1);
    // The content asks for another height (a notice shown): the sheet asks the navigator again.
    m_body->installEventFilter(this);
}

void TitledSheet::setFooter(QWidget* footer)
{
    auto* holder = new QWidget;
    holder->setObjectName(objectName() + QStringLiteral("Footer"));
    auto* row = new QVBoxLayout(holder);
    row->setContentsMargins(kSideMargin, 4, kSideMargin, 0);
    row->addWidget(footer);
    m_footer = holder;
    // The cast relies on the constructor having installed a QVBoxLayout. The holder gets no
    // stretch, so the scroll area above it is the part that gives way.
    static_cast<QVBoxLayout*>(layout())->addWidget(holder);
}

bool TitledSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The request would otherwise stop at the scroll area around the body. It is posted, not
    // handled here, and the body still receives its own event.
    if (watched == m_body && event->type() == QEvent::LayoutRequest)
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    return QWidget::eventFilter(watched, event);
}

void TitledSheet::setTitle(const QString& title)
{
    m_title->setText(title);
}

QSize TitledSheet::sizeHint() const
{
    return {QWidget::sizeHint().width(), preferredHeight()};
}

int TitledSheet::preferredHeight() const
{
    // The 6 here and below repeats the outer layout's spacing, so they must change together. A
    // body of 200 without a footer gives 14 + 40 + 6 + 200 + 20 = 280; a holder 48 high adds 54.
    const int footer = m_footer ? 6 + m_footer->sizeHint().height() : 0;
    return kTopMargin + kTitleRowHeight + 6 + std::max(m_body->sizeHint().height(), m_body->minimumHeight()) + footer + kBottomMargin;
}

QCoro::Task<QVariant> TitledSheet::open(QWidget* context, TitledSheet* sheet)
{
    // Without a navigator nothing would take the sheet over, so it is deleted and the caller gets
    // an invalid QVariant. The sheet pointer must not be used after that.
    Navigator* navigator = Navigator::of(context);
    if (!navigator) {
        delete sheet;
        co_return QVariant();
    }
    // The content layout's parent widget is m_body; it takes its full size before the sheet is
    // shown.
    sheet->m_content->parentWidget()->adjustSize();
    co_return co_await navigator->showModal(sheet, RouteKind::bottomSheet);
}

void TitledSheet::close(const QVariant& result)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->popRoute(this, result);
}

void TitledSheet::paintCloseIcon()
{
    // The colour is fixed into the icon when it is made, which is why changeEvent makes a new one
    // on a palette change.
    m_close->setIcon(shellIcon(ShellIcon::close, palette().color(QPalette::WindowText), 22));
}

void TitledSheet::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        paintCloseIcon();
    QWidget::changeEvent(event);
}

void TitledSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath surface;
    // The shape reaches 20 pixels below the widget, so its lower rounded corners fall outside and
    // the sheet's bottom edge is square.
    surface.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, kCornerRadius), kCornerRadius, kCornerRadius);
    painter.fillPath(surface, palette().color(QPalette::Window));
}
