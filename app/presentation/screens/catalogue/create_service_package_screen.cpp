/*
 * Composes a service package out of a reference, a label, an optional description and services
 * chosen from the catalogue, each with its own number of consumptions and price. One model holds
 * every loaded service; searching hides rows in the list, while the choices and typed values live
 * apart in m_selected and two hashes keyed by product id. The list's delegate reads and writes
 * those values through hooks, and each toggle, settled load or search refreshes the count or the
 * visible page. Creation passes through m_write, which sends the request or looks up an earlier
 * one with the same target. Code after a co_await must check that the screen still exists before
 * touching it.
 */
#include "app/presentation/screens/catalogue/create_service_package_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/full_screen_loader.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/pos_service_package_tile.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/tile_list_view.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/screens/catalogue/management_tile.h"
#include "app/presentation/screens/catalogue/catalogue_messages.h"
#include "app/presentation/screens/catalogue/service_choice_delegate.h"
#include "app/presentation/screens/catalogue/service_package_inputs.h"
#include "app/utils/unawaited.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QColor kAccent = PosServicePackageTile::kAccent;
// The values are the indexes of the pages in m_body, so the widgets have to be inserted in this
// order: 0, 1, 2.
enum Page { loadingPage, listPage, emptyPage };

// Gives the model the text of a record. The search doesn't depend on it, as it reads name and
// reference from the records themselves.
QString serviceText(const ProductModel& service)
{
    return service.name;
}

QLineEdit* formLine(const QString& objectName, const QString& hint)
{
    auto* line = new QLineEdit;
    line->setObjectName(objectName);
    line->setPlaceholderText(hint);
    line->setMinimumHeight(38);
    return line;
}

} // namespace

CreateServicePackageScreen::CreateServicePackageScreen(QWidget* parent)
    : QWidget(parent)
    , m_reference(formLine(QStringLiteral("servicePackageReference"), QStringLiteral("Ex: SP-001")))
    , m_label(formLine(QStringLiteral("servicePackageLabel"), Texts::packageName()))
    , m_description(formLine(QStringLiteral("servicePackageDescription"), QString()))
    , m_search(ServicePackageInputs::searchLine(QStringLiteral("serviceSearch"), Texts::nameOrReference()))
    , m_badge(styledLabel(QStringLiteral("selectedServicesBadge"), 14, QFont::Bold, kAccent))
    , m_empty(styledLabel(QStringLiteral("servicesEmptyText"), 15, QFont::Medium, QColor(Qt::gray)))
    , m_bodyBox(new QWidget)
    , m_body(new QStackedWidget)
    , m_list(tileListView(QStringLiteral("servicesList")))
    , m_model(new RecordListModel<ProductModel>(&serviceText, this))
    , m_create(new QPushButton(this))
{
    setObjectName(QStringLiteral("createServicePackageScreen"));
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: white; color: %1; border-radius: 13px; padding: 0 10px; }").arg(kAccent.name()));
    m_badge->setFixedHeight(26);
    m_badge->setMinimumWidth(34);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setVisible(false);

    ServiceChoiceDelegate::Hooks hooks;
    hooks.isSelected = [this](const QString& id) { return isSelected(id); };
    // An empty result means that nothing is stored for the id, which keeps a missing entry
    // distinct from a stored zero.
    hooks.consumptions = [this](const QString& id) -> std::optional<qint64> {
        if (m_serviceConsumptions.contains(id))
            return m_serviceConsumptions.value(id);
        return std::nullopt;
    };
    // No entry means the service has no price of its own in the package; request() then falls back
    // to the catalogue's selling price.
    hooks.price = [this](const QString& id) -> std::optional<double> {
        if (m_servicePrices.contains(id))
            return m_servicePrices.value(id);
        return std::nullopt;
    };
    // Values are taken only for chosen services. Otherwise a late change from a closing editor
    // could put back an entry that _toggleService has just removed.
    hooks.onConsumptionsChanged = [this](const QString& id, qint64 value) {
        if (isSelected(id))
            m_serviceConsumptions.insert(id, value);
    };
    // The same guard matters more here: choosing a service resets its consumptions to 1 but leaves
    // any stored price alone, so a stray entry would come back with the next choice.
    hooks.onPriceChanged = [this](const QString& id, double value) {
        if (isSelected(id))
            m_servicePrices.insert(id, value);
    };
    m_list->setModel(m_model);
    // Key presses arrive at the list and mouse events at its viewport, so eventFilter has to watch
    // both.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    m_list->setItemDelegate(new ServiceChoiceDelegate(std::move(hooks), m_list));
    // Rows can't share one cached height, since a row's size may depend on whether its service is
    // chosen.
    m_list->setUniformItemSizes(false);

    auto* clear = new QAction(m_search);
    clear->setObjectName(QStringLiteral("serviceSearchClear"));
    clear->setIcon(iconFromPainter(18, [](QPainter& p, const QRectF& box) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(140, 140, 140), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(box.topLeft() + QPointF(4, 4), box.bottomRight() - QPointF(4, 4));
        p.drawLine(QPointF(box.right() - 4, box.top() + 4), QPointF(box.left() + 4, box.bottom() - 4));
    }));
    clear->setVisible(false);
    m_search->addAction(clear, QLineEdit::TrailingPosition);
    connect(clear, &QAction::triggered, m_search, &QLineEdit::clear);
    connect(m_search, &QLineEdit::textChanged, this, [this, clear](const QString& text) {
        clear->setVisible(!text.isEmpty());
        applySearch();
    });
    for (QLineEdit* line : {m_reference, m_label, m_description, m_search})
        line->installEventFilter(this);

    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(loader(kAccent, 28), 0, Qt::AlignCenter);
    m_body->insertWidget(loadingPage, loading);
    m_body->insertWidget(listPage, m_list);
    auto* empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty);
    auto* spa = new QLabel;
    spa->setPixmap(iconFromPainter(72, [](QPainter& p, const QRectF& box) {
                       ManagementTile::paintSymbol(p, ManagementIcon::spa, box, QColor(170, 170, 170));
                   }).pixmap(72, 72));
    m_empty->setAlignment(Qt::AlignCenter);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(spa, 0, Qt::AlignHCenter);
    emptyColumn->addSpacing(10);
    emptyColumn->addWidget(m_empty, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(2);
    m_body->insertWidget(emptyPage, empty);

    auto* form = new QGridLayout;
    form->setContentsMargins(16, 12, 16, 8);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    form->addWidget(ServicePackageInputs::captioned(Texts::reference2(), m_reference), 0, 0);
    form->addWidget(ServicePackageInputs::captioned(Texts::label(), m_label), 0, 1);
    form->addWidget(ServicePackageInputs::captioned(Texts::descriptionOptional(), m_description), 1, 0, 1, 2);
    form->addWidget(ServicePackageInputs::captioned(Texts::searchServices(), m_search), 2, 0, 1, 2);
    form->setColumnStretch(0, 1);
    form->setColumnStretch(1, 1);

    auto* bodyColumn = new QVBoxLayout(m_bodyBox);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    bodyColumn->addLayout(form);
    bodyColumn->addWidget(m_body, 1);
    // The 76 pixels hold the button's height of 48 and its bottom margin of 20, leaving 8 between
    // it and the list. Changing either figure in the button's setup or in updateCount calls for a
    // change here.
    bodyColumn->addSpacing(76); // room for the floating create button

    CustomAppBarOptions bar;
    bar.title = styledLabel(QStringLiteral("createServicePackageTitle"), 18, QFont::Bold, std::nullopt,
                            Texts::createAServicePackage());
    // The badge sits in the app bar, outside m_bodyBox, so the loader shown during a creation
    // doesn't cover it.
    bar.actions = {m_badge};
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(customAppBar(this, bar));
    column->addWidget(m_bodyBox, 1);

    m_create->setObjectName(QStringLiteral("createServicePackageButton"));
    m_create->setIcon(paintedIcon(PaintedIcon::check, Qt::white, 20));
    m_create->setFixedHeight(48);
    m_create->setCursor(Qt::PointingHandCursor);
    m_create->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 16px;"
                                           " padding: 0 20px; font-weight: 600; font-size: 14px; }"
                                           " QPushButton:disabled { background: #BDBDBD; color: #F5F5F5; }")
                                .arg(kAccent.name()));
    // The clicked signal can't await a task, so the coroutine is started and left to run; it
    // guards itself against a second press.
    connect(m_create, &QPushButton::clicked, this, [this] { unawaited(_createServicePackage()); });
    // A creation of this package settled anywhere shows here, and the button says when the one
    // typed is being checked.
    m_write = new WriteAction(this, WriteAction::AfterDone::closeForm);
    m_write->setCloseResult(true);
    m_write->offerCheckWhileHeld(); // the create button says it checks, with the count
    m_write->setDoneText(Texts::servicePackageCreatedSuccessfully());
    connect(m_write, &WriteAction::changed, this, [this] { updateCount(); });
    for (QLineEdit* field : {m_reference, m_label})
        connect(field, &QLineEdit::textChanged, this, [this] {
            // The target names the package m_write watches. A blank reference gives an empty
            // target, while label and reference together make the full one, so an edit to either
            // field can change whether the button creates or checks.
            m_write->setTarget(m_reference->text().trimmed().isEmpty() ? QString() : sentOf().target());
            updateCount();
        });
    updateCount();
    showState();
    // Starts the load without waiting for it. The task switches to the loading page before its
    // first suspension, so the empty page set just above isn't left showing.
    unawaited(_getAllServices());
}

CreateServicePackageScreen::~CreateServicePackageScreen() = default;

// Returns every loaded service, including those the search has hidden.
const std::vector<ProductModel>& CreateServicePackageScreen::services() const
{
    return m_model->records();
}

bool CreateServicePackageScreen::isSelected(const QString& productId) const
{
    return std::any_of(m_selected.begin(), m_selected.end(), [&](const ProductModel& p) { return p.productId == productId; });
}

// Finds the model row of a product, or -1 when the loaded catalogue doesn't hold it. As the search
// only hides rows, the index in the records is also the row in the view.
int CreateServicePackageScreen::rowOf(const QString& productId) const
{
    const std::vector<ProductModel>& all = services();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].productId == productId)
            return int(i);
    return -1;
}

// Returns the input widget of a service's row, or null when the service isn't loaded, its row is
// hidden by the search, or no editor is open there.
ServiceRowInputs* CreateServicePackageScreen::rowInputs(const QString& productId) const
{
    const int row = rowOf(productId);
    if (row < 0 || m_list->isRowHidden(row))
        return nullptr;
    return qobject_cast<ServiceRowInputs*>(m_list->indexWidget(m_model->index(row)));
}

// Matches without regard to case in name or reference: the query "Spa" finds a service named "Day
// Spa" as well as one with reference "SPA-01". Spaces in the query count, as it isn't trimmed. The
// test must stay the same as in applySearch, or showState could pick the list page with every row
// hidden.
std::vector<ProductModel> CreateServicePackageScreen::_filteredServices() const
{
    const QString query = m_search->text().toLower();
    std::vector<ProductModel> shown;
    for (const ProductModel& service : services())
        if (query.isEmpty() || service.name.toLower().contains(query) || service.reference.toLower().contains(query))
            shown.push_back(service);
    return shown;
}

QString CreateServicePackageScreen::emptyText() const
{
    return m_empty->text();
}

// Hides the rows that don't match instead of filtering the model. Row numbers thus stay equal to
// record indexes, and the open inputs of chosen services survive a search.
void CreateServicePackageScreen::applySearch()
{
    const QString query = m_search->text().toLower();
    const std::vector<ProductModel>& all = services();
    for (size_t i = 0; i < all.size(); ++i)
        m_list->setRowHidden(int(i), !(query.isEmpty() || all[i].name.toLower().contains(query) ||
                                       all[i].reference.toLower().contains(query)));
    showState();
}

void CreateServicePackageScreen::showState()
{
    // Loading takes precedence over what the list holds, so a search typed during a load doesn't
    // leave the loading page.
    if (m_loading) {
        m_body->setCurrentIndex(loadingPage);
        return;
    }
    const bool anyShown = !_filteredServices().empty();
    // An empty search field with nothing to show means there are no services at all; with a query
    // it only means that none match.
    if (!anyShown)
        m_empty->setText(m_search->text().isEmpty()
                             ? Texts::noServiceAvailableMarkAProduct()
                             : Texts::noServiceFound());
    m_body->setCurrentIndex(anyShown ? listPage : emptyPage);
}

// Brings the badge and the create button in line with the selection and the state of m_write. It
// needs to run after any change to these, and after a resize, because it also places the button.
void CreateServicePackageScreen::updateCount()
{
    const int count = int(m_selected.size());
    m_badge->setText(QString::number(count));
    m_badge->setVisible(count > 0);
    const bool unconfirmed = isUnconfirmed();
    m_create->setText(unconfirmed ? CatalogueMessages::checkCreation()
                                  : Texts::create2() + QString::number(count) + QStringLiteral(")"));
    // Held while the package typed is sent; while it is checked a press looks it up.
    const bool sending = m_write && m_write->isSending();
    // An unconfirmed package keeps the button usable even with nothing chosen: with 0 services it
    // is enabled if unconfirmed and disabled otherwise. With 2 services and nothing unconfirmed,
    // mayPress() decides. Sending disables it in every case.
    m_create->setEnabled(!sending && (unconfirmed || (count > 0 && (!m_write || m_write->mayPress()))));
    // The text may just have changed, so the width must be settled before the position is derived
    // from it. On a 400 by 800 screen a button 160 wide goes to x = 400 - 160 - 20 = 220 and y =
    // 800 - 48 - 20 = 732.
    m_create->adjustSize();
    m_create->move(width() - m_create->width() - 20, height() - m_create->height() - 20);
}

void CreateServicePackageScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateCount();
    // The button became a child of the screen before the app bar and m_bodyBox, which would
    // otherwise be stacked above it.
    m_create->raise();
}

bool CreateServicePackageScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A tap on a row's top line, or Space or Enter on the current row, chooses or drops it.
    const ProductModel* tapped = nullptr;
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The position is in viewport coordinates, the same ones indexAt and visualRect use.
        const QPoint at = mouse->position().toPoint();
        const QModelIndex index = m_list->indexAt(at);
        if (mouse->button() == Qt::LeftButton && ServiceChoiceDelegate::toggleRect(m_list->visualRect(index)).contains(at))
            tapped = RecordListModel<ProductModel>::recordAt(index);
    } else if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)
            tapped = RecordListModel<ProductModel>::recordAt(m_list->currentIndex());
    }
    if (tapped) {
        // Passes a copy, so the toggle doesn't rely on a pointer into the model's records.
        _toggleService(ProductModel(*tapped));
        // Consumes the event, so the view doesn't also act on the tap or key that changed the
        // choice.
        return true;
    }
    // Tapping an input gives it the focus and asks for the on-screen keyboard.
    if (event->type() == QEvent::MouseButtonPress && qobject_cast<QLineEdit*>(watched)) {
        static_cast<QLineEdit*>(watched)->setFocus(Qt::MouseFocusReason);
        QGuiApplication::inputMethod()->show();
    }
    // A press on an input goes on from here to the line edit, which still places its cursor.
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> CreateServicePackageScreen::_getAllServices()
{
    // The screen may be closed while the catalogue loads; the guarded pointer then turns null and
    // the coroutine ends without touching members.
    QPointer<CreateServicePackageScreen> self(this);
    m_loading = true;
    showState();
    std::optional<std::vector<ProductModel>> products = co_await CatalogueRequests::getAllProducts();
    if (!self)
        co_return;
    // A failed load leaves the earlier records in place. A successful one replaces them but not
    // m_selected, so a chosen service that the new catalogue lacks still counts and is still sent.
    if (products) {
        std::vector<ProductModel> services;
        for (ProductModel& product : *products)
            if (product.isService)
                services.push_back(std::move(product));
        // The records have to be set before the loop below, because rowOf looks the ids up in the
        // model.
        m_model->setRecords(std::move(services));
        // Chosen services that the new catalogue still holds keep their inputs.
        for (const ProductModel& chosen : m_selected)
            if (const int row = rowOf(chosen.productId); row >= 0)
                m_list->openPersistentEditor(m_model->index(row));
    }
    // Must be cleared before applySearch, whose showState would otherwise stay on the loading
    // page. The search is applied again because the new rows know nothing of the current query.
    m_loading = false;
    applySearch();
}

void CreateServicePackageScreen::_toggleService(const ProductModel& product)
{
    const QString id = product.productId;
    const auto found = std::find_if(m_selected.begin(), m_selected.end(), [&](const ProductModel& p) { return p.productId == id; });
    const bool selecting = found == m_selected.end();
    if (selecting) {
        // The choice and its first value of 1 consumption are stored before the editor opens, so
        // the delegate's hooks already answer for this service.
        m_selected.push_back(product);
        m_serviceConsumptions.insert(id, 1);
    } else {
        m_selected.erase(found);
        // Dropping both values makes a service chosen again start afresh, with 1 consumption and
        // the catalogue's price.
        m_servicePrices.remove(id);
        m_serviceConsumptions.remove(id);
    }
    // A chosen service may have no row after a reload; the selection still changes, only there is
    // no editor to open or close.
    if (const int row = rowOf(id); row >= 0) {
        const QModelIndex index = m_model->index(row);
        if (selecting)
            m_list->openPersistentEditor(index);
        else
            m_list->closePersistentEditor(index);
    }
    // Opening or closing the inputs may change the height of the row, so the rows are laid out
    // again.
    m_list->doItemsLayout();
    m_list->viewport()->update();
    // The inputs follow their rows once the view has settled (a scroll bar may have come).
    QMetaObject::invokeMethod(m_list, "updateGeometries", Qt::QueuedConnection);
    updateCount();
}

CreateServicePackageRequest CreateServicePackageScreen::request() const
{
    CreateServicePackageRequest body;
    body.reference = m_reference->text().trimmed();
    body.label = m_label->text().trimmed();
    const QString description = m_description->text().trimmed();
    // A blank description leaves the field unset instead of sending empty text.
    if (!description.isEmpty())
        body.description = description;
    // Fills three parallel lists in the order of choice, one entry per service in each. Service A
    // left at 1 consumption and a catalogue price of 20, then B with 5 and a typed 12.5, give
    // consumptions 1, 5 and prices 20, 12.5.
    for (const ProductModel& service : m_selected) {
        body.productIds << service.productId;
        body.totalConsumptions.push_back(m_serviceConsumptions.value(service.productId, 1));
        body.sellingPrices.push_back(m_servicePrices.contains(service.productId) ? m_servicePrices.value(service.productId)
                                                                                 : service.sellingPrice.toDouble());
    }
    return body;
}

// Describes the package by the label and reference now typed. The field handler and the creation
// both use it, so they derive the same target from the same text.
CatalogueCreation::Sent CreateServicePackageScreen::sentOf() const
{
    return CatalogueCreation::Sent::servicePackage(m_label->text(), m_reference->text());
}

bool CreateServicePackageScreen::isUnconfirmed() const
{
    const std::optional<UnsettledWrite> held = m_write ? m_write->heldBy() : std::nullopt;
    // A write still in flight is being sent, not checked, so it doesn't count as unconfirmed.
    return held && !held->inFlight;
}

QCoro::Task<> CreateServicePackageScreen::_createServicePackage()
{
    // A press while a creation runs is ignored. The flag is set before the first suspension of
    // that creation, so two sends can't start from this screen at once.
    if (m_creating)
        co_return;
    QPointer<CreateServicePackageScreen> self(this);
    const auto busy = [this] {
        m_creating = true;
        // The loader covers only m_bodyBox, and the button, a child of the screen itself, is kept
        // above it.
        m_overlay = new FullScreenLoader(m_bodyBox);
        m_overlay->show();
        m_create->raise();
    };
    const auto idle = [this] {
        m_creating = false;
        delete m_overlay;
        m_overlay = nullptr;
        // The button is worked out anew, since the outcome may have left the package unconfirmed.
        updateCount();
    };
    if (m_reference->text().trimmed().isEmpty()) {
        snackBar(this, Texts::theReferenceIsRequired());
        co_return;
    }
    if (m_label->text().trimmed().isEmpty()) {
        snackBar(this, Texts::theLabelIsRequired());
        co_return;
    }
    const CatalogueCreation::Sent sent = sentOf();
    // An empty selection is refused only when no earlier package with this target is held; a held
    // one can be looked up without choosing its services again.
    if (m_selected.empty() && !m_write->heldOn(sent.target())) {
        snackBar(this, Texts::selectAtLeastOneService());
        co_return;
    }
    if (m_selected.empty()) {
        // Nothing to send: the package sent earlier is looked up again.
        co_await m_write->checkHeld();
        // Nothing follows the wait here, so the screen may have closed in the meantime without a
        // check.
        co_return;
    }
    busy();
    // The package sent earlier may have been made: it is looked up again, and nothing is sent
    // while it cannot tell.
    const CreateServicePackageRequest body = request();
    // A named order: GCC 12 mishandles a lambda made inside a co_await expression.
    WriteOrder order = CatalogueCreation::order(sent, [body]() { return CatalogueRequests::sendCreateServicePackage(body); });
    co_await m_write->send(std::move(order));
    if (!self)
        co_return;
    // Reached only while the screen exists, as m_write can close it once the package is made.
    // After a creation that leaves it open, the fields and the selection remain as they were.
    idle();
}
