/*
 * Builds the bottom sheet for one sale in two passes. The constructor fills in the rows the card
 * already knows, the buttons and an empty m_details layout; rebuildDetails() then fills that
 * layout, first with a loader and later with what _load() read. open() puts the two together: it
 * creates the sheet, starts _load() without waiting for it and shows the sheet, so the read runs
 * while the cashier already sees the sale. _loading and _details are the state they share, and
 * both must be set before rebuildDetails() is called. Button presses end in the callbacks of
 * m_actions, which may be empty and are tested before use.
 */
#include "app/presentation/screens/cashier/cashier_sale_detail_sheet.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/sale_requests.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/screens/cashier/cashier_sale_delegate.h"
#include "app/presentation/screens/cashier/cashier_sale_texts.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/utils/unawaited.h"
#include "app/utils/locale_format.h"
#include "app/utils/num_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace CashierSaleTexts;

namespace {

const QColor kCancelRed = QColor::fromRgba(0xFFD32F2F);

// A grey label in a 110-wide column, then the value.
QWidget* row(const QString& label, const QString& value, const QString& name)
{
    // Made without a parent: the layout the row is added to gives it one, and clear() later
    // deletes it through its layout item.
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 2, 0, 2);
    // Mid grey reads on both themes.
    const QColor grey(128, 128, 128);
    // The value label carries the given object name and its caption the same name plus "Label", so
    // the two can be looked up apart.
    QLabel* caption = styledLabel(name + QStringLiteral("Label"), 13, QFont::Normal, grey, label);
    caption->setFixedWidth(110);
    caption->setWordWrap(true);
    layout->addWidget(caption);
    QLabel* text = styledLabel(name, 14, QFont::Medium, std::nullopt, value);
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    return line;
}

// Empties a layout so that it can be filled again. takeAt(0) returns null once nothing is left,
// which ends the loop; a nested layout is emptied first by the recursion, then deleted as the item
// it is.
void clear(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // A widget is not owned by its layout item, so deleting the item alone would leave it on
        // the sheet. deleteLater() waits for the event loop, in case the widget is still handling
        // an event.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        else if (QLayout* inner = item->layout())
            clear(inner);
        delete item;
    }
}

} // namespace

// The base class is initialised first, so the title reads the reference from the sale parameter
// before it is moved into m_sale. The body must use m_sale from then on, as the parameter has been
// emptied.
CashierSaleDetailSheet::CashierSaleDetailSheet(CashierSaleItem sale, Actions actions, QWidget* parent)
    : TitledSheet(QStringLiteral("cashierSaleSheet"), sale.saleReference.value_or(Texts::saleDetails2()), parent)
    , m_sale(std::move(sale))
    , m_actions(std::move(actions))
{
    QFont bold = titleLabel()->font();
    bold.setBold(true);
    titleLabel()->setFont(bold);
    QVBoxLayout* column = content();
    column->addWidget(row(Texts::seller(), m_sale.sellerName.value_or(QStringLiteral("-")), QStringLiteral("cashierSheetSeller")));
    column->addWidget(row(Texts::dateAlone(), _date(m_sale.date), QStringLiteral("cashierSheetDate")));
    column->addWidget(row(Texts::total(), NumFormat::money(m_sale.totalAmount.toDouble()),
                          QStringLiteral("cashierSheetTotal")));
    column->addWidget(row(Texts::status(), m_sale.isCashedIn ? Texts::cashedIn() : Texts::pending(),
                          QStringLiteral("cashierSheetStatus")));
    // The cashier and the cash-in date get a row only when the sale is cashed in and the value is
    // there; otherwise the row is left out and no "-" is shown.
    if (m_sale.isCashedIn && m_sale.cashierName)
        column->addWidget(row(Texts::cashier(), *m_sale.cashierName, QStringLiteral("cashierSheetCashier")));
    if (m_sale.isCashedIn && m_sale.cashedInDate)
        column->addWidget(row(Texts::cashedInOn(), _date(m_sale.cashedInDate), QStringLiteral("cashierSheetCashedInDate")));
    // A layout of its own, placed between the fixed rows and the buttons, lets rebuildDetails()
    // replace the loaded part without touching what stands around it.
    m_details = new QVBoxLayout;
    column->addLayout(m_details);
    if (!m_sale.isCashedIn) {
        QLabel* note = styledLabel(QStringLiteral("cashierSheetNote"), 12, QFont::Normal, std::nullopt,
                                   Texts::theReceiptWillPrintByItself());
        note->setWordWrap(true);
        column->addWidget(note);
    }

    QPointer<CashierSaleDetailSheet> self(this);
    auto* buttons = new QHBoxLayout;
    const QColor accent = m_sale.isCashedIn ? CashierSaleDelegate::kCashedIn : CashierSaleDelegate::kPending;
    if (!m_sale.isCashedIn) {
        connect(actionButton(Texts::cashIn(), QStringLiteral("cashierSheetCashIn"), accent), &QPushButton::clicked, this, [this] {
            // The details and the callback are copied before close(), so nothing after it reads a
            // member of the sheet. The details are still empty when the press comes before the
            // load has ended; the desk then reads the sale itself.
            const std::optional<SaleHistoryModel> details = _details;
            const auto action = m_actions.onCashIn;
            close();
            if (action)
                action(details);
        });
    } else {
        connect(actionButton(Texts::reprint(), QStringLiteral("cashierSheetPrint"), accent), &QPushButton::clicked, this, [this] {
            if (m_actions.onPrint)
                m_actions.onPrint();
        });
    }
    connect(actionButton(Texts::share(), QStringLiteral("cashierSheetShare"), appColor), &QPushButton::clicked, this, [this] {
        if (m_actions.onShare)
            m_actions.onShare();
    });
    // The button was created in the branch above as a child of the sheet, so findChild() reaches
    // it by object name before any layout holds it. This choice must follow the same isCashedIn
    // test, or the lookup returns null.
    buttons->addWidget(findChild<QPushButton*>(m_sale.isCashedIn ? QStringLiteral("cashierSheetPrint") : QStringLiteral("cashierSheetCashIn")));
    buttons->addWidget(findChild<QPushButton*>(QStringLiteral("cashierSheetShare")));
    column->addLayout(buttons);
    if (!m_sale.isCashedIn) {
        auto* second = new QHBoxLayout;
        m_edit = actionButton(Texts::edit(), QStringLiteral("cashierSheetEdit"), appColor);
        // Editing waits for the load: rebuildDetails() enables the button once _loading is false.
        m_edit->setEnabled(false);
        connect(m_edit, &QPushButton::clicked, this, [this] {
            const std::optional<SaleHistoryModel> details = _details;
            const auto action = m_actions.onEdit;
            close();
            if (action)
                action(details);
        });
        QPushButton* cancel = actionButton(Texts::cancelTheSale(), QStringLiteral("cashierSheetCancel"), kCancelRed);
        connect(cancel, &QPushButton::clicked, this, [this] {
            // Copied before close() for the same reason as at cash-in. Cancelling needs no
            // details, so this button works while the sale is still loading.
            const auto action = m_actions.onCancel;
            close();
            if (action)
                action();
        });
        second->addWidget(m_edit);
        second->addWidget(cancel);
        column->addLayout(second);
    }
    column->addStretch(1);
    // _loading starts as true, so this first call shows the loader.
    rebuildDetails();
}

// The button is parented to the sheet at once, which the findChild() calls of the constructor rely
// on. The caller still has to add it to a layout.
QPushButton* CashierSaleDetailSheet::actionButton(const QString& text, const QString& name, const QColor& color)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(42);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                                         " font-weight: 600; padding: 0 16px; }"
                                         "QPushButton:disabled { background: rgba(128, 128, 128, 90); }")
                              .arg(color.name()));
    return button;
}

void CashierSaleDetailSheet::rebuildDetails()
{
    clear(m_details);
    // m_edit is null for a cashed-in sale, which has no edit button. After a load that found
    // nothing the button is enabled all the same, and the desk tries the read again.
    if (m_edit)
        m_edit->setEnabled(!_loading);
    if (_loading) {
        m_details->addWidget(new WaveLoader(appColor, 24), 0, Qt::AlignLeft);
        return;
    }
    // Before the cash-in the label does not depend on the details; for a cashed-in sale whose load
    // gave nothing it reads "-".
    m_details->addWidget(row(Texts::paymentMethod(), _paymentMethodLabel(m_sale.isCashedIn, _details),
                             QStringLiteral("cashierSheetMethod")));
    if (!_details)
        return;
    if (_details->customer)
        m_details->addWidget(row(Texts::customer(), customerName(*_details->customer), QStringLiteral("cashierSheetCustomer")));
    if (_details->salesProducts.empty())
        return;
    m_details->addWidget(styledLabel(QStringLiteral("cashierSheetProducts"), 15, QFont::Bold, std::nullopt, Texts::products()));
    for (const SoldProductModel& line : _details->salesProducts) {
        // The amount is worked out from the line's own quantity and price: 3 at 1500 gives 4500.
        // The 'g' format drops trailing zeros, so a quantity of 2 reads "x2" and 2.5 reads "x2.5".
        const double quantity = saleAsDouble(line.quantity);
        auto* product = new QWidget;
        auto* layout = new QHBoxLayout(product);
        layout->setContentsMargins(0, 2, 0, 2);
        QLabel* name = styledLabel(QStringLiteral("cashierSheetLineName"), 13, QFont::Normal, std::nullopt,
                                   line.productName + QStringLiteral(" x") + QString::number(quantity, 'g', 15));
        name->setWordWrap(true);
        layout->addWidget(name, 1);
        layout->addWidget(styledLabel(QStringLiteral("cashierSheetLineAmount"), 13, QFont::DemiBold, std::nullopt,
                                      NumFormat::money(quantity * saleAsDouble(line.sellingprice))));
        m_details->addWidget(product);
    }
}

QCoro::Task<> CashierSaleDetailSheet::_load()
{
    QPointer<CashierSaleDetailSheet> self(this);
    std::optional<SaleHistoryModel> details = co_await SaleRequests::getSaleById(m_sale.saleId);
    // The sheet may have been closed and deleted during the read; the members may be touched only
    // after this test.
    if (!self)
        co_return;
    _details = std::move(details);
    _loading = false;
    rebuildDetails();
}

QCoro::Task<> CashierSaleDetailSheet::open(QWidget* context, CashierSaleItem sale, Actions actions)
{
    // Tested before the sheet is created: without a navigator nothing would show it or take it
    // over.
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return;
    auto* sheet = new CashierSaleDetailSheet(std::move(sale), std::move(actions));
    // Not awaited, so that showModal() below runs without waiting for the backend. The sheet
    // appears with its loader, and _load() fills it in when the answer comes.
    unawaited(sheet->_load());
    // Tall enough for the lines that arrive once the sale is loaded.
    ModalOptions options;
    options.sheetHeight = 0.85;
    co_await navigator->showModal(sheet, RouteKind::bottomSheet, options);
}
