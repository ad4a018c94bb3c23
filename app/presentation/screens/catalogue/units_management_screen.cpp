/*
 * Shows the units of measure and lets a user with the edit right create, change and delete them.
 * _loadUnits asks m_units for a new read; its readEnded signal fills the list model and its
 * changed signal makes showState choose the page. Writes never alter the rows themselves: once one
 * is done, the list is read again. followRights keeps the row buttons and the floating button in
 * step with the session's rights.
 */
#include "app/presentation/screens/catalogue/units_management_screen.h"

#include "app/config/app_texts.h"
#include "app/data/signed_in_session.h"
#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/data/writes/catalogue_update_write.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/custom_error_widget.h"
#include "app/presentation/components/kept_list_page.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/pull_to_refresh.h"
#include "app/presentation/components/stale_notice.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/catalogue/management_tile.h"
#include "app/presentation/screens/auth/auth_messages.h"
#include "app/presentation/screens/catalogue/catalogue_messages.h"
#include "app/presentation/screens/catalogue/unit_form_sheet.h"
#include "app/presentation/screens/catalogue/unit_row_delegate.h"
#include "app/data/permissions.h"
#include "app/utils/unawaited.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kBottomRoom = 90;
const QColor kDeleteRed = QColor::fromRgba(0xFFE53935);

// The values are also the page indexes in m_body, where the pages are inserted in this same order.
// Adding or moving one here needs the same change in the insertWidget calls.
enum Page { loadingPage, emptyPage, listPage, errorPage };

// The list, ending kBottomRoom above the page's bottom so that the floating button leaves the
// last row visible.
class UnitsListView : public QListView {
public:
    // The floating button is 48 high and stands 20 above the bottom, so it reaches up 68 pixels; a
    // margin of 90 leaves 22 clear above it. setViewportMargins is protected in Qt, hence the
    // subclass.
    UnitsListView() { setViewportMargins(0, 0, 0, kBottomRoom); }
};

// The large symbol over "Aucune unité créée": the ruler, in grey.
QWidget* emptyState()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("unitsEmpty"));
    auto* icon = new QLabel;
    icon->setPixmap(iconFromPainter(72, [](QPainter& p, const QRectF& box) {
                        ManagementTile::paintSymbol(p, ManagementIcon::ruler, box, QColor(150, 150, 150));
                    }).pixmap(72, 72));
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(styledLabel(QStringLiteral("unitsEmptyText"), 15, QFont::Medium, QColor(Qt::gray),
                                  Texts::noUnitCreatedYet3()),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

} // namespace

// The delegate starts without the edit right, so no row shows its buttons until followRights has
// read the real one.
UnitsManagementScreen::UnitsManagementScreen(const AppOwners& owners, QWidget* parent)
    : QWidget(parent)
    , m_units([] { return CatalogueRequests::readBeneficiaryUnits(); })
    , m_notice(new StaleNotice(QStringLiteral("unitsNotice")))
    , m_error(new CustomErrorWidget(owners.connectivity, [this] { _loadUnits(); }))
    , m_body(new QStackedWidget)
    , m_list(new UnitsListView)
    , m_model(new UnitListModel(this))
    , m_delegate(new UnitRowDelegate(false, this))
{
    setObjectName(QStringLiteral("unitsManagementScreen"));
    auto* refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("unitsRefresh"));
    refresh->setIcon(paintedIcon(PaintedIcon::refresh, appColor, 24));
    refresh->setIconSize(QSize(24, 24));
    refresh->setAutoRaise(true);
    refresh->setCursor(Qt::PointingHandCursor);
    connect(refresh, &QToolButton::clicked, this, [this] { _loadUnits(); });

    m_list->setObjectName(QStringLiteral("unitsList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setMouseTracking(true);
    // A signal handler cannot wait for a coroutine, so these are started and left to run on their
    // own.
    connect(m_delegate, &UnitRowDelegate::editPressed, this, [this](const BeneficiaryUnitModel& unit) { unawaited(_edit(unit)); });
    connect(m_delegate, &UnitRowDelegate::deletePressed, this, [this](const BeneficiaryUnitModel& unit) { unawaited(_delete(unit)); });
    new PullToRefresh({m_list}, [this] { _loadUnits(); }, this);

    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(loader(), 0, Qt::AlignCenter);
    m_body->insertWidget(loadingPage, loading);
    m_body->insertWidget(emptyPage, emptyState());
    m_body->insertWidget(listPage, m_list);
    m_body->insertWidget(errorPage, m_error);

    CustomAppBarOptions bar;
    bar.title = styledLabel(QStringLiteral("unitsTitle"), 18, QFont::Bold, std::nullopt, Texts::unitsOfMeasure());
    bar.actions = {refresh};
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(customAppBar(this, bar));
    column->addWidget(m_notice);
    column->addWidget(m_body, 1);

    // Called once by hand, since the signal connected below only tells of later changes. It needs
    // the list and its delegate, which are set up by now.
    followRights();
    // The rights as the session holds them now: a refresh that lands later shows here.
    connect(&SignedInSession::instance(), &SignedInSession::recordChanged, this, &UnitsManagementScreen::followRights);
    // Connected before the first _loadUnits, so that nothing the first read announces is missed.
    connect(&m_units, &KeptListState::changed, this, &UnitsManagementScreen::showState);
    // Only a read that gave something replaces the rows; after one that did not, the model keeps
    // those it had.
    connect(&m_units, &KeptListState::readEnded, this, [this](bool gave) {
        if (gave)
            m_model->setRecords(m_units.items());
    });
    showState();
    _loadUnits();
    followUnitWrites();
}

// Sets up the one WriteAction of this screen. It sends the deletions and also follows writes to
// units begun elsewhere, such as in the form sheet, which is how a creation or an edit reaches
// this list.
void UnitsManagementScreen::followUnitWrites()
{
    m_write = new WriteAction(this, WriteAction::AfterDone::keepForm);
    m_write->followTargets([](const QString& target) { return target.startsWith(CatalogueUpdate::unitTarget(QString())); });
    m_write->setDoneText(CatalogueMessages::success());
    m_write->setRefusedText(AuthMessages::genericError());
    m_write->setTell(CatalogueMessages::writeTeller(this));
    // A unit's change found done elsewhere (a look-up, another page): the list is read again.
    connect(m_write, &WriteAction::settled, this, [this](const UnsettledWrite&, WriteOutcome outcome, const rec::Json&) {
        // Any other outcome leaves the list as it is.
        if (outcome == WriteOutcome::done)
            _loadUnits();
    });
}

// Can run any number of times: it brings the screen to the current right from whatever state it
// was in.
void UnitsManagementScreen::followRights()
{
    const bool canEdit = can(QStringLiteral("MOB.MeasureUnit.Edit"));
    m_delegate->setCanEdit(canEdit);
    // setCanEdit only stores a flag and does not tell the view, so without this repaint the old
    // icons would stay on screen.
    m_list->viewport()->update();
    if (!canEdit) {
        // Deleting null does nothing, so a repeated call without the right does no harm. The
        // pointer is then cleared because placeNewUnit and the test below rely on it to know
        // whether the button exists.
        delete m_newUnit;
        m_newUnit = nullptr;
        return;
    }
    // The session's record can change while the right stays; the button already there is kept
    // instead of stacking a second one on it.
    if (m_newUnit)
        return;
    m_newUnit = new QPushButton(Texts::newUnit(), this);
    m_newUnit->setObjectName(QStringLiteral("unitsNewButton"));
    m_newUnit->setIcon(iconFromPainter(18, [](QPainter& p, const QRectF& box) {
        p.setPen(QPen(Qt::white, 2.2));
        p.drawLine(QPointF(box.center().x(), box.top() + 3), QPointF(box.center().x(), box.bottom() - 3));
        p.drawLine(QPointF(box.left() + 3, box.center().y()), QPointF(box.right() - 3, box.center().y()));
    }));
    m_newUnit->setCursor(Qt::PointingHandCursor);
    m_newUnit->setFixedHeight(48);
    m_newUnit->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 16px;"
                                            " padding: 0 20px; font-weight: 600; font-size: 14px; }")
                                 .arg(appColor.name()));
    connect(m_newUnit, &QPushButton::clicked, this, [this] { unawaited(_create()); });
    // A child made after its parent is on screen stays hidden until shown, which is the case when
    // the right arrives later.
    m_newUnit->show();
    placeNewUnit();
}

// The button floats outside the layout, so it is placed by hand when created and on each resize.
// On a screen of 400 by 800, a button 160 wide goes to x 400 - 160 - 20 = 220 and y 800 - 48 - 20
// = 732.
void UnitsManagementScreen::placeNewUnit()
{
    if (!m_newUnit)
        return;
    // The size must be settled first, as the position is counted back from the button's width and
    // height.
    m_newUnit->adjustSize();
    m_newUnit->move(width() - m_newUnit->width() - 20, height() - m_newUnit->height() - 20);
    // Keeps the button above the page stack, which covers the same corner.
    m_newUnit->raise();
}

void UnitsManagementScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeNewUnit();
}

// keptListPage is given the loading and error pages, and the page to use for the contents: the
// empty state when there are no items, else the list. The number it returns is used directly as
// the stack's index.
void UnitsManagementScreen::showState()
{
    m_body->setCurrentIndex(
        keptListPage(m_units, m_notice, m_error, loadingPage, errorPage, m_units.items().empty() ? emptyPage : listPage));
}

// Starts the read and returns without a result; the outcome arrives through the signals connected
// in the constructor. The refresh button, the pull gesture, the error page's retry and finished
// writes all come through here.
void UnitsManagementScreen::_loadUnits()
{
    m_units.reload();
}

QCoro::Task<> UnitsManagementScreen::_create()
{
    // Done, the list is read again on the write's settle (followUnitWrites).
    co_await showUnitFormSheet(this);
}

// The unit is taken by value because the coroutine outlives the signal that started it, and the
// rows may be replaced while the sheet is open. The sheet's answer is not needed, for the same
// reason as in _create.
QCoro::Task<> UnitsManagementScreen::_edit(BeneficiaryUnitModel unit)
{
    co_await showUnitFormSheet(this, unit);
}

// Gives true only for the confirm button. The unit is a reference kept across the wait, so the
// caller must hold it until the answer is there, as _delete does with its own copy.
QCoro::Task<bool> UnitsManagementScreen::confirmDeletion(const BeneficiaryUnitModel& unit)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return false;
    auto* box = new AlertDialogBox(Texts::deleteTheUnit(),
                                   Texts::deleteText2()
                                       .arg(unit.value));
    box->setObjectName(QStringLiteral("deleteUnitDialog"));
    box->setMinimumWidth(360);
    QPushButton* cancel = box->addAction(Texts::cancel(),
                                         QStringLiteral("deleteUnitCancel"));
    QPushButton* confirm = box->addAction(Texts::deleteText(), QStringLiteral("deleteUnitConfirm"), kDeleteRed);
    // The buttons only pop the route with false or true; that value is what showModal returns
    // below. The guarded pointer turns a click into nothing once the dialog is gone.
    QPointer<AlertDialogBox> dialog(box);
    connect(cancel, &QPushButton::clicked, box, [dialog, navigator] {
        if (dialog)
            navigator->popRoute(dialog, false);
    });
    connect(confirm, &QPushButton::clicked, box, [dialog, navigator] {
        if (dialog)
            navigator->popRoute(dialog, true);
    });
    const QVariant answer = co_await navigator->showModal(box, RouteKind::dialog);
    // A dialog closed without either button may bring no bool at all, and that counts as a no.
    // Only locals are read after the wait, not the screen.
    co_return answer.typeId() == QMetaType::Bool && answer.toBool();
}

QCoro::Task<> UnitsManagementScreen::_delete(BeneficiaryUnitModel unit)
{
    // The screen can be closed while the dialog or the write is pending. Each wait is therefore
    // followed by a test of self before a member is touched.
    QPointer<UnitsManagementScreen> self(this);
    const bool confirmed = co_await confirmDeletion(unit);
    // A refusal ends here, before any order is made.
    if (!self || !confirmed)
        co_return;
    WriteOrder order = CatalogueUpdate::unitDeletionOrder(unit.id);
    const WriteResult result = co_await m_write->send(std::move(order));
    // A deletion that is not done leaves the row in place, since rows change only through a new
    // read.
    if (self && result.isDone())
        _loadUnits();
}
