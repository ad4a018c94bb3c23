/*
 * Shows one service package and lets its label, description and lines be edited locally until they
 * are saved. m_details keeps the package as last loaded, while the inputs, m_model and m_removed
 * hold the edit; updateFor compares the two sides and sends only the differences. Handlers change
 * the state flags and then call refresh, which derives the visible page, actions and overlay from
 * them. Updates and deletions both go through m_write and end in showDone, which reloads the
 * package or leaves the page. The coroutines hold a QPointer to the page and test it after each
 * co_await, because the page can be destroyed while they wait.
 */
#include "app/presentation/screens/catalogue/service_package_detail.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/data/signed_in_session.h"
#include "app/data/writes/catalogue_update_write.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/full_screen_loader.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/pos_service_package_tile.h"
#include "app/presentation/components/pull_to_refresh.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/tile_list_view.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/custom_painters/shell_icons.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/catalogue/management_tile.h"
#include "app/presentation/screens/catalogue/catalogue_messages.h"
#include "app/presentation/screens/catalogue/service_package_dialogs.h"
#include "app/presentation/screens/catalogue/service_package_inputs.h"
#include "app/utils/app_log.h"
#include "app/data/permissions.h"
#include "app/utils/unawaited.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

const QColor kAccent = PosServicePackageTile::kAccent;
// The values are the indexes of the pages in m_body, so the insertWidget calls in the constructor
// must keep this order.
enum Page { loadingPage, missingPage, contentPage };

// Handed to m_model as the text of a row; it reuses the summary the delegate paints, so both say
// the same.
QString lineText(const EditableServiceItem& line)
{
    return line.name + QStringLiteral(", ") + ServiceLineDelegate::summaryText(line);
}

QLabel* caption(const QString& objectName, const QString& text)
{
    return styledLabel(objectName, 14, QFont::DemiBold, std::nullopt, text);
}

// The label has no parent yet: the layout it is added to gives it one. Its minimum height equals
// that of the label input that takes its place in edit mode.
QLabel* boxedText(const QString& objectName)
{
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumHeight(40);
    return label;
}

} // namespace

// Most widgets start without a parent and get one when the layouts below take them in, whereas the
// model and the delegate belong to the page from the start. Signals are connected and m_write is
// created before the first load begins.
ServicePackageDetail::ServicePackageDetail(QString servicePackageId, QWidget* parent)
    : QWidget(parent)
    , m_id(std::move(servicePackageId))
    , m_title(styledLabel(QStringLiteral("servicePackageTitle"), 18, QFont::Bold))
    , m_edit(appBarAction(QStringLiteral("servicePackageEdit"), QStringLiteral("Modifier"), shellIcon(ShellIcon::edit, appColor, 24)))
    , m_deleteButton(appBarAction(QStringLiteral("servicePackageDelete"), Texts::deleteText(),
                               ServicePackageInputs::symbolIcon(ServicePackageInputs::Symbol::bin, appColor, 24)))
    , m_add(appBarAction(QStringLiteral("servicePackageAddService"), Texts::addAService(),
                      ServicePackageInputs::symbolIcon(ServicePackageInputs::Symbol::plus, appColor, 24)))
    , m_cancel(appBarAction(QStringLiteral("servicePackageCancel"), QStringLiteral("Annuler"), shellIcon(ShellIcon::close, appColor, 24)))
    , m_save(appBarAction(QStringLiteral("servicePackageSave"), QStringLiteral("Sauvegarder"), paintedIcon(PaintedIcon::check, appColor, 24)))
    , m_body(new QStackedWidget)
    , m_content(new QWidget)
    , m_reference(styledLabel(QStringLiteral("servicePackageReference"), 16, QFont::Bold))
    , m_count(styledLabel(QStringLiteral("servicePackageCount"), 13, QFont::Normal, QColor(130, 130, 130)))
    , m_labelView(boxedText(QStringLiteral("servicePackageLabelView")))
    , m_labelInput(new QLineEdit)
    , m_descriptionView(boxedText(QStringLiteral("servicePackageDescriptionView")))
    , m_descriptionInput(new QPlainTextEdit)
    , m_noLines(new QLabel(Texts::noServiceInThisPackage()))
    , m_lines(tileListView(QStringLiteral("servicePackageLines"), false))
    , m_model(new RecordListModel<EditableServiceItem>(&lineText, this))
    , m_delegate(new ServiceLineDelegate(this))
    , m_bottomBar(new QWidget)
    , m_update(new QPushButton(Texts::update2()))
{
    setObjectName(QStringLiteral("servicePackageDetail"));
    connect(m_edit, &QToolButton::clicked, this, [this] { _startEdit(); });
    // A slot cannot wait for a coroutine, so it is started and left to run; the coroutine itself
    // has to cope with the page going away.
    connect(m_deleteButton, &QToolButton::clicked, this, [this] { unawaited(_delete()); });
    connect(m_add, &QToolButton::clicked, this, [this] { unawaited(_addService()); });
    connect(m_cancel, &QToolButton::clicked, this, [this] { _cancelEdit(); });
    connect(m_save, &QToolButton::clicked, this, [this] { unawaited(_saveUpdate()); });

    m_labelView->setStyleSheet(QStringLiteral("QLabel { border: 1px solid rgba(128,128,128,0.35); border-radius: 10px; padding: 10px; font-size: 15px; }"));
    m_descriptionView->setStyleSheet(QStringLiteral("QLabel { border: 1px solid rgba(128,128,128,0.35); border-radius: 10px; padding: 10px;"
                                                    " font-size: 14px; color: gray; }"));
    m_labelInput->setObjectName(QStringLiteral("servicePackageLabelInput"));
    m_labelInput->setPlaceholderText(Texts::packageLabel());
    m_labelInput->setMinimumHeight(40);
    m_descriptionInput->setObjectName(QStringLiteral("servicePackageDescriptionInput"));
    m_descriptionInput->setPlaceholderText(Texts::descriptionOptional());
    // Tab moves on to the next field instead of putting a tab character into the description.
    m_descriptionInput->setTabChangesFocus(true);
    // Room for two lines of text plus 22 pixels around them: a line spacing of 17 gives 56.
    m_descriptionInput->setFixedHeight(2 * m_descriptionInput->fontMetrics().lineSpacing() + 22);
    m_noLines->setObjectName(QStringLiteral("servicePackageNoLines"));
    m_noLines->setAlignment(Qt::AlignCenter);
    m_noLines->setStyleSheet(QStringLiteral("font-style: italic; color: gray; padding: 16px;"));

    // Names and pills wrap differently from line to line; with uniform sizes the view would use
    // the first row's height for all of them.
    m_lines->setUniformItemSizes(false);
    m_lines->setModel(m_model);
    m_lines->setItemDelegate(m_delegate);
    // Lets eventFilter see the list being resized, when the row heights have to be added up again.
    m_lines->installEventFilter(this);
    // The two dialog handlers are coroutines and take the id by value, as they go on after this
    // signal has returned; the removal finishes within the call.
    connect(m_delegate, &ServiceLineDelegate::buttonPressed, this, [this](const QString& id, ServiceLineDelegate::Button button) {
        switch (button) {
        case ServiceLineDelegate::Button::consumptions:
            unawaited(_changeConsumptions(id));
            break;
        case ServiceLineDelegate::Button::price:
            unawaited(_changePrice(id));
            break;
        case ServiceLineDelegate::Button::remove:
            _removeService(id);
            break;
        }
    });

    // The header card: the spa symbol, the reference and the number of lines.
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("servicePackageHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the tint and the rounded corners to this widget, so the labels inside
    // do not inherit them.
    header->setStyleSheet(QStringLiteral("QWidget#servicePackageHeader { background: rgba(220,93,42,0.08); border-radius: 14px; }"));
    auto* symbol = new QLabel;
    // Drawn once into a pixmap; the inset of 11 on each side leaves 26 of the 48 pixels for the
    // symbol.
    symbol->setPixmap(iconFromPainter(48, [](QPainter& p, const QRectF& box) {
                          p.setRenderHint(QPainter::Antialiasing);
                          p.setPen(Qt::NoPen);
                          p.setBrush(kAccent);
                          p.drawEllipse(box);
                          ManagementTile::paintSymbol(p, ManagementIcon::spa, box.adjusted(11, 11, -11, -11), Qt::white);
                      }).pixmap(48, 48));
    auto* headerText = new QVBoxLayout;
    headerText->setSpacing(2);
    headerText->addWidget(m_reference);
    headerText->addWidget(m_count);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 12, 14, 12);
    headerRow->setSpacing(12);
    headerRow->addWidget(symbol);
    headerRow->addLayout(headerText, 1);

    auto* contentColumn = new QVBoxLayout(m_content);
    contentColumn->setContentsMargins(16, 12, 16, 16);
    contentColumn->setSpacing(8);
    contentColumn->addWidget(header);
    contentColumn->addSpacing(6);
    contentColumn->addWidget(caption(QStringLiteral("servicePackageLabelCaption"), Texts::label()));
    // The read-only label and its input sit next to each other in the column and refresh shows
    // just one of them; the description below works the same way.
    contentColumn->addWidget(m_labelView);
    contentColumn->addWidget(m_labelInput);
    contentColumn->addSpacing(4);
    contentColumn->addWidget(caption(QStringLiteral("servicePackageDescriptionCaption"), Texts::description()));
    contentColumn->addWidget(m_descriptionView);
    contentColumn->addWidget(m_descriptionInput);
    contentColumn->addSpacing(4);
    contentColumn->addWidget(caption(QStringLiteral("servicePackageServicesCaption"), QStringLiteral("Services")));
    contentColumn->addWidget(m_noLines);
    contentColumn->addWidget(m_lines);
    contentColumn->addStretch(1);
    // The page scrolls as a whole. The list inside does not scroll by itself, which is why
    // fitLines gives it the full height of its rows.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("servicePackageScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_content);
    scroll->viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    new PullToRefresh({scroll}, [this] { unawaited(_loadDetails()); }, this);

    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(loader(), 0, Qt::AlignCenter);
    auto* missing = new QWidget;
    auto* missingColumn = new QVBoxLayout(missing);
    missingColumn->addSpacing(100);
    missingColumn->addWidget(styledLabel(QStringLiteral("servicePackageMissing"), 15, QFont::Medium, std::nullopt,
                                         Texts::noDetailsFound()),
                             0, Qt::AlignHCenter);
    missingColumn->addStretch(1);
    // Inserted in the order of the enum, since each index must already be reachable when its page
    // is inserted.
    m_body->insertWidget(loadingPage, loading);
    m_body->insertWidget(missingPage, missing);
    m_body->insertWidget(contentPage, scroll);

    m_update->setObjectName(QStringLiteral("servicePackageUpdate"));
    m_update->setIcon(paintedIcon(PaintedIcon::check, Qt::white, 20));
    m_update->setMinimumHeight(48);
    m_update->setCursor(Qt::PointingHandCursor);
    m_update->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 14px;"
                                           " font-weight: 600; font-size: 15px; } QPushButton:disabled { background: #BDBDBD; }")
                                .arg(kAccent.name()));
    connect(m_update, &QPushButton::clicked, this, [this] { unawaited(_saveUpdate()); });
    auto* bottomRow = new QVBoxLayout(m_bottomBar);
    bottomRow->setContentsMargins(16, 8, 16, 12);
    bottomRow->addWidget(m_update);

    CustomAppBarOptions bar;
    bar.title = m_title;
    bar.actions = {m_edit, m_deleteButton, m_add, m_cancel, m_save};
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(customAppBar(this, bar));
    column->addWidget(m_body, 1);
    column->addWidget(m_bottomBar);
    // The form stays open after a write; showDone decides whether the page closes, which it does
    // for a deletion only.
    m_write = new WriteAction(this, WriteAction::AfterDone::keepForm);
    m_write->setTarget(CatalogueUpdate::servicePackageTarget(m_id));
    connect(m_write, &WriteAction::changed, this, &ServicePackageDetail::refresh);
    // A write reported as settled here ends in the same showDone as one answered directly to
    // _saveUpdate or _delete. Its kind tells an update from a deletion.
    connect(m_write, &WriteAction::settled, this, [this](const UnsettledWrite& write, WriteOutcome outcome, const rec::Json&) {
        if (outcome == WriteOutcome::done)
            showDone(write.kind);
    });
    refresh();
    // The rights as the session holds them now: a refresh that lands later shows here.
    connect(&SignedInSession::instance(), &SignedInSession::recordChanged, this, &ServicePackageDetail::refresh);
    // Kept last: the coroutine runs at once up to its first co_await and calls refresh on the way,
    // which needs the widgets above.
    unawaited(_loadDetails());
}

ServicePackageDetail::~ServicePackageDetail() = default;

const std::vector<EditableServiceItem>& ServicePackageDetail::editableServices() const
{
    return m_model->records();
}

QString ServicePackageDetail::title() const
{
    return m_title->text();
}

QString ServicePackageDetail::countText() const
{
    return m_count->text();
}

// isHidden tells whether the button itself was hidden. isVisible would also be false while the
// page around it is not on screen.
QStringList ServicePackageDetail::shownActions() const
{
    QStringList shown;
    for (const QToolButton* button : {m_edit, m_deleteButton, m_add, m_cancel, m_save})
        if (!button->isHidden())
            shown << button->objectName();
    return shown;
}

// Derives the whole display from the current state and keeps nothing of its own besides the
// overlay, so it can be called again after any change. The actions need loaded details, no load or
// save under way, a write action that may be pressed and the edit right; if one is missing, all
// five are hidden.
void ServicePackageDetail::refresh()
{
    m_title->setText(m_details ? m_details->label : Texts::servicePackage());
    // Nothing is offered on the package while a write on it is being checked.
    const bool actions = m_details && !m_loading && !m_saving && (!m_write || m_write->mayPress())
                         && can(QStringLiteral("MOB.ServicePackage.Edit"));
    // The modes exclude each other: edit and delete while reading; add, cancel and save while
    // editing.
    m_edit->setVisible(actions && !m_editing);
    m_deleteButton->setVisible(actions && !m_editing);
    m_add->setVisible(actions && m_editing);
    m_cancel->setVisible(actions && m_editing);
    m_save->setVisible(actions && m_editing);
    // Loading comes before the details, so a reload covers content that is already there.
    // Afterwards a failed first load shows the missing page, while a failed reload returns to the
    // details held before.
    m_body->setCurrentIndex(m_loading ? loadingPage : m_details ? contentPage : missingPage);
    m_bottomBar->setVisible(m_editing && m_details && !m_loading);
    // During a save the bar stays in place with its button disabled, whereas the actions in the
    // app bar disappear.
    m_update->setEnabled(!m_saving && (!m_write || m_write->mayPress()));
    if (m_details) {
        m_reference->setText(m_details->reference);
        m_labelView->setText(m_details->label);
        // A missing description and an empty one are shown alike, by the placeholder text.
        const QString description = m_details->description.value_or(QString());
        m_descriptionView->setText(description.isEmpty() ? Texts::noDescription() : description);
    }
    m_labelView->setVisible(!m_editing);
    m_labelInput->setVisible(m_editing);
    m_descriptionView->setVisible(!m_editing);
    m_descriptionInput->setVisible(m_editing);
    // Keeps the mouse off the inputs and lines while a save runs, so the edit under the overlay is
    // not changed by clicks.
    m_content->setAttribute(Qt::WA_TransparentForMouseEvents, m_saving);
    // refresh may run several times during one save, so the overlay is created only if there is
    // none. Resetting the pointer after deletion lets the next save create a new one.
    if (m_saving && !m_overlay) {
        m_overlay = new FullScreenLoader(m_body);
        m_overlay->show();
    } else if (!m_saving && m_overlay) {
        delete m_overlay;
        m_overlay = nullptr;
    }
    showLines();
}

// The mode is set before the layout because the delegate's sizeHint depends on it. The model does
// not announce a change of mode, so the view is told explicitly to lay out and repaint, and the
// list's height is fitted last, from the new row heights.
void ServicePackageDetail::showLines()
{
    m_delegate->setEditing(m_editing);
    m_count->setText(QString::number(m_model->rowCount()) + Texts::serviceS());
    m_noLines->setVisible(m_model->rowCount() == 0);
    m_lines->setVisible(m_model->rowCount() > 0);
    m_lines->doItemsLayout();
    m_lines->viewport()->update();
    fitLines();
}

// Gives the list the sum of its row heights plus 2 pixels: three rows of 100 make 302. Without
// rows it would be 2 high, but showLines hides it then.
void ServicePackageDetail::fitLines()
{
    int height = 0;
    for (int row = 0; row < m_model->rowCount(); ++row)
        height += m_lines->sizeHintForRow(row);
    m_lines->setFixedHeight(height + 2);
}

// Setting the height resizes the list once more; at an unchanged width the sum comes out the same,
// so this settles after one more pass.
bool ServicePackageDetail::eventFilter(QObject* watched, QEvent* event)
{
    // Lines wrap their pills differently at another width.
    if (watched == m_lines && event->type() == QEvent::Resize)
        fitLines();
    // The event is only watched here and still reaches the list.
    return QWidget::eventFilter(watched, event);
}

// Gives the row of the product, or -1 without one. Lines are looked up by id because a row number
// can be out of date once a dialog has been open.
int ServicePackageDetail::lineIndex(const QString& productId) const
{
    const std::vector<EditableServiceItem>& lines = editableServices();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].productId == productId)
            return int(i);
    return -1;
}

// Looks the line up again, since the rows may have changed while its dialog was open; if it is
// gone, the answer is dropped. The records are copied, changed and set as a whole, then laid out
// again because new figures can make the pills wrap differently.
void ServicePackageDetail::replaceLine(const QString& productId, const EditableServiceItem& line)
{
    const int index = lineIndex(productId);
    if (index < 0)
        return;
    std::vector<EditableServiceItem> lines = editableServices();
    lines[size_t(index)] = line;
    m_model->setRecords(std::move(lines));
    showLines();
}

// Used for the first load, for pulling to refresh and after an update. An empty answer leads to
// the missing page; an exception leaves the former details and the current edit as they were.
QCoro::Task<> ServicePackageDetail::_loadDetails()
{
    QPointer<ServicePackageDetail> self(this);
    m_loading = true;
    refresh();
    try {
        std::optional<ServicePackageDetails> details = co_await CatalogueRequests::getServicePackageDetails(m_id);
        // The pointer is null once the page has been destroyed; touching a member after that would
        // be an access to freed memory.
        if (!self)
            co_return;
        m_details = std::move(details);
        _initEditionState();
    } catch (const std::exception& error) {
        // The request can throw after the wait too, so the page has to be tested again before the
        // message is shown on it.
        if (!self)
            co_return;
        qCWarning(appLog) << "Service package load failed:" << error.what();
        snackBar(this, Texts::anErrorOccurred());
    }
    // Reached after success and after a caught error alike, so the loading page does not stay up
    // after a failed request.
    m_loading = false;
    refresh();
}

// Fills the inputs and lines from m_details and forgets the removals, dropping whatever was
// edited. It shows nothing by itself: the callers run refresh afterwards. Without details it
// leaves everything alone.
void ServicePackageDetail::_initEditionState()
{
    if (!m_details)
        return;
    m_labelInput->setText(m_details->label);
    m_descriptionInput->setPlainText(m_details->description.value_or(QString()));
    m_removed.clear();
    std::vector<EditableServiceItem> lines;
    for (const ServicePackageProductView& content : m_details->contents) {
        // The values follow the field order of EditableServiceItem, so a change of order there has
        // to be made here too.
        lines.push_back({content.productId, content.reference, content.name, content.sellingPrice, content.totalConsumptions});
    }
    m_model->setRecords(std::move(lines));
}

// Nothing is filled in here: the inputs and lines have matched m_details since the last load or
// cancel.
void ServicePackageDetail::_startEdit()
{
    m_editing = true;
    refresh();
}

// Goes back to the details in memory without a request. A line changed from 3 uses to 5 shows 3
// again, removed lines return and added ones go.
void ServicePackageDetail::_cancelEdit()
{
    m_editing = false;
    _initEditionState();
    refresh();
}

// Takes the id by value because the coroutine outlives the signal that started it; a reference
// could dangle during the wait.
QCoro::Task<> ServicePackageDetail::_changeConsumptions(QString productId)
{
    const int index = lineIndex(productId);
    if (index < 0)
        co_return;
    QPointer<ServicePackageDetail> self(this);
    // A copy, as the records may be replaced while the dialog is open.
    const EditableServiceItem line = editableServices()[size_t(index)];
    const std::optional<qint64> consumptions = co_await ServicePackageDialogs::askConsumptions(this, line.totalConsumptions);
    // An empty answer leaves the line alone. Otherwise only the consumptions are replaced and the
    // price is passed as std::nullopt to keep it.
    if (self && consumptions)
        replaceLine(productId, line.copyWith(std::nullopt, consumptions));
}

// Follows the same path as _changeConsumptions with the other value: a line at 5000 for 2 uses,
// answered with 4500, becomes 4500 for 2 uses.
QCoro::Task<> ServicePackageDetail::_changePrice(QString productId)
{
    const int index = lineIndex(productId);
    if (index < 0)
        co_return;
    QPointer<ServicePackageDetail> self(this);
    const EditableServiceItem line = editableServices()[size_t(index)];
    const std::optional<double> price = co_await ServicePackageDialogs::askPrice(this, line.sellingPrice);
    if (self && price)
        replaceLine(productId, line.copyWith(price, std::nullopt));
}

// Takes the line out of the edit only; the id is noted in m_removed and goes out with the next
// save, or is forgotten on cancel.
void ServicePackageDetail::_removeService(const QString& removedId)
{
    const QString productId = removedId; // it may live in the rows replaced below
    const int index = lineIndex(productId);
    if (index < 0)
        return;
    std::vector<EditableServiceItem> lines = editableServices();
    lines.erase(lines.begin() + index);
    m_model->setRecords(std::move(lines));
    // Keeps an id from being listed twice.
    if (!m_removed.contains(productId))
        m_removed << productId;
    refresh();
}

// Fetches the products behind the loading page, then lets one service be picked. The new line
// exists only in the edit until it is saved.
QCoro::Task<> ServicePackageDetail::_addService()
{
    QPointer<ServicePackageDetail> self(this);
    m_loading = true;
    refresh();
    std::optional<std::vector<ProductModel>> products = co_await CatalogueRequests::getAllProducts();
    if (!self)
        co_return;
    // Lowered before the dialog opens, so the package's content is back behind it, and also when
    // no products came.
    m_loading = false;
    refresh();
    if (!products)
        co_return;
    std::vector<ProductModel> candidates;
    // The services are moved out of the list, which is not read again afterwards.
    for (ProductModel& product : *products)
        if (product.isService)
            candidates.push_back(std::move(product));
    // The ids already in the package are passed along so that the dialog knows them.
    QStringList taken;
    for (const EditableServiceItem& line : editableServices())
        taken << line.productId;
    const std::optional<ProductModel> picked = co_await ServicePackageDialogs::pickService(this, std::move(candidates), taken);
    // The id is checked against the lines again after the wait, which keeps one line per product
    // even if they changed in the meantime.
    if (!self || !picked || lineIndex(picked->productId) >= 0)
        co_return;
    std::vector<EditableServiceItem> lines = editableServices();
    // Starts with the service's own price and 1 use, the smallest number updateFor accepts.
    lines.push_back({picked->productId, picked->reference, picked->name, picked->sellingPrice.toDouble(), 1});
    m_model->setRecords(std::move(lines));
    // A service removed and then picked again must not stay in the removals, or the same product
    // could be both updated and removed in one request. Stored with 3 uses, it comes back with 1
    // and goes out as an update.
    m_removed.removeAll(picked->productId);
    refresh();
}

// Gives either a request holding only what changed or the message to show instead. It reads
// nothing but its arguments. Stored lines A (5000, 2 uses) and B, edited to A with 4 uses and B
// removed, give one item A (5000, 4) and the removal of B; the label and description stay unset.
ServicePackageDetail::Update ServicePackageDetail::updateFor(const ServicePackageDetails& stored, const QString& label,
                                                            const QString& description,
                                                            const std::vector<EditableServiceItem>& lines,
                                                            const QStringList& removedProductIds)
{
    UpdateServicePackageRequest request;
    const QString newLabel = label.trimmed();
    // An emptied label counts as unchanged and is not sent, and neither are spaces added around
    // it.
    if (!newLabel.isEmpty() && newLabel != stored.label.trimmed())
        request.label = newLabel;
    const QString newDescription = description.trimmed();
    // Unlike the label, an emptied description is sent, as an empty text, so it can be cleared. A
    // missing stored one equals an empty input and sends nothing.
    if (newDescription != stored.description.value_or(QString()))
        request.description = newDescription;
    std::vector<UpdateServicePackageItem> items;
    for (const EditableServiceItem& line : lines) {
        // The first line out of range stops the whole save with its message. Lines are checked
        // before they are compared, so unchanged ones are covered too; a price of 0 passes.
        if (line.totalConsumptions < 1)
            return Texts::theNumberOfUsesMustBe();
        if (line.sellingPrice < 0)
            return Texts::theSellingPriceCannotBeNegative();
        const auto storedLine = std::find_if(stored.contents.begin(), stored.contents.end(),
                                             [&](const ServicePackageProductView& content) { return content.productId == line.productId; });
        // Comparing the doubles exactly works here because an untouched price is a plain copy of
        // the stored one. A product without a stored line goes on to be sent.
        if (storedLine != stored.contents.end() && storedLine->totalConsumptions == line.totalConsumptions
            && storedLine->sellingPrice == line.sellingPrice)
            continue;
        items.push_back({line.productId, line.sellingPrice, line.totalConsumptions});
    }
    // An empty list is left unset, because the last test takes any set field for a change.
    if (!items.empty())
        request.addOrUpdateItems = std::move(items);
    if (!removedProductIds.isEmpty())
        request.removeProductIds = removedProductIds;
    // With no field set there is nothing to send, so the caller gets a message and no write
    // starts.
    if (!request.label && !request.description && !request.addOrUpdateItems && !request.removeProductIds)
        return Texts::noChangeMade();
    return request;
}

// Reached from both the app bar and the bottom button. The edit is checked before m_saving is
// raised, so a message leaves the form as it is and open for correction.
QCoro::Task<> ServicePackageDetail::_saveUpdate()
{
    if (!m_details || m_saving)
        co_return;
    Update update = updateFor(*m_details, m_labelInput->text(), m_descriptionInput->toPlainText(), editableServices(), m_removed);
    if (const QString* message = std::get_if<QString>(&update)) {
        snackBar(this, *message);
        co_return;
    }
    QPointer<ServicePackageDetail> self(this);
    // Raised before the wait, so a second press returns at the first test and does not send the
    // same edit twice.
    m_saving = true;
    refresh();
    WriteOrder order = CatalogueUpdate::servicePackageOrder(m_id, std::get<UpdateServicePackageRequest>(update));
    // Set before each send, because _delete puts its own text on the same write action.
    m_write->setRefusedText(Texts::errorWhileUpdating());
    const WriteResult result = co_await m_write->send(std::move(order));
    if (!self)
        co_return;
    // Lowered whatever the outcome. Unless the write is done, m_editing and the inputs stay
    // untouched and the edit can be sent again.
    m_saving = false;
    refresh();
    if (result.isDone())
        showDone(QString::fromLatin1(CatalogueUpdate::servicePackageUpdate));
}

// After a deletion the page leaves its route with true as the result and reloads nothing, as the
// package is gone. After an update it leaves edit mode and loads the package again.
void ServicePackageDetail::showDone(const QString& kind)
{
    if (kind == QLatin1String(CatalogueUpdate::servicePackageDeletion)) {
        if (Navigator* navigator = Navigator::of(this))
            navigator->popRoute(this, true);
        return;
    }
    CatalogueMessages::showSuccess(this, Texts::servicePackageUpdatedSuccessfully());
    m_editing = false;
    // The reload renews m_details, which the next updateFor compares with; with the old details,
    // changes already saved would count as new ones.
    unawaited(_loadDetails());
}

// Asks before anything else; until the answer is yes, no flag is raised and the page stays as it
// was.
QCoro::Task<> ServicePackageDetail::_delete()
{
    if (m_saving)
        co_return;
    QPointer<ServicePackageDetail> self(this);
    const bool confirmed = co_await ServicePackageDialogs::confirmDeletion(this);
    if (!self || !confirmed)
        co_return;
    // Shares the flag with _saveUpdate, so an update and a deletion started from this page cannot
    // run together.
    m_saving = true;
    refresh();
    // A refusal says the backend's words; without words, why a deletion is usually refused.
    m_write->setRefusedText(Texts::cannotDeleteThisPackageMayAlready());
    WriteOrder order = CatalogueUpdate::servicePackageDeletionOrder(m_id);
    const WriteResult result = co_await m_write->send(std::move(order));
    if (!self)
        co_return;
    m_saving = false;
    refresh();
    // Stays the last step, as showDone takes the page off its route after a deletion and nothing
    // of it should be used afterwards.
    if (result.isDone())
        showDone(QString::fromLatin1(CatalogueUpdate::servicePackageDeletion));
}
