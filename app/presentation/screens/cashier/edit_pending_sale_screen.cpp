/*
 * Lets a cashier change the lines of a sale that waits for cash-in, and gives the saved sale back
 * to the caller of open(). The sold products are copied into _items, which is the working state:
 * the delegate's presses and the product picker change it, and rebuild() then redraws the list,
 * the total and the save button. _save() sends the lines through a WriteAction bound to the sale,
 * so a change whose reply was lost can still be settled later by followWrites(). Both paths end in
 * leave(), which emits the saved sale before the page is popped. m_saving and m_leaving keep these
 * paths from overlapping.
 */
#include "app/presentation/screens/cashier/edit_pending_sale_screen.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/sale_requests.h"
#include "app/data/writes/pending_sale_edit_write.h"
#include "app/data/writes/write_notices.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/pos_sell_product_tile.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/tile_list_view.h"
#include "app/presentation/components/variant_picker_sheet.h"
#include "app/presentation/components/yes_dialog.h"
#include "app/presentation/components/active_theme.h"
#include "app/presentation/custom_painters/shell_icons.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/presentation/screens/sale_details/sale_details_screen.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/utils/clock.h"
#include "app/utils/globals.h"
#include "app/utils/num_format.h"
#include "app/utils/unawaited.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

using PosSellProductSteps::_fmtQty;

namespace {

constexpr int kButton = 34;
// Margin on both sides of a card. The button rectangles already include it, so they must be given
// the full item rectangle and not the card.
constexpr int kSide = 16;
const QColor kRed = QColor::fromRgba(0xFFE53935);
const QColor kGreen = QColor::fromRgba(0xFF2E7D32);

// A promotional price replaces the normal one whenever it is set, even when it is 0. With a
// product amount of 500 and a promo price of 400, the unit price is 400.
double unitPrice(const SaleProduct& line)
{
    return line.promoPrice ? *line.promoPrice : line.productAmount;
}

// Gives the list model the text of a row; the visible row is painted by PendingSaleLineDelegate.
QString lineText(const SaleProduct& line)
{
    return line.name + QStringLiteral(" x") + _fmtQty(line.quantity.toDouble());
}

void failure(QWidget* context, const QString& text)
{
    snackBar(context, text, messageOptions(MessageKind::failure));
}

// The sale details screen edits a pending sale with this editor too.
const bool kInstalled = [] {
    // Assigned during static initialisation, so the details screen gets an editor without calling
    // EditPendingSaleScreen by name. The clock-less open() is used here, which means the system
    // clock.
    SaleDetailsScreen::editPendingSale() = [](QWidget* context, SaleHistoryModel sale) {
        return EditPendingSaleScreen::open(context, std::move(sale));
    };
    // The value only gives the constant something to be initialised with; the assignment above is
    // what matters.
    return true;
}();

// The picker sheet: a search over the sellable catalogue and its tiles; a tap adds the product
// (or its chosen variant) to the editor and leaves the sheet open.
class ProductPickerSheet : public QWidget {
public:
    // The sheet holds the editor through a QPointer because it doesn't own it: a tap that comes
    // after the editor is gone must do nothing.
    ProductPickerSheet(QPointer<EditPendingSaleScreen> editor)
    {
        setObjectName(QStringLiteral("pendingSalePicker"));
        setAttribute(Qt::WA_StyledBackground);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 10, 16, 12);
        auto* handle = new QWidget;
        handle->setFixedSize(40, 4);
        handle->setStyleSheet(QStringLiteral("background: rgba(128, 128, 128, 120); border-radius: 2px;"));
        column->addWidget(handle, 0, Qt::AlignHCenter);
        column->addWidget(styledLabel(QStringLiteral("pendingSalePickerTitle"), 17, QFont::Bold, std::nullopt,
                                      Texts::addAProduct()));
        m_search = new QLineEdit;
        m_search->setObjectName(QStringLiteral("pendingSalePickerSearch"));
        m_search->setPlaceholderText(Texts::searchAProduct());
        m_search->setMinimumHeight(40);
        m_search->addAction(paintedIcon(PaintedIcon::search, QColor(128, 128, 128), 18),
                            QLineEdit::LeadingPosition);
        column->addWidget(m_search);
        PosSellProductSteps::Actions actions;
        QPointer<QWidget> self(this);
        // The captures live in the lambda object and not in the coroutine frame, so self is read
        // only before the wait. After it, only the local variant is used.
        actions.pickProductVariant = [self](ProductModel product) -> QCoro::Task<std::optional<ProductModel>> {
            if (!self)
                co_return std::nullopt;
            std::optional<ProductModel> variant = co_await pickProductVariant(self, std::move(product));
            co_return variant;
        };
        // Runs with the product to add. Both ends are checked, since the editor receives the line
        // and the sheet shows the message. The sheet isn't closed, so several products can be
        // added in a row, and tapping the same one twice gives a quantity of 2 on a new line that
        // starts at 1.
        actions.onTapOverride = [editor, self](const ProductModel& product) {
            if (!editor || !self)
                return;
            editor->_addProduct(product);
            snackBar(self, product.name + Texts::added(), messageOptions(MessageKind::success));
        };
        m_grid = new PosProductGridView(PosSellProductTileDelegate::Kind::large, nullptr, std::move(actions));
        m_grid->setObjectName(QStringLiteral("pendingSalePickerGrid"));
        m_none = styledLabel(QStringLiteral("pendingSalePickerEmpty"), 14, QFont::Normal, std::nullopt, Texts::noProduct());
        m_none->setAlignment(Qt::AlignCenter);
        column->addWidget(m_grid, 1);
        column->addWidget(m_none, 1);
        connect(m_search, &QLineEdit::textChanged, this, [this] { filter(); });
        // The catalogue can change while the sheet is open, for instance when loadCatalogue()
        // brings the products in. The current search is then applied again to the new list. The
        // connection ends with the sheet, which is its context object.
        connect(&PosCatalogue::instance(), &PosCatalogue::changed, this, [this] { filter(); });
        // Fills the grid at once with whatever the catalogue already holds; neither signal has
        // fired yet.
        filter();
        // On a cashier's terminal no selling screen has loaded the catalogue: the picker does.
        if (PosCatalogue::instance().products().empty())
            unawaited(loadCatalogue());
    }

    PosProductGridView* grid() const { return m_grid; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Window));
        // The rectangle is drawn 20 px taller than the widget, so the lower rounded corners fall
        // outside and are clipped. Only the top corners look round, as suits a sheet attached to
        // the bottom edge.
        painter.drawRoundedRect(rect().adjusted(0, 0, 0, 20), 20, 20);
    }

private:
    // The saved catalogue at once, then the backend's; each shown as it comes (filter() follows
    // the application's catalogue).
    QCoro::Task<> loadCatalogue()
    {
        // Only the application's catalogue is used from here on, not the sheet, so the sheet may
        // be closed while either step is still waiting.
        PosCatalogue& catalogue = PosCatalogue::instance();
        co_await catalogue.showCached();
        co_await catalogue.read();
    }

    // Keeps the sellable products whose name contains the search text, ignoring case and
    // surrounding spaces: " RI " finds "Riz". An empty search keeps every sellable product.
    void filter()
    {
        const QString query = m_search->text().trimmed().toLower();
        // The shared pointer keeps one snapshot of the products alive. The rows collected below
        // are positions in that snapshot, so both must be handed to the grid together; positions
        // from one list used on another would show the wrong products.
        const std::shared_ptr<const std::vector<ProductModel>> all = PosCatalogue::instance().products().shared();
        std::vector<int> rows;
        for (size_t i = 0; i < all->size(); ++i) {
            const ProductModel& product = (*all)[i];
            if (product.isSellable && (query.isEmpty() || product.name.toLower().contains(query)))
                rows.push_back(int(i));
        }
        // Read before the rows are moved into the grid's records, after which their content can no
        // longer be relied on.
        const bool none = rows.empty();
        m_grid->setProducts(ProductRows(all, std::move(rows)));
        m_grid->setVisible(!none);
        m_none->setVisible(none);
    }

    QLineEdit* m_search;
    PosProductGridView* m_grid;
    QLabel* m_none;
};

} // namespace

// ---- the line delegate -------------------------------------------------------------------------

QRect PendingSaleLineDelegate::deleteRect(const QRect& row)
{
    // Buttons are placed from the right edge of the full item rectangle. For an item starting at x
    // = 0 and 400 px wide, right() is 399, so the bin starts at 399 - 16 - 14 - 34 = 335, the plus
    // button at 335 - 46 = 289 and the minus button at 289 - 82 = 207. paint() and editorEvent()
    // share these three methods, which keeps what is drawn and what reacts in the same place.
    return QRect(row.right() - kSide - 14 - kButton, row.top() + (kHeight - kButton) / 2, kButton, kButton);
}

QRect PendingSaleLineDelegate::plusRect(const QRect& row)
{
    return deleteRect(row).translated(-kButton - 12, 0);
}

QRect PendingSaleLineDelegate::minusRect(const QRect& row)
{
    // The 48 px left between the two buttons hold the quantity, which paint() centres there.
    return plusRect(row).translated(-kButton - 48, 0);
}

QSize PendingSaleLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The gap between cards is part of each item's height; paint() takes it off again at the
    // bottom, so the list needs no spacing of its own for it.
    return QSize(option.rect.width(), kHeight + kGap);
}

void PendingSaleLineDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const SaleProduct* line = RecordListModel<SaleProduct>::recordAt(index);
    if (!line)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The visible card, without the side margins and the gap. The button rectangles below are
    // still computed from option.rect, since they take the margin off themselves.
    const QRect row = option.rect.adjusted(kSide, 0, -kSide, -kGap);
    const QColor text = activeTheme().colorScheme.onSurface;
    QColor faded = text;
    faded.setAlphaF(0.55);
    QColor border = text;
    border.setAlphaF(0.12);
    p->setPen(QPen(border, 1));
    p->setBrush(activeTheme().colorScheme.surfaceContainerLowest);
    // The half-pixel inset puts the 1 px border on pixel centres, so it isn't smeared over two
    // rows of pixels by antialiasing.
    p->drawRoundedRect(QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    const int textLeft = row.left() + 14;
    // The text stops 12 px before the minus button. In an item 400 px wide starting at 0, it goes
    // from 30 over 207 - 12 - 30 = 165 px, and a longer name is cut with an ellipsis.
    const int textWidth = minusRect(option.rect).left() - 12 - textLeft;
    QFont name = option.font;
    name.setPixelSize(15);
    name.setWeight(QFont::DemiBold);
    p->setFont(name);
    p->setPen(text);
    p->drawText(QRect(textLeft, row.top() + 10, textWidth, 24), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(name).elidedText(line->name, Qt::ElideRight, textWidth));
    QFont price = option.font;
    price.setPixelSize(13);
    const QString base = NumFormat::money(line->productAmount);
    QRect priceBox(textLeft, row.top() + 38, textWidth, 20);
    if (line->promoPrice) {
        QFont struck = price;
        struck.setStrikeOut(true);
        p->setFont(struck);
        p->setPen(faded);
        p->drawText(priceBox, Qt::AlignLeft | Qt::AlignVCenter, base);
        // The promotional price starts after the struck-out base price and two spaces. The width
        // is measured with the font the base price was drawn in, so the two don't overlap.
        const int shift = QFontMetrics(struck).horizontalAdvance(base + QStringLiteral("  "));
        QFont promo = price;
        promo.setWeight(QFont::Bold);
        p->setFont(promo);
        p->setPen(appColor);
        p->drawText(priceBox.adjusted(shift, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, NumFormat::money(*line->promoPrice));
    } else {
        p->setFont(price);
        p->setPen(faded);
        p->drawText(priceBox, Qt::AlignLeft | Qt::AlignVCenter, base);
    }

    // Fills the button's background with a pale tint, then leaves the painter with a full-colour
    // round pen. The plus and minus strokes rely on that pen, so they must be drawn straight after
    // the call.
    const auto square = [&](const QRect& box, const QColor& color) {
        QColor fill = color;
        fill.setAlphaF(0.14);
        p->setPen(Qt::NoPen);
        p->setBrush(fill);
        p->drawRoundedRect(box, 8, 8);
        p->setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
    };
    const QRect minus = minusRect(option.rect);
    square(minus, appColor);
    p->drawLine(QPointF(minus.center().x() - 6, minus.center().y() + 0.5), QPointF(minus.center().x() + 7, minus.center().y() + 0.5));
    const QRect plus = plusRect(option.rect);
    square(plus, appColor);
    p->drawLine(QPointF(plus.center().x() - 6, plus.center().y() + 0.5), QPointF(plus.center().x() + 7, plus.center().y() + 0.5));
    p->drawLine(QPointF(plus.center().x() + 0.5, plus.center().y() - 6), QPointF(plus.center().x() + 0.5, plus.center().y() + 7));
    QFont quantity = option.font;
    quantity.setPixelSize(15);
    quantity.setWeight(QFont::Bold);
    p->setFont(quantity);
    p->setPen(text);
    p->drawText(QRect(minus.right(), minus.top(), plus.left() - minus.right(), kButton), Qt::AlignCenter,
                _fmtQty(line->quantity.toDouble()));
    const QRect bin = deleteRect(option.rect);
    square(bin, kRed);
    paintShellIcon(*p, ShellIcon::close, QRectF(bin).adjusted(9, 9, -9, -9), kRed);
    p->restore();
}

// Turns a release on one of the three painted buttons into a signal carrying the row; the delegate
// changes no data itself. Returning false elsewhere on the card leaves the event to the view.
bool PendingSaleLineDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                          const QModelIndex& index)
{
    // Acting on the release alone makes one click count once, as its press also passes through
    // here.
    if (event->type() != QEvent::MouseButtonRelease || !index.isValid())
        return false;
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (minusRect(option.rect).contains(at))
        emit minusPressed(index.row());
    else if (plusRect(option.rect).contains(at))
        emit plusPressed(index.row());
    else if (deleteRect(option.rect).contains(at))
        emit deletePressed(index.row());
    else
        return false;
    return true;
}

// ---- the editor --------------------------------------------------------------------------------

EditPendingSaleScreen::EditPendingSaleScreen(SaleHistoryModel sale, QWidget* parent)
    : EditPendingSaleScreen(std::move(sale), Clock::system(), parent)
{
}

// Builds the page from its own copy of the sale. The widgets come first, then followWrites(), then
// rebuild(), because rebuild() needs the model, the labels and m_write.
EditPendingSaleScreen::EditPendingSaleScreen(SaleHistoryModel sale, Clock& clock, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_sale(std::move(sale))
{
    setObjectName(QStringLiteral("editPendingSaleScreen"));
    setAttribute(Qt::WA_StyledBackground);
    // Each line takes the price the product was sold at as its product amount. No promotional
    // price is set, so the opening total is worked out from the sold prices and not from today's
    // catalogue.
    for (const SoldProductModel& sold : m_sale.salesProducts) {
        SaleProduct line;
        line.productId = sold.productId;
        line.name = sold.productName;
        line.quantity = sold.quantity;
        line.productAmount = saleAsDouble(sold.sellingprice);
        line.isFromPos = true;
        line.withConsigne = false;
        _items.push_back(std::move(line));
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QString reference = m_sale.referenceTicket.isEmpty() ? m_sale.reference : m_sale.referenceTicket;
    auto* back = new BackButton;
    // Removes whatever the button already does on a click before the page's own handler is
    // connected. Otherwise the page could be left without passing through onBackRequested(). The
    // order matters: this call drops every connection of the signal, including one made earlier
    // here.
    disconnect(back, &QAbstractButton::clicked, nullptr, nullptr);
    connect(back, &QAbstractButton::clicked, this, &EditPendingSaleScreen::onBackRequested);
    auto* bar = new QWidget;
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 8, 12, 8);
    barRow->addWidget(back);
    QLabel* title = styledLabel(QStringLiteral("editPendingSaleTitle"), 18, QFont::Bold, std::nullopt,
                                reference.isEmpty() ? Texts::editTheSale() : Texts::ref() + reference);
    title->setAlignment(Qt::AlignCenter);
    barRow->addWidget(title, 1);
    // An empty space as wide as the back button balances the row, so the title is centred on the
    // page and not merely in the room left beside the button.
    barRow->addSpacing(back->sizeHint().width());
    column->addWidget(bar);

    m_body = new QStackedLayout;
    m_list = tileListView(QStringLiteral("editPendingSaleLines"));
    m_model = new RecordListModel<SaleProduct>(&lineText, m_list);
    auto* delegate = new PendingSaleLineDelegate(m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(delegate);
    m_body->addWidget(m_list);
    m_emptyPage = new QWidget;
    auto* emptyColumn = new QVBoxLayout(m_emptyPage);
    emptyColumn->addStretch();
    auto* cartIcon = new QLabel;
    cartIcon->setPixmap(shellIcon(ShellIcon::shoppingCart, appColor, 56).pixmap(56, 56));
    emptyColumn->addWidget(cartIcon, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(styledLabel(QStringLiteral("editPendingSaleEmpty"), 16, QFont::DemiBold, std::nullopt,
                                       Texts::noProductInThisSale()),
                           0, Qt::AlignHCenter);
    emptyColumn->addWidget(styledLabel(QStringLiteral("editPendingSaleEmptyHint"), 13, QFont::Normal, std::nullopt,
                                       Texts::addOneToBeAbleTo()),
                           0, Qt::AlignHCenter);
    emptyColumn->addStretch();
    m_body->addWidget(m_emptyPage);
    column->addLayout(m_body, 1);

    auto* bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("editPendingSaleBottom"));
    auto* bottomColumn = new QVBoxLayout(bottom);
    bottomColumn->setContentsMargins(16, 10, 16, 14);
    auto* add = new QPushButton(shellIcon(ShellIcon::shoppingCart, appColor, 20), Texts::addAProduct());
    add->setObjectName(QStringLiteral("editPendingSaleAdd"));
    add->setMinimumHeight(42);
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QPushButton::clicked, this, [this] { unawaited(_openProductPicker()); });
    bottomColumn->addWidget(add);
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(styledLabel(QStringLiteral("editPendingSaleTotalLabel"), 15, QFont::Medium, std::nullopt, Texts::total()));
    totalRow->addStretch();
    m_total = styledLabel(QStringLiteral("editPendingSaleTotal"), 18, QFont::Bold);
    totalRow->addWidget(m_total);
    bottomColumn->addLayout(totalRow);
    m_saveButton = new QPushButton(Texts::save());
    m_saveButton->setObjectName(QStringLiteral("editPendingSaleSave"));
    m_saveButton->setMinimumHeight(46);
    m_saveButton->setCursor(Qt::PointingHandCursor);
    m_saveButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                                               " font-weight: 600; font-size: 15px; }"
                                               "QPushButton:disabled { background: rgba(128, 128, 128, 120); }")
                                    .arg(appColor.name()));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { unawaited(_save()); });
    bottomColumn->addWidget(m_saveButton);
    column->addWidget(bottom);

    QPointer<EditPendingSaleScreen> self(this);
    connect(delegate, &PendingSaleLineDelegate::minusPressed, this, [this](int row) { _changeQuantity(row, -1); });
    connect(delegate, &PendingSaleLineDelegate::plusPressed, this, [this](int row) { _changeQuantity(row, 1); });
    connect(delegate, &PendingSaleLineDelegate::deletePressed, this, [self](int row) {
        if (self)
            unawaited(self->_removeAt(row));
    });
    // Must come before rebuild(), which keeps the save button disabled as long as m_write is null.
    followWrites();
    rebuild();
}

// Gives the edited sale once the page has closed, or nothing when it was left without a saved sale
// to hand back.
QCoro::Task<std::optional<SaleHistoryModel>> EditPendingSaleScreen::open(QWidget* context, SaleHistoryModel sale)
{
    return open(context, std::move(sale), Clock::system());
}

QCoro::Task<std::optional<SaleHistoryModel>> EditPendingSaleScreen::open(QWidget* context, SaleHistoryModel sale, Clock& clock)
{
    // Without a navigator there is nowhere to show the page, so none is created and the caller
    // gets the same empty answer as for an edit that was given up.
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* editor = new EditPendingSaleScreen(std::move(sale), clock);
    // The page hands its result to a copy that outlives it.
    auto saved = std::make_shared<std::optional<SaleHistoryModel>>();
    // The connection and this coroutine both hold the shared value, so it can still be read after
    // the page and its connections are gone.
    connect(editor, &EditPendingSaleScreen::saved, editor, [saved](const SaleHistoryModel& updated) { *saved = updated; });
    // Waits until the page is popped. leave() emits the sale before popping, so the shared value
    // is filled by the time this resumes.
    co_await navigator->push(editor);
    co_return std::optional<SaleHistoryModel>(*saved);
}

// Sums quantity times unit price, worked out afresh from _items each time. Two units at 500 with a
// promo price of 400 and one unit at 300 give 800 + 300 = 1100; no lines give 0.
double EditPendingSaleScreen::_total() const
{
    double total = 0;
    for (const SaleProduct& line : _items)
        total += line.quantity.toDouble() * unitPrice(line);
    return total;
}

// Brings every widget in line with _items and m_saving. Each method that changes the lines must
// end with it, otherwise the list, total and button keep showing the former state.
void EditPendingSaleScreen::rebuild()
{
    m_model->setRecords(_items);
    m_body->setCurrentWidget(_items.empty() ? m_emptyPage : static_cast<QWidget*>(m_list));
    m_total->setText(NumFormat::money(_total()));
    // The button follows both the page's own save and what the WriteAction allows for the sale. An
    // empty list doesn't disable it: _save() answers that case with a message.
    m_saveButton->setEnabled(!m_saving && m_write && m_write->mayPress());
    m_saveButton->setText(m_saving ? QStringLiteral("…") : Texts::save());
}

// Adds delta to the line's quantity. A result of 0 or less is ignored, so the minus button never
// removes a line: 1.5 becomes 0.5, and a further press changes nothing. Removal goes through
// _removeAt(), which asks first.
void EditPendingSaleScreen::_changeQuantity(int index, double delta)
{
    if (index < 0 || index >= int(_items.size()))
        return;
    const double quantity = _items[size_t(index)].quantity.toDouble() + delta;
    if (quantity <= 0)
        return;
    _items[size_t(index)] = _items[size_t(index)].copyWith(std::nullopt, rec::Number(quantity));
    m_changed = true;
    rebuild();
}

// Removes a line once the cashier has confirmed. The page may be closed or the list may have
// become shorter while the dialog is open, so the page and the range of the index are checked
// after the answer and not before.
QCoro::Task<> EditPendingSaleScreen::_removeAt(int index)
{
    QPointer<EditPendingSaleScreen> self(this);
    bool confirmed = false;
    // Named: g++ 12 destroys a capturing lambda made inside a co_await expression twice.
    const auto confirm = [&confirmed] { confirmed = true; };
    co_await yesDialog(this, Texts::confirmRemoval(),
                       std::nullopt, confirm);
    if (!self || !confirmed || index < 0 || index >= int(_items.size()))
        co_return;
    _items.erase(_items.begin() + index);
    m_changed = true;
    rebuild();
}

// Raises the quantity by 1 when a line already has this product id, keeping that line's price, so
// a product sold at an older price stays at it. Otherwise a new line is appended with the values
// lineOf() takes from the catalogue product.
void EditPendingSaleScreen::_addProduct(const ProductModel& product)
{
    const auto found = std::find_if(_items.begin(), _items.end(), [&](const SaleProduct& line) { return line.productId == product.productId; });
    if (found != _items.end())
        *found = found->copyWith(std::nullopt, rec::Number(found->quantity.toDouble() + 1));
    else
        _items.push_back(PosSellProductSteps::lineOf(product));
    m_changed = true;
    rebuild();
}

// The sheet calls _addProduct() directly for each tap, so there is no result to collect when it
// closes.
QCoro::Task<> EditPendingSaleScreen::_openProductPicker()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    ModalOptions options;
    options.sheetHeight = 0.75;
    co_await navigator->showModal(new ProductPickerSheet(QPointer<EditPendingSaleScreen>(this)), RouteKind::bottomSheet, options);
}

// Sends the lines as they stand and leaves the page only if the change is done. For any other
// outcome the page stays open with its lines, and the WriteAction's state decides whether the
// button can be pressed again.
QCoro::Task<> EditPendingSaleScreen::_save()
{
    // A second call while one is waiting would send the change twice; the disabled button alone
    // doesn't protect a direct call.
    if (m_saving)
        co_return;
    if (_items.empty()) {
        failure(this, Texts::theSaleMustHoldAtLeast());
        co_return;
    }
    QPointer<EditPendingSaleScreen> self(this);
    // Set before the request starts: from here on the back button is ignored, and the handlers in
    // followWrites() leave the outcome to this method.
    m_saving = true;
    rebuild();
    // A copy taken before the wait, so the order is built from one fixed set of lines.
    const std::vector<SaleProduct> sent = _items;
    const QString saleId = m_sale.saleId;
    // A change, a cancellation or a cash-in of the sale still being checked holds it: nothing is
    // sent (past its settle time the merchant says first whether it was recorded).
    WriteOrder order = PendingSaleEditWrite::order(saleId, sent);
    const WriteResult result = co_await m_write->send(std::move(order));
    if (!self)
        co_return;
    if (result.isDone()) {
        // The sale held in the write's own record is used when there is one, which spares a
        // request. The backend is asked only when the record gives none.
        std::optional<SaleHistoryModel> edited = PendingSaleEditWrite::saleOf(result.record, saleId);
        if (!edited)
            edited = co_await SaleRequests::getSaleById(saleId);
        // Reading the sale is a second wait, during which the page may have been destroyed, so the
        // check made after the send has to be repeated.
        if (!self)
            co_return;
        m_saving = false;
        rebuild();
        // Saved; when the sale could not be read again, the pages that show it read it anew.
        m_saved = std::move(edited);
        // m_saving is already false here, but leave() sets m_leaving at once, which keeps the
        // handlers in followWrites() quiet while the page goes away.
        leave();
        co_return;
    }
    // Refused or not sent (told, another try may be made), or neither saved nor failed: the lines
    // stay as edited, and the sale is held until the change settles.
    m_saving = false;
    // Needed because the changed signals that came during the save were ignored: this reads
    // mayPress() again and puts the button's text back.
    rebuild();
}

// Ties the page to the writes on its sale. It covers what _save() doesn't: a change that settles
// while no save is waiting, such as one whose reply was lost and that a look-up finds later.
void EditPendingSaleScreen::followWrites()
{
    m_write = new WriteAction(this, WriteAction::AfterDone::keepForm);
    m_write->setTarget(PendingSaleEditWrite::target(m_sale.saleId));
    m_write->setDoneText(settledWriteMessage(QString::fromLatin1(PendingSaleEditWrite::kind), WriteOutcome::done));
    m_write->setTell([this](const QString& text, MessageKind kind) {
        if (kind == MessageKind::failure)
            failure(this, text);
        else
            snackBar(this, text, messageOptions(kind));
    });
    // Refreshes the save button when a write begins or stops holding the sale. During a save
    // _save() does this itself at the end, and a page that is leaving needs no update.
    connect(m_write, &WriteAction::changed, this, [this] {
        if (!m_saving && !m_leaving)
            rebuild();
    });
    connect(m_write, &WriteAction::settled, this, [this](const UnsettledWrite& write, WriteOutcome outcome, const rec::Json& held) {
        // Other kinds of write can settle on the same sale, and they say nothing about these
        // lines. While _save() is waiting it handles the outcome itself; acting here as well would
        // call leave() twice.
        if (m_saving || m_leaving || write.kind != QLatin1String(PendingSaleEditWrite::kind))
            return;
        if (outcome == WriteOutcome::done) {
            // The result comes from the record alone. If it holds no sale, m_saved stays empty and
            // the page closes without emitting saved.
            m_saved = PendingSaleEditWrite::saleOf(held, m_sale.saleId);
            snackBar(this, settledWriteMessage(write, outcome), messageOptions(MessageKind::success));
            leave();
            return;
        }
        // The change wasn't found done, so the page stays open with the edited lines and only the
        // message is shown.
        failure(this, settledWriteMessage(write, outcome));
    });
}

// The single way out of the page, with or without a saved sale. The signal must go out before the
// pop, because open() reads the result as soon as the page has been popped.
void EditPendingSaleScreen::leave()
{
    m_leaving = true;
    if (m_saved)
        emit saved(*m_saved);
    if (Navigator* navigator = Navigator::of(this))
        navigator->popRoute(this, m_saved.has_value());
}

// Ignored during a save, since leaving then would drop the page before its outcome is known, and
// ignored once the page is already leaving.
void EditPendingSaleScreen::onBackRequested()
{
    if (m_saving || m_leaving)
        return;
    // m_changed records that a line was touched, not that the lines differ from the sale: one
    // press on plus and one on minus restore the quantity, yet the question is still asked.
    if (!m_changed) {
        leave();
        return;
    }
    QPointer<EditPendingSaleScreen> self(this);
    // The answer comes after this method has returned, so the callback holds the page through a
    // QPointer and does nothing if it is gone.
    unawaited(yesDialog(this, Texts::leaveWithoutSaving(), std::nullopt, [self] {
        if (self)
            self->leave();
    }));
}
