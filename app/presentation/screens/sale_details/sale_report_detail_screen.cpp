/*
 * Shows one sale as a scrolling page with its amounts, products, payments and a cancel button, and
 * prints it as a document or a ticket. The page is drawn from m_sale: whatever changes the sale or
 * the flags around it calls rebuild(), which drops the old content and builds it anew. Results of
 * writes on the sale arrive through m_write and either replace m_sale or have it fetched again.
 * The slow work runs in coroutines that hold a QPointer to the page and test it after waiting,
 * before they touch the page again.
 */
#include "app/presentation/screens/sale_details/sale_report_detail_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/api_requests.h"
#include "app/data/writes/sale_cancellation_write.h"
#include "app/data/writes/write_notices.h"
#include "app/presentation/components/active_theme.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/transparent_scroll_area.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/presentation/screens/sale_details/sale_cancellation.h"
#include "app/presentation/screens/sale_details/sale_report_document.h"
#include "app/presentation/screens/sale_details/sale_report_text.h"
#include "app/presentation/screens/sale_details/sale_report_ticket.h"
#include "app/services/printing/bluetooth_printer_service.h"
#include "app/services/printing/capability_profile.h"
#include "app/services/printing/document_printer.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/utils/app_log.h"
#include "app/utils/globals.h"
#include "app/utils/now_source.h"
#include "app/utils/unawaited.h"
#include "app/data/signed_in_session.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMaxContentWidth = 760;
// fromRgba reads 0xAARRGGBB, so the leading FF makes these colours opaque.
const QColor kGreen = QColor::fromRgba(0xFF2E7D32);
const QColor kRed = QColor::fromRgba(0xFFD32F2F);
const QColor kOrange = QColor::fromRgba(0xFFEF6C00);
const QColor kGrey = QColor::fromRgba(0xFF757575);
// A function rather than a constant, so the text is asked for at the moment it is shown.
QString reportPrintErrorText()
{
    return Texts::printingError();
}
// Item data beyond what Qt defines starts above Qt::UserRole. The marks belong to the product name
// items; icon, details and amount belong to the payment items. The delegates below read them back
// under the same numbers.
constexpr int kMarksRole = Qt::UserRole + 1;
constexpr int kIconRole = Qt::UserRole + 2;
constexpr int kDetailsRole = Qt::UserRole + 3;
constexpr int kAmountRole = Qt::UserRole + 4;
// Relative widths of the product columns: name, quantity, unit price, total.
constexpr int kColumnWeights[] = {3, 1, 2, 2};
// Used both to measure a payment card and to paint it, so the two stay in step.
constexpr int kCardPadding = 12;

QString language()
{
    return AppLocalizations::of().languageCode();
}

// Carries the currency; the product table calls SaleReportText::money directly and shows bare
// figures.
QString money(double amount)
{
    return SaleReportText::money(amount) + QStringLiteral(" FCFA");
}

QString dateText(const QString& text)
{
    return SaleReportText::dateTime(text, QStringLiteral("jm"), language());
}

// The rule is tied to the object name so that the border and radius apply to the box itself and
// are not inherited by the labels inside it. The box takes over the layout, and with it the
// widgets the layout holds.
QWidget* panel(const QString& objectName, QLayout* layout)
{
    auto* box = new QWidget;
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_StyledBackground);
    const ColorScheme& colors = activeTheme().colorScheme;
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                           .arg(objectName, colors.surfaceContainerLow.name(), colors.outlineVariant.name()));
    box->setLayout(layout);
    return box;
}

// Passing a colour also makes the text semi-bold. The row is a single label, so the colour covers
// the caption as well as the value.
QLabel* infoRow(const QString& objectName, const QString& text, const std::optional<QColor>& valueColor = {})
{
    QLabel* label = styledLabel(objectName, 14, valueColor ? QFont::DemiBold : QFont::Normal, valueColor, text);
    label->setWordWrap(true);
    return label;
}

// The amount gets the plain object name and the caption the same name with "Label" added, so both
// can be found separately.
QWidget* amountColumn(const QString& objectName, const QString& label, double amount, const std::optional<QColor>& color)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel* caption = styledLabel(objectName + QStringLiteral("Label"), 12, QFont::Normal, kGrey, label);
    caption->setAlignment(Qt::AlignHCenter);
    column->addWidget(caption);
    QLabel* value = styledLabel(objectName, 15, QFont::Bold, color, money(amount));
    value->setAlignment(Qt::AlignHCenter);
    column->addWidget(value);
    return holder;
}

// The payment symbols, drawn in the box.
void paintPaymentIcon(QPainter& painter, const QString& name, const QRectF& box, const QColor& color)
{
    // Paired with the restore at the end, so that the pen, brush, font and antialiasing set here
    // do not leak into the rest of the card.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.6));
    painter.setBrush(Qt::NoBrush);
    // The 2 pixel inset keeps the strokes inside the box: the 20 pixel box of a payment card
    // leaves 16 pixels for the symbol, and the shapes below are fractions of that.
    const QRectF r = box.adjusted(2, 2, -2, -2);
    if (name == QLatin1String("phone")) {
        // Starting 0.3 of the width left of the centre with a width of 0.6 centres the body: 9.6
        // pixels wide in a 16 pixel area.
        const QRectF body(r.center().x() - r.width() * 0.3, r.top(), r.width() * 0.6, r.height());
        painter.drawRoundedRect(body, 3, 3);
        painter.drawLine(QPointF(body.center().x() - 2, body.bottom() - 3), QPointF(body.center().x() + 2, body.bottom() - 3));
    } else if (name == QLatin1String("card")) {
        const QRectF body(r.left(), r.top() + r.height() * 0.18, r.width(), r.height() * 0.64);
        painter.drawRoundedRect(body, 2, 2);
        painter.fillRect(QRectF(body.left(), body.top() + body.height() * 0.25, body.width(), body.height() * 0.18), color);
    } else if (name == QLatin1String("banknotes")) {
        const QRectF note(r.left(), r.top() + r.height() * 0.22, r.width(), r.height() * 0.56);
        painter.drawRect(note);
        painter.drawEllipse(note.center(), note.height() * 0.25, note.height() * 0.25);
    } else {
        // Reached for "payment" and for any other name without a drawing of its own, so an unknown
        // method still gets a symbol.
        painter.drawEllipse(r);
        QFont font = painter.font();
        font.setPixelSize(int(r.height() * 0.7));
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(r, Qt::AlignCenter, QStringLiteral("$"));
    }
    painter.restore();
}

// The colour is captured by value, so the painting function does not depend on the caller's
// object. The lower sheet is drawn last because it overlaps the body (0.58 to 0.70 of the height)
// and its fill has to cover the outline there.
QIcon printIcon(const QColor& color)
{
    return iconFromPainter(22, [color](QPainter& painter, const QRectF& box) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color, 1.6));
        painter.setBrush(Qt::NoBrush);
        const double w = box.width();
        const double h = box.height();
        painter.drawRect(QRectF(box.left() + w * 0.28, box.top() + h * 0.1, w * 0.44, h * 0.25));
        painter.drawRoundedRect(QRectF(box.left() + w * 0.1, box.top() + h * 0.35, w * 0.8, h * 0.35), 2, 2);
        painter.setBrush(color.lighter(160));
        painter.drawRect(QRectF(box.left() + w * 0.28, box.top() + h * 0.58, w * 0.44, h * 0.32));
    });
}

// The product name on at most two lines, with its gift and cancelled marks under it.
class ProductNameDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lets the style draw the cell without its text, which keeps the alternating row background,
    // then writes the name and the marks by hand. The row height is not decided here:
    // productsTable() reserves room for two name lines and the marks.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // With the text left in, the style would draw the name once more under the one drawn
        // below.
        base.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
        const QRect box = option.rect.adjusted(6, 4, -6, -4);
        const QFontMetrics metrics(option.font);
        // The wrapped height, capped at two lines. With a line spacing of 16, a name that wraps to
        // three lines measures about 48 and is cut to 32, while a one-line name keeps its own
        // height and the marks move up under it.
        const int nameHeight = std::min(metrics.boundingRect(box, Qt::TextWordWrap, index.data().toString()).height(),
                                        2 * metrics.lineSpacing());
        painter->save();
        painter->setPen(option.palette.color(QPalette::Text));
        // Without the clip, the third and later lines of a long name could run into the marks.
        painter->setClipRect(QRect(box.topLeft(), QSize(box.width(), nameHeight)));
        painter->drawText(QRect(box.topLeft(), QSize(box.width(), nameHeight)), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                          index.data().toString());
        // The marks lie below the clipped area, so clipping has to end before they are drawn.
        painter->setClipping(false);
        QFont small = option.font;
        small.setPixelSize(11);
        painter->setFont(small);
        const QFontMetrics smallMetrics(small);
        int y = box.top() + nameHeight;
        for (const QString& mark : index.data(kMarksRole).toStringList()) {
            // The colour is chosen by comparing the text itself, so this literal must stay
            // identical to the one productsTable() puts in the marks; otherwise the gift mark
            // turns red.
            painter->setPen(mark == QLatin1String("(Cadeau)") ? kOrange : kRed);
            painter->drawText(QRect(box.left(), y, box.width(), smallMetrics.lineSpacing()), Qt::AlignLeft, mark);
            y += smallMetrics.lineSpacing();
        }
        painter->restore();
    }
};

// One payment as a card: symbol, method and amount, then reference, date and status.
class PaymentCardDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // One line for method and amount plus one per detail, at the same line height as paint() uses.
    // With a line spacing of 16 and three details: 4 * 20 + 24 of padding + 6 = 110. A line added
    // to paint() must be counted here too, or it falls outside the card.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QFontMetrics metrics(option.font);
        const int lines = 1 + int(index.data(kDetailsRole).toStringList().size());
        return QSize(option.rect.width(), lines * (metrics.lineSpacing() + 4) + 2 * kCardPadding + 6);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ColorScheme& colors = activeTheme().colorScheme;
        // The 7 pixels left free at the bottom form the gap between one card and the next.
        const QRectF card = QRectF(option.rect).adjusted(1, 1, -1, -7);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(colors.outlineVariant, 1));
        painter->setBrush(colors.surfaceContainerLow);
        painter->drawRoundedRect(card, 10, 10);
        const QRectF inner = card.adjusted(kCardPadding, kCardPadding, -kCardPadding, -kCardPadding);
        const QFontMetrics metrics(option.font);
        const int line = metrics.lineSpacing() + 4;
        paintPaymentIcon(*painter, index.data(kIconRole).toString(), QRectF(inner.left(), inner.top(), 20, 20), colors.primary);
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(colors.onSurface);
        const QString amount = index.data(kAmountRole).toString();
        painter->drawText(QRectF(inner.left(), inner.top(), inner.width(), line), Qt::AlignRight | Qt::AlignVCenter, amount);
        painter->setFont(option.font);
        // The amount is drawn in full and the method gets what remains: 28 for the symbol and its
        // gap, the amount's width, and 8 more between the two. With 300 inside and an amount of
        // 80, that leaves 300 - 28 - 80 - 8 = 184, and a longer method ends in an ellipsis. The
        // amount is measured in bold because it is drawn in bold.
        const double methodWidth = inner.width() - 28 - QFontMetrics(bold).horizontalAdvance(amount) - 8;
        painter->drawText(QRectF(inner.left() + 28, inner.top(), methodWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(index.data().toString(), Qt::ElideRight, int(methodWidth)));
        painter->setPen(colors.onSurfaceVariant);
        double y = inner.top() + line;
        for (const QString& detail : index.data(kDetailsRole).toStringList()) {
            painter->drawText(QRectF(inner.left(), y, inner.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                              metrics.elidedText(detail, Qt::ElideRight, int(inner.width())));
            y += line;
        }
        painter->restore();
    }
};

// A read-only view as high as its content: the page scrolls, not the view.
void settle(QAbstractItemView* view, int height)
{
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    // With both scroll bars off nothing would show that rows are cut, so the caller must pass the
    // full height of the content.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFrameShape(QFrame::NoFrame);
    view->setFixedHeight(height);
}

// The product table, its columns in the proportions of the weights.
class ProductTable final : public QTableView {
public:
    using QTableView::QTableView;

protected:
    // Runs at each resize, so the proportions hold when the window changes. The weights add up to
    // 8: a viewport of 400 gives 150, 50, 100 and 100. The division rounds down, so the columns
    // can end a few pixels short of the edge but do not exceed it.
    void resizeEvent(QResizeEvent* event) override
    {
        // The base class goes first, so that the viewport width read below is the one after the
        // resize.
        QTableView::resizeEvent(event);
        int total = 0;
        for (int weight : kColumnWeights)
            total += weight;
        const int width = viewport()->width();
        for (int column = 0; column < 4; ++column)
            setColumnWidth(column, width * kColumnWeights[column] / total);
    }
};

} // namespace

// The slot for a replacement printer, returned by reference so that it can be set. It starts
// empty, in which case printDocument() uses the system one.
std::shared_ptr<DocumentPrinter>& SaleReportDetailScreen::documentPrinter()
{
    static std::shared_ptr<DocumentPrinter> printer;
    return printer;
}

SaleReportDetailScreen::SaleReportDetailScreen(SaleHistoryModel sale, QWidget* parent)
    : QWidget(parent), m_sale(std::move(sale))
{
    // Writes the whole sale to the log as it was handed in, before any later reading replaces it.
    qCInfo(appLog).noquote() << "sale details: " + QString::fromStdString(m_sale.toMap().dump());
    setObjectName(QStringLiteral("saleReportDetailScreen"));
    setAttribute(Qt::WA_StyledBackground);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 8, 16, 12);
    m_column->setSpacing(8);
    auto* print = new QToolButton(this);
    print->setObjectName(QStringLiteral("saleReportPrintButton"));
    print->setToolTip(Texts::print());
    print->setAutoRaise(true);
    print->setCursor(Qt::PointingHandCursor);
    print->setFixedSize(40, 40);
    print->setIconSize(QSize(22, 22));
    print->setIcon(printIcon(palette().color(QPalette::WindowText)));
    // The click starts a coroutine that can outlive this page, so the page is reached through a
    // guarded pointer rather than a bare one.
    QPointer<SaleReportDetailScreen> self(this);
    connect(print, &QToolButton::clicked, this, [self] {
        if (self)
            unawaited(self->_printDirect());
    });
    QLabel* title = styledLabel(QStringLiteral("saleReportDetailTitle"), 18, QFont::Bold, {}, Texts::saleDetails2());
    m_column->addWidget(customAppBar(this, {.title = title, .actions = {print}, .isTransparent = true}));
    // Must come before rebuild(): buildContent() asks m_write whether a write holds the sale, and
    // m_write is created here.
    followWrites();
    rebuild();
    // The page first appears with the sale it was given; if m_write reports a write already
    // settled as done, the sale is then fetched again.
    if (m_write->settledDoneSince())
        unawaited(readAgain());
}

// Ties the page to the writes aimed at this sale id. A change of state redraws the content, which
// updates the cancel button; a settled write goes through the second handler, which may also
// change m_sale.
void SaleReportDetailScreen::followWrites()
{
    m_write = new WriteAction(this, WriteAction::AfterDone::keepForm);
    m_write->setTarget(SaleCancellationWrite::target(m_sale.saleId));
    m_write->tellResults(false); // the cancellation tells its own outcome
    connect(m_write, &WriteAction::changed, this, [this] {
        if (!m_closing)
            rebuild();
    });
    connect(m_write, &WriteAction::settled, this, [this](const UnsettledWrite& write, WriteOutcome outcome, const rec::Json& held) {
        // While a cancellation started on this page runs, _cancelSale() receives its result and
        // acts on it; handling it here as well would report it twice. A write still in flight has
        // no final outcome to show yet.
        if (m_closing || m_ownWriteRunning || write.inFlight)
            return;
        if (write.kind != QLatin1String(UnsettledKind::saleCancellation)) {
            // A payment or a change found since: what the page shows is read again.
            if (outcome == WriteOutcome::done)
                unawaited(readAgain());
            return;
        }
        // Cleared before the rebuild below, since the new cancel button reads it to decide whether
        // it is enabled.
        m_cancelling = false;
        // The cancelled sale is derived from the held data and the sale on screen, without another
        // request. With any other outcome the sale stays as it was, and just the message and the
        // button change.
        if (outcome == WriteOutcome::done)
            m_sale = SaleCancellationWrite::cancelledSale(held, m_sale);
        snackBar(this, settledWriteMessage(write, outcome),
                 messageOptions(outcome == WriteOutcome::done ? MessageKind::success : MessageKind::failure));
        rebuild();
    });
}

// Fetches the sale by its id and redraws the page. A call made while one is running returns at
// once, so two answers cannot compete for m_sale.
QCoro::Task<> SaleReportDetailScreen::readAgain()
{
    if (m_readingAgain)
        co_return;
    QPointer<SaleReportDetailScreen> self(this);
    m_readingAgain = true;
    // Redraws with m_readingAgain set, which disables the cancel button while the sale on screen
    // may be out of date.
    rebuild();
    const std::optional<SaleHistoryModel> reloaded = co_await ApiRequests::getSaleById(m_sale.saleId);
    // The page may have been closed during the request; from here on its members can be used only
    // if it still exists.
    if (!self)
        co_return;
    m_readingAgain = false;
    // No answer, or an answer for another id, leaves the current sale in place. The rebuild still
    // follows, because the button was drawn as disabled.
    if (reloaded && reloaded->saleId == m_sale.saleId)
        m_sale = *reloaded;
    if (!m_closing)
        rebuild();
}

void SaleReportDetailScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The cards carry the theme's colours and the texts the language.
    m_restyle.changed(event);
}

// The print button sits in the app bar, outside the content that rebuild() replaces, so its icon
// has to be redrawn here in the new text colour.
void SaleReportDetailScreen::restyle()
{
    if (auto* print = findChild<QToolButton*>(QStringLiteral("saleReportPrintButton")))
        print->setIcon(printIcon(palette().color(QPalette::WindowText)));
    if (!m_closing)
        rebuild();
}

// Returns one of the names paintPaymentIcon() knows. Case is ignored, so "CASH" and "cash" both
// give "banknotes"; "payment", the answer for the rest, has no branch there and ends in the
// circled sign.
QString SaleReportDetailScreen::paymentIconName(const QString& method)
{
    const QString key = method.toLower();
    if (key == QLatin1String("cash"))
        return QStringLiteral("banknotes");
    if (key == QLatin1String("mobile money") || key == QLatin1String("mobilemoney"))
        return QStringLiteral("phone");
    if (key == QLatin1String("card") || key == QLatin1String("carte"))
        return QStringLiteral("card");
    return QStringLiteral("payment");
}

// Replaces the whole content instead of updating single widgets, so anything kept only in those
// widgets is lost.
void SaleReportDetailScreen::rebuild()
{
    // Deleted later rather than at once, because a rebuild can be set off from a click on the
    // cancel button, which lives in the content being dropped and must outlast its own signal.
    if (m_content)
        m_content->deleteLater();
    QScrollArea* scroll = centredScrollArea(QStringLiteral("saleReportDetailScroll"), buildContent());
    m_content = scroll;
    m_column->addWidget(scroll, 1);
}

// Builds the page from top to bottom out of m_sale. Products and payments are left out, titles
// included, when their list is empty.
QWidget* SaleReportDetailScreen::buildContent()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("saleReportDetailContent"));
    content->setMaximumWidth(kMaxContentWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(12);
    column->addWidget(summaryCard());
    if (!m_sale.salesProducts.empty()) {
        column->addWidget(styledLabel(QStringLiteral("saleReportDetailProductsTitle"), 16, QFont::Bold, {},
                                      Texts::products2().arg(m_sale.salesProducts.size())));
        column->addWidget(productsTable());
    }
    // The old button goes away with the old content, and a new one is not made in every case.
    // Without this reset the pointer would dangle when the busy callback of _cancelSale() uses it.
    m_cancelButton = nullptr;
    if (!m_sale.beneficiaryTransactions.empty()) {
        column->addWidget(styledLabel(QStringLiteral("saleReportDetailPaymentsTitle"), 16, QFont::Bold, {},
                                      QStringLiteral("Paiements (%1)").arg(m_sale.beneficiaryTransactions.size())));
        column->addWidget(paymentsList());
        // Codes "02" and "OFFLINE" rule out the button whatever mayCancel() says. As this stands
        // inside the payments block, a sale without payments has no cancel button either.
        const bool open = m_sale.statusCode != QLatin1String("02") && m_sale.statusCode != QLatin1String("OFFLINE");
        if (open && SaleCancellation::mayCancel(m_sale, currentLocalDateTime().date())) {
            m_cancelButton = new QPushButton(Texts::cancelTheReceipt());
            m_cancelButton->setObjectName(QStringLiteral("saleReportCancelButton"));
            m_cancelButton->setCursor(Qt::PointingHandCursor);
            m_cancelButton->setFlat(true);
            m_cancelButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; padding: 8px 16px; }"
                                                         "QPushButton:disabled { color: %2; }")
                                              .arg(kRed.name(), kGrey.name()));
            // While a write on the sale is being checked, or the sale read again, Cancel is held.
            const std::optional<UnsettledWrite> held = m_write->heldBy();
            // m_cancelling matters when a rebuild happens in the middle of a cancellation: the
            // busy callback disabled the previous button, and the new one has to start out
            // disabled too.
            m_cancelButton->setEnabled(!m_cancelling && !m_readingAgain && !held);
            if (held)
                m_cancelButton->setToolTip(unsettledWriteNotice(*held));
            QPointer<SaleReportDetailScreen> self(this);
            connect(m_cancelButton, &QPushButton::clicked, this, [self] {
                if (self)
                    unawaited(self->_cancelSale());
            });
            column->addWidget(m_cancelButton, 0, Qt::AlignHCenter);
        }
    }
    column->addStretch(1);
    return content;
}

// The reference, date and status above the three amounts, and a gift badge when the sale is one.
QWidget* SaleReportDetailScreen::summaryCard()
{
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(16, 14, 16, 14);
    rows->setSpacing(8);
    QLabel* reference = styledLabel(QStringLiteral("saleReportDetailReference"), 16, QFont::Bold, {},
                                    QStringLiteral("Ref: ") + m_sale.reference);
    // Lets the user select the reference with the mouse and copy it.
    reference->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows->addWidget(reference);
    rows->addWidget(infoRow(QStringLiteral("saleReportDetailDate"), Texts::date() + dateText(m_sale.date)));
    // Green is kept for code "01"; any other code shows in red.
    rows->addWidget(infoRow(QStringLiteral("saleReportDetailStatus"), QStringLiteral("Statut: ") + m_sale.status,
                            m_sale.statusCode == QLatin1String("01") ? kGreen : kRed));
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setForegroundRole(QPalette::Mid);
    rows->addWidget(rule);
    auto* amounts = new QHBoxLayout;
    const double remaining = saleAsDouble(m_sale.remainingAmount);
    amounts->addWidget(amountColumn(QStringLiteral("saleReportDetailTotal"), Texts::total(),
                                    saleAsDouble(m_sale.totalAmount), std::nullopt), 1);
    amounts->addWidget(amountColumn(QStringLiteral("saleReportDetailPaid"), Texts::paid(),
                                    saleAsDouble(m_sale.totalPaid), std::nullopt), 1);
    // Zero or less left to pay shows in green, anything above zero in red.
    amounts->addWidget(amountColumn(QStringLiteral("saleReportDetailRemaining"), Texts::remainingToPay(),
                                    remaining, remaining > 0 ? kRed : kGreen), 1);
    rows->addLayout(amounts);
    if (m_sale.isGift) {
        QLabel* gift = styledLabel(QStringLiteral("saleReportDetailGift"), 12, QFont::Bold, kOrange, QStringLiteral("Cadeau"));
        gift->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 10px; padding: 2px 10px; }").arg(kOrange.name()));
        rows->addWidget(gift, 0, Qt::AlignLeft);
    }
    return panel(QStringLiteral("saleReportDetailSummary"), rows);
}

// Fills a four-column model, then gives the table the exact height of its rows and header, so that
// the page does the scrolling.
QWidget* SaleReportDetailScreen::productsTable()
{
    auto* table = new ProductTable;
    table->setObjectName(QStringLiteral("saleReportDetailProducts"));
    // The table is the parent of the model, so both go together at the next rebuild.
    auto* model = new QStandardItemModel(int(m_sale.salesProducts.size()), 4, table);
    // Must precede the alignment calls: the header items they use are created here, and
    // horizontalHeaderItem() returns null before that.
    model->setHorizontalHeaderLabels({Texts::product(), Texts::qty2(), Texts::unitPrice(), Texts::total()});
    model->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignCenter);
    model->horizontalHeaderItem(2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    model->horizontalHeaderItem(3)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QFontMetrics metrics(table->font());
    std::vector<int> heights;
    for (int row = 0; row < model->rowCount(); ++row) {
        const SoldProductModel& line = m_sale.salesProducts[size_t(row)];
        const double quantity = saleAsDouble(line.quantity);
        const double unit = saleAsDouble(line.sellingprice);
        auto* name = new QStandardItem(line.productName);
        QStringList marks;
        if (line.isGift)
            marks << QStringLiteral("(Cadeau)");
        if (line.isCancelled)
            marks << Texts::canceled2();
        name->setData(marks, kMarksRole);
        name->setToolTip(line.productName);
        model->setItem(row, 0, name);
        model->setItem(row, 1, new QStandardItem(SaleReportText::quantity(quantity)));
        model->setItem(row, 2, new QStandardItem(SaleReportText::money(unit)));
        // Worked out here from price and quantity rather than read from the sale: 3 at 500 gives
        // 1500. A gift or cancelled line is multiplied the same way and told apart by its mark.
        auto* total = new QStandardItem(SaleReportText::money(unit * quantity));
        QFont semiBold = table->font();
        semiBold.setWeight(QFont::DemiBold);
        total->setFont(semiBold);
        model->setItem(row, 3, total);
        model->item(row, 1)->setTextAlignment(Qt::AlignCenter);
        model->item(row, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model->item(row, 3)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Room for two name lines, 15 pixels per mark and 10 to spare, which covers the 4 pixel
        // insets of ProductNameDelegate at top and bottom. With a line spacing of 16 and one mark:
        // 32 + 15 + 10 = 57. Two lines are reserved even for a short name.
        heights.push_back(metrics.lineSpacing() * 2 + int(marks.size()) * 15 + 10);
    }
    table->setModel(model);
    int height = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        // The heights can be applied only once the model is set, since the table has no rows
        // before; that is why they are collected first.
        table->setRowHeight(row, heights[size_t(row)]);
        height += heights[size_t(row)];
    }
    // The other three columns keep the default delegate, which follows the alignment and font
    // stored in their items.
    table->setItemDelegateForColumn(0, new ProductNameDelegate(table));
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->setAlternatingRowColors(true);
    table->setWordWrap(true);
    // The header is not part of the row heights, so it is added here, with 4 pixels to spare.
    settle(table, height + table->horizontalHeader()->sizeHint().height() + 4);
    return table;
}

// One item per payment, carrying in its roles what PaymentCardDelegate paints.
QWidget* SaleReportDetailScreen::paymentsList()
{
    auto* list = new QListView;
    list->setObjectName(QStringLiteral("saleReportDetailPayments"));
    auto* model = new QStandardItemModel(list);
    for (const TransactionModel& payment : m_sale.beneficiaryTransactions) {
        QString method = payment.method;
        // The type name replaces an empty method in the text. The icon below still goes by the
        // method alone, so such a payment gets the general symbol.
        if (method.isEmpty())
            method = payment.transactiontypename.value_or(QString());
        auto* item = new QStandardItem(method);
        item->setData(paymentIconName(payment.method), kIconRole);
        item->setData(money(saleAsDouble(payment.amount)), kAmountRole);
        QStringList details;
        // A payment without a reference has two detail lines instead of three, and its card is one
        // line lower, since sizeHint() counts the list.
        if (payment.reference)
            details << QStringLiteral("Ref: ") + *payment.reference;
        details << dateText(payment.transactiondate);
        details << QStringLiteral("Statut: ") + payment.transactionstatusString.value_or(QStringLiteral("-"));
        item->setData(details, kDetailsRole);
        model->appendRow(item);
    }
    list->setModel(model);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    auto* delegate = new PaymentCardDelegate(list);
    list->setItemDelegate(delegate);
    // The view has no geometry yet, so the delegate is asked directly. It needs just the font for
    // the height; the empty rectangle affects the width, which is not used. With a line spacing of
    // 16, cards of three and two details give 110 + 90 = 200, and the list becomes 204 high.
    QStyleOptionViewItem option;
    option.font = list->font();
    int height = 0;
    for (int row = 0; row < model->rowCount(); ++row)
        height += delegate->sizeHint(option, model->index(row, 0)).height();
    settle(list, height + 4);
    return list;
}

// Hands the cancellation to SaleCancellation::run() and closes the page if it succeeded. Otherwise
// the page stays open.
QCoro::Task<> SaleReportDetailScreen::_cancelSale()
{
    if (m_cancelling)
        co_return;
    QPointer<SaleReportDetailScreen> self(this);
    // A copy, because m_sale can be replaced by a new reading while the cancellation is waiting.
    SaleHistoryModel sale = m_sale;
    // Called from outside the page's own code, so it checks that the page still exists. It looks
    // up m_cancelButton at each call, as a rebuild may have put another button in its place.
    std::function<void(bool)> busy = [self](bool running) {
        if (!self)
            return;
        self->m_cancelling = running;
        if (self->m_cancelButton)
            self->m_cancelButton->setEnabled(!running);
    };
    // Tells the settled handler in followWrites() to leave the outcome to this coroutine. It is
    // set before the wait and cleared right after it, whether or not the sale was cancelled.
    m_ownWriteRunning = true;
    const bool cancelled = co_await SaleCancellation::run(this, m_write, std::move(sale), std::move(busy));
    if (!self)
        co_return;
    m_ownWriteRunning = false;
    if (!cancelled)
        co_return;
    // Set before the route is popped, so that write signals and theme changes arriving meanwhile
    // no longer redraw a page that is leaving.
    m_closing = true;
    if (Navigator* navigator = Navigator::of(this))
        navigator->popRoute(this, true);
}

// Reads the preferred printer, then the mode, and passes the name on to the matching print method.
// Both are awaited inside the try, so a std::exception thrown in them also ends in the one log
// line and message below.
QCoro::Task<> SaleReportDetailScreen::_printDirect()
{
    QPointer<SaleReportDetailScreen> self(this);
    try {
        const std::optional<QString> printer = co_await WindowsRawPrinterService::getPreferredPrinter();
        if (!self)
            co_return;
        // A name made of blanks counts as no printer.
        if (!printer || printer->trimmed().isEmpty()) {
            snackBar(this, Texts::noPrinterIsSetUpSet2());
            co_return;
        }
        const QString mode = co_await WindowsRawPrinterService::getPrinterMode();
        if (!self)
            co_return;
        const QString name = *printer;
        // Only "a4" prints a document; any other mode prints a ticket.
        if (mode == QLatin1String("a4"))
            co_await printDocument(name);
        else
            co_await printTicket(name);
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "[REPORT-PRINT] " + QString::fromUtf8(error.what());
        // The error may arrive after the page has closed: it is logged either way, but shown only
        // on a living page.
        if (self)
            snackBar(this, reportPrintErrorText());
    }
}

// The name is taken by value because the coroutine still needs it after its wait, when a caller's
// string might be gone.
QCoro::Task<> SaleReportDetailScreen::printDocument(QString printerName)
{
    QPointer<SaleReportDetailScreen> self(this);
    const QString paper = co_await WindowsRawPrinterService::getA4PaperSize();
    if (!self)
        co_return;
    // "a5" selects the small sheet and any other value falls back to A4.
    const SaleReportDocument document(m_sale, language(), paper == QLatin1String("a5") ? SaleReportSheet::a5 : SaleReportSheet::a4);
    std::shared_ptr<DocumentPrinter> service = documentPrinter();
    if (!service)
        service = DocumentPrinter::system();
    // Checked before printing, so that a preferred printer that is no longer installed is reported
    // by name instead of as a general printing error.
    if (!service->printerNames().contains(printerName)) {
        snackBar(this, QStringLiteral("Imprimante introuvable: ") + printerName);
        co_return;
    }
    // print() returns a text on failure and nothing on success. The text goes to the log, while
    // the user sees the general message.
    if (const std::optional<QString> error = service->print(printerName, document, Texts::sale() + m_sale.reference)) {
        qCWarning(appLog).noquote() << "[REPORT-A4] " + *error;
        snackBar(this, reportPrintErrorText());
    }
}

// Gathers the ticket settings, turns the sale into bytes and sends them to the spooler.
QCoro::Task<> SaleReportDetailScreen::printTicket(QString printerName)
{
    QPointer<SaleReportDetailScreen> self(this);
    SaleReportTicketSettings settings;
    settings.codeTable = co_await WindowsRawPrinterService::getPreferredCodeTable();
    settings.bottomFeedLines = co_await BluetoothPrinterService::getPreferredTicketBottomFeedLines(1);
    // One test after two waits is enough, since up to here only the local settings are written.
    if (!self)
        co_return;
    // Needs the code table name read above, which it turns into the number the ticket uses.
    settings.codeTableNumber = CapabilityProfile::loadForReceipts().requireCodeTableNumber(settings.codeTable);
    settings.french = AppLocalizations::of().isFrench();
    // With nobody signed in, the three merchant fields keep their defaults; a field missing from
    // the record becomes an empty text.
    if (signedInRecord()) {
        settings.merchantName = signedInRecord()->beneficiaryName.value_or(QString());
        settings.address = signedInRecord()->address.value_or(QString());
        settings.telephone = signedInRecord()->telephone.value_or(QString());
    }
    // Built before the last wait, so that nothing after it reads m_sale from a page that may have
    // closed.
    QByteArray bytes = saleReportTicketBytes(m_sale, settings);
    const WindowsRawPrinterService spooler;
    const PrinterSendResult result = co_await spooler.printEscPos(std::move(bytes), printerName);
    if (result.ok)
        co_return;
    // The log line uses just the printer name and the result, both held by the coroutine, so it is
    // written even when the page is gone.
    qCWarning(appLog).noquote() << QStringLiteral("[REPORT-TICKET] the spooler refused the ticket for %1, code %2")
                                       .arg(printerName)
                                       .arg(result.code);
    if (self)
        snackBar(this, reportPrintErrorText());
}
