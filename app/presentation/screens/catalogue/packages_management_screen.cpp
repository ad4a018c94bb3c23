/*
 * Shows the packages as a searchable grid, inside a stack that can also show a loader, an empty
 * view or an error view. Two things change what is seen: the kept list announcing a change, and a
 * new text in the search box. Both end in showState, which filters the list, hands the result to
 * the model and picks the page. The model holds a filtered copy, so a new query is answered from
 * m_read without another read. The code also registers the screen with the hub during static
 * initialization, so the hub needs no include of it.
 */
#include "app/presentation/screens/catalogue/packages_management_screen.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/custom_error_widget.h"
#include "app/presentation/components/kept_list_page.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/pos_package_tile.h"
#include "app/presentation/components/pull_to_refresh.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/components/stale_notice.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/tile_grid_view.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/catalogue/pos_products_screen.h"
#include "app/presentation/screens/catalogue/package_detail.h"
#include "app/utils/unawaited.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <QPainter>

namespace {

// The values are the indexes of the pages in m_body. showState passes what keptListPage returns
// straight to setCurrentIndex, so a page added here needs its widget at the same position in the
// stack.
enum Page { loadingPage, emptyPage, gridPage, errorPage };
constexpr int kSideMargin = 16;

// The search box under the app bar: rounded, without border, a search symbol before the text.
QLineEdit* searchBox()
{
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("packagesSearch"));
    field->addAction(paintedIcon(PaintedIcon::search, QColor(130, 130, 130), 20), QLineEdit::LeadingPosition);
    field->setMinimumHeight(44);
    field->setStyleSheet(QStringLiteral("QLineEdit { border: none; border-radius: 22px; padding: 0 12px;"
                                        " background: palette(alternate-base); font-size: 15px; }"));
    return field;
}

// Text for one package, handed to the model as a plain function pointer. The wording of the count
// comes from PosPackageTile, so it is not written a second time here.
QString summaryText(const PackageSummary& summary)
{
    return summary.label + QStringLiteral(", ") + PosPackageTile::countText(summary);
}

// The hub's "Packages" tile opens this screen.
[[maybe_unused]] const bool kJoinsTheHub = [] {
    // Runs while statics are initialized. That is possible in any order of source files because
    // the map behind screenFactory is a local static, built on the first call.
    PosProductsScreen::screenFactory(ManagementScreen::packages) = [](const AppOwners& owners) { return new PackagesManagementScreen(owners); };
    return true;
}();

} // namespace

// Builds the widgets without parents, as the layouts and the stack adopt them, then connects and
// starts the first read. The members initialized above the body follow the order of declaration in
// the header, so keep both lists in step.
PackagesManagementScreen::PackagesManagementScreen(const AppOwners& owners, QWidget* parent)
    : QWidget(parent)
    , m_read([] { return CatalogueRequests::readAllPackages(); })
    , m_search(searchBox())
    , m_notice(new StaleNotice(QStringLiteral("packagesNotice")))
    , m_error(new CustomErrorWidget(owners.connectivity, [this] { _getAllPackages(); }))
    , m_body(new QStackedWidget)
    , m_grid(tileGrid<PosPackageTile, PackageSummary>(PosPackageTile::kColumnGap, PosPackageTile::kRowGap))
    , m_model(new RecordListModel<PackageSummary>(&summaryText, this))
    , m_restyle(this, [this] { retranslate(); })
{
    setObjectName(QStringLiteral("packagesManagementScreen"));
    auto* refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("packagesRefresh"));
    refresh->setIcon(paintedIcon(PaintedIcon::refresh, appColor, 24));
    refresh->setIconSize(QSize(24, 24));
    refresh->setAutoRaise(true);
    refresh->setCursor(Qt::PointingHandCursor);
    connect(refresh, &QToolButton::clicked, this, [this] { _getAllPackages(); });

    // The query is lower-cased once here because filteredPackages compares it with lower-cased
    // text; without this, typing "Box" would match nothing. The filter runs on the list already
    // read.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_searchQuery = text.toLower();
        showState();
    });

    m_grid->setObjectName(QStringLiteral("packagesGrid"));
    m_grid->setModel(m_model);
    connect(m_grid, &QListView::clicked, this, [this](const QModelIndex& index) {
        // recordAt can give null, in which case the click does nothing.
        if (const PackageSummary* summary = RecordListModel<PackageSummary>::recordAt(index))
            openPackage(*summary);
    });
    new PullToRefresh({m_grid}, [this] { _getAllPackages(); }, this);

    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(loader(), 0, Qt::AlignCenter);
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("packagesEmpty"));
    auto* emptyColumn = new QVBoxLayout(empty);
    auto* icon = new QLabel;
    icon->setPixmap(iconFromPainter(80, [](QPainter& p, const QRectF& box) {
                        PosPackageTile::paintOpenBox(p, box, QColor(150, 150, 150));
                    }).pixmap(80, 80));
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(icon, 0, Qt::AlignHCenter);
    emptyColumn->addSpacing(12);
    emptyColumn->addWidget(styledLabel(QStringLiteral("packagesEmptyText"), 15, QFont::Medium, QColor(Qt::gray),
                                       Texts::noDisplayValue()),
                           0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    // QStackedWidget appends when the index lies past its end, so inserting in another order would
    // leave the pages at other indexes than their enum values. Keep these four calls in the order
    // of Page.
    m_body->insertWidget(loadingPage, loading);
    m_body->insertWidget(emptyPage, empty);
    m_body->insertWidget(gridPage, m_grid);
    m_body->insertWidget(errorPage, m_error);

    CustomAppBarOptions bar;
    bar.title = styledLabel(QStringLiteral("packagesTitle"), 18, QFont::Bold, std::nullopt, Texts::packages());
    bar.actions = {refresh};
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(customAppBar(this, bar));
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(kSideMargin, 8, kSideMargin, 12);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);
    auto* bodyRow = new QVBoxLayout;
    bodyRow->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    bodyRow->addWidget(m_notice);
    // Only the body has a stretch factor, so the spare height goes to it and the notice above
    // keeps its natural height.
    bodyRow->addWidget(m_body, 1);
    column->addLayout(bodyRow, 1);

    // Connected before the first read starts, so that none of its changes is missed. The showState
    // call below gives the stack a page that fits the state before that read.
    connect(&m_read, &KeptListState::changed, this, &PackagesManagementScreen::showState);
    retranslate();
    showState();
    _getAllPackages();
}

PackagesManagementScreen::~PackagesManagementScreen() = default;

// One pass over the kept list, so the order stays and a package that matches by both label and
// code appears once. With the query "ab", the label "Cable" matches and so does the code "AB-7".
// The result is a copy that the caller may move from.
std::vector<PackageSummary> PackagesManagementScreen::filteredPackages() const
{
    if (m_searchQuery.isEmpty())
        return m_read.items();
    std::vector<PackageSummary> shown;
    for (const PackageSummary& summary : m_read.items())
        if (summary.label.toLower().contains(m_searchQuery) || summary.code.toLower().contains(m_searchQuery))
            shown.push_back(summary);
    return shown;
}

// The single place where the model and the visible page are set, so that they agree. An empty
// result means either that no packages were read or that none matches the query; both lead to
// emptyPage when the list can be shown.
void PackagesManagementScreen::showState()
{
    std::vector<PackageSummary> shown = filteredPackages();
    // Must be read before the move below, since a moved-from vector has no guaranteed content.
    const bool empty = shown.empty();
    m_model->setRecords(std::move(shown));
    m_body->setCurrentIndex(keptListPage(m_read, m_notice, m_error, loadingPage, errorPage, empty ? emptyPage : gridPage));
}

void PackagesManagementScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    m_restyle.changed(event);
}

// Runs from the constructor and as the callback of m_restyle. The viewport is updated, not the
// view, because an item view paints its items on the viewport and update() on the view itself
// would not repaint them.
void PackagesManagementScreen::retranslate()
{
    m_search->setPlaceholderText(Texts::search());
    m_grid->viewport()->update();
}

// Shared by the constructor, the refresh button, the pull gesture and the error view. It returns
// nothing: the outcome arrives through the changed signal and showState.
void PackagesManagementScreen::_getAllPackages()
{
    m_read.reload();
}

// Passes on only the package's code, not the summary. Without a navigator around this widget
// nothing is created and the click has no effect.
void PackagesManagementScreen::openPackage(const PackageSummary& summary)
{
    if (Navigator* navigator = Navigator::of(this))
        unawaited(navigator->push(new PackageDetail(summary.code)));
}
