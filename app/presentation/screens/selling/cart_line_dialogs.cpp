/*
 * Lets a seller change the quantity or price of a cart line through a one-field dialog. A request
 * copies the line, waits for the dialog's answer, then schedules the change, which looks the line
 * up again before touching the cart. The field's check runs before the dialog can close with a
 * text, and the matching read function turns that text into a number afterwards, so each check and
 * read pair must agree on what is accepted. Both dialogs share one builder, and the coroutines
 * hold the screen weakly because it can go away while they wait.
 */
#include "app/presentation/screens/selling/cart_line_dialogs.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/selling/sell_cart_panel.h"
#include "app/presentation/screens/selling/sell_products_screen.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/presentation/state/pos_cart_manager.h"
#include "app/utils/num_format.h"
#include "app/utils/typed_amount.h"
#include "app/utils/unawaited.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace {

// A quantity above 0, in decimals only where the product takes them.
TypedAmount::Rules quantityRules(bool decimal)
{
    // Works on a copy, so the shared rules keep their own decimals setting.
    TypedAmount::Rules rules = TypedAmount::soldQuantity;
    rules.decimalsAllowed = decimal;
    return rules;
}

// A dialog of one field with "Annuler" and "Confirmer": "Confirmer" (or Enter) closes it with
// the field's text when it passes, else the field shows its message.
struct FieldDialog {
    // The pieces a caller still has to finish, such as label, text and extra rows, before it shows
    // the box.
    AlertDialogBox* box;
    RegisterFormField* field;
    QVBoxLayout* column; // holds the field
};

// Builds the dialog without showing it. Object names all derive from name: "price" gives
// priceField, priceDialog, priceCancel and priceConfirm, so renaming it breaks lookups by object
// name.
FieldDialog fieldDialog(const QString& name, const QString& title, RegisterFormField::Validator check, int width)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* field = new RegisterFormField(name + QStringLiteral("Field"), std::move(check));
    column->addWidget(field);
    body->setFixedWidth(width);
    auto* box = new AlertDialogBox(title, body);
    box->setObjectName(name + QStringLiteral("Dialog"));
    QPushButton* cancel = box->addAction(Texts::abort(), name + QStringLiteral("Cancel"));
    QPushButton* confirm = box->addAction(Texts::confirm2(), name + QStringLiteral("Confirm"));
    // Closing without a value leaves the waiting coroutine an invalid QVariant, which it reads as
    // cancelled.
    QObject::connect(cancel, &QPushButton::clicked, box, [box] {
        if (Navigator* navigator = Navigator::of(box))
            navigator->popRoute(box);
    });
    // A text that fails the check returns before the route is popped, which keeps the dialog open.
    // A text that passes travels out as the route's result, so the waiting coroutine need not read
    // the field again.
    auto submit = [box, field] {
        if (!field->validate())
            return;
        if (Navigator* navigator = Navigator::of(box))
            navigator->popRoute(box, field->value());
    };
    // "Confirmer", the last action, is the one Enter presses.
    QObject::connect(confirm, &QPushButton::clicked, box, submit);
    return {box, field, column};
}

int dialogWidth(const QWidget* context)
{
    // Narrow windows get 78 % of their width, cut to a whole pixel: 400 gives 312, while 421
    // already gives the fixed 360.
    const int screenWidth = context->window()->width();
    return screenWidth > 420 ? 360 : int(screenWidth * 0.78);
}

// The line tapped at row, found again in the active cart once the dialog is gone and the frame
// drawn, while the screen is still there: the same row while it still holds that line, else the
// line equal to it; nothing when it has gone. A sale recorded while the dialog was open may have
// taken lines out of the cart (or moved what it left to the default cart): the change never lands
// on another line.
void applyLater(SellProductsScreen& screen, int row, SaleProduct line, std::function<void(PosCartNotifier&, int)> change)
{
    // Held weakly because the manager could be destroyed between this call and the timer.
    QPointer<PosCartManager> manager = screen.state().cartManager();
    if (!manager)
        return;
    // Passing the screen as context makes Qt drop the call if the screen is destroyed first. The
    // cart is fetched inside the callback, so it is the one active at that moment.
    QTimer::singleShot(0, &screen, [manager, row, line = std::move(line), change = std::move(change)] {
        if (!manager)
            return;
        PosCartNotifier& cart = manager->activeCart();
        const std::vector<SaleProduct>& lines = cart.products();
        // The row is tried first so that, between two equal lines, the tapped one is changed. If
        // row 2 was tapped and row 0 has since gone, row 2 no longer matches and the search below
        // finds the line at 1.
        int index = row >= 0 && row < int(lines.size()) && lines[size_t(row)] == line ? row : -1;
        for (size_t i = 0; index < 0 && i < lines.size(); ++i)
            if (lines[i] == line)
                index = int(i);
        if (index >= 0)
            change(cart, index);
    });
}

// The screen comes as a QPointer by value: the coroutine keeps its own copy across the wait, and
// it turns null if the screen is destroyed.
QCoro::Task<> editQuantity(QPointer<SellProductsScreen> screen, int index, bool decimal)
{
    PosCartManager* manager = screen->state().cartManager();
    if (!manager || index < 0 || index >= int(manager->activeCart().products().size()))
        co_return;
    // A copy, not a reference, because the cart's vector may change while the dialog is open. It
    // is also what applyLater() compares with to find the line again.
    const SaleProduct line = manager->activeCart().products()[size_t(index)];
    const double quantity = line.quantity.toDouble();
    const std::optional<rec::Number> chosen = co_await CartLineDialogs::askQuantity(screen, quantity, decimal);
    // The screen must be tested again after the wait and before it is dereferenced below.
    if (!screen || !chosen)
        co_return;
    const rec::Number value = *chosen;
    applyLater(*screen, index, line, [value](PosCartNotifier& cart, int row) { cart.updateProduct(row, value); });
}

QCoro::Task<> editPrice(QPointer<SellProductsScreen> screen, int index, double minimumPrice)
{
    PosCartManager* manager = screen->state().cartManager();
    if (!manager || index < 0 || index >= int(manager->activeCart().products().size()))
        co_return;
    const SaleProduct line = manager->activeCart().products()[size_t(index)];
    // The dialog starts from the promotional price when the line has one, else from the line
    // amount.
    const double current = line.promoPrice.value_or(line.productAmount);
    const std::optional<double> chosen = co_await CartLineDialogs::askPrice(screen, current, minimumPrice);
    if (!screen || !chosen)
        co_return;
    const double price = *chosen;
    applyLater(*screen, index, line, [price](PosCartNotifier& cart, int row) { cart.updateProductPrice(row, price); });
}

} // namespace

namespace CartLineDialogs {

std::optional<QString> checkQuantity(const QString& text, bool decimal)
{
    // The field runs this on confirm. The decimal flag decides whether 1.5 passes or gets the
    // message about decimals.
    const TypedAmount::Reading reading = TypedAmount::read(text, quantityRules(decimal));
    switch (reading.fault) {
    case TypedAmount::Fault::none:
        return std::nullopt;
    case TypedAmount::Fault::empty:
    case TypedAmount::Fault::negative:
    case TypedAmount::Fault::notPositive:
        return Texts::invalidQuantity();
    case TypedAmount::Fault::decimals:
        return Texts::thisProductDoesNotTakeDecimal();
    // Faults without a wording of their own for quantities keep the reader's message.
    default:
        return reading.message();
    }
}

std::optional<rec::Number> readQuantity(const QString& text)
{
    // Decimals are allowed here whatever the product, since checkQuantity() has already refused
    // them where they do not belong.
    const std::optional<double> value = TypedAmount::value(text, quantityRules(true));
    if (!value)
        return std::nullopt;
    // The value decides, not the way it was typed: 2.0 becomes the whole number 2, and 1.5 stays
    // decimal.
    if (*value == std::trunc(*value))
        return rec::Number(qint64(*value));
    return rec::Number(*value);
}

std::optional<QString> checkPrice(const QString& text, double minimumPrice)
{
    // Reads with the same default rules as readPrice(), so a text that passes here also gives a
    // value there.
    const TypedAmount::Reading reading = TypedAmount::read(text);
    if (!reading.ok())
        return reading.message();
    // The minimum itself is accepted: with a minimum of 500, 500 passes and 499 is refused.
    if (reading.value < minimumPrice)
        return Texts::priceMustBeGreaterThanOr();
    return std::nullopt;
}

std::optional<double> readPrice(const QString& text)
{
    return TypedAmount::value(text);
}

QCoro::Task<std::optional<rec::Number>> askQuantity(QWidget* context, double quantity, bool decimal)
{
    // Looked up before the dialog is built, because the box is created without a parent and would
    // have no one to show it.
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    const FieldDialog dialog = fieldDialog(
        QStringLiteral("quantity"), decimal ? Texts::customQuantity() : Texts::quantity(),
        [decimal](const QString& text) { return checkQuantity(text, decimal); },
        dialogWidth(context));
    RegisterFormField* field = dialog.field;
    field->setLabel(Texts::quantity());
    field->line()->setPlaceholderText(decimal ? QStringLiteral("Ex: 1.5") : QStringLiteral("Ex: 2"));
    // The hint merely suggests a keyboard on touch devices. Refusing a wrong text is left to the
    // check.
    field->line()->setInputMethodHints(decimal ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
    field->line()->setText(CartLineView::_formatCartQuantity(quantity));
    if (decimal) {
        dialog.column->addWidget(styledLabel(QStringLiteral("quantityShortcutsCaption"), 13, QFont::DemiBold,
                                                              std::nullopt, Texts::commonQuantities()));
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        const struct {
            const char* name;
            const char* label;
            double value;
        } shortcuts[] = {{"quantityShortcutHalf", "1/2", 0.5}, {"quantityShortcutOne", "1", 1}, {"quantityShortcutTwo", "2", 2}};
        for (const auto& shortcut : shortcuts) {
            auto* button = new QPushButton(QString::fromLatin1(shortcut.label));
            button->setObjectName(QString::fromLatin1(shortcut.name));
            button->setCursor(Qt::PointingHandCursor);
            button->setMinimumHeight(34);
            button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid rgba(220, 93, 42, 160); border-radius: 8px;"
                                                 " color: #DC5D2A; font-weight: bold; background: rgba(220, 93, 42, 20); }"
                                                 "QPushButton:hover { background: rgba(220, 93, 42, 50); }"));
            // Uses the same formatting as the prefilled quantity, so a shortcut's text looks like
            // one the cart would show.
            const QString text = CartLineView::_formatCartQuantity(shortcut.value);
            QLineEdit* line = field->line();
            // A shortcut fills in the field and leaves the dialog open, so its value still goes
            // through the check on confirm. The text is captured by value because it goes out of
            // scope with each turn of the loop.
            QObject::connect(button, &QPushButton::clicked, line, [line, text] {
                line->setText(text);
                line->setCursorPosition(int(text.size()));
                line->setFocus();
            });
            row->addWidget(button);
        }
        dialog.column->addLayout(row);
    }
    field->line()->setFocus();
    // With the old quantity selected, the first key typed replaces it.
    field->line()->selectAll();
    // The coroutine pauses here until the route is popped, with the confirmed text or with
    // nothing.
    const QVariant result = co_await navigator->showModal(dialog.box, RouteKind::dialog);
    if (!result.isValid())
        co_return std::nullopt;
    const std::optional<rec::Number> chosen = readQuantity(result.toString());
    co_return chosen;
}

QCoro::Task<std::optional<double>> askPrice(QWidget* context, double currentPrice, double minimumPrice)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    const FieldDialog dialog = fieldDialog(
        QStringLiteral("price"), Texts::editPrice(), [minimumPrice](const QString& text) { return checkPrice(text, minimumPrice); },
        dialogWidth(context));
    // The builder has already put the field in the column, so index 0 places the minimum above it.
    dialog.column->insertWidget(0, styledLabel(QStringLiteral("minimumPriceLabel"), 14, QFont::Normal, std::nullopt,
                                               Texts::minimumPrice() + QStringLiteral(" : ") +
                                                   NumFormat::money(minimumPrice)));
    RegisterFormField* field = dialog.field;
    field->setLabel(Texts::newSellingPrice());
    field->line()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The price is shown in whole units: 1499.6 appears as 1500, and confirming it untouched gives
    // 1500.
    field->line()->setText(QString::number(qRound64(currentPrice)));
    field->line()->setFocus();
    field->line()->selectAll();
    const QVariant result = co_await navigator->showModal(dialog.box, RouteKind::dialog);
    if (!result.isValid())
        co_return std::nullopt;
    const std::optional<double> chosen = readPrice(result.toString());
    co_return chosen;
}

} // namespace CartLineDialogs

void _showEditDecimalQuantityDialog(SellProductsScreen& screen, int index, std::optional<ProductModel> product)
{
    // Without a product the quantity is treated as whole. The call returns at once, and the
    // coroutine goes on by itself while the dialog is open.
    unawaited(editQuantity(&screen, index, product && product->isDecimal));
}

void _showEditPriceDialog(SellProductsScreen& screen, int index, double minimumPrice)
{
    // Also returns before the seller has answered, so a caller cannot expect the new price to be
    // in the cart yet.
    unawaited(editPrice(&screen, index, minimumPrice));
}
