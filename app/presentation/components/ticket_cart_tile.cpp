/*
 * Shows ticket types as cards with a quantity stepper and turns mouse releases on the stepper into
 * signals. The delegate holds no quantity: it asks countOf at each paint and each release, and
 * only emits stepped. A new count therefore appears once the receiver has changed what countOf
 * returns and the row is painted again. Painting and hit testing share the same rectangle
 * functions, so a button reacts where it is drawn.
 */
#include "app/presentation/components/ticket_cart_tile.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/network_image.h"
#include "app/presentation/components/theme_brightness.h"
#include "app/presentation/components/tile_painting.h"
#include "app/utils/locale_format.h"
#include "app/utils/num_format.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The texts in the language given (not necessarily the one in force).
struct LanguageTexts {
    QString language;
    TextLanguage textLanguage() const { return language == QLatin1String("fr") ? TextLanguage::french : TextLanguage::english; }
};

const QColor kBrand = QColor::fromRgba(0xFFDC5D2A);
const QColor kStepper = QColor::fromRgba(0xFFBDBDBD);
constexpr int kThumb = 67;

QRect stepperRect(const QRect& row)
{
    // Takes the whole row and cuts the margins itself; handing it the card would cut them twice. A
    // row of 400 by 91 at the origin gives a card ending at x 397 with its centre at y 40, so the
    // stepper starts at 285, 25 and ends at x 384.
    const QRect card = row.adjusted(2, 0, -2, -TicketCartTile::kSpacing);
    return QRect(card.right() - 12 - 100, card.center().y() - 15, 100, 30);
}

} // namespace

double TicketCartTile::unitPrice(const TicketModel& ticket)
{
    // For the first two prices, 0 or less means not set; the selling price is returned whatever it
    // is. With presale 0, promotional 2000 and selling 2500 the result is 2000.
    if (ticket.preventprice.toDouble() > 0)
        return ticket.preventprice.toDouble();
    if (ticket.promoPrice.toDouble() > 0)
        return ticket.promoPrice.toDouble();
    return ticket.sellingprice.toDouble();
}

QString TicketCartTile::priceText(const TicketModel& ticket)
{
    return NumFormat::money(unitPrice(ticket));
}

QString TicketCartTile::remainingText(const TicketModel& ticket, const QString& language)
{
    const LanguageTexts texts{language};
    const QString label = Texts::remainingQuantity(texts.textLanguage());
    return label + QStringLiteral(" : ") + QString::number(ticket.remainingQuantity);
}

QRect TicketCartTile::minusRect(const QRect& row)
{
    const QRect stepper = stepperRect(row);
    return QRect(stepper.left(), stepper.top(), 35, stepper.height());
}

QRect TicketCartTile::plusRect(const QRect& row)
{
    const QRect stepper = stepperRect(row);
    // QRect::right() is the last pixel inside, hence 34 for a width of 35: a stepper ending at 384
    // gives a plus button from 350 to 384. The minus button covers 285 to 319, which leaves 30
    // pixels for the count.
    return QRect(stepper.right() - 34, stepper.top(), 35, stepper.height());
}

void TicketCartTile::paint(QPainter& painter, const QRect& rect, const TicketModel& ticket, qint64 count,
                           const QPalette& palette, const QFont& font)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect card = rect.adjusted(2, 0, -2, -kSpacing);
    const QPainterPath outline = TilePainting::shadowedCard(painter, card, palette.color(QPalette::Window));

    int left = card.left() + 8;
    // Without a picture the text moves left into the free space instead of leaving a gap.
    if (ticket.image && !ticket.image->isEmpty()) {
        const QRect thumb(left, card.center().y() - kThumb / 2, kThumb, kThumb);
        TilePainting::thumbnail(painter, thumb, *ticket.image);
        left = thumb.right() + 10;
    }

    const QString language = AppLocalizations::of().languageCode();
    const QRect stepper = stepperRect(rect);
    const QFont nameFont = TilePainting::font(font, 15, QFont::DemiBold);
    const QFont smallFont = TilePainting::font(font, 12, QFont::Light);
    const QFont priceFont = TilePainting::font(font, 14, QFont::Bold);
    const QString price = priceText(ticket);
    const int priceWidth = QFontMetrics(priceFont).horizontalAdvance(price) + 4;
    // The price gets its full width and the name and quantity are elided to fit what remains. With
    // the stepper at 285, a price width of 64 and the text starting at 86, that is 285 - 12 - 64 -
    // 86 = 123; 40 is the floor for narrow rows.
    const int textWidth = std::max(40, stepper.left() - 12 - priceWidth - left);
    const QColor text = palette.color(QPalette::WindowText);
    painter.setPen(text);
    painter.setFont(nameFont);
    painter.drawText(QRect(left, card.top() + 14, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(nameFont).elidedText(ticket.name, Qt::ElideRight, textWidth));
    painter.setFont(smallFont);
    painter.drawText(QRect(left, card.top() + 38, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(smallFont).elidedText(remainingText(ticket, language), Qt::ElideRight, textWidth));
    painter.setFont(priceFont);
    painter.setPen(kBrand);
    painter.drawText(QRect(stepper.left() - 12 - priceWidth, card.top(), priceWidth, card.height()),
                     Qt::AlignRight | Qt::AlignVCenter, price);

    QPainterPath pill;
    pill.addRoundedRect(QRectF(stepper), 15, 15);
    // Light grey in the day theme; in the night theme a surface raised from the card, its marks in
    // the text's colour.
    const bool night = isNightTheme(palette);
    // Marks and count share this colour, so both stay readable on the pill in either theme.
    const QColor marks = night ? text : QColor(Qt::black);
    QColor raised = text;
    raised.setAlphaF(0.16);
    painter.fillPath(pill, night ? raised : kStepper);
    painter.setPen(QPen(marks, 2, Qt::SolidLine, Qt::RoundCap));
    const QRect minus = minusRect(rect);
    const QRect plus = plusRect(rect);
    // The same condition as in editorEvent: at 0 the minus sign is neither drawn nor active. Its
    // place stays empty, so the count and the plus sign do not move.
    if (count > 0)
        painter.drawLine(minus.center() - QPoint(6, 0), minus.center() + QPoint(6, 0));
    painter.drawLine(plus.center() - QPoint(6, 0), plus.center() + QPoint(6, 0));
    painter.drawLine(plus.center() - QPoint(0, 6), plus.center() + QPoint(0, 6));
    painter.setFont(TilePainting::font(font, 14, QFont::Bold));
    painter.setPen(marks);
    painter.drawText(QRect(minus.right(), stepper.top(), plus.left() - minus.right(), stepper.height()), Qt::AlignCenter,
                     QString::number(count));
    painter.restore();
}

TicketTypeListModel::TicketTypeListModel(QObject* parent)
    : RecordListModel<TicketModel>([](const TicketModel& ticket) { return ticket.name; }, parent)
{
}

// The view becomes the parent and so owns the delegate; what countOf captures must stay valid for
// as long as the view can paint.
TicketCartDelegate::TicketCartDelegate(QAbstractItemView* view, CountOf countOf)
    : QStyledItemDelegate(view), m_countOf(std::move(countOf))
{
    // Pictures may arrive after the rows were painted, so the visible area is painted again on
    // each ready signal. With the view as context object, the connection ends when the view is
    // destroyed.
    connect(&NetworkImageLoader::instance(), &NetworkImageLoader::ready, view, [view] { view->viewport()->update(); });
}

void TicketCartDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (const TicketModel* ticket = TicketTypeListModel::recordAt(index))
        TicketCartTile::paint(*painter, option.rect, *ticket, m_countOf(*ticket), option.palette, option.font);
}

QSize TicketCartDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The spacing is part of the row's height, 82 + 9 = 91, and paint() leaves it free under the
    // card.
    return QSize(TilePainting::rowWidth(option), TicketCartTile::kHeight + TicketCartTile::kSpacing);
}

bool TicketCartDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    // Only the release counts, so one click makes one step; false leaves other events to the view.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const TicketModel* ticket = TicketTypeListModel::recordAt(index);
    if (!ticket)
        return false;
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    // Plus is reported whatever the count, so any upper limit is up to the receiver.
    if (TicketCartTile::plusRect(option.rect).contains(at)) {
        emit stepped(*ticket, +1);
        return true;
    }
    if (TicketCartTile::minusRect(option.rect).contains(at) && m_countOf(*ticket) > 0) {
        emit stepped(*ticket, -1);
        return true;
    }
    return false;
}
