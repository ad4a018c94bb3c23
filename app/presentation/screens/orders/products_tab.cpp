/*
 * Shows the store's items of one kind, products or supplements, with a search field, a sort order
 * and an on-sale switch on each. The list read from the bloc is kept whole in m_records; each
 * change of search, sort or switch derives the visible rows from it again and hands them to the
 * model, without a new request. Switches are sent through a write action, which also reports those
 * settled elsewhere, and after these the list is read again. Two stacks choose the view: the outer
 * one between the request's stages, the inner one between the empty text and the rows.
 */
#include "app/presentation/screens/orders/products_tab.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/writes/sellable_switch_write.h"
#include "app/data/writes/write_notices.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/product_tile.h"
#include "app/presentation/components/request_state_pages.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/presentation/state/session_memory.h"
#include "app/utils/unawaited.h"

#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Both enums are stack indices and must follow the order in which the constructor adds the pages:
// the content after those of addRequestStatePages, and the empty label before the list.
enum Page { nothingPage, loadingPage, errorPage, contentPage };
enum ContentPage { emptyPage, listPage };

// Fills the struct by position, the list request first, so the order of the values must match the
// order of its fields.
template <typename Event, typename Loading, typename Success, typename Error>
StoreItemsTabKind tabKind(const char* objectName, QString (*title)(), QString (*header)(), const ProductTileKind& tile)
{
    return {ListRequest<ProductModel>::of<Event, Loading, Success, Error>(), QString::fromLatin1(objectName), title, header, tile};
}

} // namespace

const StoreItemsTabKind& StoreItemsTabKind::products()
{
    static const StoreItemsTabKind kind = tabKind<AllProductsEvent, AllProductsLoadingState, AllProductsSuccessState, AllProductsErrorState>(
        "productsTab", [] { return Texts::products(); },
        [] {
            return Texts::enableDisableProductsForSale();
        },
        ProductTileKind::product());
    return kind;
}

const StoreItemsTabKind& StoreItemsTabKind::supplements()
{
    static const StoreItemsTabKind kind
        = tabKind<AllSupplementEvent, AllSupplementsLoadingState, AllSupplementsSuccessState, AllSupplementsErrorState>(
            "supplementsTab", [] { return Texts::supplements(); },
            [] {
                return Texts::enableDisableSupplementsForSale();
            },
            ProductTileKind::supplement());
    return kind;
}

// Gives a filtered and sorted copy and leaves the records as they are. The search must already be
// in small letters, as onSearch makes it, because only the item's name is lowered here: "piz"
// finds "Pizza", "Piz" would find nothing.
std::vector<ProductModel> StoreItemsTab::listed(const std::vector<ProductModel>& records, const QString& search, SortProductBy sort)
{
    std::vector<ProductModel> shown;
    for (const ProductModel& item : records) {
        if (search.isEmpty() || item.name.toLower().contains(search))
            shown.push_back(item);
    }
    // QString's comparison is by UTF-16 code unit: capitals before small letters, no folding.
    const auto byName = [](const ProductModel& a, const ProductModel& b) { return a.name < b.name; };
    // Sorting by name comes first and the later sorts are stable, so items equal in status or
    // price stay in name order. With b on sale, a off and C on, the names give C, a, b and the
    // status then gives C, b, a.
    std::stable_sort(shown.begin(), shown.end(), byName);
    if (sort == SortProductBy::status)
        std::stable_sort(shown.begin(), shown.end(), [](const ProductModel& a, const ProductModel& b) { return a.isSellable && !b.isSellable; });
    else if (sort == SortProductBy::price)
        std::stable_sort(shown.begin(), shown.end(), [](const ProductModel& a, const ProductModel& b) {
            // Prices are compared as numbers; as text, "1200" would come before "900".
            return a.sellingPrice.toDouble() < b.sellingPrice.toDouble();
        });
    return shown;
}

// Builds the pages first, then the switch handling, and only then listens to the bloc and asks for
// the list. Without a bloc the tab stays on the nothing page and sends no request.
StoreItemsTab::StoreItemsTab(const StoreItemsTabKind& kind, MerchantBloc* bloc, OwnerRef<ConnectivityCubit> connectivity, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_bloc(bloc)
    , m_model(new ProductTileModel(kind.tile, bloc, this))
{
    setObjectName(kind.objectName);
    m_stack = new QStackedLayout(this);
    addRequestStatePages(m_stack, std::move(connectivity), [this] { sendRequest(); });

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    m_search = new QLineEdit;
    m_search->setObjectName(kind.objectName + QStringLiteral("Search"));
    m_search->setFrame(false);
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(40);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { border: none; border-radius: 10px; padding: 0 8px; font-size: 15px; }"));
    m_search->addAction(paintedIcon(PaintedIcon::search, ProductTile::kAccent, 20), QLineEdit::LeadingPosition);
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textEdited, this, &StoreItemsTab::onSearch);
    // textEdited covers typing but not a text changed by code, so an emptied field is caught here
    // as well. When onSearch has already run for the edit, m_searchText is empty and the second
    // test avoids another redraw.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty() && !m_searchText.isEmpty()) // the clear button
            onSearch(text);
    });
    column->addWidget(m_search);

    auto* results = new QWidget;
    m_content = new QStackedLayout(results);
    m_empty = styledLabel(kind.objectName + QStringLiteral("Empty"), 16, QFont::Bold);
    m_empty->setAlignment(Qt::AlignCenter);
    m_content->addWidget(m_empty);
    auto* listPageWidget = new QWidget;
    auto* listColumn = new QVBoxLayout(listPageWidget);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(8);
    m_header = styledLabel(kind.objectName + QStringLiteral("Header"), 15, QFont::DemiBold);
    m_header->setWordWrap(true);
    listColumn->addWidget(m_header);
    m_list = new QListView;
    m_list->setObjectName(kind.objectName + QStringLiteral("List"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ProductTileDelegate(m_list));
    m_list->setResizeMode(QListView::Adjust);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->viewport()->setAutoFillBackground(false);
    // The filter sees the list's key presses before the view does, which lets the space bar work a
    // switch.
    m_list->installEventFilter(this);
    listColumn->addWidget(m_list, 1);
    m_content->addWidget(listPageWidget);
    column->addWidget(results, 1);
    m_stack->addWidget(content);
    m_stack->setCurrentIndex(nothingPage);
    retranslate();

    m_model->setOnChanged([this](const QString& productId, bool value) { onChanged(productId, value); });
    m_model->setOnFailed([this](const QString& text) { snackBar(this, text, messageOptions(MessageKind::failure)); });
    followSwitches();
    if (m_bloc) {
        connect(m_bloc, &MerchantBloc::stateEmitted, this, &StoreItemsTab::onState);
        // A read under way sent its loading state before this tab listened.
        m_stack->setCurrentIndex(loadingPage);
    }
    // Sent after the connection, so the states it brings about are heard. True lets the tab share
    // a read already under way.
    sendRequest(true);
}

// The body runs before the members and child widgets are destroyed, so the records still exist
// when returnFreedMemorySoon is called.
StoreItemsTab::~StoreItemsTab()
{
    if (m_bloc)
        m_kind.forget(*m_bloc);
    returnFreedMemorySoon();
}

// Reads the inner stack only when the outer one shows the content, as the inner page means nothing
// during loading or after an error.
QString StoreItemsTab::shownState() const
{
    switch (m_stack->currentIndex()) {
    case loadingPage: return QStringLiteral("loading");
    case errorPage: return QStringLiteral("error");
    case contentPage: return m_content->currentIndex() == emptyPage ? QStringLiteral("empty") : QStringLiteral("list");
    default: return QStringLiteral("none");
    }
}

void StoreItemsTab::sendRequest(bool join)
{
    if (m_bloc)
        m_kind.request(*m_bloc, join);
}

// Can be called before any list has arrived: redraw then works on no records and changes only the
// inner stack, so the loading page stays up.
void StoreItemsTab::setSortBy(SortProductBy sort)
{
    m_sort = sort;
    redraw();
}

void StoreItemsTab::onState(const MerchantStatePtr& state)
{
    if (m_kind.isLoading(state)) {
        m_stack->setCurrentIndex(loadingPage);
    } else if (m_kind.failure(state)) {
        // The records are kept after a failed read, though the error page covers them until a read
        // succeeds.
        m_stack->setCurrentIndex(errorPage);
    } else if (std::optional<std::vector<ProductModel>> items = m_kind.list(state)) {
        m_records = std::move(*items);
        // The rows are renewed before the content page is shown, so the former list does not
        // appear for a moment.
        redraw();
        m_stack->setCurrentIndex(contentPage);
    }
}

void StoreItemsTab::onSearch(const QString& typed)
{
    // Lowered once here, since listed compares it with names in small letters.
    m_searchText = typed.toLower();
    redraw();
}

// Carries a switch's new value into m_records. Without this the next search or sort would rebuild
// the rows from the old value. An item no longer in the list is ignored.
void StoreItemsTab::onChanged(const QString& productId, bool value)
{
    const auto found = std::find_if(m_records.begin(), m_records.end(), [&](const ProductModel& item) { return item.productId == productId; });
    if (found == m_records.end())
        return;
    *found = found->copyWith({.isSellable = value});
    // Under the sort by status the item may change place, so the rows are derived again and not
    // just repainted.
    redraw();
}

// Every switch of this tab's kind settled, whoever settled it: the list is read again, and one
// not settled by this tab's own switch is told. A press on an item whose last switch is not known
// sends nothing (it would undo it): it is looked up at once, or past its settle time asked about.
void StoreItemsTab::followSwitches()
{
    auto* write = new WriteAction(this, WriteAction::AfterDone::keepForm);
    // The target of an empty id serves as the prefix, which narrows the action to targets that
    // start like those of this kind and leaves the other tab's aside.
    const QString prefix = m_kind.tile.target(QString());
    write->followTargets([prefix](const QString& target) { return target.startsWith(prefix); });
    write->setTell([](const QString&, MessageKind) {}); // the model tells its own switch's outcome
    m_model->setSender(write->sender());
    // Runs when a press is held back because an earlier switch of the same item is unsettled. The
    // user is told about the earlier one, then it is checked.
    m_model->setOnHeld([this, write](const QString& productId) {
        const QString target = m_kind.tile.target(productId);
        if (const std::optional<UnsettledWrite> earlier = write->heldOn(target))
            snackBar(this, unsettledWriteNotice(*earlier), messageOptions(MessageKind::failure));
        QPointer<StoreItemsTab> self(this);
        // The lambda captures nothing and takes its values as parameters, because parameters are
        // copied into the coroutine's frame while captures would vanish with the lambda object at
        // the first suspension. The QPointer turns null if the tab is destroyed during the wait,
        // hence the test after co_await.
        unawaited([](QPointer<StoreItemsTab> tab, WriteAction* action, QString held) -> QCoro::Task<> {
            const bool released = co_await action->checkHeld(held);
            if (tab && released)
                tab->m_model->repaintAll();
        }(self, write, target));
    });
    connect(write, &WriteAction::changed, this, [this] { m_model->repaintAll(); });
    connect(write, &WriteAction::settled, this, [this](const UnsettledWrite& settled, WriteOutcome outcome, const rec::Json&) {
        const QString productId = SellableSwitchWrite::idOf(settled);
        // Leaves out a write with no item id, and one whose target is not exactly this kind's
        // target for that id.
        if (productId.isEmpty() || settled.target != m_kind.tile.target(productId))
            return;
        // Done before the returns below, so the tiles are drawn again for this tab's own switches
        // too.
        m_model->repaintAll();
        if (settled.inFlight || m_model->isWaiting(productId))
            return; // this tab's own switch tells its outcome itself
        // The point of sale's catalogue follows a product's switch, whoever settled it.
        if (settled.kind == QLatin1String(SellableSwitchWrite::productSwitch))
            PosCatalogue::instance().saleSwitchEnded(productId, outcome == WriteOutcome::done);
        snackBar(this, settledWriteMessage(settled, outcome),
                 messageOptions(outcome == WriteOutcome::done ? MessageKind::success : MessageKind::failure));
        // With the loading page up a read is already awaited, so no second one is sent.
        if (m_stack->currentIndex() != loadingPage)
            sendRequest();
    });
}

// The one way from m_records to the visible rows. It sets the inner page only; which outer page is
// shown is up to onState.
void StoreItemsTab::redraw()
{
    std::vector<ProductModel> shown = listed(m_records, m_searchText, m_sort);
    const std::vector<ProductModel>& current = m_model->records();
    // True when the same ids stand in the same order, the lengths included. From A, B to A, B with
    // B switched off, the rows are updated in place; a search that leaves only A replaces them.
    const bool sameRows = std::equal(shown.begin(), shown.end(), current.begin(), current.end(),
                                     [](const ProductModel& a, const ProductModel& b) { return a.productId == b.productId; });
    // Read before shown is moved into the model, after which its content can no longer be relied
    // on.
    const bool empty = shown.empty();
    if (sameRows)
        m_model->updateRecords(std::move(shown));
    else
        m_model->setRecords(std::move(shown));
    m_content->setCurrentIndex(empty ? emptyPage : listPage);
}

// The mouse press is passed on after the focus and the input method are set, so the field still
// places its cursor. The space bar is consumed, which keeps the view from handling it too, but
// only when there is a current row.
bool StoreItemsTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::MouseButtonPress) {
        m_search->setFocus(Qt::MouseFocusReason);
        QGuiApplication::inputMethod()->show();
    } else if (watched == m_list && event->type() == QEvent::KeyPress) {
        // The keyboard's way to a switch: the space bar turns the current row's.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && m_list->currentIndex().isValid()) {
            m_model->toggle(m_list->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Needs the field and both labels, so the constructor calls it once they exist. The header comes
// from the kind, as products and supplements word it differently.
void StoreItemsTab::retranslate()
{
    m_search->setPlaceholderText(Texts::search());
    m_empty->setText(Texts::noProductsFound());
    m_header->setText(m_kind.header());
}

void StoreItemsTab::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}
