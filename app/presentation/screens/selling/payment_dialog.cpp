/*
 * Asks how a sale is to be paid and closes with the chosen PosPaymentMethod, or with no value when
 * it is cancelled. The sale in progress inside the screen's state holds the truth: an edit or a
 * click writes the amount or the sale type there, then refresh() reads it back and decides which
 * areas show. The builders run once, from the constructor, and the same dialog can be opened again
 * through startAnew(). A choice passes validateForm() before closeWith() pops the route, and
 * methodOf() turns the popped value back into a method. Scanning a card and giving change wait on
 * hooks, so they check afterwards that the same opening is still there.
 */
#include "app/presentation/screens/selling/payment_dialog.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/custom_text_button.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/payment_image_button.h"
#include "app/presentation/components/spacers.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/transparent_scroll_area.h"
#include "app/presentation/navigation/modal_overlay.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/utils/amount_rounding.h"
#include "app/utils/globals.h"
#include "app/utils/locale_format.h"
#include "app/utils/num_format.h"
#include "app/data/permissions.h"
#include "app/utils/text_helpers.h"
#include "app/utils/typed_amount.h"
#include "app/utils/unawaited.h"
#include "app/data/signed_in_session.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Loyalty points as the backend gives them ("120.0"), written the language's way: "120 points".
QString loyaltyPointsText(const QString& points)
{
    bool readable = false;
    const double value = points.trimmed().toDouble(&readable);
    return (readable ? LocaleFormat::decimal(value, 2) : points) + QStringLiteral(" points");
}

QString requiredText()
{
    return Texts::requiredData();
}

// A scroll area as tall as its content asks, so that the dialog only scrolls when the window
// is shorter than the dialog.
class FittingScrollArea : public QScrollArea {
public:
    explicit FittingScrollArea(QWidget* content)
    {
        // The scroll area owns the content from here on, and widget() below gives it back.
        setWidget(content);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        makeTransparent(this);
        // The filter lets eventFilter() hear the content's own layout requests, which is how a row
        // shown or hidden inside reaches the dialog's size.
        content->installEventFilter(this);
    }
    QSize sizeHint() const override
    {
        const QSize inner = widget()->sizeHint();
        // Room for the vertical bar is counted in the width even while it is hidden, so the
        // content keeps its width when the bar appears; the horizontal bar is off and could not
        // make up for it.
        return {inner.width() + verticalScrollBar()->sizeHint().width(), inner.height()};
    }
    // The small fixed height lets a layout shrink the area far below its content, and scrolling
    // starts there. The width stays at the content's minimum because nothing scrolls sideways.
    QSize minimumSizeHint() const override { return {widget()->minimumSizeHint().width(), 120}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // updateGeometry() makes the surrounding layout ask for sizeHint() again. Without it the
        // dialog would keep the height it had before an area was shown or hidden.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

// Shows or hides a widget only when that changes something: showing one styles it at once, and
// the dialog's widgets are styled once, when the dialog shows in its place.
void showIf(QWidget* widget, bool shown)
{
    // isHidden() reads the widget's own flag and not whether its parents are on screen, so the
    // test also holds while the dialog is not shown yet.
    if (widget->isHidden() == shown)
        widget->setVisible(shown);
}

QIcon moreIcon()
{
    return iconFromPainter(24, [](QPainter& painter, const QRectF& box) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // Three dots a third of the width apart: in a box 24 wide, the centres are at 4, 12 and 20
        // with a radius of 2.4.
        const qreal r = box.width() / 10;
        for (int i = -1; i <= 1; ++i)
            painter.drawEllipse(QPointF(box.center().x() + i * box.width() / 3, box.center().y()), r, r);
    });
}

} // namespace

// Reads the typed text into one of three cases: empty (given 0, no refusal), refused (given 0,
// with the message to show) or read (given rounded up to a whole franc). Both sides are rounded
// the same way, so a total of 999.2 becomes 1000 and a typed 1000 counts as exact.
PaymentAmounts PaymentAmounts::of(const QString& typed, double total)
{
    PaymentAmounts amounts;
    amounts.total = wholeFrancsUp(total);
    const TypedAmount::Reading reading = TypedAmount::read(typed);
    amounts.empty = reading.fault == TypedAmount::Fault::empty;
    if (!reading.ok() && !amounts.empty)
        amounts.refusal = reading.message();
    amounts.given = reading.ok() ? wholeFrancsUp(reading.value) : 0;
    // Zero is tested on the value before rounding, and only on an amount that was read. An empty
    // or refused text also has given at 0 but is not zero, so callers that mean "the customer pays
    // nothing now" must test zero and not given.
    amounts.zero = reading.ok() && reading.value == 0;
    return amounts;
}

// The same amounts from a number already read: no value stands for the empty field, and there is
// never a refusal.
PaymentAmounts PaymentAmounts::of(std::optional<double> given, double total)
{
    PaymentAmounts amounts;
    amounts.total = wholeFrancsUp(total);
    amounts.empty = !given;
    amounts.given = given ? wholeFrancsUp(*given) : 0;
    amounts.zero = given && *given == 0;
    return amounts;
}

// Chooses the sale type that follows from the amount alone, for a total of 1000. Without a
// customer, 600 and 1500 both give multiPayment and 1000 gives normal. With a customer, 600 gives
// normal, and the cashier then picks credit or multi-payment with the radios.
PosSaleType saleTypeAfterTyping(const PaymentAmounts& amounts, bool hasCustomer, PosSaleType current)
{
    // given is also 0 for an empty field, so clearing the amount makes the sale a credit one until
    // something is typed.
    if (amounts.given == 0)
        return PosSaleType::credit;
    if (!hasCustomer)
        return amounts.given == amounts.total ? PosSaleType::normal : PosSaleType::multiPayment;
    // At the exact total the current type is kept, so a type chosen by hand for a customer is not
    // undone by retyping the same amount.
    return amounts.given != amounts.total ? PosSaleType::normal : current;
}

PaymentDialog::PaymentDialog(SellProductsScreenState& state, Hooks hooks, QWidget* parent)
    : AlertDialogBox(std::nullopt, namedWidget(QStringLiteral("paymentDialogBody")), parent)
    , m_state(state)
    , m_hooks(std::move(hooks))
    , m_amount(new RegisterFormField(QStringLiteral("paymentAmount"), [this](const QString& text) -> std::optional<QString> {
        // The order decides the message: an empty field is told it is required before the reader's
        // refusal is looked at. Zero passes only with a customer; any other readable amount passes
        // here, above the total included, since refresh() then offers the change section instead
        // of the methods.
        if (text.trimmed().isEmpty())
            return requiredText();
        const PaymentAmounts typed = PaymentAmounts::of(text, m_state.saleInProgress().totalAmount());
        if (typed.refusal)
            return typed.refusal;
        // A credit sale needs someone who owes it.
        if (typed.zero && !m_state.saleInProgress().customer())
            return Texts::invalidData();
        return std::nullopt;
    }))
{
    setObjectName(QStringLiteral("paymentDialog"));
    // The screen's state goes with the screen: the dialog leaves with it.
    connect(&state, &QObject::destroyed, this, [this] {
        // The route is popped without a value, which methodOf() reads as no method.
        if (Navigator* navigator = Navigator::of(this))
            navigator->popRoute(this);
    });
    setMinimumWidth(420);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // Kept because frame() inserts its widgets into this column later.
    m_column = column;
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(12);
    // The content goes in its place while it is still empty: under the application's style sheet,
    // every widget already styled is styled again each time a branch holding it moves.
    auto* body = findChild<QWidget*>(QStringLiteral("paymentDialogBody"));
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new FittingScrollArea(content);
    bodyLayout->addWidget(m_scroll);

    auto* titleRow = new QHBoxLayout;
    m_title = styledLabel(QStringLiteral("paymentDialogTitle"), 20, QFont::Bold, std::nullopt,
                          Texts::sell() + QStringLiteral(":"));
    titleRow->addWidget(m_title, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("paymentDialogClose"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, this, [this] {
        // Leaving without paying drops the customer's loyalty card from the sale, and the route
        // closes without a value.
        m_state.saleInProgress().forgetCustomerLoyaltyCard();
        if (Navigator* navigator = Navigator::of(this))
            navigator->popRoute(this);
    });
    titleRow->addWidget(close);
    column->addLayout(titleRow);

    m_total = styledLabel(QStringLiteral("paymentTotal"), 15, QFont::DemiBold);
    column->addWidget(m_total);

    m_amount->setLabel(Texts::amountGiven());
    QLineEdit* amountLine = m_amount->line();
    amountLine->setInputMethodHints(Qt::ImhDigitsOnly);
    m_amount->checkAsTypedWhen([](const QString& text) { return TypedAmount::cannotTake(text); });
    showAmountGiven();
    // This filter feeds onAmountTap through eventFilter(), as QLineEdit has no signal for a mouse
    // press.
    amountLine->installEventFilter(this);
    // textEdited is sent for the user's typing and not for setText(), so the text that refresh()
    // writes does not come back here as an edit.
    connect(amountLine, &QLineEdit::textEdited, this, &PaymentDialog::onAmountEdited);
    column->addWidget(m_amount);

    column->addWidget(buildSaleTypeArea());
    column->addWidget(buildLoyaltyArea());
    column->addWidget(buildGiftArea());
    column->addWidget(buildCreditArea());
    column->addWidget(buildMethods());
    column->addWidget(buildChangeSection());
    column->addStretch();
    // refresh() touches the widgets of all the areas, so this connection and the first call must
    // stay after the builders.
    connect(&m_state, &SellProductsScreenState::redraw, this, &PaymentDialog::refresh);
    refresh();
}

// Prepares the same dialog object for another opening with new hooks, bringing back the sale's
// current values and removing the traces of earlier checks.
void PaymentDialog::startAnew(Hooks hooks)
{
    // A scan or a change payment still waiting from the previous opening compares this number when
    // it resumes and drops its answer if it differs.
    ++m_opening;
    m_hooks = std::move(hooks);
    // closeWith() sets this flag and nothing else clears it; without the reset a reused dialog
    // could not close with a method again.
    m_closing = false;
    m_amount->line()->clear(); // refresh() shows the sale's amount given, if any
    m_amount->forgetChecks();
    // refresh() does not write the gift reason, so it has to be brought back from the sale here.
    m_giftReason->line()->setText(m_state.saleInProgress().giftReason());
    m_giftReason->forgetChecks();
    m_scroll->verticalScrollBar()->setValue(0);
    refresh();
}

// Puts the caller's title and widgets around the same form. The widgets go just below the total in
// the order given, and the layout makes them children of the dialog's content.
void PaymentDialog::frame(const Framing& framing)
{
    m_framing = framing;
    m_title->setText(framing.title);
    int at = m_column->indexOf(m_total) + 1;
    for (QWidget* widget : framing.aboveAmount)
        m_column->insertWidget(at++, widget);
    refresh();
}

// Builds the heading and the three radios for multi-payment, credit and gift. The other types have
// no radio: normal comes from the amount or from a payment button, and fidelityCard from its own
// button.
QWidget* PaymentDialog::buildSaleTypeArea()
{
    m_saleTypeArea = new QWidget;
    m_saleTypeArea->setObjectName(QStringLiteral("paymentSaleTypeArea"));
    auto* column = new QVBoxLayout(m_saleTypeArea);
    column->setContentsMargins(0, 0, 0, 0);
    m_saleTypeHeading = styledLabel(QStringLiteral("paymentSaleTypeHeading"), 14, QFont::DemiBold, std::nullopt,
                                    Texts::saleType());
    column->addWidget(m_saleTypeHeading);
    auto* row = new QHBoxLayout;
    auto* group = new QButtonGroup(m_saleTypeArea);
    const auto radio = [&](const char* name, QString text, PosSaleType type) {
        auto* button = new QRadioButton(text);
        button->setObjectName(QString::fromUtf8(name));
        group->addButton(button);
        // clicked is not sent by setChecked(), so refresh() can set the radios without choosing a
        // type again.
        connect(button, &QRadioButton::clicked, this, [this, type] { chooseSaleType(type); });
        row->addWidget(button);
        return button;
    };
    m_multiRadio = radio("paymentMultiPaymentRadio", Texts::multiPayment(), PosSaleType::multiPayment);
    m_creditRadio = radio("paymentCreditRadio", Texts::onCredit(), PosSaleType::credit);
    m_giftRadio = radio("paymentGiftRadio", Texts::gift(), PosSaleType::gift);
    // In an exclusive group the checked radio cannot be unchecked by code, so none could be shown
    // as chosen for a normal sale. As the group is not exclusive, clicking the checked radio
    // unchecks it, and the refresh() in chooseSaleType() checks it again.
    group->setExclusive(false); // the state decides which one is checked
    row->addStretch();
    column->addLayout(row);
    return m_saleTypeArea;
}

QWidget* PaymentDialog::buildLoyaltyArea()
{
    m_loyaltyArea = new QWidget;
    m_loyaltyArea->setObjectName(QStringLiteral("paymentLoyaltyArea"));
    auto* column = new QVBoxLayout(m_loyaltyArea);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(styledLabel(QStringLiteral("paymentLoyaltyCardLabel"), 13, QFont::DemiBold, std::nullopt,
                                  Texts::loyaltyCard() + QStringLiteral(" *****")));
    m_loyaltyCard = new QLineEdit;
    m_loyaltyCard->setObjectName(QStringLiteral("paymentLoyaltyCard"));
    // The field only displays the card text held by the sale: scan() writes it there and refresh()
    // copies it here.
    m_loyaltyCard->setReadOnly(true);
    m_loyaltyCard->setMinimumHeight(40);
    column->addWidget(m_loyaltyCard);
    m_loyaltyPoints = styledLabel(QStringLiteral("paymentLoyaltyPoints"), 13, QFont::Normal);
    column->addWidget(m_loyaltyPoints);
    auto* row = new QHBoxLayout;
    auto* scanButton = new CustomTextButton({.width = 150, .onPressed = [this] { unawaited(scan()); }, .text = Texts::scan()});
    scanButton->setObjectName(QStringLiteral("paymentLoyaltyScan"));
    auto* validate = new CustomTextButton({.width = 150,
                                           .onPressed =
                                               [this] {
                                                   if (validateForm())
                                                       closeWith(PosPaymentMethod::fidelityCard);
                                               },
                                           .text = Texts::validate()});
    validate->setObjectName(QStringLiteral("paymentLoyaltyValidate"));
    row->addWidget(scanButton);
    row->addWidget(validate);
    row->addStretch();
    column->addLayout(row);
    return m_loyaltyArea;
}

QWidget* PaymentDialog::buildGiftArea()
{
    m_giftArea = new QWidget;
    m_giftArea->setObjectName(QStringLiteral("paymentGiftArea"));
    auto* column = new QVBoxLayout(m_giftArea);
    column->setContentsMargins(0, 0, 0, 0);
    // The length is counted on the text as typed, spaces included: "cadeau" has 6 characters and
    // is refused, "cadeau Noël" has 11 and passes. validateForm() runs this only while the gift
    // area shows.
    m_giftReason = new RegisterFormField(QStringLiteral("paymentGiftReason"), [](const QString& text) -> std::optional<QString> {
        if (text.isEmpty())
            return requiredText();
        if (text.size() < 10)
            return Texts::atLeast10();
        return std::nullopt;
    });
    m_giftReason->setLabel(Texts::giftReason() + QStringLiteral(" *"));
    m_giftReason->line()->setText(m_state.saleInProgress().giftReason());
    // Each edit goes straight into the sale, from which startAnew() fills the field again.
    connect(m_giftReason->line(), &QLineEdit::textEdited, this, [this](const QString& text) { m_state.saleInProgress().setGiftReason(text); });
    column->addWidget(m_giftReason);
    auto* validate = new CustomTextButton({.width = 200,
                                           .onPressed =
                                               [this] {
                                                   if (validateForm())
                                                       closeWith(PosPaymentMethod::gift);
                                               },
                                           .text = Texts::validate()});
    validate->setObjectName(QStringLiteral("paymentGiftValidate"));
    column->addWidget(validate, 0, Qt::AlignLeft);
    return m_giftArea;
}

QWidget* PaymentDialog::buildCreditArea()
{
    m_creditArea = new QWidget;
    m_creditArea->setObjectName(QStringLiteral("paymentCreditArea"));
    auto* column = new QVBoxLayout(m_creditArea);
    column->setContentsMargins(0, 0, 0, 0);
    m_remaining = styledLabel(QStringLiteral("paymentRemaining"), 15, QFont::DemiBold);
    column->addWidget(m_remaining);
    // A credit sale closes with cash because the result carries only a method. What marks it as
    // credit is the sale type, which stays in the sale in progress.
    auto* confirm = new CustomTextButton({.width = 220,
                                          .onPressed =
                                              [this] {
                                                  if (validateForm())
                                                      closeWith(PosPaymentMethod::cash);
                                              },
                                          .text = Texts::confirmAndPrint()});
    confirm->setObjectName(QStringLiteral("paymentCreditConfirm"));
    column->addWidget(confirm, 0, Qt::AlignLeft);
    return m_creditArea;
}

// Builds the payment buttons. The first four go through closeWithMethod(); the loyalty card button
// does not close the dialog but changes the sale type, which makes refresh() show the loyalty area
// with its own validation.
QWidget* PaymentDialog::buildMethods()
{
    m_methods = new QWidget;
    m_methods->setObjectName(QStringLiteral("paymentMethods"));
    auto* column = new QVBoxLayout(m_methods);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(styledLabel(QStringLiteral("paymentMethodsHeading"), 14, QFont::DemiBold, std::nullopt,
                                  Texts::sellWith()));
    const auto button = [&](const char* name, std::optional<QString> asset, std::optional<QIcon> icon, QString label,
                            std::function<void()> onTap) {
        auto* made = new PaymentImageButton({std::move(asset), std::move(icon), std::move(label), std::nullopt, std::move(onTap)});
        made->setObjectName(QString::fromUtf8(name));
        column->addWidget(made);
        return made;
    };
    m_cash = button("paymentCash", QStringLiteral("assets/images/wallet.png"), std::nullopt, Texts::cash(),
                    [this] { closeWithMethod(PosPaymentMethod::cash); });
    m_mobileMoney = button("paymentMobileMoney", QStringLiteral("assets/images/iphone.png"), std::nullopt,
                           Texts::mobileMoney(), [this] { closeWithMethod(PosPaymentMethod::mobileMoney); });
    // The cheque button answers with PosPaymentMethod::card, so that is the value the caller
    // receives for a cheque.
    m_cheque = button("paymentCheque", std::nullopt, paintedIcon(PaintedIcon::cheque, Qt::white, 48), Texts::cheque(),
                      [this] { closeWithMethod(PosPaymentMethod::card); });
    // Enter takes the amount given in cash, the till's everyday sale.
    ModalOverlay::markDefaultAction(m_cash);
    m_other = button("paymentOther", std::nullopt, moreIcon(), Texts::other(),
                     [this] { closeWithMethod(PosPaymentMethod::other); });
    m_fidelityCard = button("paymentFidelityCard", QStringLiteral("assets/images/gift.png"), std::nullopt,
                            Texts::fidelityCard(), [this] { chooseSaleType(PosSaleType::fidelityCard); });
    return m_methods;
}

QWidget* PaymentDialog::buildChangeSection()
{
    m_changeSection = new QWidget;
    m_changeSection->setObjectName(QStringLiteral("paymentChangeSection"));
    auto* column = new QVBoxLayout(m_changeSection);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_change = styledLabel(QStringLiteral("paymentChange"), 16, QFont::Bold);
    column->addWidget(m_change);
    m_changeQuestion = styledLabel(QStringLiteral("paymentChangeQuestion"), 13, QFont::Normal);
    m_changeQuestion->setWordWrap(true);
    // Change to give is an everyday sale, not a fault: the sentence is asked as a question, on a
    // notice's colours, never an error's.
    m_changeQuestion->setStyleSheet(QStringLiteral("QLabel { border: 1px solid rgba(33, 150, 243, 160); border-radius: 8px;"
                                                   " background: rgba(33, 150, 243, 30); padding: 8px 10px; }"));
    column->addWidget(m_changeQuestion);
    // The type is set to normal because typing above the total without a customer made it
    // multiPayment: 1500 on 1000 is a sale paid in full with 500 to give back. Validation comes
    // first, so a refused amount leaves the type alone.
    auto* haveChange = new PaymentImageButton({QStringLiteral("assets/images/wallet.png"), std::nullopt,
                                               Texts::iHaveTheChange(), std::nullopt, [this] {
                                                   if (!validateForm())
                                                       return;
                                                   m_state.saleInProgress().setSaleType(PosSaleType::normal);
                                                   closeWith(PosPaymentMethod::cash);
                                               }});
    haveChange->setObjectName(QStringLiteral("paymentHaveChange"));
    // The cash button is marked as default too, but the two never show together: refresh() shows
    // cash only up to the total and this section only above it.
    ModalOverlay::markDefaultAction(haveChange);
    column->addWidget(haveChange);
    auto* giveChangeButton = new PaymentImageButton({QStringLiteral("assets/images/cart.png"), std::nullopt,
                                                     Texts::giveChange(), std::nullopt,
                                                     [this] { unawaited(giveChange()); }});
    giveChangeButton->setObjectName(QStringLiteral("paymentGiveChange"));
    m_giveChange = giveChangeButton;
    column->addWidget(giveChangeButton);
    return m_changeSection;
}

// Reads the field and not the sale's amount, because the sale holds no value both for an empty
// text and for a refused one, and the two must be told apart.
PaymentAmounts PaymentDialog::amounts() const
{
    return PaymentAmounts::of(m_amount->line()->text(), m_state.saleInProgress().totalAmount());
}

// Brings the sale's amount into the field when the two differ.
void PaymentDialog::showAmountGiven()
{
    const std::optional<double> given = m_state.saleInProgress().amountGiven();
    QLineEdit* line = m_amount->line();
    // Values are compared, not texts. While the user types, the sale already holds the reading of
    // this very text, so the text and the cursor stay as they are. A refused text reads as no
    // value, like the sale's amount, and so stays in place to be corrected.
    if (TypedAmount::value(line->text()) != given)
        line->setText(given ? TypedAmount::fieldText(*given) : QString());
}

// Draws the whole dialog from the sale in progress. It can be called at any time after
// construction, and it changes neither the amount nor the sale type.
void PaymentDialog::refresh()
{
    // This comes before amounts(), which reads the field and would otherwise judge the previous
    // amount.
    showAmountGiven();
    const PaymentAmounts a = amounts();
    const PosSaleType type = m_state.saleInProgress().saleType();
    const bool customer = m_state.saleInProgress().customer().has_value();
    // What is due is shown as it is asked for: raised to the next whole franc.
    constexpr NumFormat::Rounding up = NumFormat::Rounding::up;
    // A framing can show another total, but only on this label: the comparisons below and the
    // change use the sale's own total.
    m_total->setText(Texts::totalAmount() + NumFormat::money(m_framing.shownTotal.value_or(m_state.saleInProgress().totalAmount()), up));
    // A gift is offered only at the exact total, so the amount is locked while that type is
    // chosen.
    m_amount->line()->setReadOnly(type == PosSaleType::gift);

    const bool lower = a.given < a.total;
    const bool exact = a.given == a.total;
    // An empty field counts as 0 given, which is already lower than a positive total; testing
    // empty as well covers a total of 0.
    showIf(m_saleTypeHeading, lower || a.empty);
    showIf(m_multiRadio, lower || a.empty);
    // Gift needs a customer and the exact total, credit a customer and an amount that is zero,
    // missing or different from the total. For a total of 1000, typing 1000 shows gift and hides
    // credit, and typing 400 does the reverse.
    showIf(m_giftRadio, customer && !a.zero && exact && !a.empty);
    showIf(m_creditRadio, customer && (a.zero || !(exact && !a.empty)));
    // isVisibleTo() tells whether a child would show if the area did, so it works while the area
    // itself is hidden. The multi-payment radio needs no test here because it shares the heading's
    // condition.
    showIf(m_saleTypeArea, m_saleTypeHeading->isVisibleTo(m_saleTypeArea) || m_giftRadio->isVisibleTo(m_saleTypeArea)
                           || m_creditRadio->isVisibleTo(m_saleTypeArea));
    m_multiRadio->setChecked(type == PosSaleType::multiPayment);
    m_creditRadio->setChecked(type == PosSaleType::credit);
    m_giftRadio->setChecked(type == PosSaleType::gift);

    showIf(m_loyaltyArea, type == PosSaleType::fidelityCard);
    m_loyaltyCard->setText(m_state.saleInProgress().loyaltyCardText());
    m_loyaltyPoints->setText(loyaltyPointsText(m_state.saleInProgress().customerLoyaltyPoints().value_or(QStringLiteral("0"))));
    showIf(m_giftArea, type == PosSaleType::gift);

    // Credit with nothing paid now has its own confirm button and needs no method, so this area
    // replaces the payment buttons. With 400 given on 1000 the methods stay, as those 400 still
    // have to be paid somehow.
    const bool creditArea = type == PosSaleType::credit && a.zero && customer;
    showIf(m_creditArea, creditArea);
    m_remaining->setText(Texts::leftToPay() + NumFormat::money(m_state.saleInProgress().totalAmount(), up));

    // Normal needs the exact total, so a customer's 600 on 1000 shows no method until
    // multi-payment or credit is chosen. Multi-payment is accepted at any amount up to the total;
    // gift and fidelityCard at the exact total hide the buttons, as their own areas validate them.
    const bool methods = !creditArea && (((type == PosSaleType::normal || type == PosSaleType::multiPayment) && exact)
                                         || (!exact && type != PosSaleType::normal));
    const bool notAbove = a.given <= a.total;
    showIf(m_methods, methods && notAbove);
    for (QWidget* button : {static_cast<QWidget*>(m_cash), static_cast<QWidget*>(m_mobileMoney),
                            static_cast<QWidget*>(m_cheque), static_cast<QWidget*>(m_other)})
        showIf(button, notAbove);
    showIf(m_fidelityCard, notAbove && customer && hasModule(QStringLiteral("CRM")));

    showIf(m_changeSection, a.given > a.total);
    // The text is also set while the section is hidden, so the difference is kept from going below
    // 0. For 1500 given on 1000 it shows 500.
    m_change->setText(Texts::change3() + NumFormat::money(double(std::max<qint64>(0, a.given - a.total))));
    m_changeQuestion->setText(Texts::theAmountMustBeLowerThan()
                              + NumFormat::money(m_state.saleInProgress().totalAmount(), up)
                              // The question is the same in both languages.
                              + QStringLiteral(", voulez-vous continuer avec ce montant ?"));
    showIf(m_giveChange, hasModule(QStringLiteral("CRM")) && m_hooks.giveChange);
}

// Stores the edited amount, derives the sale type from it and redraws. The amount must reach the
// sale before refresh(), or showAmountGiven() would write the old amount over what was just typed.
void PaymentDialog::onAmountEdited(const QString& text)
{
    SellSaleInProgress& sale = m_state.saleInProgress();
    // The sale takes the amount the reader makes of the text, none when it refuses it.
    sale.setAmountGiven(TypedAmount::value(text));
    // What the field cannot take is no amount: the sale is not made a multi-payment or a credit
    // sale on a part of it ("1" of "1e9"), it stays an ordinary one until an amount reads.
    if (TypedAmount::cannotTake(text)) {
        if (sale.saleType() == PosSaleType::multiPayment || sale.saleType() == PosSaleType::credit)
            sale.setSaleType(PosSaleType::normal);
        refresh();
        return;
    }
    sale.setSaleType(saleTypeAfterTyping(PaymentAmounts::of(text, m_state.saleInProgress().totalAmount()), sale.hasCustomer(), sale.saleType()));
    refresh();
}

// The amount is left alone: only the type changes, and refresh() then shows the areas that belong
// to it.
void PaymentDialog::chooseSaleType(PosSaleType type)
{
    m_state.saleInProgress().setSaleType(type);
    refresh();
}

// Checks the amount and, while its area shows, the gift reason. The reason is validated before the
// && with the earlier result, so it is checked even when the amount has already failed.
bool PaymentDialog::validateForm()
{
    bool valid = m_amount->validate();
    if (m_giftArea->isVisibleTo(this))
        valid = m_giftReason->validate() && valid;
    return valid;
}

void PaymentDialog::closeWith(PosPaymentMethod method)
{
    // Only the first choice closes the dialog: a second click, or a change payment that ends after
    // another button was pressed, must not pop a route again.
    if (m_closing)
        return;
    m_closing = true;
    if (Navigator* navigator = Navigator::of(this))
        navigator->popRoute(this, int(method));
}

// The way out for the cash, mobile money, cheque and other buttons. It does nothing while a
// payment is being submitted.
void PaymentDialog::closeWithMethod(PosPaymentMethod method)
{
    if (m_state.paymentProgress().isSubmitting())
        return;
    // Tapping another method gives up paying by loyalty card, so the sale goes back to normal
    // before the method is returned.
    if (m_state.saleInProgress().saleType() == PosSaleType::fidelityCard) {
        m_state.saleInProgress().setSaleType(PosSaleType::normal);
        refresh();
    }
    if (!validateForm())
        return;
    const bool mayCashIn = signedInRecord() && signedInRecord()->canCashIn.value_or(false);
    // Mobile money needs the network when the signed-in user may cash in or when the framing asks
    // for it. With no isOnline hook nothing is checked. Offline, the user gets a message and the
    // dialog stays open for another method.
    if (method == PosPaymentMethod::mobileMoney && (mayCashIn || m_framing.mobileMoneyNeedsNetwork) && m_hooks.isOnline
        && !m_hooks.isOnline()) {
        m_state.tell(Texts::weCouldnTAccessTheServer(),
                     MessageKind::failure);
        return;
    }
    closeWith(method);
}

// Waits for the scan hook and puts the code it returns into the sale. No code leaves the card text
// as it was.
QCoro::Task<> PaymentDialog::scan()
{
    if (!m_hooks.scanLoyaltyCard)
        co_return;
    QPointer<PaymentDialog> self(this);
    const int opening = m_opening;
    const std::optional<QString> code = co_await m_hooks.scanLoyaltyCard();
    // While the hook waits, the dialog may be destroyed or opened for another sale. self must be
    // tested first, because m_opening is itself a member of the dialog.
    if (!self || m_opening != opening || !code)
        co_return;
    m_state.saleInProgress().setLoyaltyCardText(*code);
    refresh();
}

// Lets the hook settle the change, then closes as a cash sale. If the hook answers false, the
// dialog stays open with the type unchanged.
QCoro::Task<> PaymentDialog::giveChange()
{
    // The change is given on an amount the field takes, never on one it refuses.
    if (!m_hooks.giveChange || !validateForm())
        co_return;
    QPointer<PaymentDialog> self(this);
    const int opening = m_opening;
    const bool settled = co_await m_hooks.giveChange();
    // The same guard as in scan(): an answer from an earlier opening must not close the present
    // one.
    if (!self || m_opening != opening || !settled)
        co_return;
    // Paid in full in cash, as with "J'ai la monnaie": more than the total typed with no customer
    // left the type at multi-payment.
    m_state.saleInProgress().setSaleType(PosSaleType::normal);
    closeWith(PosPaymentMethod::cash);
}

// Reports a press on the amount field to the hook, except while a gift locks it. The event is then
// handed on to the base class in each case, so the press is not swallowed here.
bool PaymentDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_amount->line() && event->type() == QEvent::MouseButtonPress && !m_amount->line()->isReadOnly()
        && m_hooks.onAmountTap)
        m_hooks.onAmountTap(m_amount->line());
    return AlertDialogBox::eventFilter(watched, event);
}

// Reads the value the dialog's route was popped with. The close button pops without one, which
// gives no method; an int is taken as the one closeWith() wrote.
std::optional<PosPaymentMethod> PaymentDialog::methodOf(const QVariant& result)
{
    if (result.typeId() != QMetaType::Int)
        return std::nullopt;
    return PosPaymentMethod(result.toInt());
}
