/*
 * Keeps a sortable copy of the catalogue and shows the part of it that matches the search. A read
 * that gives a list replaces the copy and puts it in name order; sorting rearranges the copy,
 * while searching leaves it alone. Each of these ends in redraw, which fills the grid and lets the
 * list page choose what to show. Editing runs as a coroutine that waits for the editor and reads
 * the catalogue again when it answers true.
 */
#include "app/presentation/screens/catalogue/products_management_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/data/signed_in_session.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/pos_product_tile.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/history/history_texts.h"
#include "app/presentation/screens/catalogue/catalogue_list_page.h"
#include "app/presentation/screens/catalogue/edit_product_screen.h"
#include "app/data/permissions.h"
#include "app/utils/unawaited.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

struct SortEntry {
    PoSSortProductBy key;
    int number; // the label's number
};
// The order of the rows is the order of the menu entries.
constexpr std::array<SortEntry, 4> kSortKeys{{
    {PoSSortProductBy::name, 1},
    {PoSSortProductBy::sellingPrice, 2},
    {PoSSortProductBy::costPrice, 3},
    {PoSSortProductBy::quantity, 4},
}};

// The sort labels by number, in the active language.
QString sortLabel(int number)
{
    switch (number) {
    case 1:
        return Texts::name();
    case 2:
        return Texts::sellingPrice();
    case 3:
        return Texts::costPrice();
    case 4:
        return Texts::quantity();
    default:
        return {};
    }
}

} // namespace

// The grid comes first because the list page takes it, and the page comes before the search
// connection because it owns the search field. The read starts last, when both of its signals are
// connected.
ProductsManagementScreen::ProductsManagementScreen(const AppOwners& owners, QWidget* parent)
    : QWidget(parent)
    , m_read([] { return CatalogueRequests::readAllProducts(); })
{
    setObjectName(QStringLiteral("productsManagementScreen"));
    // The grid receives the right to edit as a function, not as a value, so it can ask again when
    // the session's rights change.
    m_grid = new PosProductTileGrid(
        QStringLiteral("productsGrid"), [this](const ProductModel& product) { unawaited(_editProduct(product)); },
        [] { return can(QStringLiteral("MOB.Product.Edit")); });
    // The edit badges follow the session's rights as they are read again.
    connect(&SignedInSession::instance(), &SignedInSession::recordChanged, m_grid->viewport(),
            qOverload<>(&QWidget::update));
    m_body = new CatalogueListPage(QStringLiteral("products"), ManagementIcon::storageBox, m_grid, owners.connectivity,
                                   [this] { _getAllProducts(); });
    m_sortButton = appBarAction(QStringLiteral("productsSort"), QString(), paintedIcon(PaintedIcon::sort, PosProductTile::kAccent, 24));
    connect(m_sortButton, &QToolButton::clicked, this, [this] {
        QMenu* menu = sortMenu();
        // popup expects global coordinates and returns at once, unlike exec. The point (0, height)
        // is the button's lower left corner, so the menu opens below it.
        menu->popup(m_sortButton->mapToGlobal(QPoint(0, m_sortButton->height())));
    });
    m_body->fillScreen(this, Texts::products(), {m_sortButton});
    connect(m_body->searchField(), &QLineEdit::textChanged, this, [this](const QString& text) {
        m_searchText = text.toLower();
        redraw();
    });
    // Runs on the next turn of the event loop. With this as context object, the call is dropped if
    // the screen is destroyed before then.
    QTimer::singleShot(0, this, [this] { fillSortLabels(); });
    connect(&m_read, &KeptListState::changed, this, &ProductsManagementScreen::redraw);
    // A read that gave no list leaves m_products as it is, with the order the user chose. The
    // changed signal above still redraws, so the page can show the new state of the read.
    connect(&m_read, &KeptListState::readEnded, this, [this](bool gave) {
        if (!gave)
            return;
        m_products = m_read.items();
        sortByName(m_products); // a reload restores the name order
        redraw();
    });
    redraw();
    _getAllProducts();
}

void ProductsManagementScreen::fillSortLabels()
{
    for (const SortEntry& entry : kSortKeys)
        m_sortLabels[entry.key] = sortLabel(entry.number);
}

// Reuses one menu and fills it again at each call. clear() also deletes the old actions, as the
// menu owns them, and their connections go with them; without it the four entries would pile up. A
// label not yet filled in gives an entry with empty text.
QMenu* ProductsManagementScreen::sortMenu()
{
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->setObjectName(QStringLiteral("productsSortMenu"));
    }
    m_menu->clear();
    for (const SortEntry& entry : kSortKeys) {
        const auto label = m_sortLabels.find(entry.key);
        QAction* action = m_menu->addAction(label == m_sortLabels.end() ? QString() : label->second);
        action->setObjectName(QStringLiteral("productsSort") + enumName(entry.key));
        const PoSSortProductBy key = entry.key;
        connect(action, &QAction::triggered, this, [this, key] { _sortProducts(key); });
    }
    return m_menu;
}

// Filters by name alone and keeps the order of m_products. The copy returned can be moved from
// without touching the list.
std::vector<ProductModel> ProductsManagementScreen::shownProducts() const
{
    if (m_searchText.isEmpty())
        return m_products;
    std::vector<ProductModel> shown;
    for (const ProductModel& product : m_products)
        if (product.name.toLower().contains(m_searchText))
            shown.push_back(product);
    return shown;
}

void ProductsManagementScreen::redraw()
{
    std::vector<ProductModel> shown = shownProducts();
    // Taken before the move, after which the vector's content is unspecified. It is also true when
    // products exist but none matches the search.
    const bool empty = shown.empty();
    m_grid->setProducts(std::move(shown));
    m_body->showBody(m_read, empty);
}

// Case makes no difference, so "apple" comes before "Banana". Accented letters follow their
// character codes, not a dictionary: "éclair" comes after "zebra".
void ProductsManagementScreen::sortByName(std::vector<ProductModel>& products)
{
    std::stable_sort(products.begin(), products.end(),
                     [](const ProductModel& a, const ProductModel& b) { return a.name.toLower() < b.name.toLower(); });
}

// Sorts the whole list in ascending order, not just the products shown, so the order holds when
// the search is cleared. Prices and quantities compare as numbers: 9 comes before 10. The sort is
// stable, so products of equal price stay in the order they had; sorting by name and then by price
// leaves them by name.
void ProductsManagementScreen::_sortProducts(PoSSortProductBy key)
{
    const auto byNumber = [key](const ProductModel& product) {
        switch (key) {
        case PoSSortProductBy::sellingPrice:
            return product.sellingPrice.toDouble();
        case PoSSortProductBy::costPrice:
            return product.coastPrice.toDouble();
        // Stands for quantity. The name key does not get here, as it is handled by sortByName
        // below.
        default:
            return product.quantity.toDouble();
        }
    };
    if (key == PoSSortProductBy::name)
        sortByName(m_products);
    else
        std::stable_sort(m_products.begin(), m_products.end(),
                         [&byNumber](const ProductModel& a, const ProductModel& b) { return byNumber(a) < byNumber(b); });
    redraw();
}

void ProductsManagementScreen::_getAllProducts()
{
    m_read.reload();
}

// Takes the product by value: the coroutine goes on after the caller's reference may have ended,
// and the copy is then moved into the editor.
QCoro::Task<> ProductsManagementScreen::_editProduct(ProductModel product)
{
    // The screen can be destroyed while the editor is open. The pointer turns null in that case
    // and must be tested before a member is used after the wait.
    QPointer<ProductsManagementScreen> self(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant result = co_await navigator->push(new EditProductScreen(std::move(product)));
    // The type is tested as well because QVariant converts other values to bool, for instance the
    // number 1. An editor closed without a result gives an invalid variant and causes no read.
    if (self && result.typeId() == QMetaType::Bool && result.toBool())
        _getAllProducts();
}
