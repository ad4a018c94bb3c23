/*
 * Paints the rows of the units list and turns mouse releases on their two painted buttons into
 * signals. The buttons are not widgets: editRect and deleteRect compute their places from the row,
 * paint draws the icons there and editorEvent tests the pointer against the same rectangles, so
 * what is seen and what reacts stay together. Both methods also follow m_canEdit; without it the
 * icons are left out, the text takes their room and releases are ignored.
 */
#include "app/presentation/screens/catalogue/unit_row_delegate.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/custom_painters/shell_icons.h"
#include "app/presentation/components/tile_painting.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kButtonSide = 36;
constexpr int kSide = 16;
constexpr int kBadge = 40;
const QColor kDeleteRed = QColor::fromRgba(0xFFE53935);

// Gives the list model one text per record. A unit "Kilogramme" with code "KG" gives "Kilogramme,
// KG • " and then the word for decimal or whole.
QString unitText(const BeneficiaryUnitModel& unit)
{
    return unit.value + QStringLiteral(", ") + UnitRowDelegate::subtitle(unit);
}

// Draws a lid, its handle and a body on a grid of 24 units scaled to the box's width. In the 22
// pixel box that paint passes, one unit is about 0.92 pixel.
void paintBin(QPainter& p, const QRectF& box, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const qreal u = box.width() / 24.0;
    p.drawRect(QRectF(box.left() + 5 * u, box.top() + 4 * u, 14 * u, 2 * u));
    p.drawRect(QRectF(box.left() + 9.5 * u, box.top() + 2.5 * u, 5 * u, 2 * u));
    p.drawRoundedRect(QRectF(box.left() + 6.5 * u, box.top() + 7.5 * u, 11 * u, 13.5 * u), 1.5 * u, 1.5 * u);
    p.restore();
}

} // namespace

UnitListModel::UnitListModel(QObject* parent) : RecordListModel<BeneficiaryUnitModel>(&unitText, parent) {}

UnitRowDelegate::UnitRowDelegate(bool canEdit, QObject* parent) : QStyledItemDelegate(parent), m_canEdit(canEdit) {}

QString UnitRowDelegate::subtitle(const BeneficiaryUnitModel& unit)
{
    return unit.code + QStringLiteral(" • ") + (unit.isDecimal ? Texts::decimal() : Texts::whole());
}

// QRect::right() is the last pixel inside the row, not the one after it. For a row covering x 0 to
// 399 the button starts at 399 - 16 - 36 = 347 and ends at 382.
QRect UnitRowDelegate::deleteRect(const QRect& row)
{
    return QRect(row.right() - kSide - kButtonSide, row.center().y() - kButtonSide / 2, kButtonSide, kButtonSide);
}

QRect UnitRowDelegate::editRect(const QRect& row)
{
    // Derived from the bin's place so the two move together: in the same row it covers 307 to 342,
    // leaving 4 pixels between them.
    return deleteRect(row).translated(-kButtonSide - 4, 0);
}

QSize UnitRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(TilePainting::rowWidth(option), kHeight);
}

void UnitRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const BeneficiaryUnitModel* unit = UnitListModel::recordAt(index);
    // Returns before save(), so the painter's state stack stays even.
    if (!unit)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const QColor text = option.palette.color(QPalette::WindowText);
    QColor faded = text;
    faded.setAlphaF(0.6);

    const QRect badge(row.left() + kSide, row.center().y() - kBadge / 2, kBadge, kBadge);
    QColor tint = appColor;
    tint.setAlphaF(0.12);
    p->setPen(Qt::NoPen);
    p->setBrush(tint);
    p->drawEllipse(badge);
    QFont font = option.font;
    font.setBold(true);
    font.setPixelSize(12);
    p->setFont(font);
    p->setPen(appColor);
    p->drawText(badge, Qt::AlignCenter, QFontMetrics(font).elidedText(unit->code, Qt::ElideRight, kBadge - 4));

    const int textLeft = badge.right() + 14;
    // The text ends 8 pixels before the pencil, or before the side margin when there are no
    // buttons. In a row of 400 pixels that is 299 or 375, with the text starting at 69.
    const int textRight = (m_canEdit ? editRect(row).left() : row.right() - kSide) - 8;
    QFont title = option.font;
    title.setPixelSize(15);
    title.setWeight(QFont::Medium);
    p->setFont(title);
    p->setPen(text);
    const QRect titleBox(textLeft, row.top() + 11, textRight - textLeft, 22);
    p->drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(title).elidedText(unit->value, Qt::ElideRight, titleBox.width()));
    QFont second = option.font;
    second.setPixelSize(12);
    p->setFont(second);
    p->setPen(faded);
    const QRect secondBox(textLeft, row.top() + 34, textRight - textLeft, 18);
    p->drawText(secondBox, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(second).elidedText(subtitle(*unit), Qt::ElideRight, secondBox.width()));

    if (m_canEdit) {
        // The icons are inset in their 36 pixel squares, to 20 pixels for the pencil and 22 for
        // the bin, so the area that reacts is larger than the drawing.
        paintShellIcon(*p, ShellIcon::edit, QRectF(editRect(row)).adjusted(8, 8, -8, -8), text);
        paintBin(*p, QRectF(deleteRect(row)).adjusted(7, 7, -7, -7), kDeleteRed);
    }
    QColor divider = text;
    divider.setAlphaF(0.12);
    p->setPen(divider);
    p->drawLine(row.left() + kSide, row.bottom(), row.right() - kSide, row.bottom());
    p->restore();
}

// Reacts to the release, not the press. True tells the view the event was used; a release
// elsewhere in the row gives false and is left to the view.
bool UnitRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!m_canEdit || event->type() != QEvent::MouseButtonRelease)
        return false;
    const BeneficiaryUnitModel* unit = UnitListModel::recordAt(index);
    if (!unit)
        return false;
    // The cast relies on the type test above. The position and option.rect are both in the
    // viewport's coordinates, so they compare directly.
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (editRect(option.rect).contains(at)) {
        emit editPressed(*unit);
        return true;
    }
    if (deleteRect(option.rect).contains(at)) {
        emit deletePressed(*unit);
        return true;
    }
    return false;
}
