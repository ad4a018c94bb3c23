/*
 * Lays out and paints one order as a card in a list: time and status badge, reference, first
 * products, collector, driver and comment, from top to bottom. Static functions turn the order's
 * fields into texts, and draw stacks them by moving y down, skipping a block whose text is absent.
 * The delegate calls draw without a painter in sizeHint to get the height and with one in paint,
 * so a change to y must sit outside the painter checks or the row height and the painted card
 * drift apart. The list model reuses the same texts to describe an order.
 */
#include "app/presentation/components/order_tile.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/tile_painting.h"
#include "app/data/server_settings.h"
#include "app/utils/date_helpers.h"
#include "app/utils/globals.h"
#include "app/utils/locale_format.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

// The texts in the language given (not necessarily the one in force).
struct LanguageTexts {
    QString language;
    TextLanguage textLanguage() const { return language != QLatin1String("en") ? TextLanguage::french : TextLanguage::english; }
};

bool french(const QString& language)
{
    return language != QLatin1String("en");
}

// A small delivery van.
void paintDeliveryIcon(QPainter& painter, const QRectF& box, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const qreal w = box.width();
    const qreal h = box.height();
    // The body ends at 60% of the width and the cab starts at 62%, which leaves a thin gap between
    // them. In the 18 × 16 box draw passes, the body is 10.8 wide and 8 high, and the cab starts
    // 11.16 from the left.
    painter.drawRoundedRect(QRectF(box.left(), box.top() + h * 0.2, w * 0.6, h * 0.5), 1.5, 1.5);
    QPainterPath cab;
    cab.moveTo(box.left() + w * 0.62, box.top() + h * 0.35);
    cab.lineTo(box.left() + w * 0.85, box.top() + h * 0.35);
    cab.lineTo(box.right(), box.top() + h * 0.52);
    cab.lineTo(box.right(), box.top() + h * 0.7);
    cab.lineTo(box.left() + w * 0.62, box.top() + h * 0.7);
    cab.closeSubpath();
    painter.drawPath(cab);
    // Both radii come from the width, so the wheels stay round in a box that is not square.
    painter.drawEllipse(QPointF(box.left() + w * 0.22, box.top() + h * 0.78), w * 0.1, w * 0.1);
    painter.drawEllipse(QPointF(box.left() + w * 0.78, box.top() + h * 0.78), w * 0.1, w * 0.1);
    painter.restore();
}

} // namespace

QString OrderTile::timeText(const OrderModel& order, const QDate& today, const QString& language)
{
    const LanguageTexts texts{language};
    QDateTime moment;
    try {
        const QDateTime parsed = parseDateTimeText(order.date);
        // Dropping the zone keeps the clock time and the day that were parsed: 23:30 UTC stays
        // 23:30 on that day, where a conversion to UTC+1 would make it 00:30 on the next and
        // change the comparison with today.
        moment = QDateTime(parsed.date(), parsed.time()); // as written, in no other zone
    } catch (const std::exception&) {
        // A date that cannot be parsed is shown as it came, so one bad value does not stop the
        // card from being painted.
        return order.date;
    }
    if (moment.date() == today)
        return Texts::todayAt(texts.textLanguage()) + QStringLiteral(": ")
             + LocaleFormat::date(moment, QStringLiteral("jm"), language);
    return LocaleFormat::dateTime(moment, QStringLiteral("yMd"), QStringLiteral("jm"), language);
}

QString OrderTile::referenceText(const OrderModel& order)
{
    // Empty when there is no reference, which makes draw leave out the whole row instead of
    // showing a lone "#".
    return order.reference && !order.reference->isEmpty() ? QStringLiteral("#") + *order.reference : QString();
}

QString OrderTile::statusText(const OrderModel& order, const QString& language)
{
    // In French the order's own wording is shown untouched, without the trimming and lower-casing
    // that the matching below uses.
    if (french(language))
        return order.status;
    // The backend's states, which it words in French, as they read in English.
    const LanguageTexts texts{language};
    // Normalised for matching only: " En Attente " finds the same text as "en attente". The
    // accents still have to be there.
    const QString state = order.status.trimmed().toLower();
    if (state == QStringLiteral("en attente"))
        return Texts::pending(texts.textLanguage());
    if (state == QStringLiteral("nouvelle"))
        return Texts::newText(texts.textLanguage());
    if (state == QStringLiteral("acceptée"))
        return Texts::accepted(texts.textLanguage());
    if (state == QStringLiteral("réservée"))
        return Texts::reserved(texts.textLanguage());
    if (state == QStringLiteral("en cours"))
        return Texts::inProgress(texts.textLanguage());
    if (state == QStringLiteral("en préparation"))
        return Texts::beingPrepared(texts.textLanguage());
    if (state == QStringLiteral("prête"))
        return Texts::ready(texts.textLanguage());
    // Both endings are matched, each with a text of its own, because French adjectives agree in
    // gender.
    if (state == QStringLiteral("prêt"))
        return Texts::ready2(texts.textLanguage());
    if (state == QStringLiteral("en livraison"))
        return Texts::outForDelivery(texts.textLanguage());
    if (state == QStringLiteral("livrée"))
        return Texts::delivered(texts.textLanguage());
    if (state == QStringLiteral("récupérée"))
        return Texts::collected(texts.textLanguage());
    if (state == QStringLiteral("terminée"))
        return Texts::completed(texts.textLanguage());
    if (state == QStringLiteral("annulée"))
        return Texts::canceled(texts.textLanguage());
    if (state == QStringLiteral("refusée"))
        return Texts::refused(texts.textLanguage());
    if (state == QStringLiteral("rejetée"))
        return Texts::rejected(texts.textLanguage());
    // A state not listed above still shows in its original words, so the badge does not go blank.
    return order.status;
}

QColor OrderTile::badgeColor(const QString& code)
{
    // The colour follows the order's code, not its status text, so it is the same in both
    // languages. Codes are compared exactly: "2" is not "02" and falls through to grey.
    if (code == QLatin1String("02"))
        return QColor::fromRgba(0xFF2196F3);
    if (code == QLatin1String("08"))
        return QColor::fromRgba(0xFFF44336);
    if (code == QLatin1String("07"))
        return QColor::fromRgba(0xFF4CAF50);
    return QColor::fromRgba(0xFF9E9E9E);
}

std::vector<OrderTile::ProductItem> OrderTile::productItems(const OrderModel& order)
{
    // Separators are decided against the last line of the whole order, not the last one shown.
    // With two different lines A and B, only A takes one; with five different lines, all three
    // shown take one, and the "more" text follows the last comma.
    std::vector<ProductItem> items;
    const auto& lines = order.salesProducts;
    for (size_t i = 0; i < lines.size() && i < 3; ++i) {
        // A line equal to the last one takes no separator, wherever it stands.
        const bool separator = lines.size() > 1 && !(lines[i] == lines.back());
        items.push_back({lines[i].productName, QStringLiteral("x") + QString::number(lines[i].quantity.toInt()), separator});
    }
    return items;
}

QString OrderTile::moreText(const OrderModel& order)
{
    const size_t count = order.salesProducts.size();
    // The subtraction is unsigned and so must stay behind the test: 5 lines give 2 more, while 2
    // lines would wrap round to a huge number.
    return count > 3 ? Texts::moreItems().arg(count - 3) : QString();
}

QString OrderTile::productsText(const OrderModel& order)
{
    // The same wording as draw's product row, but with full names, as there is no width to fit
    // here.
    QString text;
    for (const ProductItem& item : productItems(order))
        text += item.name + QLatin1Char(' ') + item.quantity + (item.separator ? QStringLiteral(", ") : QString());
    return text + moreText(order);
}

QString OrderTile::collectorText(const OrderModel& order, const QString& language)
{
    const LanguageTexts texts{language};
    return Texts::collectBy(texts.textLanguage()) + QStringLiteral(": ")
         + order.orderCollectsBy;
}

std::optional<QString> OrderTile::reservedText(const OrderModel& order, const QString& language)
{
    const LanguageTexts texts{language};
    if (!order.isForLater)
        return std::nullopt;
    return Texts::reserved(texts.textLanguage());
}

std::optional<QString> OrderTile::driverText(const OrderModel& order)
{
    // None only when both name and contact are absent. The name shows whenever it is there; the
    // contact also needs the server setting to be exactly "1".
    if (!order.driverName && !order.driverContact)
        return std::nullopt;
    QStringList parts;
    if (order.driverName)
        parts << *order.driverName;
    if (order.driverContact && ServerSettings::instance().showDeliveryDriverNumberOnOrder() == QStringLiteral("1"))
        parts << *order.driverContact;
    return parts.join(QStringLiteral("  ·  "));
}

std::optional<QString> OrderTile::commentText(const OrderModel& order)
{
    if (order.orderComment == QLatin1String("Pas de commentaire"))
        return std::nullopt;
    return order.orderComment;
}

int OrderTile::draw(QPainter* painter, const QRect& rect, const QPalette& palette, const QFont& baseFont, bool hovered) const
{
    using namespace TilePainting;
    const QString language = AppLocalizations::of().languageCode();
    const QColor text = palette.color(QPalette::WindowText);
    const QColor muted = withOpacity(text, 0.6);
    const QRect inner = rect.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const int width = inner.width();
    int y = inner.top();

    if (painter) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Hovering changes only the strength of the border, never the layout, so sizeHint can
        // measure with hovered false.
        painter->setPen(QPen(withOpacity(text, hovered ? 0.25 : 0.12), 1));
        painter->setBrush(palette.color(QPalette::Base));
        painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter->restore();
    }

    // The time, and the status badge at the right.
    const QFont timeFont = font(baseFont, 14, QFont::Bold);
    const QFont badgeFont = font(baseFont, 11, QFont::DemiBold);
    const QColor badge = badgeColor(order.code);
    const QString status = statusText(order, language);
    // Measured first without painting, because the badge is placed from the right edge and the
    // time may use only what it leaves: with width 300 and a badge 70 wide, the time gets 300 - 70
    // - 8 = 222.
    const QSize badgeSize = pill(nullptr, {}, status, badgeFont, badge, {}, {});
    pill(painter, QPoint(inner.right() + 1 - badgeSize.width(), y), status, badgeFont, badge, withOpacity(badge, 0.1),
         withOpacity(badge, 0.3));
    const int timeHeight = wrappedText(painter, QRect(inner.left(), y, width - badgeSize.width() - 8, 0),
                                       timeText(order, QDate::currentDate(), language), timeFont, text, 1);
    y += std::max(timeHeight, badgeSize.height()) + 4;

    if (const QString reference = referenceText(order); !reference.isEmpty())
        y += wrappedText(painter, QRect(inner.left(), y, width, 0), reference, font(baseFont, 13, QFont::DemiBold), kAccent, 1) + 4;

    // The first three products side by side, then how many more.
    const QFont productFont = font(baseFont, 13);
    const QFont moreFont = font(baseFont, 12, QFont::Normal, true);
    const QFontMetrics productMetrics(productFont);
    const QString more = moreText(order);
    const std::vector<ProductItem> items = productItems(order);
    const int moreWidth = more.isEmpty() ? 0 : QFontMetrics(moreFont).horizontalAdvance(more) + 4;
    if (!items.empty()) {
        // Each product may use an equal part of what the "more" text leaves: with width 300,
        // moreWidth 60 and three products, 80 each. The check for an empty list above also
        // prevents a division by zero.
        const int share = (width - moreWidth) / int(items.size());
        int x = inner.left();
        for (const ProductItem& item : items) {
            // The quantity and comma are kept whole and only the name is shortened: in a share of
            // 80 with a tail of 30, the name has 50.
            const QString tail = QLatin1Char(' ') + item.quantity + (item.separator ? QStringLiteral(", ") : QString());
            const int tailWidth = productMetrics.horizontalAdvance(tail);
            const QString name = productMetrics.elidedText(item.name, Qt::ElideRight, std::max(0, share - tailWidth));
            const QString shown = name + tail;
            if (painter) {
                painter->setFont(productFont);
                painter->setPen(text);
                painter->drawText(QRect(x, y, share, productMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
            }
            // Moves by the width really used, not by the share, so short names close up and the
            // "more" text follows directly.
            x += productMetrics.horizontalAdvance(shown);
        }
        if (!more.isEmpty() && painter) {
            painter->setFont(moreFont);
            painter->setPen(muted);
            painter->drawText(QRect(x + 4, y, moreWidth, productMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, more);
        }
        y += productMetrics.height() + 6;
    }

    // The collector, and "reserved".
    const QFont labelFont = font(baseFont, 11, QFont::DemiBold);
    const QSize collector = pill(painter, QPoint(inner.left(), y), collectorText(order, language), labelFont, Qt::white, kAccent);
    if (const std::optional<QString> reserved = reservedText(order, language))
        pill(painter, QPoint(inner.left() + collector.width() + 6, y), *reserved, labelFont, Qt::white, QColor::fromRgba(0xFFFF9800));
    // The "reserved" pill sits in the same row with the same font, so it adds no height of its
    // own.
    y += collector.height();

    const QFont boxFont = font(baseFont, 12);
    if (const std::optional<QString> driver = driverText(order)) {
        y += 6;
        // The 12 is 6 above and 6 below the text. Across, the text starts at 34, which is 8 of
        // margin, 18 of icon and 8 of gap; the 42 taken from its width adds 8 on the right.
        const int height = QFontMetrics(boxFont).height() + 12;
        box(painter, QRect(inner.left(), y, width, height), withOpacity(text, 0.06));
        if (painter) {
            paintDeliveryIcon(*painter, QRectF(inner.left() + 8, y + (height - 16) / 2.0, 18, 16), muted);
            wrappedText(painter, QRect(inner.left() + 34, y + 6, width - 42, 0), *driver, boxFont, text, 1);
        }
        y += height;
    }

    if (const std::optional<QString> comment = commentText(order)) {
        y += 6;
        // Measured before painting because the box goes behind the text and needs its height
        // first. Both calls must keep the same width, font and last argument, or the box would not
        // fit the text.
        const int textHeight = wrappedText(nullptr, QRect(inner.left() + 10, 0, width - 20, 0), *comment, boxFont, text, 4);
        box(painter, QRect(inner.left(), y, width, textHeight + 12), withOpacity(QColor::fromRgba(0xFFFFC107), 0.18));
        wrappedText(painter, QRect(inner.left() + 10, y + 6, width - 20, 0), *comment, boxFont, text, 4);
        y += textHeight + 12;
    }
    return y + kPadding - rect.top();
}

// An order's text is its reference followed by its products, such as "#A12 Pizza x2". The status
// belongs to the whole model, and the delegate hands it to each tile.
OrderListModel::OrderListModel(OrderStatus status, QObject* parent)
    : RecordListModel<OrderModel>(
          [](const OrderModel& order) -> QString { return OrderTile::referenceText(order) + QLatin1Char(' ') + OrderTile::productsText(order); },
          parent)
    , m_status(status)
{
}

void OrderTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view must use an OrderListModel directly: with a proxy model in between, the cast gives
    // null and the row is neither painted nor given a size.
    const auto* model = dynamic_cast<const OrderListModel*>(index.model());
    const OrderModel* order = OrderListModel::recordAt(index);
    if (!order || !model)
        return;
    const QRect card = option.rect.adjusted(0, 0, 0, -kSpacing);
    OrderTile(*order, model->status()).draw(painter, card, option.palette, option.font, option.state & QStyle::State_MouseOver);
}

QSize OrderTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = dynamic_cast<const OrderListModel*>(index.model());
    const OrderModel* order = OrderListModel::recordAt(index);
    if (!order || !model)
        return {};
    int width = option.rect.width();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        width = view->viewport()->width();
    // Measured for a width of at least 200, though the hint keeps the view's own width. kSpacing
    // is added here and taken off again in paint, which leaves the gap between cards.
    const int height = OrderTile(*order, model->status()).draw(nullptr, QRect(0, 0, std::max(width, 200), 0), option.palette, option.font, false);
    return QSize(width, height + kSpacing);
}
