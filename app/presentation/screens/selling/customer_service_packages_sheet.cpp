/*
 * Lists a customer's prepaid service packages and takes one use of a service when its painted
 * button is clicked. The constructor builds three pages (loader, message, list) and starts load(),
 * which fills the model; refreshBody() then picks the page. The buttons are not widgets: the row
 * delegate paints them and the sheet's event filter tests clicks against the same rectangle. A
 * click goes through consume() to consumeService(), which sends the write and, once it is done,
 * loads the list again. m_loading and m_consuming guard that path, and both coroutines check after
 * each wait that the sheet still exists.
 */
#include "app/utils/date_helpers.h"
#include "app/presentation/screens/selling/customer_service_packages_sheet.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/data/writes/service_package_use_write.h"
#include "app/data/writes/write_notices.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/sheet_header.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/utils/clock.h"
#include "app/utils/unawaited.h"
#include "app/presentation/components/tile_painting.h"

#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

const QColor kBrand(0xDC, 0x5D, 0x2A);
constexpr int kTitleHeight = 52;
// Added above the title of each package but the first, to hold the line that separates it from the
// package before.
constexpr int kDividerHeight = 24;
constexpr int kServiceHeight = 40;
constexpr int kButtonWidth = 104;

QString consumeText()
{
    return Texts::use();
}

// Painting and click testing both come here, and both must pass the row already inset by 4 on each
// side. For a list row at 0,0 of 400 by 40, the inset row ends at x 395 (QRect::right() is left +
// width - 1), so the button starts at 395 - 104 - 4 = 287 and is 104 by 30, 5 below the row's top.
QRect buttonRectIn(const QRect& row)
{
    return QRect(row.right() - kButtonWidth - 4, row.top() + 5, kButtonWidth, row.height() - 10);
}

// Reads the sheet's state at each paint and keeps none of its own, so a viewport update is enough
// to show a button turned on or off.
class ServicePackageRowDelegate final : public QStyledItemDelegate {
public:
    ServicePackageRowDelegate(const CustomerServicePackagesSheet& sheet, QObject* parent)
        : QStyledItemDelegate(parent), m_sheet(sheet)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto& row = m_sheet.model().rowAt(index.row());
        if (row.service >= 0)
            return QSize(TilePainting::rowWidth(option), kServiceHeight);
        // 52 for the first package's title and 52 + 24 = 76 for the later ones; paint() must use
        // up the same extra height.
        return QSize(TilePainting::rowWidth(option), kTitleHeight + (row.package > 0 ? kDividerHeight : 0));
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const CustomerServicePackagesModel& model = m_sheet.model();
        const auto& row = model.rowAt(index.row());
        const CustomerServicePackageModel& package = model.packageAt(index.row());
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QColor text = option.palette.color(QPalette::Text);
        // consumeButtonRect() repeats this inset; changing one alone would move the clickable area
        // off the painted button.
        QRect area = option.rect.adjusted(4, 0, -4, 0);
        if (row.service < 0) {
            if (row.package > 0) {
                QColor line = text;
                line.setAlpha(40);
                p->setPen(line);
                const int y = area.top() + kDividerHeight / 2;
                p->drawLine(area.left(), y, area.right(), y);
                // With the divider's height taken off the top, the title and sale lines below use
                // the same offsets for every package.
                area.setTop(area.top() + kDividerHeight);
            }
            QFont bold = option.font;
            bold.setPixelSize(15);
            bold.setBold(true);
            p->setFont(bold);
            p->setPen(text);
            p->drawText(QRect(area.left(), area.top() + 4, area.width(), 22), Qt::AlignLeft | Qt::AlignVCenter, package.packageLabel);
            QFont small = option.font;
            small.setPixelSize(12);
            p->setFont(small);
            p->setPen(QColor(128, 128, 128));
            const QString sale = Texts::sale() + package.saleReference + QString::fromUtf8(" — ")
                               + shownDateTime(package.saleDate.toLocalTime());
            p->drawText(QRect(area.left(), area.top() + 26, area.width(), 20), Qt::AlignLeft | Qt::AlignVCenter, sale);
        } else {
            // Safe to dereference: this branch has row.service >= 0, and serviceAt() gives nullptr
            // only for title rows and rows out of range.
            const CustomerServicePackageContentModel& service = *model.serviceAt(index.row());
            QFont font = option.font;
            font.setPixelSize(13);
            p->setFont(font);
            p->setPen(text);
            const QRect button = buttonRectIn(area);
            p->drawText(QRect(area.left(), area.top(), button.left() - area.left() - 8, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        service.serviceName + QString::fromUtf8(" — ") + QString::number(service.remainingConsumptions)
                            + QStringLiteral("/") + QString::number(service.totalConsumptions));
            // The same test that consume() makes, so a button painted grey also takes no use when
            // clicked.
            const bool enabled = m_sheet.canConsume(service);
            p->setPen(Qt::NoPen);
            p->setBrush(enabled ? kBrand : QColor(160, 160, 160, 90));
            p->drawRoundedRect(button, 8, 8);
            QFont label = option.font;
            label.setPixelSize(13);
            label.setWeight(QFont::DemiBold);
            p->setFont(label);
            p->setPen(enabled ? Qt::white : QColor(128, 128, 128));
            p->drawText(button, Qt::AlignCenter, consumeText());
        }
        p->restore();
    }

private:
    const CustomerServicePackagesSheet& m_sheet;
};

// Three leaves grow from one base point, each drawn as two curves bulging 4 to either side. In a
// 24 by 24 box at the origin the middle tip is at (12, 4) and the left one at (12 - 8.4, 4 +
// 3.36), so the outer leaves lean out and end lower.
QIcon spaIcon()
{
    return iconFromPainter(24, [](QPainter& p, const QRectF& b) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kBrand, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF base(b.center().x(), b.bottom() - 3);
        for (const qreal lean : {-0.35, 0.0, 0.35}) {
            QPainterPath leaf;
            leaf.moveTo(base);
            const QPointF tip(b.center().x() + lean * b.width(), b.top() + 4 + std::abs(lean) * b.height() * 0.4);
            leaf.quadTo(QPointF((base.x() + tip.x()) / 2 - 4, (base.y() + tip.y()) / 2), tip);
            leaf.quadTo(QPointF((base.x() + tip.x()) / 2 + 4, (base.y() + tip.y()) / 2), base);
            p.drawPath(leaf);
        }
    });
}

} // namespace

// ---- model ------------------------------------------------------------------------------------

void CustomerServicePackagesModel::setPackages(std::vector<CustomerServicePackageModel> packages)
{
    // The packages and the rows that index into them change together inside the reset, so a view
    // never reads rows of the former list against the new packages.
    beginResetModel();
    m_packages = std::move(packages);
    m_rows.clear();
    // Flattens the packages in their order: two packages with 2 and 0 services give the rows
    // {0,-1}, {0,0}, {0,1}, {1,-1}. A package without services still gets its title row.
    for (size_t p = 0; p < m_packages.size(); ++p) {
        m_rows.push_back({int(p), -1});
        for (size_t s = 0; s < m_packages[p].services.size(); ++s)
            m_rows.push_back({int(p), int(s)});
    }
    endResetModel();
}

// The pointer leads into m_packages and is good only until the next setPackages(); copy what is
// needed before waiting on anything.
const CustomerServicePackageContentModel* CustomerServicePackagesModel::serviceAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()) || m_rows[size_t(row)].service < 0)
        return nullptr;
    const Row& r = m_rows[size_t(row)];
    return &m_packages[size_t(r.package)].services[size_t(r.service)];
}

QVariant CustomerServicePackagesModel::data(const QModelIndex& index, int role) const
{
    // The delegate paints from the packages themselves, so this text serves other readers of the
    // model, such as accessibility tools.
    if (!index.isValid() || index.row() >= int(m_rows.size()) || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    if (const CustomerServicePackageContentModel* service = serviceAt(index.row()))
        return service->serviceName;
    return packageAt(index.row()).packageLabel;
}

// ---- sheet ------------------------------------------------------------------------------------

CustomerServicePackagesSheet::CustomerServicePackagesSheet(const CustomerModel& customer, QWidget* messageContext, QWidget* parent)
    : QWidget(parent), m_customerId(customer.customerid), m_messageContext(messageContext)
{
    // The style sheet below selects the sheet by this name, which keeps the rounded background off
    // its child widgets; the two must change together.
    setObjectName(QStringLiteral("customerServicePackagesSheet"));
    // A QWidget subclass does not paint a style sheet background on its own without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#customerServicePackagesSheet { background: palette(window); border-top-left-radius: 20px; border-top-right-radius: 20px; }"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);
    column->addWidget(sheetHeader(spaIcon(), QStringLiteral("servicePackagesSheetTitle"),
                                  Texts::servicePackages2() + customer.firstname + QStringLiteral(" ") + customer.name,
                                  16, QStringLiteral("servicePackagesSheetClose"), [this] {
                                      if (Navigator* navigator = Navigator::of(this))
                                          navigator->popRoute(this);
                                  }));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 60);"));
    column->addWidget(divider);
    m_body = new QStackedWidget;
    auto* loading = new QWidget;
    (new QVBoxLayout(loading))->addWidget(loader(), 0, Qt::AlignCenter);
    m_message = styledLabel(QStringLiteral("servicePackagesMessage"), 14, QFont::Normal);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_model = new CustomerServicePackagesModel(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("servicePackagesList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ServicePackageRowDelegate(*this, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    // A list view receives its mouse events on the viewport, not on itself; their positions are
    // then already in the coordinates that indexAt() and visualRect() use.
    m_list->viewport()->installEventFilter(this);
    // refreshBody() picks the pages by number, so this order is fixed: 0 loader, 1 message, 2
    // list.
    m_body->addWidget(loading);
    m_body->addWidget(m_message);
    m_body->addWidget(m_list);
    m_body->setMinimumHeight(160);
    column->addWidget(m_body, 1);
    // Comes before the load because canConsume() refuses every line while m_write is null.
    followUses();
    // Must stay last: a QCoro task runs at once up to its first wait, so load() calls
    // refreshBody() before the constructor returns and needs the pages and the model in place.
    unawaited(load(this));
}

QRect CustomerServicePackagesSheet::consumeButtonRect(int row) const
{
    return buttonRectIn(m_list->visualRect(m_model->index(row)).adjusted(4, 0, -4, 0));
}

bool CustomerServicePackagesSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = m_list->indexAt(at);
        // Title rows are ruled out first, as they have no button. A click on a disabled button is
        // swallowed too: consume() simply returns.
        if (index.isValid() && m_model->serviceAt(index.row()) && consumeButtonRect(index.row()).contains(at)) {
            consume(index.row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool CustomerServicePackagesSheet::canConsume(const CustomerServicePackageContentModel& service) const
{
    // m_consuming turns off the buttons of all lines at once, while heldOn() concerns only the
    // line asked about.
    return service.remainingConsumptions > 0 && !m_consuming && m_write && !m_write->heldOn(ServicePackageUseWrite::target(service.id));
}

void CustomerServicePackagesSheet::consume(int row)
{
    const CustomerServicePackageContentModel* service = m_model->serviceAt(row);
    // During a reload the model still holds the former counts, so no use is taken from them.
    if (!service || !canConsume(*service) || m_loading)
        return;
    // Set before the coroutine starts, so a second click already finds the button off.
    m_consuming = true;
    m_list->viewport()->update();
    // The id is copied into the coroutine; the service pointer would not outlive the reload that
    // follows a successful use.
    unawaited(consumeService(this, service->id));
}

QCoro::Task<> CustomerServicePackagesSheet::load(QPointer<CustomerServicePackagesSheet> self)
{
    // self is used unchecked up to the first wait, so callers must pass a living sheet.
    self->m_loading = true;
    self->refreshBody();
    const QString customerId = self->m_customerId;
    std::optional<std::vector<CustomerServicePackageModel>> packages = co_await CatalogueRequests::getCustomerServicePackages(customerId);
    if (!self)
        co_return;
    self->m_loading = false;
    // No value means the request failed; an empty vector is a success and leads to the "holds no
    // package" message. After a failure the former rows stay in the model, hidden behind the
    // error.
    if (!packages) {
        self->m_error = Texts::errorWhileLoading();
    } else {
        self->m_error.reset();
        self->m_model->setPackages(std::move(*packages));
    }
    self->refreshBody();
}

QCoro::Task<> CustomerServicePackagesSheet::consumeService(QPointer<CustomerServicePackagesSheet> self, QString contentId)
{
    WriteOrder order = ServicePackageUseWrite::order(self->m_customerId, contentId);
    const WriteResult result = co_await self->m_write->send(std::move(order));
    if (!self)
        co_return;
    // The reload is awaited while m_consuming is still true, so the buttons come back only with
    // the new counts: a line with 1 use left cannot be taken twice in between.
    if (result.isDone()) {
        co_await load(self);
        if (!self)
            co_return;
    }
    // Refused (the backend's words), nothing sent, or being checked: a line whose use may have
    // been taken stays held (its button off) until the record settles it.
    self->m_consuming = false;
    // Clearing the flag changes nothing on screen by itself; the repaint makes the delegate ask
    // canConsume() again.
    self->m_list->viewport()->update();
}

void CustomerServicePackagesSheet::followUses()
{
    m_write = new WriteAction(this, WriteAction::AfterDone::keepForm);
    // The target built from an empty line id serves as the prefix that picks out the uses of all
    // lines, which relies on target() putting the id last.
    const QString prefix = ServicePackageUseWrite::target(QString());
    m_write->followTargets([prefix](const QString& target) { return target.startsWith(prefix); });
    m_write->setDoneText(Texts::useRecorded());
    QPointer<CustomerServicePackagesSheet> self(this);
    // A message of the standard kind is shown as a failure here; the other kinds keep their look.
    m_write->setTell([self](const QString& text, MessageKind kind) {
        if (self && self->m_messageContext)
            snackBar(self->m_messageContext, text, messageOptions(kind == MessageKind::standard ? MessageKind::failure : kind));
    });
    connect(m_write, &WriteAction::changed, this, [this] { m_list->viewport()->update(); });
    connect(m_write, &WriteAction::settled, this, [this](const UnsettledWrite& write, WriteOutcome outcome, const rec::Json&) {
        // Passes over writes marked inFlight; the use this sheet sends itself is followed by a
        // reload in consumeService().
        if (write.inFlight)
            return;
        // Only the message depends on the selling screen still being there; the list is read again
        // either way, since the counts may have changed.
        if (m_messageContext)
            snackBar(m_messageContext, settledWriteMessage(write, outcome),
                     messageOptions(outcome == WriteOutcome::done ? MessageKind::success : MessageKind::failure));
        unawaited(load(this));
    });
}

void CustomerServicePackagesSheet::refreshBody()
{
    // The order of the tests matters. Loading comes first because m_error keeps its text until a
    // load succeeds; the error comes before the empty test because a failed first load leaves the
    // model empty as well, and the customer would be said to hold no package.
    if (m_loading) {
        m_body->setCurrentIndex(0);
    } else if (m_error) {
        m_message->setText(*m_error);
        m_body->setCurrentIndex(1);
    } else if (m_model->packages().empty()) {
        m_message->setText(Texts::thisCustomerHoldsNoServicePackage());
        m_body->setCurrentIndex(1);
    } else {
        m_body->setCurrentIndex(2);
    }
}
