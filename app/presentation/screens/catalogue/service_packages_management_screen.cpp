/*
 * Lists the service packages in a searchable grid and opens the pages that create or show one.
 * m_read holds the packages as loaded; each change it announces, and each change of the search
 * text, runs applySearch, which puts the matching ones in m_model and then picks the page of
 * m_body to show. The refresh button, the pull gesture and the error page's retry all go through
 * m_read.reload(). A page opened from here that closes with true makes the list load again.
 */
#include "app/presentation/screens/catalogue/service_packages_management_screen.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/custom_error_widget.h"
#include "app/presentation/components/kept_list_page.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/pos_service_package_tile.h"
#include "app/presentation/components/pull_to_refresh.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/components/stale_notice.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/tile_grid_view.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/catalogue/management_tile.h"
#include "app/presentation/screens/catalogue/pos_products_screen.h"
#include "app/presentation/screens/catalogue/create_service_package_screen.h"
#include "app/presentation/screens/catalogue/service_package_detail.h"
#include "app/presentation/screens/catalogue/service_package_inputs.h"
#include "app/utils/unawaited.h"

#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The hub's "Packages de service" tile opens this page.
const bool kJoinedHub = [] {
    // Runs while the program's static objects are initialised, before any screen is asked for; the
    // bool exists only to give this assignment a place to run.
    PosProductsScreen::screenFactory(ManagementScreen::servicePackages) = [](const AppOwners& owners) { return new ServicePackagesManagementScreen(owners); };
    return true;
}();

// The values double as positions in m_body, so the constructor must insert the pages in this same
// order.
enum Page { loadingPage, emptyPage, gridPage, errorPage };

QString summaryText(const ServicePackageSummary& summary)
{
    return summary.label + QStringLiteral(", ") + PosServicePackageTile::countText(summary);
}

QWidget* emptyState()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("servicePackagesEmpty"));
    auto* icon = new QLabel;
    icon->setPixmap(iconFromPainter(80, [](QPainter& p, const QRectF& box) {
                        ManagementTile::paintSymbol(p, ManagementIcon::spa, box, QColor(150, 150, 150));
                    }).pixmap(80, 80));
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(styledLabel(QStringLiteral("servicePackagesEmptyText"), 15, QFont::Medium, QColor(Qt::gray),
                                  Texts::noDisplayValue()),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

// A page closed without a result gives an empty variant, which is false here. The type is tested
// as well, because toBool() would also turn a non-zero number or many strings into true.
bool isTrue(const QVariant& result)
{
    return result.typeId() == QMetaType::Bool && result.toBool();
}

} // namespace

ServicePackagesManagementScreen::ServicePackagesManagementScreen(const AppOwners& owners, QWidget* parent)
    : QWidget(parent)
    , m_read([] { return CatalogueRequests::readAllServicePackages(); })
    , m_search(ServicePackageInputs::searchLine(QStringLiteral("servicePackagesSearch"), QString()))
    , m_notice(new StaleNotice(QStringLiteral("servicePackagesNotice")))
    , m_error(new CustomErrorWidget(owners.connectivity, [this] { m_read.reload(); }))
    , m_body(new QStackedWidget)
    , m_model(new RecordListModel<ServicePackageSummary>(&summaryText, this))
{
    // The constant is otherwise never read; this use keeps the compiler from warning about it.
    Q_UNUSED(kJoinedHub);
    setObjectName(QStringLiteral("servicePackagesManagementScreen"));
    m_grid = tileGrid<PosServicePackageTile, ServicePackageSummary>(kColumnGap, kRowGap);
    m_grid->setObjectName(QStringLiteral("servicePackagesGrid"));
    m_grid->setModel(m_model);
    // The grid and the search line share this screen's eventFilter, which tells them apart by the
    // watched object.
    m_grid->installEventFilter(this);
    connect(m_grid, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (const ServicePackageSummary* summary = RecordListModel<ServicePackageSummary>::recordAt(index))
            unawaited(_openPackage(*summary));
    });
    new PullToRefresh({m_grid}, [this] { m_read.reload(); }, this);

    auto* add = appBarAction(QStringLiteral("servicePackagesAdd"), Texts::createAServicePackage(),
                                                ServicePackageInputs::symbolIcon(ServicePackageInputs::Symbol::plus, appColor, 24));
    // A signal cannot wait for a coroutine, so the task is started and left to run by itself;
    // _goToCreate guards against the screen being gone when it resumes.
    connect(add, &QToolButton::clicked, this, [this] { unawaited(_goToCreate()); });
    auto* refresh = appBarAction(QStringLiteral("servicePackagesRefresh"), QString(),
                                                    paintedIcon(PaintedIcon::refresh, appColor, 24));
    connect(refresh, &QToolButton::clicked, this, [this] { m_read.reload(); });

    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Lower-cased once here because matches expects it so. Spaces are kept: "spa " with a
        // trailing space does not find a package labelled "Spa".
        m_searchQuery = text.toLower();
        applySearch();
    });

    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(loader(), 0, Qt::AlignCenter);
    m_body->insertWidget(loadingPage, loading);
    m_body->insertWidget(emptyPage, emptyState());
    auto* gridBox = new QWidget;
    auto* gridColumn = new QVBoxLayout(gridBox);
    gridColumn->setContentsMargins(16, 8, 9, 8);
    gridColumn->addWidget(m_grid);
    m_body->insertWidget(gridPage, gridBox);
    m_body->insertWidget(errorPage, m_error);

    CustomAppBarOptions bar;
    bar.title = styledLabel(QStringLiteral("servicePackagesTitle"), 18, QFont::Bold, std::nullopt, Texts::servicePackages());
    bar.actions = {add, refresh};
    auto* searchBox = new QWidget;
    searchBox->setObjectName(QStringLiteral("servicePackagesSearchBox"));
    auto* searchRow = new QVBoxLayout(searchBox);
    searchRow->setContentsMargins(16, 8, 16, 4);
    searchRow->addWidget(m_search);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(customAppBar(this, bar));
    column->addWidget(searchBox);
    auto* noticeRow = new QVBoxLayout;
    noticeRow->setContentsMargins(16, 0, 16, 0);
    noticeRow->addWidget(m_notice);
    column->addLayout(noticeRow);
    column->addWidget(m_body, 1);
    // Connected before the first reload at the end, so no change announced by that load is missed.
    connect(&m_read, &KeptListState::changed, this, &ServicePackagesManagementScreen::applySearch);
    retranslate();
    // Picks a page for the state before any load, so the stack does not depend on the first
    // announcement to show the right one.
    showState();
    // Comes last, since what it announces reaches the model, the notice and the page stack, which
    // must all be built by then.
    m_read.reload();
}

ServicePackagesManagementScreen::~ServicePackagesManagementScreen() = default;

const std::vector<ServicePackageSummary>& ServicePackagesManagementScreen::shownPackages() const
{
    return m_model->records();
}

// The query must already be in lower case: only the label and reference are lowered here, so "Mas"
// would match nothing while "mas" finds "Massage". An empty query matches every package.
bool ServicePackagesManagementScreen::matches(const ServicePackageSummary& summary, const QString& searchQuery)
{
    return searchQuery.isEmpty() || summary.label.toLower().contains(searchQuery) || summary.reference.toLower().contains(searchQuery);
}

// Filters the packages already loaded, so typing sends no request. The model is filled before
// showState runs, because the choice between grid and empty page reads the model's records.
void ServicePackagesManagementScreen::applySearch()
{
    std::vector<ServicePackageSummary> shown;
    for (const ServicePackageSummary& summary : m_read.items())
        if (matches(summary, m_searchQuery))
            shown.push_back(summary);
    m_model->setRecords(std::move(shown));
    showState();
}

void ServicePackagesManagementScreen::showState()
{
    // The last argument is the page for a list that can be shown. It looks at the filtered
    // records, so a search without a match gives the empty page just as a list without packages
    // does.
    m_body->setCurrentIndex(
        keptListPage(m_read, m_notice, m_error, loadingPage, errorPage, m_model->records().empty() ? emptyPage : gridPage));
}

void ServicePackagesManagementScreen::retranslate()
{
    // The constructor calls this too, as it creates the search line with an empty hint.
    m_search->setPlaceholderText(Texts::search());
}

bool ServicePackagesManagementScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Asks for the on-screen keyboard at each press, even when the line already has the focus and
    // no focus change would bring it up. The event is not consumed, so the line still places its
    // cursor.
    if (watched == m_search && event->type() == QEvent::MouseButtonPress) {
        m_search->setFocus(Qt::MouseFocusReason);
        QGuiApplication::inputMethod()->show();
    } else if (watched == m_grid && event->type() == QEvent::KeyPress) {
        // The keyboard's way to a package: Enter on the current tile.
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Without a record at the current index the key goes on to the grid. With one, Enter is
        // consumed here, so the grid does not handle the same press as well.
        const ServicePackageSummary* summary = RecordListModel<ServicePackageSummary>::recordAt(m_grid->currentIndex());
        if (summary && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            unawaited(_openPackage(*summary));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ServicePackagesManagementScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

QCoro::Task<> ServicePackagesManagementScreen::_getAllServicePackages()
{
    // Unlike reload(), this can be awaited, so the callers below finish only once the new load
    // has.
    co_await m_read.reloaded();
}

QCoro::Task<> ServicePackagesManagementScreen::_goToCreate()
{
    // The screen can be destroyed while the pushed page is open. After the wait, self is tested
    // before any member is touched; without it the coroutine would resume on a dead object.
    QPointer<ServicePackagesManagementScreen> self(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant result = co_await navigator->push(new CreateServicePackageScreen);
    if (self && isTrue(result))
        co_await _getAllServicePackages();
}

// The summary is taken by value: the callers pass a record that lives in m_model, and a reload
// during the visit replaces those records.
QCoro::Task<> ServicePackagesManagementScreen::_openPackage(ServicePackageSummary summary)
{
    QPointer<ServicePackagesManagementScreen> self(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant result = co_await navigator->push(new ServicePackageDetail(summary.id));
    // Only a true result loads the list again; closing the page any other way leaves the grid and
    // the search as they were.
    if (self && isTrue(result))
        co_await _getAllServicePackages();
}
