/*
 * Walks the widgets below a top widget and compares the room each one has with the room its text
 * or its place needs. Text is measured with font metrics, so the results depend on the fonts in
 * use. The comparisons allow a pixel or two of slack for rounding, except for single tabs, which
 * must lie fully inside their bar. A separate check renders a button twice to compare its enabled
 * and disabled looks.
 */
#include "support/layout_faults.h"

#include "app/presentation/components/elided_label.h"
#include "app/presentation/components/raised_button.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>

namespace {

QString nameOf(const QWidget* widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName();
}

// Inside a scroll area's viewport, where content is meant to reach past the visible part.
bool scrolls(const QWidget* widget)
{
    // Climbs through all ancestors, since content may be nested deep. A scroll area alone is not
    // enough: the ancestor must be its viewport, which leaves out scroll bars and other direct
    // children.
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(up->parentWidget()); area && area->viewport() == up)
            return true;
    }
    return false;
}

bool labelCut(const QLabel* label)
{
    // Wrapped and eliding labels adapt to their width, and the advance of rich text's source would
    // count its tags, so none of these can be judged by this measure.
    if (label->wordWrap() || label->text().isEmpty() || qobject_cast<const ElidedLabel*>(label))
        return false;
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
        return false;
    int widest = 0;
    for (const QString& line : label->text().split(QLatin1Char('\n')))
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
    // The margin is taken off both sides. With contents 100 wide and a margin of 4 there is room
    // for 92: a line of 93 still passes, one of 94 is cut.
    return widest > label->contentsRect().width() - 2 * label->margin() + 1;
}

bool buttonCut(const QAbstractButton* button)
{
    if (button->text().isEmpty())
        return false;
    // A RaisedButton is measured with its own label font and its full width less 2, and not at all
    // when it holds a child.
    if (const auto* raised = qobject_cast<const RaisedButton*>(button))
        return !raised->child() && QFontMetrics(raised->labelFont()).horizontalAdvance(button->text()) > button->width() - 2;
    if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        // The style tells how much of the button is left for its contents once frame and padding
        // are taken off, so the check follows whichever style is active.
        const QRect contents = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        int needed = 0;
        for (const QString& line : push->text().split(QLatin1Char('\n')))
            needed = std::max(needed, push->fontMetrics().horizontalAdvance(line));
        // An icon 16 wide adds 20 to the widest line: its own width and a gap of 4.
        if (!push->icon().isNull())
            needed += push->iconSize().width() + 4;
        return needed > contents.width() + 2;
    }
    // The size hint of a tool button covers icon, text and frame together, so it is compared with
    // the whole width.
    if (const auto* tool = qobject_cast<const QToolButton*>(button); tool && tool->toolButtonStyle() != Qt::ToolButtonIconOnly)
        return tool->sizeHint().width() > tool->width() + 1;
    // Other kinds, such as check boxes and icon-only tool buttons, are not judged.
    return false;
}

} // namespace

QStringList layoutFaults(QWidget* top)
{
    QStringList faults;
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        // isVisibleTo asks whether the widget would show if top did, so top itself need not be on
        // screen. Windows are skipped because their geometry is not relative to their parent.
        if (!widget->isVisibleTo(top) || widget->isWindow())
            continue;
        const QString name = nameOf(widget);
        if (const auto* label = qobject_cast<const QLabel*>(widget); label && labelCut(label))
            faults << QStringLiteral("label cut: %1 \"%2\" (%3 wide)").arg(name, label->text()).arg(label->width());
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && buttonCut(button))
            faults << QStringLiteral("button label cut: %1 \"%2\" (%3 wide)").arg(name, button->text()).arg(button->width());
        if (const auto* bar = qobject_cast<const QTabBar*>(widget)) {
            // Qt shows a tab bar's arrow buttons only when the tabs do not fit. One visible arrow
            // is enough, so the bar is reported once and not per arrow.
            for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
                if (arrow->isVisibleTo(bar)) {
                    faults << QStringLiteral("tab bar scrolls: %1").arg(name);
                    break;
                }
            if (bar->width() + 1 < bar->sizeHint().width())
                faults << QStringLiteral("tab bar narrower than its tabs: %1 (%2 < %3)").arg(name).arg(bar->width()).arg(bar->sizeHint().width());
            for (int i = 0; i < bar->count(); ++i)
                if (!bar->rect().contains(bar->tabRect(i)))
                    faults << QStringLiteral("tab cut: %1 \"%2\"").arg(name, bar->tabText(i));
        }
        QWidget* parent = widget->parentWidget();
        // Geometry is in the parent's coordinates. In a parent 100 wide, a child at x 90 may be 11
        // wide; at 12 it is reported. Direct children of a scroll area are left out, as the area
        // places its viewport and scroll bars itself.
        if (parent && parent != top->parentWidget() && !scrolls(widget) && !qobject_cast<QAbstractScrollArea*>(parent)
            && !parent->rect().adjusted(-1, -1, 1, 1).contains(widget->geometry()))
            faults << QStringLiteral("outside its parent: %1 at (%2, %3, %4 × %5) in %6 (%7 × %8)")
                          .arg(name)
                          .arg(widget->x())
                          .arg(widget->y())
                          .arg(widget->width())
                          .arg(widget->height())
                          .arg(nameOf(parent))
                          .arg(parent->width())
                          .arg(parent->height());
    }
    return faults;
}

// The button's parent must be enabled: under a disabled one setEnabled(true) has no effect, and
// both pictures would show the disabled look.
bool disabledLooksDifferent(QWidget* button)
{
    const bool was = button->isEnabled();
    button->setEnabled(true);
    const QImage enabled = button->grab().toImage();
    button->setEnabled(false);
    const QImage disabled = button->grab().toImage();
    button->setEnabled(was);
    return enabled != disabled;
}
