/*
 * Shows a product's variants in a bottom sheet and gives back the one tapped. The picker function
 * creates a shared slot, hands it to the sheet and waits for the sheet to close; the sheet loads
 * the variants, switches from its loading page to the list or the empty page, and fills the slot
 * before it closes itself. A sheet closed without a choice leaves the slot empty. A delegate
 * paints the tiles and uses the same stock test as the click handler, so a tile drawn as sold out
 * cannot be chosen.
 */
#include "app/presentation/components/variant_picker_sheet.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/components/sheet_header.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/utils/num_format.h"
#include "app/utils/unawaited.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

const QColor kBrand(0xDC, 0x5D, 0x2A);

// Any quantity above zero counts, so 0.5 is in stock; zero and negative quantities are not.
bool inStock(const ProductModel& variant)
{
    return variant.quantity.toDouble() > 0;
}

// One variant tile: name and stock on the left, price on the right, greyed when out of stock.
class VariantTileDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // Includes the gap between tiles: the painted tile is 55 high, and most of the remaining 9
        // pixels lie below it.
        return QSize(option.rect.width(), 64);
    }

    // Measures the price first, then gives the name and the stock line what is left of the width,
    // so a long name is cut with an ellipsis instead of running under the price.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ProductModel* variant = RecordListModel<ProductModel>::recordAt(index);
        if (!variant)
            return;
        // The view uses the same painter for its other rows: without the restore at the end the
        // faded opacity and the fonts would carry over to them.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool available = inStock(*variant);
        if (!available)
            p->setOpacity(0.5);
        // The half pixels centre the one pixel border on the pixel grid, which keeps its straight
        // edges sharp under antialiasing.
        const QRectF tile = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -8.5);
        const QColor text = option.palette.color(QPalette::Text);
        QColor border = text;
        border.setAlpha(40);
        p->setPen(QPen(border, 1));
        // Reads as (state & MouseOver) && available, so a sold-out tile does not light up under
        // the pointer.
        p->setBrush(option.state & QStyle::State_MouseOver && available ? QColor(220, 93, 42, 20) : Qt::transparent);
        p->drawRoundedRect(tile, 12, 12);
        const QRectF inner = tile.adjusted(14, 8, -14, -8);
        QFont priceFont = option.font;
        priceFont.setPixelSize(15);
        priceFont.setBold(true);
        const double discount = variant->discountPrice.toDouble();
        // A discount price counts when it is above zero: 800 against a selling price of 1000 shows
        // 800, while 0 shows 1000.
        const QString price = NumFormat::money(discount > 0 ? discount : variant->sellingPrice.toDouble());
        const int priceWidth = QFontMetrics(priceFont).horizontalAdvance(price) + 8;
        QFont nameFont = option.font;
        nameFont.setPixelSize(15);
        nameFont.setWeight(QFont::DemiBold);
        p->setFont(nameFont);
        p->setPen(text);
        const QRectF nameBox(inner.left(), inner.top(), inner.width() - priceWidth, inner.height() / 2);
        p->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(nameFont).elidedText(variant->name, Qt::ElideRight, int(nameBox.width())));
        QFont stockFont = option.font;
        stockFont.setPixelSize(12);
        p->setFont(stockFont);
        if (available) {
            QColor grey = text;
            grey.setAlphaF(0.6);
            p->setPen(grey);
            p->drawText(QRectF(inner.left(), inner.center().y(), nameBox.width(), inner.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                        Texts::stockColon() + QString::number(variant->quantity.toDouble(), 'g', 15));
        } else {
            p->setPen(QColor(0xE5, 0x39, 0x35));
            p->drawText(QRectF(inner.left(), inner.center().y(), nameBox.width(), inner.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                        Texts::soldOut2());
        }
        p->setFont(priceFont);
        p->setPen(kBrand);
        p->drawText(QRectF(inner.right() - priceWidth, inner.top(), priceWidth, inner.height()), Qt::AlignRight | Qt::AlignVCenter, price);
        p->restore();
    }
};

QIcon styleIcon()
{
    return iconFromPainter(24, [](QPainter& p, const QRectF& b) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kBrand, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // In a 24 x 24 area the box runs from 3 to 21. The tag's slanted corner lies at the bottom
        // right, and its hole is centred at 7.5, 7.5.
        const QRectF box = b.adjusted(3, 3, -3, -3);
        QPainterPath tag;
        tag.moveTo(box.topLeft());
        tag.lineTo(box.left() + box.width() * 0.55, box.top());
        tag.lineTo(box.right(), box.top() + box.height() * 0.45);
        tag.lineTo(box.left() + box.width() * 0.45, box.bottom());
        tag.lineTo(box.left(), box.top() + box.height() * 0.55);
        tag.closeSubpath();
        p.drawPath(tag);
        p.drawEllipse(QPointF(box.left() + box.width() * 0.25, box.top() + box.height() * 0.25), 1.5, 1.5);
    });
}

} // namespace

// Builds the three pages first and starts the request last, since the answer is put into the model
// and the stack made here.
VariantPickerSheet::VariantPickerSheet(const ProductModel& product, Choice choice, QWidget* parent)
    : QWidget(parent), m_choice(std::move(choice))
{
    setObjectName(QStringLiteral("variantPickerSheet"));
    // A QWidget subclass does not paint the background of its style sheet without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#variantPickerSheet { background: palette(window); border-top-left-radius: 20px; border-top-right-radius: 20px; }"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    column->addWidget(sheetHeader(styleIcon(), QStringLiteral("variantSheetTitle"), product.name, 16,
                                  QStringLiteral("variantSheetClose"), [this] {
                                      // Closes without touching the slot, which the picker reads
                                      // as no choice.
                                      if (Navigator* navigator = Navigator::of(this))
                                          navigator->popRoute(this);
                                  }));
    m_body = new QStackedWidget;
    auto* loading = new QWidget;
    (new QVBoxLayout(loading))->addWidget(loader(), 0, Qt::AlignCenter);
    QLabel* empty = styledLabel(QStringLiteral("variantSheetEmpty"), 14, QFont::Normal, {}, Texts::noVariantIsAvailableForThis());
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 255);"));
    m_model = new RecordListModel<ProductModel>([](const ProductModel& p) { return p.name; }, this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("variantList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new VariantTileDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->viewport()->setAutoFillBackground(false);
    connect(m_list, &QListView::clicked, this, &VariantPickerSheet::choose);
    // The order fixes the page numbers used by isLoading and present: 0 loading, 1 empty, 2 list.
    // The stack shows the first page added, so the sheet opens on the loader.
    m_body->addWidget(loading);
    m_body->addWidget(empty);
    m_body->addWidget(m_list);
    m_body->setMinimumHeight(200);
    column->addWidget(m_body, 1);
    unawaited(load(this, product.productId));
}

bool VariantPickerSheet::isLoading() const
{
    return m_body->currentIndex() == 0;
}

// Holds the sheet through a QPointer, because it can be closed and deleted while the request runs;
// the answer is then dropped. Nothing of the sheet may be used after the wait without that check.
QCoro::Task<> VariantPickerSheet::load(QPointer<VariantPickerSheet> self, QString productId)
{
    const std::optional<std::vector<ProductModel>> variants = co_await CatalogueRequests::getVariants(productId);
    if (self)
        self->present(variants);
}

void VariantPickerSheet::present(const std::optional<std::vector<ProductModel>>& variants)
{
    // No result and an empty list end on the same page, so the merchant sees the same text for
    // both.
    if (!variants || variants->empty()) {
        m_body->setCurrentIndex(1);
        return;
    }
    m_model->setRecords(*variants);
    m_body->setCurrentIndex(2);
}

// A click on a sold-out tile, or on an index without a record, does nothing and leaves the sheet
// open.
void VariantPickerSheet::choose(const QModelIndex& index)
{
    const ProductModel* variant = RecordListModel<ProductModel>::recordAt(index);
    if (!variant || !inStock(*variant))
        return;
    *m_choice = *variant;
    // The slot is filled before the route is popped, because popping ends the wait in
    // pickProductVariant, which then reads it.
    if (Navigator* navigator = Navigator::of(this))
        navigator->popRoute(this);
}

// Gives nullopt when there is no navigator or the sheet closes without a choice. The product is a
// copy, so the caller need not keep its own alive during the wait.
QCoro::Task<std::optional<ProductModel>> pickProductVariant(QWidget* context, ProductModel product)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    // Shared with the sheet so that the choice can still be read after the sheet is gone.
    auto choice = std::make_shared<std::optional<ProductModel>>();
    auto* sheet = new VariantPickerSheet(product, choice);
    co_await navigator->showModal(sheet, RouteKind::bottomSheet);
    co_return std::optional<ProductModel>(*choice);
}
