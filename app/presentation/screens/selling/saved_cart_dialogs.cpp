/*
 * Shows two dialogs over the selling screen: the list of saved carts, with buttons to load, delete
 * or print each one, and the form that saves the active cart under a name. The list works from a
 * snapshot of plain rows, so an action carries a cart's id and finds the cart again through the
 * manager. Steps that ask a question are coroutines, and after each wait they check again what may
 * have gone: screen, dialog, manager or cart. Saving makes the default cart active again, so the
 * seller goes on with a separate cart.
 */
#include "app/presentation/screens/selling/saved_cart_dialogs.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/active_theme.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/yes_dialog.h"
#include "app/presentation/navigation/modal_overlay.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/screens/selling/cart_catalogue_prices.h"
#include "app/presentation/screens/selling/proforma_print.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/utils/locale_format.h"
#include "app/utils/num_format.h"
#include "app/utils/unawaited.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Shared by the field's maximum length and the counter under it, so that the two agree.
constexpr int kNameLimit = 20;
// The id tells the default cart from one taken up from the list; loading, saving and the name
// field all depend on that difference.
const QString kDefaultCartId = QStringLiteral("active_cart");
const QString kDefaultCartName = QStringLiteral("Active Cart");

// What marks a saved cart whose sale is being checked.
QString checkingMark()
{
    return Texts::beingChecked3();
}

// Gives the list model the text of a row, with the same name, summary and checking mark that the
// delegate paints.
QString textOf(const SavedCartRow& row)
{
    const QString text = row.name + QStringLiteral(", ") + row.summary();
    return row.saleBeingChecked ? text + QStringLiteral(", ") + checkingMark() : text;
}

// The active cart is a saved cart taken up from the list.
bool isExistingCart(const PosCartManager& manager)
{
    const QString id = manager.activeCart().id();
    // Both tests are needed: a cart can have an id of its own and yet no longer be among the saved
    // ones, and then it is saved as a new cart.
    return id != kDefaultCartId && manager.savedCart(id) != nullptr;
}

QToolButton* closeButton(const QString& objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setText(QStringLiteral("✕"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(32, 32);
    button->setFocusPolicy(Qt::NoFocus); // Escape closes too
    return button;
}

// A dialog surface (the theme's raised surface, rounded) holding a column.
class DialogSurface : public QWidget {
public:
    explicit DialogSurface(const QString& objectName)
    {
        setObjectName(objectName);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 12, 20, 20);
        column->setSpacing(10);
    }
    // The cast holds because the constructor installs a QVBoxLayout; giving the dialog another
    // layout type would break it.
    QVBoxLayout* column() const { return static_cast<QVBoxLayout*>(layout()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath surface;
        surface.addRoundedRect(QRectF(rect()), 16, 16);
        painter.fillPath(surface, activeTheme().colorScheme.surfaceContainerHigh);
    }
};

void closeDialog(QWidget* dialog)
{
    // Closing goes through the navigator, which showed the dialog as a route. Without a navigator
    // nothing happens.
    if (Navigator* navigator = Navigator::of(dialog))
        navigator->popRoute(dialog);
}

// ---- the icons of the list's buttons -----------------------------------------------------------

void drawCart(QPainter& p, const QRectF& b)
{
    p.drawPolyline(QPolygonF({b.topLeft(), QPointF(b.left() + b.width() * 0.2, b.top()),
                              QPointF(b.left() + b.width() * 0.3, b.top() + b.height() * 0.65),
                              QPointF(b.right(), b.top() + b.height() * 0.65), QPointF(b.right(), b.top() + b.height() * 0.2),
                              QPointF(b.left() + b.width() * 0.22, b.top() + b.height() * 0.2)}));
    p.drawEllipse(QPointF(b.left() + b.width() * 0.35, b.bottom() - 1), 1.5, 1.5);
    p.drawEllipse(QPointF(b.right() - 2, b.bottom() - 1), 1.5, 1.5);
}

void drawBin(QPainter& p, const QRectF& b)
{
    p.drawLine(QPointF(b.left(), b.top() + 3), QPointF(b.right(), b.top() + 3));
    p.drawLine(QPointF(b.center().x() - 2, b.top()), QPointF(b.center().x() + 2, b.top()));
    p.drawRoundedRect(QRectF(b.left() + 2, b.top() + 5, b.width() - 4, b.height() - 5), 1.5, 1.5);
}

void drawPrinter(QPainter& p, const QRectF& b)
{
    p.drawRect(QRectF(b.left() + 4, b.top(), b.width() - 8, b.height() * 0.3));
    p.drawRoundedRect(QRectF(b.left(), b.top() + b.height() * 0.3, b.width(), b.height() * 0.45), 2, 2);
    p.drawRect(QRectF(b.left() + 4, b.top() + b.height() * 0.6, b.width() - 8, b.height() * 0.4));
}

// One button of a row. Painting and hit testing both walk the same table, so a button that is
// drawn is also one that can be pressed.
struct ActionLook {
    SavedCartRow::Action action;
    QColor color;
    void (*draw)(QPainter&, const QRectF&);
};

// A new action needs an entry here, a place in buttonRect and a case in the dialog's switch.
const ActionLook kActions[] = {
    {SavedCartRow::Action::load, QColor(0x43A047), &drawCart},
    {SavedCartRow::Action::remove, QColor(0xE53935), &drawBin},
    {SavedCartRow::Action::print, QColor(0x1E88E5), &drawPrinter},
};

// ---- steps of the list ------------------------------------------------------------------------

// The cart taken up may hold prices of an earlier catalogue: the seller is shown them beside
// today's and the cart takes today's, unless the seller keeps the old ones (not the default).
QCoro::Task<> offerTodaysPrices(QPointer<SellProductsScreen> screen, QPointer<PosCartManager> manager)
{
    // The lines and the id are copied before the question, to tell afterwards whether the cart is
    // still the one the seller was asked about.
    const std::vector<SaleProduct> restored = manager->activeCart().products();
    const QString cartId = manager->activeCart().id();
    const std::optional<TodaysPrices> today = linesAtTodaysPrices(restored, PosCatalogue::instance().products());
    // No value means there is nothing to ask, and the cart stays as it was loaded.
    if (!today)
        co_return;
    QString message = Texts::somePricesChangedSinceThisCart();
    // Each change adds one line to the message: the product's name, the cart's price, an arrow and
    // the catalogue's price.
    for (const TodaysPrices::Change& change : today->changes)
        message += QStringLiteral("\n") + change.name + QStringLiteral(" : ") + NumFormat::money(change.was) + QStringLiteral(" → ")
                   + NumFormat::money(change.now);
    message += QStringLiteral("\n") + Texts::sellAtTodaySPrices();
    auto* box = new AlertDialogBox(Texts::pricesChanged(), message);
    box->setObjectName(QStringLiteral("savedCartPricesDialog"));
    QPushButton* keep = box->addAction(Texts::keepTheOldPrices(), QStringLiteral("savedCartKeepPrices"));
    QPushButton* take = box->addAction(Texts::todaySPrices(), QStringLiteral("savedCartTodaysPrices"));
    box->setDefaultAction(take);
    const bool keepOld = co_await askYesOrNo(screen ? Navigator::of(screen) : nullptr, box, take, keep);
    // The cart asked about, as it was: one changed meanwhile is the seller's own.
    if (keepOld || !manager || manager->activeCart().id() != cartId || manager->activeCart().products() != restored)
        co_return;
    manager->activeCart().setProducts(today->lines);
}

QCoro::Task<> loadCart(QPointer<SellProductsScreen> screen, QPointer<QWidget> dialog, QString id)
{
    // The screen needs no test here: a QCoro task runs at once up to its first wait, and the click
    // handler has just checked it.
    PosCartManager* manager = screen->state().cartManager();
    if (!manager)
        co_return;
    bool confirmed = true;
    // Only a default cart with lines would be lost by loading another, so only then is the seller
    // asked. An empty one, or a cart that came from the list, is replaced without a question.
    if (manager->activeCart().id() == kDefaultCartId && !manager->activeCart().products().empty()) {
        // Turned to false before asking and back to true only by the confirm callback, so leaving
        // the question any other way cancels the load.
        confirmed = false;
        // Named: g++ 12 destroys a capturing lambda made inside a co_await expression twice.
        const auto confirm = [&confirmed] { confirmed = true; };
        co_await yesDialog(screen, Texts::theCurrentCartWillBeReplaced(),
                           std::nullopt, confirm);
    }
    if (!screen || !confirmed)
        co_return;
    // The manager is fetched again and the cart looked up by id, because either may have changed
    // while the question was open.
    PosCartManager* still = screen->state().cartManager();
    if (!still || !still->savedCart(id))
        co_return;
    still->loadCartAsActive(id);
    // The list closes before the price question, which would otherwise open on top of it.
    if (dialog)
        closeDialog(dialog);
    co_await offerTodaysPrices(screen, still);
}

QCoro::Task<> deleteCart(QPointer<SellProductsScreen> screen, QPointer<QWidget> dialog, QString id)
{
    bool confirmed = false;
    // The flag lives in the coroutine's frame, which stays alive while the question is open, so
    // capturing it by reference holds.
    const auto confirm = [&confirmed] { confirmed = true; };
    co_await yesDialog(screen, Texts::confirmRemoval(), std::nullopt, confirm);
    if (!screen || !confirmed)
        co_return;
    if (PosCartManager* manager = screen->state().cartManager()) {
        // Noted before the deletion, while the active cart can still be compared with the id. When
        // the deleted cart was the active one, the default cart takes over, so the screen doesn't
        // go on with a cart that was removed.
        const bool wasActive = manager->activeCart().id() == id;
        manager->deleteCart(id);
        if (wasActive)
            manager->setDefaultAsActive();
    }
    if (dialog)
        closeDialog(dialog);
}

void printCart(SellProductsScreen& screen, QWidget* dialog, const QString& id)
{
    PosCartManager* manager = screen.state().cartManager();
    PosCartNotifier* cart = manager ? manager->savedCart(id) : nullptr;
    // The row may name a cart that is no longer saved; nothing is printed then and the list stays
    // open.
    if (!cart)
        return;
    SellProductsScreenState& state = screen.state();
    // The total has to be in the state before the print starts, because _printProforma reads it
    // from there and not from the cart.
    state.setState([&] { state.setProformaTotal(_proformaTotalOf(*cart)); });
    // Passing the cart by reference holds although the print isn't awaited: _printProforma copies
    // what it needs before its first wait. The list closes without waiting for the printer.
    unawaited(_printProforma(screen, *cart));
    closeDialog(dialog);
}

std::vector<SavedCartRow> rowsOf(const PosCartManager& manager, const UnsettledWrites& record)
{
    std::vector<SavedCartRow> rows;
    for (const PosCartNotifier* cart : manager.savedCarts()) {
        // The mark needs both a sale noted on the cart and an entry for it in the record. Once the
        // entry is gone the row is shown without the mark, even if the cart still carries the
        // note.
        const bool checking = cart->unsettledSale() && record.find(*cart->unsettledSale());
        rows.push_back({cart->id(), cart->name(), cart->itemsCount(), cart->bigTotal(), checking});
    }
    return rows;
}

} // namespace

// ---- list -------------------------------------------------------------------------------------

QString SavedCartRow::summary() const
{
    return Texts::products() + QStringLiteral(": ") + QString::number(items) + QStringLiteral(", Total: ") + NumFormat::money(total);
}

SavedCartListModel::SavedCartListModel(QObject* parent) : RecordListModel<SavedCartRow>(&textOf, parent) {}

QRect SavedCartDelegate::buttonRect(const QRect& row, SavedCartRow::Action action)
{
    // The position comes from the action's number in the enum, so reordering the enum moves the
    // buttons. Print gets slot 0 and ends 4 pixels from the row's right edge; load gets slot 2 and
    // sits two buttons and two gaps of 8 further left.
    const int slot = 2 - int(action); // load, remove, print from the left; print at the right end
    const int right = row.right() - 4 - slot * (kButton + 8);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 that keeps the width at
    // exactly kButton.
    return QRect(right - kButton + 1, row.center().y() - kButton / 2, kButton, kButton);
}

QSize SavedCartDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    Q_UNUSED(option);
    return QSize(1, kRowHeight); // as wide as the list, never wider
}

void SavedCartDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const SavedCartRow* row = SavedCartListModel::recordAt(index);
    if (!row)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor text = activeTheme().colorScheme.onSurface;
    // The 12 is the left margin of 4 plus a gap of 8 before the load button, so long names are cut
    // short of the buttons.
    const QRect textBox(option.rect.left() + 4, option.rect.top() + 8,
                        buttonRect(option.rect, SavedCartRow::Action::load).left() - option.rect.left() - 12, option.rect.height() - 16);
    QFont bold = option.font;
    bold.setPixelSize(14);
    bold.setWeight(QFont::DemiBold);
    painter->setFont(bold);
    painter->setPen(text);
    QRect nameBox(textBox.left(), textBox.top(), textBox.width(), textBox.height() / 2);
    if (row->saleBeingChecked) {
        // The mark keeps its place at the end of the name's line; the name gives way.
        QFont markFont = option.font;
        markFont.setPixelSize(11);
        markFont.setWeight(QFont::DemiBold);
        const QString mark = checkingMark();
        const int markWidth = std::min(QFontMetrics(markFont).horizontalAdvance(mark) + 2, nameBox.width() * 2 / 3);
        const QRect markBox(nameBox.right() - markWidth + 1, nameBox.top(), markWidth, nameBox.height());
        painter->setFont(markFont);
        painter->setPen(QColor(0xDC5D2A));
        painter->drawText(markBox, Qt::AlignRight | Qt::AlignVCenter,
                          QFontMetrics(markFont).elidedText(mark, Qt::ElideRight, markBox.width()));
        nameBox.setRight(markBox.left() - 6);
        painter->setFont(bold);
        painter->setPen(text);
    }
    painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(bold).elidedText(row->name, Qt::ElideRight, nameBox.width()));
    QFont small = option.font;
    small.setPixelSize(12);
    painter->setFont(small);
    QColor grey = text;
    grey.setAlphaF(0.7f);
    painter->setPen(grey);
    // Uses the full text width and not that of the name box, which may have been narrowed for the
    // mark on the line above.
    const QRect summaryBox(textBox.left(), nameBox.bottom(), textBox.width(), textBox.height() / 2);
    painter->drawText(summaryBox, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(small).elidedText(row->summary(), Qt::ElideRight, summaryBox.width()));
    for (const ActionLook& look : kActions) {
        const QRectF button = buttonRect(option.rect, look.action);
        painter->setPen(Qt::NoPen);
        painter->setBrush(look.color);
        painter->drawEllipse(button);
        painter->setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        // The icon's 18 by 18 square is centred on the button and loses 1 pixel on each side,
        // which leaves 16 by 16 to draw in.
        look.draw(*painter, QRectF(button.center() - QPointF(9, 9), QSizeF(18, 18)).adjusted(1, 1, -1, -1));
    }
    // The separator is left out under the last row.
    if (index.row() + 1 < index.model()->rowCount()) {
        painter->setPen(QPen(QColor(128, 128, 128, 60), 1));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    }
    painter->restore();
}

bool SavedCartDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    // Actions fire on release; the base class handles the other events.
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    for (const ActionLook& look : kActions)
        if (buttonRect(option.rect, look.action).contains(at)) {
            emit actionPressed(index.row(), look.action);
            return true;
        }
    return false;
}

QCoro::Task<> _showSavedCartsDialog(SellProductsScreen& screen)
{
    PosCartManager* manager = screen.state().cartManager();
    Navigator* navigator = Navigator::of(&screen);
    if (!manager || !navigator)
        co_return;
    if (manager->savedCarts().empty()) {
        snackBar(&screen, Texts::noCartsFound());
        co_return;
    }
    auto* dialog = new DialogSurface(QStringLiteral("savedCartsDialog"));
    dialog->setFixedWidth(350);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(styledLabel(QStringLiteral("savedCartsTitle"), 16, QFont::Bold, std::nullopt,
                                    Texts::savedCarts()),
                        1);
    QToolButton* close = closeButton(QStringLiteral("savedCartsClose"));
    QObject::connect(close, &QToolButton::clicked, dialog, [dialog] { closeDialog(dialog); });
    titleRow->addWidget(close);
    dialog->column()->addLayout(titleRow);

    auto* model = new SavedCartListModel(dialog);
    // The rows are filled once, when the dialog opens, and aren't refreshed while it is shown.
    // That is why each action looks its cart up again.
    model->setRecords(rowsOf(*manager, screen.state().unsettledRecord()));
    auto* list = new QListView;
    list->setObjectName(QStringLiteral("savedCartsList"));
    list->setModel(model);
    // A view doesn't own its delegate or its model, so each is given a parent, and both go away
    // with the dialog.
    auto* delegate = new SavedCartDelegate(list);
    list->setItemDelegate(delegate);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Allowed because sizeHint gives the same height for each row; rows of different heights would
    // be laid out wrongly.
    list->setUniformItemSizes(true);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The list is as tall as its rows up to six: 4 carts show 4 rows, while 9 carts show 6 and the
    // rest by scrolling.
    const int shown = std::min(int(model->rowCount()), 6);
    list->setFixedHeight(shown * SavedCartDelegate::kRowHeight + 4);
    dialog->column()->addWidget(list);

    // Loading and deleting go on after the click returns, and may outlast both the screen and the
    // dialog, so they are given guarded pointers.
    QPointer<SellProductsScreen> self(&screen);
    QPointer<QWidget> shownDialog(dialog);
    QObject::connect(delegate, &SavedCartDelegate::actionPressed, dialog, [self, shownDialog, model](int row, SavedCartRow::Action action) {
        if (!self || row < 0 || row >= int(model->records().size()))
            return;
        // Copied out of the model, as the started task may still need the id after the dialog has
        // taken the model with it.
        const QString id = model->records()[size_t(row)].id;
        switch (action) {
        case SavedCartRow::Action::load:
            unawaited(loadCart(self, shownDialog, id));
            break;
        case SavedCartRow::Action::remove:
            unawaited(deleteCart(self, shownDialog, id));
            break;
        case SavedCartRow::Action::print:
            printCart(*self, shownDialog, id);
            break;
        }
    });
    co_await navigator->showModal(dialog, RouteKind::dialog);
}

// ---- save dialog ------------------------------------------------------------------------------

QCoro::Task<> _showSaveCartDialog(SellProductsScreen& screen, bool focusedVariant)
{
    SellProductsScreenState& state = screen.state();
    PosCartManager* manager = state.cartManager();
    Navigator* navigator = Navigator::of(&screen);
    if (!manager || !navigator)
        co_return;
    // Decides the whole form: a cart taken up from the list keeps its name, shown but locked, and
    // is updated in place. Any other cart needs a name and becomes a new saved cart.
    const bool existing = isExistingCart(*manager);
    const PosCartNotifier& active = manager->activeCart();
    // Fills the field below with the name of a cart that has one of its own. For the default cart,
    // the name already held in the state is used.
    if (active.id() != kDefaultCartId && active.name() != kDefaultCartName)
        state.saleInProgress().setCartName(active.name());

    auto* dialog = new DialogSurface(QStringLiteral("saveCartDialog"));
    // At most 380 wide, or nine tenths of a narrower window: 400 gives 360.
    dialog->setFixedWidth(std::min(380, int(screen.window()->width() * 0.9)));
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    QToolButton* close = closeButton(QStringLiteral("saveCartClose"));
    QObject::connect(close, &QToolButton::clicked, dialog, [dialog] { closeDialog(dialog); });
    closeRow->addWidget(close);
    dialog->column()->addLayout(closeRow);

    dialog->column()->addWidget(styledLabel(QStringLiteral("cartNameLabel"), 13, QFont::DemiBold, std::nullopt,
                                            Texts::cartName() + QStringLiteral(" *")));
    auto* field = new QLineEdit(state.saleInProgress().cartName());
    field->setObjectName(QStringLiteral("cartNameField"));
    field->setMaxLength(kNameLimit);
    field->setMinimumHeight(44);
    field->setReadOnly(existing);
    field->setEnabled(!existing);
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid rgba(128, 128, 128, 120); border-radius: 8px; padding: 0 10px; }"
                                        "QLineEdit:disabled { background: rgba(128, 128, 128, 40); color: gray; }"));
    dialog->column()->addWidget(field);
    QLabel* counter = styledLabel(QStringLiteral("cartNameCounter"), 11, QFont::Normal, QColor(Qt::gray));
    counter->setAlignment(Qt::AlignRight);
    dialog->column()->addWidget(counter);

    auto* save = new QPushButton(Texts::save());
    save->setObjectName(QStringLiteral("saveCartConfirm"));
    save->setCursor(Qt::PointingHandCursor);
    save->setMinimumHeight(44);
    save->setStyleSheet(QStringLiteral("QPushButton { background: #DC5D2A; color: white; border: none; border-radius: 10px; font-weight: bold; }"
                                       "QPushButton:disabled { background: rgba(128, 128, 128, 90); color: rgba(255, 255, 255, 180); }"));
    dialog->column()->addWidget(save);
    ModalOverlay::markDefaultAction(save); // Enter saves wherever the focus is in the dialog

    QPointer<SellProductsScreenState> stateHandle(&state);
    // Keeps the state, the counter and the save button in step with the field. It is called once
    // by hand for the initial text, since textChanged fires only on later changes.
    auto follow = [stateHandle, field, counter, save, existing] {
        if (stateHandle)
            stateHandle->saleInProgress().setCartName(field->text());
        counter->setText(QStringLiteral("%1/%2").arg(field->text().size()).arg(kNameLimit));
        // An existing cart can be saved whatever the field holds, because its name isn't taken
        // from there.
        save->setEnabled(existing || !field->text().isEmpty());
    };
    follow();
    QObject::connect(field, &QLineEdit::textChanged, dialog, follow);
    QPointer<SellProductsScreen> self(&screen);
    QObject::connect(save, &QPushButton::clicked, dialog, [self, dialog, field, existing, focusedVariant] {
        if (!self)
            return;
        // Asked for again at the click, since the manager found when the dialog opened may have
        // been replaced by then.
        PosCartManager* cartManager = self->state().cartManager();
        if (!cartManager)
            return;
        QString savedId;
        if (existing) {
            savedId = cartManager->activeCart().id();
            cartManager->updateSavedCart(savedId);
        } else {
            savedId = cartManager->saveActiveCartAsProforma(field->text().trimmed());
        }
        // Saved while its sale is being checked: it leaves the saved carts once that sale is found.
        self->state().markSavedCartOfUnsettledSale(savedId);
        // Comes after the save and the marking: updating reads the id from the active cart, which
        // this call changes.
        cartManager->setDefaultAsActive();
        closeDialog(dialog);
        if (focusedVariant)
            snackBar(self, Texts::cartSavedAndEmptied());
    });
    QObject::connect(field, &QLineEdit::returnPressed, save, [save] {
        if (save->isEnabled())
            save->click();
    });

    // A locked name has nothing to type, so focus is requested only for a new cart.
    if (focusedVariant && !existing) {
        state.setCartNameFocusRequested(true);
        // Once the dialog is drawn (the navigator focuses a new route as it shows it).
        QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
    }
    co_await navigator->showModal(dialog, RouteKind::dialog);
    // The wait lasts as long as the dialog is open, and the screen's state may be destroyed
    // meanwhile.
    if (!stateHandle)
        co_return;
    if (focusedVariant)
        stateHandle->setCartNameFocusRequested(false);
    // The typed name is dropped whether the cart was saved or the dialog just closed, so it
    // doesn't turn up in the field the next time.
    stateHandle->setState([s = stateHandle.data()] { s->saleInProgress().setCartName(QString()); });
}
