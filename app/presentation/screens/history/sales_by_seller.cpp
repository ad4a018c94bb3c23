/*
 * Builds a two-page view, sellers to pick from and the picked seller's sales report, and keeps
 * both in step with the object's state. User actions run coroutines that change the selected
 * seller, the period or the dates, and those that need new figures go through _fetchSalesReport.
 * The widgets are then redrawn from the fields by present(), so a change to a field shows only
 * once present() has run. Both loads share _isLoading, and _selectedSeller decides which page's
 * loader it means. The builders must run before retranslate() or present(), which use the widgets
 * without null checks.
 */
#include "app/presentation/screens/history/sales_by_seller.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/report_requests.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/pull_to_refresh.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/history/history_texts.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/presentation/screens/history/sale_date_picker.h"
#include "app/presentation/screens/history/sale_list_model.h"
#include "app/presentation/screens/history/history_period.h"
#include "app/presentation/screens/history/sale_row_delegate.h"
#include "app/presentation/screens/history/seller_row_delegate.h"
#include "app/presentation/screens/sale_details/sale_report_detail_route.h"
#include "app/utils/now_source.h"
#include "app/utils/unawaited.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Keeps the day and drops the time, so two loads of the same seller with the same days make equal
// requests whatever the hour in _dateFin.
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

// Everything scales with the box except the 2 px corners and the pen's floor of 1.5: a 22 px box
// gets a pen of about 1.57, a 72 px one about 5.1. Dividing the paper's height by 4.5 puts the
// three lines at about 22, 44 and 67 percent of it, which leaves the bottom third blank.
void drawReceipt(QPainter& painter, const QRectF& box, const QColor& color)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, std::max(1.5, box.width() / 14)));
    const QRectF paper = box.adjusted(box.width() * 0.22, box.height() * 0.12, -box.width() * 0.22, -box.height() * 0.12);
    painter.drawRoundedRect(paper, 2, 2);
    for (int i = 1; i <= 3; ++i) {
        const qreal y = paper.top() + i * paper.height() / 4.5;
        painter.drawLine(QPointF(paper.left() + paper.width() * 0.2, y), QPointF(paper.right() - paper.width() * 0.2, y));
    }
}

// The colour is captured by value, so the painting function does not depend on the caller's
// reference. The label has no parent until the caller adds it to a layout.
QLabel* receiptIcon(const QString& name, int side, const QColor& color)
{
    auto* icon = new QLabel;
    icon->setObjectName(name);
    icon->setPixmap(iconFromPainter(side, [color](QPainter& painter, const QRectF& box) { drawReceipt(painter, box, color); })
                        .pixmap(side, side));
    return icon;
}

// Shared by the seller and the sales lists. Uniform item sizes let the view measure one row and
// reuse the result, so a delegate used here must give all rows the same height. Mouse tracking
// makes the hover state reach the delegates without a pressed button. Clicks are still reported
// with selection switched off.
QListView* plainList(const QString& name)
{
    auto* list = new QListView;
    list->setObjectName(name);
    list->setUniformItemSizes(true);
    list->setMouseTracking(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFrameShape(QFrame::NoFrame);
    list->viewport()->setAutoFillBackground(false);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    return list;
}

QWidget* card(const QString& name)
{
    auto* box = new QWidget;
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    // The #name selector keeps the border on this widget; a rule without a selector would also
    // apply to the labels and buttons inside the card. The name therefore has to be usable as a
    // style sheet id.
    box->setStyleSheet(QStringLiteral("#%1 { border: 1px solid rgba(127,127,127,70); border-radius: 12px; }").arg(name));
    return box;
}

// Makes a new page on each call, because a widget has one parent and both the selection stack and
// the report stack need a loader.
QWidget* loaderPage()
{
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    box->addWidget(loader(), 0, Qt::AlignCenter);
    return page;
}

} // namespace

SalesBySeller::SalesBySeller(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("salesBySeller"));
    const QDateTime now = currentLocalDateTime();
    // Start of today up to now matches the initial _filter, today, so the first report needs no
    // call to _applyFilter.
    _dateDebut = startOfDay(now);
    _dateFin = now;
    m_modes = new QStackedWidget;
    // Page order matters: present() shows index 0 without a selected seller and index 1 with one.
    m_modes->addWidget(buildSellerSelection());
    m_modes->addWidget(buildReport());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 0);
    column->addWidget(m_modes);
    // Set before retranslate(), which calls present(): with the flag down and no sellers yet, that
    // call would select the "no seller" page instead of the loader.
    _isLoading = true; // the sellers load below
    retranslate();
    unawaited(_getCaissiers());
}

QWidget* SalesBySeller::buildSellerSelection()
{
    auto* header = card(QStringLiteral("sellerSelectionHeader"));
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 16, 16, 16);
    auto* people = new QLabel;
    people->setPixmap(iconFromPainter(48, [](QPainter& painter, const QRectF& box) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(appColor.red(), appColor.green(), appColor.blue(), 40));
        painter.drawEllipse(box);
        painter.setBrush(appColor);
        const qreal s = box.width();
        painter.drawEllipse(QRectF(s * 0.28, s * 0.22, s * 0.2, s * 0.2));
        painter.drawEllipse(QRectF(s * 0.52, s * 0.22, s * 0.2, s * 0.2));
        // Qt counts pie angles in sixteenths of a degree, so 180 * 16 is a half turn from three
        // o'clock and draws only the upper half of the ellipse, the shoulders.
        painter.drawPie(QRectF(s * 0.18, s * 0.46, s * 0.38, s * 0.36), 0, 180 * 16);
        painter.drawPie(QRectF(s * 0.44, s * 0.46, s * 0.38, s * 0.36), 0, 180 * 16);
    }).pixmap(48, 48));
    m_selectionTitle = styledLabel(QStringLiteral("sellerSelectionTitle"), 20, QFont::Bold);
    m_selectionHint = styledLabel(QStringLiteral("sellerSelectionHint"), 14, QFont::Normal);
    m_selectionHint->setWordWrap(true);
    m_selectionHint->setAlignment(Qt::AlignCenter);
    headerColumn->addWidget(people, 0, Qt::AlignHCenter);
    headerColumn->addWidget(m_selectionTitle, 0, Qt::AlignHCenter);
    headerColumn->addWidget(m_selectionHint);

    m_noSeller = styledLabel(QStringLiteral("noSellerText"), 15, QFont::Normal);
    m_noSeller->setAlignment(Qt::AlignCenter);
    m_sellerList = plainList(QStringLiteral("sellerList"));
    // The view takes ownership of neither its model nor its delegate, so each gets a parent here
    // that deletes it. _getCaissiers casts this model back to SellerListModel, so the type set
    // here and that cast must change together.
    m_sellerList->setModel(new SellerListModel(&SellerRowDelegate::text, this));
    m_sellerList->setItemDelegate(new SellerRowDelegate(m_sellerList));
    connect(m_sellerList, &QListView::clicked, this, [this](const QModelIndex& index) { unawaited(selectSeller(index.row())); });

    auto* choice = new QWidget;
    auto* choiceColumn = new QVBoxLayout(choice);
    choiceColumn->setContentsMargins(0, 0, 0, 0);
    choiceColumn->setSpacing(12);
    choiceColumn->addWidget(header);
    auto* sellers = new QStackedWidget;
    // present() finds this stack by its object name and uses the result unchecked, so renaming it
    // here alone would crash there. Index 0 is the text for no sellers, index 1 the list.
    sellers->setObjectName(QStringLiteral("sellerChoice"));
    sellers->addWidget(m_noSeller);
    sellers->addWidget(m_sellerList);
    choiceColumn->addWidget(sellers, 1);

    m_selectionBody = new QStackedWidget;
    m_selectionBody->setObjectName(QStringLiteral("sellerSelection"));
    // The loader has to be index 0 and the choice index 1, as present() selects them by number.
    m_selectionBody->addWidget(loaderPage());
    m_selectionBody->addWidget(choice);
    return m_selectionBody;
}

QWidget* SalesBySeller::buildReport()
{
    auto* sellerCard = card(QStringLiteral("selectedSellerCard"));
    auto* cardRow = new QHBoxLayout(sellerCard);
    cardRow->setContentsMargins(14, 10, 10, 10);
    auto* person = new QLabel;
    person->setPixmap(iconFromPainter(32, [](QPainter& painter, const QRectF& box) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(appColor);
        const qreal s = box.width();
        painter.drawEllipse(QRectF(s * 0.33, s * 0.1, s * 0.34, s * 0.34));
        // The rectangle runs past the bottom of the icon, to 1.3 of its side, but only the upper
        // half of the ellipse is drawn, which ends at 0.5 + 0.4 = 0.9.
        painter.drawPie(QRectF(s * 0.15, s * 0.5, s * 0.7, s * 0.8), 0, 180 * 16);
    }).pixmap(32, 32));
    m_sellerName = styledLabel(QStringLiteral("selectedSellerName"), 16, QFont::Bold);
    m_sellerHint = styledLabel(QStringLiteral("selectedSellerHint"), 13, QFont::Normal);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(m_sellerName);
    names->addWidget(m_sellerHint);
    m_change = new QPushButton;
    m_change->setObjectName(QStringLiteral("changeSellerButton"));
    m_change->setFlat(true);
    m_change->setCursor(Qt::PointingHandCursor);
    m_change->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; padding: 6px 10px; border: none; }").arg(appColor.name()));
    m_change->setIcon(iconFromPainter(18, [](QPainter& painter, const QRectF& box) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(appColor, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const qreal s = box.width();
        painter.drawLine(QPointF(s * 0.15, s * 0.35), QPointF(s * 0.85, s * 0.35));
        painter.drawPolyline(QPolygonF({QPointF(s * 0.65, s * 0.15), QPointF(s * 0.85, s * 0.35), QPointF(s * 0.65, s * 0.55)}));
        painter.drawLine(QPointF(s * 0.85, s * 0.7), QPointF(s * 0.15, s * 0.7));
        painter.drawPolyline(QPolygonF({QPointF(s * 0.35, s * 0.5), QPointF(s * 0.15, s * 0.7), QPointF(s * 0.35, s * 0.9)}));
    }));
    connect(m_change, &QPushButton::clicked, this, &SalesBySeller::changeSeller);
    cardRow->addWidget(person);
    cardRow->addLayout(names, 1);
    cardRow->addWidget(m_change);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // Chips are created in the order of kHistoryPeriods, and retranslate() and present() pair
    // m_chips[i] with kHistoryPeriods[i]. Adding a chip outside this loop would shift labels and
    // checks. Each handler captures its own copy of the period.
    for (SaleFilter filter : kHistoryPeriods) {
        QPushButton* chip = historyChip(QStringLiteral("sellerChip_") + QLatin1String(periodName(filter)));
        // A tap on the selected chip reloads too.
        connect(chip, &QPushButton::clicked, this, [this, filter] { unawaited(_applyFilter(filter)); });
        chips->addWidget(chip);
        m_chips.push_back(chip);
    }
    chips->addStretch(1);

    const HistoryDateFields dateFields = historyDateFields(QStringLiteral("seller"));
    m_customDates = dateFields.row;
    m_startDate = dateFields.start;
    m_endDate = dateFields.end;
    // The flag tells _pickDate which end of the period to replace: true for the start, false for
    // the end.
    connect(m_startDate, &QPushButton::clicked, this, [this] { unawaited(_pickDate(true)); });
    connect(m_endDate, &QPushButton::clicked, this, [this] { unawaited(_pickDate(false)); });

    m_summary = card(QStringLiteral("sellerSummary"));
    auto* summary = new QHBoxLayout(m_summary);
    summary->setContentsMargins(14, 10, 14, 10);
    m_count = styledLabel(QStringLiteral("sellerSalesCount"), 14, QFont::Bold);
    m_total = styledLabel(QStringLiteral("sellerSalesTotal"), 14, QFont::Bold, appColor);
    summary->addWidget(receiptIcon(QStringLiteral("sellerSummaryIcon"), 22, appColor));
    summary->addWidget(m_count, 1);
    summary->addWidget(m_total);

    m_salesModel = new SaleListModel(this);
    m_salesModel->setPlainAmounts(true);
    m_salesList = plainList(QStringLiteral("sellerSalesList"));
    m_salesList->setModel(m_salesModel);
    auto* delegate = new SaleRowDelegate(m_salesList);
    delegate->setBoldAmount(true);
    m_salesList->setItemDelegate(delegate);
    // Opening a sale hangs on the delegate's own signal, not on the list's clicked signal as in
    // the seller list.
    connect(delegate, &SaleRowDelegate::openClicked, this, [this](const QModelIndex& index) { unawaited(openSale(index.row())); });

    auto* emptyPage = new QWidget;
    emptyPage->setObjectName(QStringLiteral("sellerSalesEmptyPage"));
    auto* emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->addStretch(1);
    QColor grey(127, 127, 127);
    // The alpha is set apart from the grey because drawReceipt takes a finished colour; at 0.5 the
    // icon stays fainter than the coloured one in the summary.
    grey.setAlphaF(0.5f);
    emptyColumn->addWidget(receiptIcon(QStringLiteral("sellerSalesEmptyIcon"), 72, grey), 0, Qt::AlignHCenter);
    m_empty = styledLabel(QStringLiteral("sellerSalesEmpty"), 16, QFont::Normal);
    emptyColumn->addWidget(m_empty, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(2);
    QWidget* loading = loaderPage();
    m_body = new QStackedWidget;
    m_body->setObjectName(QStringLiteral("sellerSalesBody"));
    // present() relies on this order: 0 the loader, 1 the sales, 2 the empty page, which also
    // carries the load error text.
    m_body->addWidget(loading);
    m_body->addWidget(m_salesList);
    m_body->addWidget(emptyPage);

    auto* report = new QWidget;
    report->setObjectName(QStringLiteral("sellerReport"));
    auto* column = new QVBoxLayout(report);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(sellerCard);
    column->addLayout(chips);
    column->addWidget(m_customDates);
    column->addWidget(m_summary);
    column->addWidget(m_body, 1);
    // All three pages of the body are registered besides the report itself, so the pull is not
    // tied to the page showing at the time.
    new PullToRefresh({report, m_salesList, loading, emptyPage}, [this] { unawaited(_fetchSalesReport()); }, this);
    return report;
}

// Sets only the texts that depend on nothing but the language. Those that mix in dates, counts or
// amounts are left to present(), called last so that they are rebuilt in the new language too.
void SalesBySeller::retranslate()
{
    m_selectionTitle->setText(Texts::reportsBySeller());
    m_selectionHint->setText(Texts::selectACashierToViewTheir());
    m_noSeller->setText(Texts::noSellerAvailable());
    m_sellerHint->setText(Texts::salesReportBySeller());
    m_change->setText(Texts::change());
    for (size_t i = 0; i < m_chips.size(); ++i) {
        m_chips[i]->setText(periodLabel(kHistoryPeriods[i]));
    }
    present();
}

void SalesBySeller::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Gives the model the sales already loaded, so its rows are renewed after a language
        // change without a new request.
        m_salesModel->setSales(_sales);
    }
    QWidget::changeEvent(event);
}

// Adds up resolvedSaleDisplayTotal() of each loaded sale and starts from 0, so an empty list gives
// 0. Sales of 12.5 and 7.25 give 19.75. The sum is computed anew on each call, so it cannot lag
// behind _sales.
double SalesBySeller::total() const
{
    double sum = 0;
    for (const SaleHistoryModel& sale : _sales)
        sum += resolvedSaleDisplayTotal(sale);
    return sum;
}

// Derives what is shown from the fields and changes none of them, so it can be called at any time
// after construction, and repeated calls do no harm.
void SalesBySeller::present()
{
    m_modes->setCurrentIndex(_selectedSeller ? 1 : 0);
    // The loader shows here only while no seller is selected; with one selected, _isLoading
    // belongs to the report and the body below shows it.
    m_selectionBody->setCurrentIndex(_isLoading && !_selectedSeller ? 0 : 1);
    auto* choice = m_selectionBody->findChild<QStackedWidget*>(QStringLiteral("sellerChoice"));
    choice->setCurrentIndex(_sellers.empty() ? 0 : 1);
    if (_selectedSeller)
        m_sellerName->setText(SellerRowDelegate::title(*_selectedSeller));
    for (size_t i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(kHistoryPeriods[i] == _filter);
    m_customDates->setVisible(_filter == SaleFilter::custom);
    m_startDate->setText(Texts::startDate() + QStringLiteral(": ")
                         + historyShortDate(_dateDebut));
    m_endDate->setText(Texts::endDate() + QStringLiteral(": ")
                       + historyShortDate(_dateFin));
    // Count and total are refreshed even while the summary is hidden, so it already holds the
    // right figures when it appears.
    m_count->setText(QString::number(_sales.size()) + QLatin1Char(' ') + Texts::sales());
    m_total->setText(Texts::total2() + saleAmountText(total()));
    m_empty->setText(m_loadFailed ? HistoryTexts::loadError()
                                   : Texts::noSalesFound());
    m_summary->setVisible(!_isLoading && !_sales.empty());
    // Loading wins over content: during a reload the loader covers the old sales, though they stay
    // in _sales. With loading over, 0 sales give page 2 and 3 sales give page 1.
    m_body->setCurrentIndex(_isLoading ? 0 : (_sales.empty() ? 2 : 1));
}

// Runs up to the request at once, then resumes when the answer arrives. The widget may have been
// deleted by then, so self is checked before any member is touched.
QCoro::Task<> SalesBySeller::_getCaissiers()
{
    QPointer<SalesBySeller> self(this);
    _isLoading = true;
    present();
    const std::optional<std::vector<CaissierModel>> sellers = co_await ReportRequests::getAllCaissiers();
    if (!self)
        co_return;
    // Without an answer the sellers stay as they were; on the first load that means an empty list
    // and the "no seller" text.
    if (sellers) {
        _sellers = *sellers;
        static_cast<SellerListModel*>(m_sellerList->model())->setRecords(_sellers);
    }
    _isLoading = false;
    present();
    emit loadFinished();
}

QCoro::Task<> SalesBySeller::selectSeller(int row)
{
    // The row comes from a view index, which is -1 when invalid, and it is checked against the
    // current sellers before it is used.
    if (row < 0 || row >= int(_sellers.size()))
        co_return;
    // A copy is kept, so the selection does not point into _sellers and survives a replacement of
    // that list.
    _selectedSeller = _sellers[size_t(row)];
    present();
    co_await _fetchSalesReport();
}

void SalesBySeller::changeSeller()
{
    ++m_generation; // a reply still on its way belongs to the seller left
    _selectedSeller.reset();
    _sales.clear();
    m_salesModel->setSales(_sales);
    // With the shown request forgotten, a failed load after picking the same seller again counts
    // as having nothing to keep, and the error page appears.
    m_shownFor.reset();
    m_loadFailed = false;
    // The dropped reply returns before it clears the flag, so it has to be cleared here; otherwise
    // the seller page would stay on its loader.
    _isLoading = false;
    present();
}

// The clock is read again on each call, so tapping a chip recomputes its period from the present
// moment. The current dates are passed along as well, and both fields are then overwritten with
// what periodDates returns.
QCoro::Task<> SalesBySeller::_applyFilter(SaleFilter filter)
{
    _filter = filter;
    const PeriodDates dates = periodDates(filter, currentLocalDateTime(), {_dateDebut, _dateFin});
    _dateDebut = dates.start;
    _dateFin = dates.end;
    co_await _fetchSalesReport();
}

QCoro::Task<> SalesBySeller::_pickDate(bool isStart)
{
    QPointer<SalesBySeller> self(this);
    // The picker opens on the date being replaced and is given today as its last day.
    const QDate initial = (isStart ? _dateDebut : _dateFin).date();
    const std::optional<QDate> picked =
        co_await SaleDatePicker::pick(this, initial, QDate(2020, 1, 1), currentLocalDateTime().date());
    // The picker stays open for as long as the user likes, so the widget may be gone when it
    // returns. Without a picked date the period and the list stay untouched and nothing is loaded.
    if (!self || !picked)
        co_return;
    (isStart ? _dateDebut : _dateFin) = QDateTime(*picked, QTime(0, 0));
    co_await _fetchSalesReport();
}

// Loads the sales for the selected seller and the current dates; chips, date buttons, pulling down
// and picking a seller all end here. Returns at once when no seller is selected, without emitting
// loadFinished.
QCoro::Task<> SalesBySeller::_fetchSalesReport()
{
    if (!_selectedSeller)
        co_return;
    QPointer<SalesBySeller> self(this);
    // If a load holding number 5 is waiting when another takes 6, the answer to 5 finds 5 != 6
    // below and returns. It leaves _isLoading up, since load 6 is still running.
    const quint64 generation = ++m_generation;
    _isLoading = true;
    present();
    // The request is fixed before the wait, because the seller and the dates may change during it.
    // The result is later recorded under what was asked, not under what the fields hold by then.
    // The braces fill the members in declaration order: seller, start, end.
    const ReportRequest asked{_selectedSeller->beneficiaryUserAccountId, _dateDebut.toString(kDayFormat),
                              _dateFin.toString(kDayFormat)};
    const std::optional<std::vector<SaleHistoryModel>> report =
        co_await ReportRequests::getSalesReportBySeller(asked.start, asked.end, asked.sellerId);
    // self must be tested first, as m_generation is a member of the object that may be gone.
    if (!self || generation != m_generation)
        co_return;
    if (!report) {
        snackBar(this, HistoryTexts::loadError());
        // An empty m_shownFor is unequal to any request, so a failed first load takes this branch
        // too. When the same request fails again, the sales stay and only the snack bar reports
        // it.
        if (m_shownFor != asked) {
            // Another period's figures must not stand under this one's chip.
            _sales.clear();
            m_salesModel->setSales(_sales);
            m_shownFor.reset();
            m_loadFailed = true;
        }
    } else {
        // The sales, the model and m_shownFor are updated together with no wait between them, so
        // the list and the request it answers cannot drift apart. An empty report is still an
        // answer: it clears m_loadFailed and shows the "no sales" text.
        _sales = *report;
        m_salesModel->setSales(_sales);
        m_shownFor = asked;
        m_loadFailed = false;
    }
    _isLoading = false;
    present();
    emit loadFinished();
}

// Rows map one to one to _sales, because the model is always given that same vector. Outside a
// Navigator the click does nothing.
QCoro::Task<> SalesBySeller::openSale(int row)
{
    if (row < 0 || row >= int(_sales.size()))
        co_return;
    if (Navigator* navigator = Navigator::of(this))
        co_await navigator->push(SaleReportDetailRoute::create(_sales[size_t(row)]));
}
