/*
 * Asks whether a product in a returnable container is sold as a refill or under a deposit, and
 * puts the matching line in the active cart. The hook set on the selling screen starts a coroutine
 * that shows the sheet as a modal route and waits for its result. Each option tile pops that route
 * with a bool and the close button pops it without one, which the coroutine takes as a cancelled
 * sale. Whether a customer is selected is read twice: before the sheet, for its notice, and after
 * the choice, where it decides.
 */
#include "app/presentation/screens/selling/container_choice.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/utils/num_format.h"
#include "app/utils/unawaited.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kAccent = QColor::fromRgba(0xFFDC5D2A);

// opacity runs from 0 to 1 and is set on a copy, so kAccent itself stays opaque.
QColor accentAt(qreal opacity)
{
    QColor color = kAccent;
    color.setAlphaF(opacity);
    return color;
}

// The sheet's symbols, drawn so that they take the accent colour on every system.
QIcon drinkIcon(const QColor& color)
{
    // color is captured by value, so the drawing function does not depend on the caller's
    // argument. Sizes are fractions of the box: in a box 24 wide the pen is 2 wide.
    return iconFromPainter(24, [color](QPainter& p, const QRectF& box) {
        p.setPen(QPen(color, box.width() / 12));
        QPainterPath cup;
        cup.moveTo(box.left() + box.width() * 0.25, box.top() + box.height() * 0.3);
        cup.lineTo(box.left() + box.width() * 0.32, box.bottom() - box.height() * 0.1);
        cup.lineTo(box.right() - box.width() * 0.32, box.bottom() - box.height() * 0.1);
        cup.lineTo(box.right() - box.width() * 0.25, box.top() + box.height() * 0.3);
        p.drawPath(cup);
        p.drawLine(QPointF(box.center().x(), box.top() + box.height() * 0.3), QPointF(box.center().x() + box.width() * 0.12, box.top() + box.height() * 0.08));
    });
}

QIcon renewIcon(const QColor& color)
{
    return iconFromPainter(24, [color](QPainter& p, const QRectF& box) {
        p.setPen(QPen(color, box.width() / 12, Qt::SolidLine, Qt::RoundCap));
        const QRectF ring = box.adjusted(box.width() * 0.2, box.height() * 0.2, -box.width() * 0.2, -box.height() * 0.2);
        // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock. This one
        // runs from 30 to 330 degrees and leaves a gap of 60 on the right for the arrow head.
        p.drawArc(ring, 30 * 16, 300 * 16);
        // The arc's starting point at 30 degrees: half the width times cos 30 is 0.43, so 0.07
        // short of the right edge, and half the height times sin 30 is 0.25 above the centre. A
        // new start angle needs a new tip.
        const QPointF tip(ring.right() - ring.width() * 0.07, ring.center().y() - ring.height() * 0.25);
        p.drawLine(tip, tip + QPointF(-box.width() * 0.15, -box.height() * 0.02));
        p.drawLine(tip, tip + QPointF(0.0, -box.height() * 0.15));
    });
}

QIcon bagIcon(const QColor& color)
{
    return iconFromPainter(24, [color](QPainter& p, const QRectF& box) {
        p.setPen(QPen(color, box.width() / 12));
        const QRectF body = box.adjusted(box.width() * 0.2, box.height() * 0.35, -box.width() * 0.2, -box.height() * 0.12);
        p.drawRoundedRect(body, 2, 2);
        // The handle is the upper half of an ellipse whose middle lies at 0.15 + 0.40 / 2 = 0.35
        // of the box height, exactly the top edge of the body, so its ends meet the bag.
        p.drawArc(QRectF(box.center().x() - box.width() * 0.15, box.top() + box.height() * 0.15, box.width() * 0.3,
                         box.height() * 0.4),
                  0, 180 * 16);
    });
}

QLabel* textLine(const QString& name, int pixelSize, QFont::Weight weight, const QString& text)
{
    QLabel* label = styledLabel(name, pixelSize, weight, std::nullopt, text);
    // Mouse events pass through the label to the tile behind it, which is the button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// The subtitle comes before the title, and both are strings, so swapped arguments still compile.
ConsigneOptionTile::ConsigneOptionTile(const QIcon& icon, std::function<void()> onTap, const QString& subtitle,
                                       const QString& title, QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // paintEvent does not draw this text; the visible title is the label added below.
    setText(title);
    connect(this, &QAbstractButton::clicked, this, [onTap] {
        if (onTap)
            onTap();
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    auto* badge = new QLabel;
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(icon.pixmap(22, 22));
    // The radius is half the badge's 40 pixels, which makes it a circle. The colour is written
    // with its alpha (HexArgb), as the plain form would lose the transparency.
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;").arg(accentAt(0.12).name(QColor::HexArgb)));
    row->addWidget(badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLine(QString(), 15, QFont::Bold, title));
    QLabel* sub = textLine(QStringLiteral("consigneOptionSubtitle"), 12, QFont::Normal, subtitle);
    sub->setWordWrap(true);
    // Only the alpha changes, so the subtitle keeps the hue its palette gives it.
    QPalette dimmed = sub->palette();
    QColor text = dimmed.color(QPalette::WindowText);
    text.setAlphaF(0.6);
    dimmed.setColor(QPalette::WindowText, text);
    sub->setPalette(dimmed);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    QLabel* chevron = textLine(QString(), 18, QFont::Normal, QStringLiteral("›"));
    row->addWidget(chevron);
}

QSize ConsigneOptionTile::sizeHint() const
{
    return layout()->sizeHint();
}

void ConsigneOptionTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen 1 wide is centred on its path; half a pixel inwards keeps the whole stroke inside the
    // widget instead of cutting it at the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(accentAt(0.35), 1));
    painter.setBrush(accentAt(isDown() ? 0.12 : 0.04));
    painter.drawRoundedRect(box, 12, 12);
}

// The product is read only while the sheet is built and no reference to it is kept. hasCustomer
// only adds the notice at the bottom: the deposit tile stays enabled, and the coroutine that
// opened the sheet refuses the choice.
ContainerChoiceSheet::ContainerChoiceSheet(const ProductModel& product, bool hasCustomer, QWidget* parent)
    : SheetFrame(parent)
{
    setObjectName(QStringLiteral("containerChoiceSheet"));
    QVBoxLayout* column = content();
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    auto* drink = new QLabel;
    drink->setPixmap(drinkIcon(kAccent).pixmap(24, 24));
    header->addWidget(drink);
    QLabel* name = styledLabel(QStringLiteral("containerChoiceProduct"), 16, QFont::Bold, std::nullopt, product.name);
    name->setWordWrap(true);
    // Room for two wrapped lines and 2 pixels more, so a long name cannot push the options down.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    header->addWidget(name, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("containerChoiceClose"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->popRoute(this);
    });
    header->addWidget(close);
    column->addLayout(header);

    // A missing, empty or blank container name leaves the line out.
    const QString containerName = product.containerProductName.value_or(QString()).trimmed();
    if (!containerName.isEmpty())
        column->addWidget(styledLabel(QStringLiteral("containerChoiceContainer"), 13, QFont::Normal, std::nullopt,
                                      Texts::container() + containerName));
    // The result must stay a bool: the waiting coroutine checks the type and takes any other as a
    // cancel.
    const auto closeWith = [this](bool deposit) {
        if (Navigator* navigator = Navigator::of(this))
            navigator->popRoute(this, deposit);
    };
    auto* refill = new ConsigneOptionTile(renewIcon(kAccent), [closeWith] { closeWith(false); },
                                          Texts::theCustomerBringsBackTheirContainer(), Texts::refillNoDeposit());
    refill->setObjectName(QStringLiteral("containerChoiceRefill"));
    column->addWidget(refill);
    // A missing amount counts as 0, and then the tile says that the container is lent without a
    // deposit. The tile still answers true, so a customer is needed in that case too.
    const double deposit = product.containerConsigneAmount ? product.containerConsigneAmount->toDouble() : 0.0;
    const QString depositText = deposit > 0 ? Texts::containerDeposit() + NumFormat::money(deposit)
                                            : Texts::containerLentNoDeposit();
    auto* withDeposit = new ConsigneOptionTile(bagIcon(kAccent), [closeWith] { closeWith(true); }, depositText,
                                               Texts::withDeposit());
    withDeposit->setObjectName(QStringLiteral("containerChoiceDeposit"));
    column->addWidget(withDeposit);
    if (!hasCustomer)
        column->addWidget(styledLabel(QStringLiteral("containerChoiceNeedsCustomer"), 13, QFont::Normal, QColor(Qt::red),
                                      QString::fromUtf8(needsCustomer)));
}

// product is taken by value because the coroutine outlives the call that starts it, and a
// reference could dangle while the sheet is open. screen is used only up to the wait; afterwards
// the guarded pointer stands in for it.
QCoro::Task<> _addCatalogProductWithContainer(SellProductsScreen& screen, ProductModel product)
{
    Navigator* navigator = Navigator::of(&screen);
    if (!navigator)
        co_return;
    QPointer<SellProductsScreen> self(&screen);
    auto* sheet = new ContainerChoiceSheet(product, screen.state().saleInProgress().customer().has_value());
    const QVariant choice = co_await navigator->showModal(sheet, RouteKind::bottomSheet);
    // Either the screen went away while the sheet was open, or the sheet was closed without a
    // choice; nothing is added.
    if (!self || choice.typeId() != QMetaType::Bool)
        co_return;
    SellProductsScreenState& state = self->state();
    const bool deposit = choice.toBool();
    // Checked on the current sale and not on what the sheet was told at its opening. A refill
    // passes without a customer.
    if (deposit && !state.saleInProgress().customer()) {
        state.tell(QString::fromUtf8(ContainerChoiceSheet::needsCustomer), MessageKind::failure);
        co_return;
    }
    PosCartManager* manager = state.cartManager();
    if (!manager)
        co_return;
    SaleProduct line;
    line.productId = product.productId;
    line.name = product.name;
    line.quantity = 1;
    // The selling price stays on the line even under a discount: a price of 1000 with a discount
    // price of 800 gives productAmount 1000 and promoPrice 800. A discount price of 0 leaves
    // promoPrice untouched.
    line.productAmount = product.sellingPrice.toDouble();
    if (product.discountPrice.toDouble() > 0)
        line.promoPrice = product.discountPrice.toDouble();
    line.isFromPos = true;
    line.withConsigne = deposit;
    // A refill line carries neither container nor deposit. With a deposit sale whose amount is
    // missing, unitDeposit keeps its default while withConsigne is still true.
    if (deposit) {
        line.containerProductId = product.containerProductId;
        if (product.containerConsigneAmount)
            line.unitDeposit = product.containerConsigneAmount->toDouble();
    }
    manager->activeCart().addOneOf(line);
    state.setState();
}

void installContainerHooks(SellProductsScreen& screen)
{
    // The hook holds a guarded pointer, so a call after the screen is gone does nothing. It
    // returns at the coroutine's first wait, before the line is in the cart.
    QPointer<SellProductsScreen> self(&screen);
    screen.hooks()._addCatalogProductWithContainer = [self](const ProductModel& product) {
        if (self)
            unawaited(_addCatalogProductWithContainer(*self, product));
    };
}
