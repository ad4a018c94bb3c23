/*
 * Shows one recorded sale with its amounts, lines and payments, and lets the user print, share,
 * edit or cancel it. The startup object holds the sale; when it reports a change, rebuild()
 * recomputes m_lines and replaces the content and the bottom bar. The cards, the reprint and the
 * pending ticket take their amounts from the same SaleDetailsAmounts functions. The actions are
 * coroutines that check a QPointer to the screen after waiting, since the page may have closed
 * meanwhile. Cancelling goes through m_write, while m_cancelling keeps the bottom buttons off.
 */
#include "app/presentation/screens/sale_details/sale_details_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/config/app_themes.h"
#include "app/data/requests/api_requests.h"
#include "app/data/writes/sale_cancellation_write.h"
#include "app/data/writes/write_notices.h"
#include "app/presentation/components/unsettled_write_prompts.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/components/active_theme.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/custom_text_button.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/transparent_scroll_area.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/orders/order_details_screen.h"
#include "app/presentation/screens/sale_details/sale_cancellation.h"
#include "app/presentation/screens/sale_details/sale_details_startup.h"
#include "app/presentation/screens/selling/receipt_ticket_builder.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/presentation/screens/sale_details/sale_reprint_stream.h"
#include "app/presentation/screens/sale_details/sale_terminal_receipt.h"
#include "app/services/printing/bluetooth_printer_service.h"
#include "app/services/printing/capability_profile.h"
#include "app/services/printing/landi_print_service.h"
#include "app/services/printing/landi_receipt_layout.h"
#include "app/services/printing/print_notice.h"
#include "app/services/printing/printer_transport_order.h"
#include "app/services/printing/receipt_print_service.h"
#include "app/presentation/state/double_print_provider.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/utils/app_log.h"
#include "app/utils/clock.h"
#include "app/utils/date_helpers.h"
#include "app/utils/globals.h"
#include "app/utils/now_source.h"
#include "app/data/permissions.h"
#include "app/data/models/pos/sale_display_status.h"
#include "app/utils/sale_status_label.h"
#include "app/utils/text_helpers.h"
#include "app/utils/unawaited.h"
#include "app/data/signed_in_session.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace SaleDetailsAmounts;

namespace {

// In a wider window the content stops growing here.
constexpr int kMaxContentWidth = 700;
// These three stay the same in every theme, unlike the colours read from activeTheme().
const QColor kGreen = QColor::fromRgba(0xFF2E7D32);
const QColor kRed = QColor::fromRgba(0xFFD32F2F);
const QColor kGrey = QColor::fromRgba(0xFF9E9E9E);

// Both the header and the information card take their status from here, so the two cannot differ.
QString statusLabel(const SaleHistoryModel& sale)
{
    return saleStatusLabel(resolveSaleDisplayStatus(sale));
}

// A card: a rounded panel in the surface colour (or tinted with tint) holding layout.
QWidget* card(const QString& objectName, QLayout* layout, const std::optional<QColor>& tint = {})
{
    auto* panel = new QWidget;
    panel->setObjectName(objectName);
    panel->setAttribute(Qt::WA_StyledBackground);
    const AppTheme& theme = activeTheme();
    QString style;
    if (tint) {
        QColor fill = *tint;
        // The tint is used twice: at 10 % for the fill and at 30 % for the border.
        fill.setAlphaF(0.10f);
        QColor border = *tint;
        border.setAlphaF(0.30f);
        // The selector by object name keeps the border off the labels inside the panel. HexArgb is
        // needed for the alpha set above, which name() without a format would drop.
        style = QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                    .arg(objectName, fill.name(QColor::HexArgb), border.name(QColor::HexArgb));
    } else {
        style = QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                    .arg(objectName, theme.colorScheme.surfaceContainerLow.name(), theme.colorScheme.outlineVariant.name());
    }
    panel->setStyleSheet(style);
    // Setting the layout makes the widgets already in it children of the panel, so callers can
    // fill a layout with parentless labels first and hand it over last.
    panel->setLayout(layout);
    return panel;
}

QWidget* sectionTitle(const QString& objectName, const QString& title)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 8, 0, 0);
    row->addWidget(styledLabel(objectName, 16, QFont::Bold, {}, title));
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setForegroundRole(QPalette::Mid);
    // The stretch gives the line all the width the title leaves.
    row->addWidget(rule, 1);
    auto* holder = new QWidget;
    holder->setLayout(row);
    return holder;
}

// The panel carries objectName itself and its labels a suffixed form of it. They must stay
// different, because card() styles by that name and a label sharing it would get the fill and
// border too.
QWidget* summaryCard(const QString& objectName, const QColor& color, const QString& caption, double amount)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(2);
    column->addWidget(styledLabel(objectName + QStringLiteral("Amount"), 15, QFont::ExtraBold, color, _money(amount)));
    QLabel* label = styledLabel(objectName + QStringLiteral("Caption"), 11, QFont::Normal, color, caption);
    label->setWordWrap(true);
    column->addWidget(label);
    return card(objectName, column, color);
}

// The value label bears objectName and the caption the same name with "Label" added, so a lookup
// by the plain name finds the value. The stretch between them pushes the value to the right edge.
void addInfoRow(QVBoxLayout* rows, const QString& objectName, const QString& label, const QString& value)
{
    auto* row = new QHBoxLayout;
    QLabel* name = styledLabel(objectName + QStringLiteral("Label"), 13, QFont::Normal, {}, label);
    name->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(name);
    row->addStretch(1);
    QLabel* shown = styledLabel(objectName, 13, QFont::DemiBold, {}, value);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(shown);
    rows->addLayout(row);
}

// Bold applies to the caption and the amount alike, whereas valueColor touches the amount alone.
void addFooterRow(QVBoxLayout* rows, const QString& objectName, const QString& label, const QString& value, bool isBold = false,
                  const std::optional<QColor>& valueColor = {})
{
    auto* row = new QHBoxLayout;
    const QFont::Weight weight = isBold ? QFont::Bold : QFont::Normal;
    row->addWidget(styledLabel(objectName + QStringLiteral("Label"), 13, weight, {}, label));
    row->addStretch(1);
    row->addWidget(styledLabel(objectName, 13, weight, valueColor, value));
    rows->addLayout(row);
}

// A read-only table sized to its rows (the page scrolls, not the table).
template <typename View>
void fitToRows(View* view, int rows, int rowHeight)
{
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFrameShape(QFrame::NoFrame);
    // The payment list passes its row count: 3 payments at 28 make 88. The product table has rows
    // of unequal height, so it passes one row as high as all of them together.
    view->setFixedHeight(rows * rowHeight + 4);
}

// The newlines put in here are what buildContent() counts to set the height of a table row; a
// further line of text must be joined the same way or it would be cut off.
QString lineText(const SoldProductModel& line)
{
    QString text = line.productName;
    if (line.isGift) {
        text += QStringLiteral("\n") + Texts::gift();
        // A gift without a reason shows the bare word, with no colon after it.
        if (line.giftReason && !line.giftReason->trimmed().isEmpty())
            text += QStringLiteral(": ") + line.giftReason->trimmed();
    }
    const double promo = saleAsDouble(line.promoRate);
    // The rate is rounded to a whole number for display, so 12.5 reads "Promo: 13%". A rate of 0
    // adds no line.
    if (promo > 0)
        text += QStringLiteral("\nPromo: ") + QString::number(qint64(std::round(promo))) + QStringLiteral("%");
    return text;
}

// 5 March 2024 at 14:07 shows as "05/03/24  14:07". Text that cannot be parsed is shown as
// received, so a payment keeps its row whatever its date holds.
QString paymentDate(const QString& text)
{
    try {
        return parseDateTimeText(text).toString(QStringLiteral("dd/MM/yy  HH:mm"));
    } catch (const std::exception&) {
        return text;
    }
}

// Without a color the button keeps the default look. With one, the style also sets a grey
// background for the disabled state, which is how the bar shows that an action is blocked.
QPushButton* barButton(const QString& objectName, const QString& text, const std::optional<QColor>& color,
                       const QColor& textColor = Qt::white)
{
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    if (color)
        button->setStyleSheet(QStringLiteral("QPushButton { color: %3; background: %1; border-radius: 8px; padding: 0 18px; "
                                             "font-weight: 600; } QPushButton:disabled { background: %2; }")
                                  .arg(color->name(), kGrey.name(), textColor.name()));
    return button;
}

// Two overlapping sheets.
QIcon copyIcon(const QColor& color)
{
    return iconFromPainter(18, [color](QPainter& painter, const QRectF& box) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color, 1.6));
        painter.setBrush(Qt::NoBrush);
        // In a box 18 wide a sheet measures about 11.2: the first runs from 1.5 to 12.7 and the
        // second starts at 5.3, hence the overlap.
        const qreal side = box.width() * 0.62;
        painter.drawRoundedRect(QRectF(box.left() + 1.5, box.top() + 1.5, side, side), 2, 2);
        // The second sheet is filled, so it hides the corner of the outline drawn before it.
        // Swapping the two would show both outlines.
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(box.right() - side - 1.5, box.bottom() - side - 1.5, side, side), 2, 2);
    });
}

} // namespace

// Returned by reference so that other code can set it. While it is empty, buildBottomBar() offers
// no edit button and _openEditPendingSale() does nothing.
SaleDetailsScreen::EditPendingSale& SaleDetailsScreen::editPendingSale()
{
    static EditPendingSale opener;
    return opener;
}

// Called once, from the constructor. The button sits in the app bar, which rebuild() leaves alone,
// so whatever may change in the menu has to be refreshed when it opens.
QWidget* SaleDetailsScreen::buildMenuButton()
{
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("saleDetailsMenuButton"));
    button->setText(QStringLiteral("\u22EE"));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setFixedSize(40, 40);
    button->setStyleSheet(QStringLiteral("QToolButton { font-size: 22px; border: none; } QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("saleDetailsMenu"));
    // Starts without a text; the aboutToShow handler gives it one before the menu can be seen.
    QAction* print = menu->addAction(QString());
    print->setObjectName(QStringLiteral("saleDetailsMenuPrint"));
    // Texts follow the language at each opening; a receipt awaiting cash-in needs its right.
    connect(menu, &QMenu::aboutToShow, this, [this, print] {
        print->setText(Texts::print());
        print->setVisible(transaction().isCashedIn != false || can(QStringLiteral("MOB.Sale.PrintUncashed")));
    });
    connect(print, &QAction::triggered, this, [this] {
        // The same split as in the bottom bar: a sale awaiting its cash-in prints a ticket marked
        // as such, any other goes to the reprint that looks for a printer.
        if (transaction().isCashedIn == false)
            unawaited(_printPendingSaleReceipt());
        else
            unawaited(_printWithAutoDetect());
    });
    QAction* share = menu->addAction(QString());
    share->setObjectName(QStringLiteral("saleDetailsMenuShare"));
    connect(menu, &QMenu::aboutToShow, this, [share] { share->setText(Texts::share()); });
    connect(share, &QAction::triggered, this, [this] { _shareReceipt(); });
    button->setMenu(menu);
    return button;
}

// A reference to the pointer, so it can be assigned. While it is null, the print methods use
// LandiPrintService::instance().
LandiPrintService*& SaleDetailsScreen::terminalPrinter()
{
    static LandiPrintService* printer = nullptr;
    return printer;
}

SaleDetailsScreen::SaleDetailsScreen(const AppOwners& owners, SaleHistoryModel sale, QWidget* parent)
    : SaleDetailsScreen(owners, std::move(sale), Clock::system(), parent)
{
}

SaleDetailsScreen::SaleDetailsScreen(const AppOwners& owners, SaleHistoryModel sale, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_startup(new SaleDetailsStartup(std::move(sale), clock, {}, this))
    , m_owners(owners)
    , m_clock(clock)
{
    setObjectName(QStringLiteral("saleDetailsScreen"));
    setAttribute(Qt::WA_StyledBackground);
    followWrites();
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 8, 16, 12);
    m_column->setSpacing(8);
    m_title = styledLabel(QStringLiteral("saleDetailsTitle"), 18, QFont::Bold, {}, Texts::details());
    // The app bar takes index 0 of the column and lasts as long as the page. rebuild() counts on
    // that when it inserts the scroll area at index 1.
    m_column->addWidget(customAppBar(this, {.title = m_title, .actions = {buildPayButton(), buildMenuButton()}, .isTransparent = true}));
    // Shows the sale as it was handed over, before anything more has been loaded.
    rebuild();
    // Connected before start(), so that a change reported during the start is not missed. Once the
    // page is closing, changes no longer rebuild it.
    connect(m_startup, &SaleDetailsStartup::changed, this, [this] {
        if (!m_closing)
            rebuild();
    });
    m_startup->start();
    // Opened from a list read before a write on the sale was found done: the list's amounts are
    // older than the backend's.
    if (isStale())
        unawaited(readAgain());
}

SaleDetailsScreen::~SaleDetailsScreen() = default;

void SaleDetailsScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The cards carry the theme's colours and the texts the language.
    m_restyle.changed(event);
}

void SaleDetailsScreen::restyle()
{
    if (m_closing)
        return;
    // The title lives outside the parts that rebuild() replaces, so a new language has to be
    // applied to it here.
    m_title->setText(Texts::details());
    rebuild();
}

// Refers to the sale inside the startup object, which replaceTransaction() can change.
// _cancelSale() and _cancelPendingSale() therefore copy what they need before they wait.
const SaleHistoryModel& SaleDetailsScreen::transaction() const
{
    return m_startup->transaction();
}

// The result refers to the sale and to m_lines instead of copying them. Take it fresh where it is
// used and do not keep it across a co_await, during which a rebuild may replace the lines.
SaleDetailsAmounts::Inputs SaleDetailsScreen::amountInputs() const
{
    return {transaction(), m_lines, m_startup->hydratedTaxAmount()};
}

// The order of the list is the order of the buttons. With every right and an editor set, a sale
// awaiting its cash-in gives edit, cancelPending, printPending. A cashed-in sale gives cancel,
// print, share, or nothing when its status is "02" or "OFFLINE".
QStringList SaleDetailsScreen::bottomActionsFor(const SaleHistoryModel& sale, const QDate& today, bool canEditPending)
{
    // Worked out once for both branches, so the same rights and the same rule on the day govern a
    // pending sale and a cashed-in one.
    const bool mayCancel = SaleCancellation::mayCancel(sale, today);
    QStringList actions;
    if (sale.isCashedIn == false && sale.statusCode == QLatin1String("02"))
        return actions; // cancelled while awaiting its cash-in: nothing left to do with it
    if (sale.isCashedIn == false) {
        if (canEditPending)
            actions << QStringLiteral("edit");
        if (mayCancel)
            actions << QStringLiteral("cancelPending");
        if (can(QStringLiteral("MOB.Sale.PrintUncashed")))
            actions << QStringLiteral("printPending");
    } else if (sale.statusCode != QLatin1String("02") && sale.statusCode != QLatin1String("OFFLINE")) {
        if (mayCancel)
            actions << QStringLiteral("cancel");
        // Print and share ask for no right here, unlike printing a sale that awaits its cash-in.
        actions << QStringLiteral("print") << QStringLiteral("share");
    }
    return actions;
}

std::optional<QString> SaleDetailsScreen::validateReason(const QString& reason)
{
    return SaleCancellation::validateReason(reason);
}

void SaleDetailsScreen::rebuild()
{
    // Must come first: buildContent() and amountInputs() both read m_lines.
    m_lines = m_startup->_effectiveProducts();
    // Deleted later and not at once, because a rebuild can start from a click on a button of the
    // very bar being replaced, whose handler is still running.
    if (m_content)
        m_content->deleteLater();
    if (m_bottomBar)
        m_bottomBar->deleteLater();
    QScrollArea* scroll = centredScrollArea(QStringLiteral("saleDetailsScroll"), buildContent());
    m_content = scroll;
    // The old scroll area and bar may still be in the column at this point. Index 1 puts the new
    // content just under the app bar, and the new bar goes to the end, so the order is right once
    // the old ones are gone.
    m_column->insertWidget(1, scroll, 1);
    m_bottomBar = buildBottomBar();
    m_column->addWidget(m_bottomBar);
    refreshPayState();
}

QWidget* SaleDetailsScreen::buildContent()
{
    const SaleHistoryModel& sale = transaction();
    // One set of inputs serves the cards and the footer, so the same total and remainder appear in
    // both places.
    const Inputs in = amountInputs();
    const double tax = _resolvedTaxAmount(in);
    const double total = _resolvedTotalAmount(in);
    const double remaining = _resolvedRemainingAmount(in);
    // The paid amount is shown as stored, whereas the total and the remainder are resolved from
    // the lines and the tax.
    const double paid = saleAsDouble(sale.totalPaid);
    const QString language = AppLocalizations::of().languageCode();

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("saleDetailsContent"));
    content->setMaximumWidth(kMaxContentWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(12);

    // Header.
    auto* header = new QVBoxLayout;
    header->setContentsMargins(16, 12, 16, 12);
    auto* top = new QHBoxLayout;
    top->addWidget(styledLabel(QStringLiteral("saleDetailsHeading"), 14, QFont::Bold, {}, Texts::details().toUpper()));
    top->addStretch(1);
    top->addWidget(styledLabel(QStringLiteral("saleDetailsStatus"), 13, QFont::Bold,
                               saleStatusColor(resolveSaleDisplayStatus(sale)), statusLabel(sale).toUpper()));
    header->addLayout(top);
    auto* referenceRow = new QHBoxLayout;
    QLabel* reference = styledLabel(QStringLiteral("saleDetailsReference"), 14, QFont::DemiBold, {},
                                    QStringLiteral("Ref: ") + sale.reference);
    reference->setTextInteractionFlags(Qt::TextSelectableByMouse);
    referenceRow->addWidget(reference);
    auto* copy = new QToolButton;
    copy->setObjectName(QStringLiteral("saleDetailsCopyReference"));
    copy->setToolTip(Texts::copy());
    // The icon is painted in the colour of the moment; a change of theme gets a new one through
    // rebuild().
    copy->setIcon(copyIcon(palette().color(QPalette::WindowText)));
    copy->setAutoRaise(true);
    copy->setCursor(Qt::PointingHandCursor);
    // Copied for the handler, which runs later, when the sale behind the reference may have been
    // replaced. The clipboard receives the bare reference, without "Ref: ".
    const QString referenceText = sale.reference;
    connect(copy, &QToolButton::clicked, this, [referenceText] { QApplication::clipboard()->setText(referenceText); });
    referenceRow->addWidget(copy);
    referenceRow->addStretch(1);
    header->addLayout(referenceRow);
    header->addWidget(styledLabel(QStringLiteral("saleDetailsDate"), 13, QFont::Normal, {},
                                  OrderDetailsScreen::reservedForText(sale.date, currentLocalDateTime().date(), language)));
    if (sale.isGift)
        header->addWidget(styledLabel(QStringLiteral("saleDetailsGiftChip"), 12, QFont::Bold, kGreen,
                                      Texts::gift().toUpper()),
                          0, Qt::AlignLeft);
    column->addWidget(card(QStringLiteral("saleDetailsHeader"), header));

    // Amount cards.
    auto* amounts = new QHBoxLayout;
    amounts->setSpacing(10);
    amounts->addWidget(summaryCard(QStringLiteral("saleDetailsTotal"), activeTheme().colorScheme.primary, Texts::total(), total));
    amounts->addWidget(summaryCard(QStringLiteral("saleDetailsPaid"), kGreen, Texts::paidAmount(), paid));
    // Red while something is left to pay, grey at 0.
    amounts->addWidget(summaryCard(QStringLiteral("saleDetailsRemaining"), remaining > 0 ? kRed : kGrey,
                                   Texts::remainingToPay(), remaining));
    column->addLayout(amounts);

    // Information.
    auto* info = new QVBoxLayout;
    info->setContentsMargins(16, 12, 16, 12);
    info->addWidget(styledLabel(QStringLiteral("saleDetailsInfoTitle"), 14, QFont::Bold, {}, Texts::information()));
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setForegroundRole(QPalette::Mid);
    info->addWidget(rule);
    // The trim removes the joining space when one part is missing: an empty first name and the
    // name "Shop" give "Shop". A sale without a customer shows the text for none.
    const QString customer = sale.customer ? (sale.customer->firstname + QStringLiteral(" ") + sale.customer->name).trimmed()
                                           : Texts::none2();
    addInfoRow(info, QStringLiteral("saleDetailsCustomer"), Texts::customer(), customer);
    // A sale that names no seller shows the login of the signed-in user, and the row is left out
    // when there is none either.
    std::optional<QString> seller = sale.sellerName;
    if ((!seller || seller->isEmpty()) && signedInRecord() && signedInRecord()->login)
        seller = signedInRecord()->login;
    if (seller && !seller->isEmpty())
        addInfoRow(info, QStringLiteral("saleDetailsSeller"), Texts::seller(), *seller);
    addInfoRow(info, QStringLiteral("saleDetailsGift"), Texts::gift(), sale.isGift ? Texts::yes() : Texts::no());
    addInfoRow(info, QStringLiteral("saleDetailsInfoStatus"), Texts::status(), statusLabel(sale));
    column->addWidget(card(QStringLiteral("saleDetailsInfo"), info));

    // Lines.
    if (!m_lines.empty()) {
        column->addWidget(sectionTitle(QStringLiteral("saleDetailsProductsTitle"), Texts::products()));
        auto* table = new QTableView;
        table->setObjectName(QStringLiteral("saleDetailsProducts"));
        // Owned by the table, so it goes away with it at the next rebuild.
        auto* model = new QStandardItemModel(int(m_lines.size()), 4, table);
        model->setHorizontalHeaderLabels({Texts::designation(), Texts::qty5().toUpper(), Texts::up().toUpper(),
                                          Texts::amount().toUpper()});
        for (int i = 0; i < int(m_lines.size()); ++i) {
            const SoldProductModel& line = m_lines[size_t(i)];
            const double quantity = saleAsDouble(line.quantity);
            // The effective unit price, the same one that subTotal() sums, so the rows and the
            // total start from equal figures.
            const double unit = saleAsDouble(line.sellingprice);
            model->setItem(i, 0, new QStandardItem(lineText(line)));
            model->setItem(i, 1, new QStandardItem(trimZero(quantity)));
            model->setItem(i, 2, new QStandardItem(_money(unit)));
            // The product is rounded up once, not built from the rounded unit: 3 at 33.4 is 100.2
            // and shows 101, while the unit shows 34.
            model->setItem(i, 3, new QStandardItem(_money(quantity * unit)));
            for (int c = 1; c < 4; ++c)
                model->item(i, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        table->setModel(model);
        table->setAlternatingRowColors(true);
        table->verticalHeader()->hide();
        table->setWordWrap(true);
        table->setShowGrid(false);
        QHeaderView* columns = table->horizontalHeader();
        columns->setSectionResizeMode(QHeaderView::Stretch);
        // Each row as high as its text lines (name, gift, promotion), the table as high as its rows.
        const int lineHeight = table->fontMetrics().lineSpacing();
        // Starts from the header's height, because the fixed height set below covers the header as
        // well as the rows.
        int height = columns->sizeHint().height();
        for (int i = 0; i < model->rowCount(); ++i) {
            const int rowHeight = (int(model->item(i, 0)->text().count(QLatin1Char('\n'))) + 1) * lineHeight + 16;
            table->setRowHeight(i, rowHeight);
            height += rowHeight;
        }
        // The height is already the sum of all rows, hence a count of one.
        fitToRows(table, 1, height);
        column->addWidget(table);

        auto* footer = new QVBoxLayout;
        footer->setContentsMargins(8, 0, 8, 0);
        // Without tax the row is dropped instead of showing a zero.
        if (tax > 0)
            addFooterRow(footer, QStringLiteral("saleDetailsTaxes"), QStringLiteral("Taxes"), _money(tax));
        addFooterRow(footer, QStringLiteral("saleDetailsFooterTotal"), Texts::total(), _money(total), true);
        addFooterRow(footer, QStringLiteral("saleDetailsFooterPaid"), Texts::paidAmount(), _money(paid));
        addFooterRow(footer, QStringLiteral("saleDetailsFooterRemaining"), Texts::remainingToPay(), _money(remaining),
                     false, remaining > 0 ? std::optional<QColor>(kRed) : std::nullopt);
        column->addLayout(footer);
    }

    // Payments.
    if (!sale.beneficiaryTransactions.empty()) {
        column->addWidget(sectionTitle(QStringLiteral("saleDetailsPaymentsTitle"), Texts::transactions()));
        auto* list = new QListView;
        list->setObjectName(QStringLiteral("saleDetailsPayments"));
        auto* model = new QStandardItemModel(list);
        for (const TransactionModel& payment : sale.beneficiaryTransactions) {
            const double amount = txAmount(payment);
            // While the products are still loading, a zero may only mean that the amount is not
            // known yet, so an ellipsis stands in for it. Once loading is over, a zero is shown as
            // an amount.
            QString text = (amount == 0 && m_startup->isHydratingProducts()) ? QStringLiteral("…") : _money(amount);
            text += QStringLiteral("   ") + paymentDate(payment.transactiondate);
            if (!payment.method.isEmpty())
                text += QStringLiteral("   [") + payment.method + QStringLiteral("]");
            model->appendRow(new QStandardItem(text));
        }
        list->setModel(model);
        list->setSpacing(2);
        fitToRows(list, model->rowCount(), 28);
        column->addWidget(list);
    }
    // Takes up the spare height, so a short sale stays at the top of the page.
    column->addStretch(1);
    return content;
}

// Turns the names from bottomActionsFor() into buttons. The names are the link between the two:
// one added there needs a branch here, or no button appears for it.
QWidget* SaleDetailsScreen::buildBottomBar()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("saleDetailsBottomBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    // With its twin after the loop, this stretch keeps the buttons centred.
    row->addStretch(1);
    QPointer<SaleDetailsScreen> self(this);
    for (const QString& action :
         bottomActionsFor(transaction(), currentLocalDateTime().date(), bool(editPendingSale()))) {
        QPushButton* button = nullptr;
        if (action == QLatin1String("edit")) {
            button = barButton(QStringLiteral("saleDetailsEditButton"), Texts::edit(), activeTheme().colorScheme.primary,
                               activeTheme().colorScheme.onPrimary);
            connect(button, &QPushButton::clicked, this, [self] {
                if (self)
                    unawaited(self->_openEditPendingSale());
            });
        } else if (action == QLatin1String("cancelPending")) {
            button = barButton(QStringLiteral("saleDetailsCancelPendingButton"), Texts::cancel(), kRed);
            connect(button, &QPushButton::clicked, this, [self] {
                if (self)
                    unawaited(self->_cancelPendingSale());
            });
        } else if (action == QLatin1String("printPending")) {
            button = barButton(QStringLiteral("saleDetailsPrintPendingButton"), Texts::print(),
                               activeTheme().colorScheme.primary, activeTheme().colorScheme.onPrimary);
            connect(button, &QPushButton::clicked, this, [self] {
                if (self)
                    unawaited(self->_printPendingSaleReceipt());
            });
        } else if (action == QLatin1String("print")) {
            button = barButton(QStringLiteral("saleDetailsPrintButton"), Texts::print(), activeTheme().colorScheme.primary,
                               activeTheme().colorScheme.onPrimary);
            connect(button, &QPushButton::clicked, this, [self] {
                if (self)
                    unawaited(self->_printWithAutoDetect());
            });
        } else if (action == QLatin1String("share")) {
            button = barButton(QStringLiteral("saleDetailsShareButton"), Texts::share(), activeTheme().colorScheme.primary,
                               activeTheme().colorScheme.onPrimary);
            connect(button, &QPushButton::clicked, this, [self] {
                if (self)
                    self->_shareReceipt();
            });
        } else if (action == QLatin1String("cancel")) {
            button = barButton(QStringLiteral("saleDetailsCancelButton"), Texts::cancelTheReceipt(), kRed);
            connect(button, &QPushButton::clicked, this, [self] {
                if (self)
                    unawaited(self->_cancelSale());
            });
        }
        if (button) {
            // While a write on the sale is being checked, nothing that would contradict it is offered.
            const bool changesSale = action == QLatin1String("cancel") || action == QLatin1String("cancelPending")
                                     || action == QLatin1String("edit");
            // Only the actions that change the sale look for a held write; printing and sharing
            // stay available while its outcome is being checked.
            const std::optional<UnsettledWrite> held = changesSale ? unsettledPayment() : std::nullopt;
            // m_cancelling turns off the whole bar, printing included, whereas a held write turns
            // off just the buttons that would contradict it.
            button->setEnabled(!m_cancelling && !held);
            // Tells the user why the button is off.
            if (held)
                button->setToolTip(unsettledWriteNotice(*held));
            row->addWidget(button);
        }
    }
    row->addStretch(1);
    return bar;
}

// Cancels a cashed-in sale. SaleCancellation::run() leads the dialog, the order and the messages;
// this method keeps the two flags and closes the page on success.
QCoro::Task<> SaleDetailsScreen::_cancelSale()
{
    // Stops a second start while a cancellation is running or its outcome is still unknown.
    if (m_cancelling)
        co_return;
    QPointer<SaleDetailsScreen> self(this);
    SaleHistoryModel sale = transaction();
    // run() may call this after the page has gone, so it holds a QPointer and not this. The
    // rebuild is what makes the changed flag visible on the buttons.
    std::function<void(bool)> busy = [self](bool running) {
        if (!self)
            return;
        self->m_cancelling = running;
        self->rebuild();
    };
    // Covers the whole flow, the dialog included, and must be cleared on success and failure
    // alike. m_cancelling is separate: run() leaves it set when the outcome is unknown.
    m_ownWriteRunning = true;
    const bool cancelled = co_await SaleCancellation::run(this, m_write, std::move(sale), std::move(busy));
    if (!self)
        co_return;
    m_ownWriteRunning = false;
    // The lists that opened the page read true as a cancelled sale.
    if (cancelled)
        closeWith(true);
}

// Asks for a plain yes or no. Unlike the cancellation of a cashed-in sale, this one takes no
// reason.
QCoro::Task<bool> SaleDetailsScreen::confirmPendingCancellation()
{
    auto* box = new AlertDialogBox(Texts::cancelTheSale(),
                                   Texts::doYouReallyWantToCancel2());
    box->setObjectName(QStringLiteral("cancelPendingDialog"));
    QPushButton* no = box->addAction(Texts::no(), QStringLiteral("cancelPendingNo"));
    QPushButton* yes = box->addAction(Texts::yes(), QStringLiteral("cancelPendingYes"));
    co_return co_await askYesOrNo(Navigator::of(this), box, no, yes);
}

// Cancels a sale that still awaits its cash-in. It follows the same order as
// SaleCancellation::run(), with the held write checked first, then the question, then a single
// order, but it handles the flags and messages itself.
QCoro::Task<> SaleDetailsScreen::_cancelPendingSale()
{
    if (m_cancelling)
        co_return;
    QPointer<SaleDetailsScreen> self(this);
    // A copy, because the sale may be replaced while the check and the dialog wait.
    const QString saleId = transaction().saleId;
    const bool mayGoOn = co_await SaleCancellation::mayChange(m_write, saleId);
    if (!self || !mayGoOn)
        co_return;
    const bool confirmed = co_await confirmPendingCancellation();
    // m_cancelling is tested again because another cancellation may have begun while the question
    // was open.
    if (!self || !confirmed || m_cancelling)
        co_return;
    // Both flags are set and the bar rebuilt before the order leaves, so its buttons are off for
    // the whole wait.
    m_cancelling = true;
    m_ownWriteRunning = true;
    rebuild();
    // The sale id is all this order needs; it carries neither a reference nor a reason.
    WriteOrder order = SaleCancellationWrite::pendingOrder(saleId);
    const WriteResult result = co_await m_write->send(std::move(order));
    if (!self)
        co_return;
    m_ownWriteRunning = false;
    if (result.isDone()) {
        snackBar(this, Texts::saleCanceled(), messageOptions(MessageKind::success));
        closeWith(true);
        co_return;
    }
    const WriteResultMessage message = writeResultMessage(result, QString::fromLatin1(UnsettledKind::saleCancellation), QString());
    // The order did not go through, so a message of the standard kind is shown as a failure.
    snackBar(this, message.text, messageOptions(message.kind == MessageKind::standard ? MessageKind::failure : message.kind));
    // Unknown: the sale stays held by the record until its cancellation settles.
    m_cancelling = !result.nothingMoved() && unsettledPayment().has_value();
    // When nothing moved, m_cancelling is false again and this brings the buttons back. Otherwise
    // they stay off as long as the sale is held.
    rebuild();
}

QCoro::Task<> SaleDetailsScreen::_openEditPendingSale()
{
    // A copy kept in this coroutine, so the function being awaited stays alive even if the shared
    // one is replaced in the meantime.
    const EditPendingSale opener = editPendingSale();
    if (!opener)
        co_return;
    QPointer<SaleDetailsScreen> self(this);
    std::optional<SaleHistoryModel> edited = co_await opener(this, transaction());
    // No value means that the editor gave back no changed sale, and the page stays as it was.
    if (!self || !edited)
        co_return;
    m_startup->replaceTransaction(std::move(*edited));
    markFresh();
}

// Gathers what a reprint says about the sale. Without a payment the ticket is a copy under the
// sale's own reference and date; with one it is not a copy and takes the payment's. The footer,
// feed, paper and code table are left for the callers, as they depend on the printer.
SaleReprintInput SaleDetailsScreen::receiptInput(const std::optional<TransactionResponseModel>& payment) const
{
    SaleReprintInput in;
    in.french = AppLocalizations::of().isFrench();
    const SaleHistoryModel& sale = transaction();
    if (signedInRecord()) {
        in.merchantName = signedInRecord()->beneficiaryName.value_or(QString());
        in.address = signedInRecord()->address.value_or(QString());
        in.telephone = signedInRecord()->telephone.value_or(QString());
        const QString first = signedInRecord()->firstName.value_or(QString()).trimmed();
        // The first name is preferred, and the login stands in when it is blank.
        in.sellerName = first.isEmpty() ? signedInRecord()->login.value_or(QString()).trimmed() : first;
    }
    in.isGift = sale.isGift;
    if (sale.customer)
        in.customerName = sale.customer->firstname + QStringLiteral(" ") + sale.customer->name;
    // A sale without a reference prints its ticket reference.
    in.reference = sale.reference.isEmpty() ? sale.referenceTicket : sale.reference;
    try {
        in.date = parseDateTimeText(sale.date.trimmed());
    } catch (const std::exception&) {
        // The ticket needs a date, so one that cannot be read is replaced by the current time.
        in.date = currentLocalDateTime();
    }
    in.lines = m_startup->_effectiveSaleProductsForReceipt();
    const Inputs amounts = amountInputs();
    // Summed over m_lines, the same lines that amountInputs() hands to the tax and the remainder,
    // so the printed figures match the screen.
    in.subTotal = subTotal(m_lines);
    in.tax = _resolvedTaxAmount(amounts);
    in.paid = saleAsDouble(sale.totalPaid);
    in.remaining = _resolvedRemainingAmount(amounts);
    in.isCopy = !payment;
    if (payment) {
        // A blank payment reference is ignored, and the sale's stays on the ticket. The date below
        // follows the same rule when it cannot be read.
        if (payment->reference && !payment->reference->trimmed().isEmpty())
            in.reference = payment->reference->trimmed();
        if (const std::optional<QDateTime> date = readDateTimeAsWritten(payment->transactionDate.trimmed()))
            in.date = *date;
    }
    return in;
}

// Prints on the terminal's built-in printer when there is one, else builds a byte stream and hands
// it to the configured transports. The payment, when given, goes through to receiptInput() on both
// paths.
QCoro::Task<> SaleDetailsScreen::_printWithAutoDetect(std::optional<TransactionResponseModel> payment)
{
    QPointer<SaleDetailsScreen> self(this);
    // Must finish before receiptInput(), which takes the tax from what this finds.
    co_await m_startup->_hydrateTaxesIfMissing();
    if (!self)
        co_return;
    // Stays false when the check throws, so a failed check leads on to the other printers and does
    // not end the print.
    bool onTerminal = false;
    try {
        LandiPrintService& terminal = terminalPrinter() ? *terminalPrinter() : LandiPrintService::instance();
        onTerminal = co_await terminal.canUseBuiltInPrinter();
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "Terminal printer check failed: " + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (onTerminal) {
        co_await _landiPrintVectorReceipt(std::move(payment));
        co_return;
    }
    qCInfo(appLog).noquote() << "[REPRINT-AUTO] Windows platform detected, using configured sale printer routing";
    std::optional<CapabilityProfile> profile;
    try {
        // A profile that cannot be loaded leaves the optional empty. The user is told below, and
        // no stream is built.
        profile = CapabilityProfile::loadForReceipts();
    } catch (const PrinterProfileError& error) {
        qCWarning(appLog).noquote() << "Print error: " + QString::fromUtf8(error.what());
    }
    if (!profile) {
        snackBar(this, Texts::cannotLoadThePrinterProfile());
        co_return;
    }
    QByteArray stream;
    try {
        const QString defaultFooter = reprintFooter(std::nullopt);
        const QString footer = co_await _getReceiptFooterMessage(defaultFooter);
        const PaperSize paper = co_await WindowsRawPrinterService::getConfiguredPaperSize();
        const QString storedTable = co_await WindowsRawPrinterService::getPreferredCodeTable();
        const int bottomFeed = co_await BluetoothPrinterService::getPreferredTicketBottomFeedLines(1);
        // Checked after the four settings have been read and before receiptInput() uses the page.
        // The input is built only now, so it reflects the sale as it stands after the waits.
        if (!self)
            co_return;
        SaleReprintInput in = receiptInput(payment);
        in.footer = footer;
        in.paper = paper;
        in.bottomFeedLines = bottomFeed;
        in.codeTable = reprintCodeTable(storedTable);
        // Asked for the very table chosen just above, since the encoded text and the number given
        // to the printer have to agree.
        in.codeTableNumber = profile->requireCodeTableNumber(in.codeTable);
        stream = saleReprintBytes(in);
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "Print error: " + QString::fromUtf8(error.what());
        // The log gets the error in any case; the message appears only while the page still
        // exists.
        if (self)
            snackBar(this, Texts::printingFailed() + QString::fromUtf8(error.what()));
        co_return;
    }
    // Only a saved address that looks like a Bluetooth one is tried over Bluetooth; a failure names
    // the last serial port or spooler queue that refused the receipt.
    const PrinterTransportOrder transports = PrinterTransportOrder().loggingAs(PrinterTransportOrder::LogPath::reprint);
    PrinterTransportOrder::Outcome outcome;
    try {
        outcome = co_await transports.deliver(std::move(stream), true);
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "Reprint transport error: " + QString::fromUtf8(error.what());
    }
    // The page may have closed during the delivery, so the notice receives the QPointer and no raw
    // pointer to the screen.
    if (!outcome.ok)
        print_notice::show(QPointer<QWidget>(self.data()),
                           outcome.failureMessage(PrinterTransportOrder::allFailedMessage));
}

// Lays the receipt out as lines of text for the built-in printer. Reading the settings and
// building the lines form one step with its own error message; handing them over is a second step.
QCoro::Task<> SaleDetailsScreen::_landiPrintVectorReceipt(std::optional<TransactionResponseModel> payment)
{
    QPointer<SaleDetailsScreen> self(this);
    LandiPrintService& terminal = terminalPrinter() ? *terminalPrinter() : LandiPrintService::instance();
    std::vector<LandiLineText> lines;
    try {
        const std::optional<int> width = co_await terminal.printerWidth();
        const QString defaultFooter = reprintFooter(std::nullopt);
        const QString footer = co_await _getReceiptFooterMessage(defaultFooter);
        // The default feed depends on the device model, where the other print path starts from 1.
        // It applies when no feed has been chosen.
        const int defaultFeed = saleTerminalReceiptDefaultFeed(LandiPrintService::currentDeviceModel());
        const int bottomFeed = co_await BluetoothPrinterService::getPreferredTicketBottomFeedLines(defaultFeed);
        if (!self)
            co_return;
        SaleReprintInput in = receiptInput(payment);
        in.footer = footer;
        in.bottomFeedLines = bottomFeed;
        // The column count comes from the width the printer reports, which may be absent.
        const SaleTerminalReceiptLayout layout{LandiReceiptSettings::columnsForWidth(width), currentDeviceType == DeviceType::zcs};
        lines = saleTerminalReceiptLines(in, layout);
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "Print error: " + QString::fromUtf8(error.what());
        if (self)
            snackBar(this, Texts::nothingWasPrinted() + QString::fromUtf8(error.what()));
        co_return;
    }
    // Kept apart from the building above. An error there proves that nothing was printed; one here
    // comes after the lines were handed over and proves nothing, so it is only logged.
    try {
        const platform::TerminalChannel::Value answer =
            co_await terminal.printReceipt(QPointer<QWidget>(this), rec::Json::object(), std::move(lines));
        qCInfo(appLog).noquote() << "Printed ticket: " + QString::fromStdString(answer.dump());
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "Print error: " + QString::fromUtf8(error.what());
    }
}

// Prints the ticket of a sale awaiting its cash-in through ReceiptPrintService, not through the
// reprint stream. The data is assembled here because that service takes its own structure, but the
// amounts come from the same functions as on the screen.
QCoro::Task<> SaleDetailsScreen::_printPendingSaleReceipt()
{
    QPointer<SaleDetailsScreen> self(this);
    // The tax has to be looked up before the amounts are resolved further down.
    co_await m_startup->_hydrateTaxesIfMissing();
    if (!self)
        co_return;
    try {
        ReceiptTicketData data;
        for (const SoldProductModel& line : m_startup->_effectiveProducts())
            data.lines.push_back(ReceiptLineItem{line.productName, saleAsDouble(line.quantity), saleAsDouble(line.sellingprice), {}});
        const QString defaultFooter = reprintFooter(std::nullopt);
        data.footerMessage = co_await _getReceiptFooterMessage(defaultFooter);
        // The footer was the last wait before the page's own data is read.
        if (!self)
            co_return;
        const SaleHistoryModel& sale = transaction();
        QString seller = sale.sellerName.value_or(QString()).trimmed();
        if (seller.isEmpty() && signedInRecord())
            seller = signedInRecord()->firstName ? *signedInRecord()->firstName : signedInRecord()->login.value_or(QString());
        // The ticket always has something in the seller's place: the name on the sale, else that
        // of the signed-in user, else a dash.
        data.sellerName = seller.isEmpty() ? QStringLiteral("-") : seller;
        data.saleReference = sale.reference.isEmpty() ? sale.referenceTicket : sale.reference;
        try {
            data.date = parseDateTimeText(sale.date.trimmed());
        } catch (const std::exception&) {
            data.date = currentLocalDateTime();
        }
        if (sale.customer)
            data.customerName = (sale.customer->firstname + QStringLiteral(" ") + sale.customer->name).trimmed();
        // Set whatever the sale holds, so this ticket is marked both as a copy and as not cashed
        // in.
        data.isCopy = true;
        data.isGift = sale.isGift;
        data.notCashedIn = true;
        const Inputs amounts = amountInputs();
        data.subtotal = subTotal(m_lines);
        data.taxes = _resolvedTaxAmount(amounts);
        data.total = _resolvedTotalAmount(amounts);
        data.amountReceived = saleAsDouble(sale.totalPaid);
        data.remainingAmount = _resolvedRemainingAmount(amounts);
        // A sale with nothing left to pay prints no line for the remainder.
        data.showRemainingLine = data.remainingAmount > 0;
        const DoublePrintProvider* doublePrintHolder = m_owners.doublePrint.get();
        // Without a holder for the setting, a single ticket is printed.
        const bool doublePrint = doublePrintHolder && doublePrintHolder->doubleImpression();
        const QPointer<QWidget> context(this);
        // The service may call this after the page has closed, hence the QPointer tested inside.
        std::function<void()> onNotConfigured = [context] {
            if (context)
                snackBar(context, Texts::noPrinterIsSetUpSet());
        };
        co_await ReceiptPrintService::instance().printReceipt(context, std::move(data), doublePrint, std::move(onNotConfigured));
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "Pending sale print error: " + QString::fromUtf8(error.what());
        if (self)
            snackBar(this, Texts::nothingWasPrinted() + QString::fromUtf8(error.what()));
    }
}

// Leaves the page with a result for the list that opened it.
void SaleDetailsScreen::closeWith(const QVariant& result)
{
    // Set before the route is popped, so that a change of the sale, the theme or the language
    // arriving while the page goes away no longer rebuilds it.
    m_closing = true;
    if (Navigator* navigator = Navigator::of(this))
        navigator->popRoute(this, result);
}
