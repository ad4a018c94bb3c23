/*
 * Shows product categories as an expandable tree with a search field and an edit action. A load
 * fills the screen's own list, which is filtered by the typed text and copied into the model; the
 * model builds a node tree over that copy, and the delegate paints each row straight from the
 * category behind its index. Clicks come back through the delegate, which either opens or closes
 * the row or emits editPressed, and the editor's result may start another load. Nodes and indexes
 * point into the model's copy, so they last only until the next setCategories().
 */
#include "app/presentation/screens/catalogue/categories_management_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/signed_in_session.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/presentation/components/network_image.h"
#include "app/presentation/components/pos_product_tile.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/tile_painting.h"
#include "app/presentation/custom_painters/shell_icons.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/history/history_texts.h"
#include "app/presentation/screens/catalogue/management_tile.h"
#include "app/presentation/screens/catalogue/catalogue_list_page.h"
#include "app/presentation/screens/catalogue/edit_category_screen.h"
#include "app/data/permissions.h"
#include "app/utils/unawaited.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTreeView>

#include <cmath>

using TilePainting::font;
using TilePainting::withOpacity;

// ---- model ------------------------------------------------------------------------------------

struct CategoryTreeModel::Node {
    // Points into the model's m_categories, at any depth, and owns nothing; it dangles as soon as
    // that vector is replaced.
    const ProductCategoryModel* category;
    Node* parent;
    // Position among the siblings, kept so that parent() can build an index without searching the
    // level above.
    int row;
    // Held by pointer so a node keeps its address when the vector grows: indexes and the
    // children's parent fields store that raw address.
    std::vector<std::unique_ptr<Node>> children;
};

CategoryTreeModel::CategoryTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

// Defined here because destroying m_roots needs the complete Node type, which the header only
// declares.
CategoryTreeModel::~CategoryTreeModel() = default;

// The whole tree is replaced inside a model reset, so every index taken earlier becomes invalid
// and the view forgets which rows were open. The nodes go before the records they point to, and
// build() runs once the new records are in their final place.
void CategoryTreeModel::setCategories(std::vector<ProductCategoryModel> categories)
{
    beginResetModel();
    m_roots.clear();
    m_categories = std::move(categories);
    build();
    endResetModel();
}

void CategoryTreeModel::build()
{
    // A struct local to a member function may name the private Node, which a free helper could
    // not.
    struct Builder {
        static void add(std::vector<std::unique_ptr<CategoryTreeModel::Node>>& into, const std::vector<ProductCategoryModel>& level,
                        CategoryTreeModel::Node* parent)
        {
            for (const ProductCategoryModel& category : level) {
                // The size of the level before the insertion is the new node's row: with two
                // siblings already there, it gets row 2. The loop variable is a reference, so the
                // stored address is that of the record in m_categories, not of a temporary.
                auto node = std::make_unique<CategoryTreeModel::Node>(CategoryTreeModel::Node{&category, parent, int(into.size()), {}});
                // The children receive node.get() as parent before the node is moved into the
                // level. Moving the unique_ptr leaves the Node where it is, so that address stays
                // right.
                add(node->children, category.childProductCategories, node.get());
                into.push_back(std::move(node));
            }
        }
    };
    Builder::add(m_roots, m_categories, nullptr);
}

const ProductCategoryModel* CategoryTreeModel::categoryAt(const QModelIndex& index)
{
    // The cast of the internal pointer below is only valid for indexes made by this class, hence
    // the check on the model's type.
    if (!index.isValid() || !qobject_cast<const CategoryTreeModel*>(index.model()))
        return nullptr;
    return static_cast<const Node*>(index.internalPointer())->category;
}

QModelIndex CategoryTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // An invalid parent stands for the invisible root, whose children are the top-level
    // categories.
    const auto& level = parent.isValid() ? static_cast<const Node*>(parent.internalPointer())->children : m_roots;
    if (column != 0 || row < 0 || row >= int(level.size()))
        return {};
    return createIndex(row, 0, level[size_t(row)].get());
}

QModelIndex CategoryTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const Node* up = static_cast<const Node*>(child.internalPointer())->parent;
    // A top-level node has no parent node and answers with an invalid index, as Qt expects for
    // children of the root.
    return up ? createIndex(up->row, 0, const_cast<Node*>(up)) : QModelIndex();
}

int CategoryTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_roots.size());
    // By Qt's convention only the first column has children.
    return parent.column() == 0 ? int(static_cast<const Node*>(parent.internalPointer())->children.size()) : 0;
}

int CategoryTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant CategoryTreeModel::data(const QModelIndex& index, int role) const
{
    const ProductCategoryModel* category = categoryAt(index);
    // The delegate paints from the category itself; this text serves the view's other uses, such
    // as assistive tools.
    if (category && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole))
        return category->name;
    return {};
}

// ---- node delegate ----------------------------------------------------------------------------

namespace {

const QColor kAccent = PosProductTile::kAccent;

// _defaultIcon: the category symbol in the accent colour on a round 10 % tint of it.
void paintDefaultIcon(QPainter& p, const QRectF& box)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(kAccent, 0.10));
    p.drawEllipse(box);
    p.restore();
    // An inset of 10 on each side leaves a 20 × 20 symbol in the 40 × 40 badge.
    ManagementTile::paintSymbol(p, ManagementIcon::categories, box.adjusted(10, 10, -10, -10), kAccent);
}

} // namespace

CategoryNodeDelegate::CategoryNodeDelegate(QTreeView* view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

bool CategoryNodeDelegate::canEdit()
{
    return can(QStringLiteral("MOB.Category.Edit"));
}

QRect CategoryNodeDelegate::pictureRect(const QRect& row)
{
    // In a row from y 0 to 63 the integer centre is 31, so the picture starts at 11 and ends at
    // 50.
    return QRect(row.left() + 12, row.center().y() - kPicture / 2, kPicture, kPicture);
}

QRect CategoryNodeDelegate::pencilRect(const QRect& row)
{
    // Counted from the end of the row: margin 12, arrow 24, gap 8, then the pencil's own 36. For a
    // row whose right is 399, the pencil covers 320 to 355 and the arrow starts at 364. The
    // arrow's place is kept even on rows without children, so the pencils line up. Painting and
    // click handling both use this rectangle, which keeps the target under the drawing.
    return QRect(row.right() - 12 - 24 - 8 - 36 + 1, row.center().y() - 18, 36, 36);
}

std::optional<QString> CategoryNodeDelegate::subtitle(const ProductCategoryModel& category)
{
    if (!category.description || category.description->isEmpty())
        return std::nullopt;
    return category.description;
}

QSize CategoryNodeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The height must stay the same for all rows, because the view is set to uniform row heights.
    return QSize(option.rect.width(), kRowHeight);
}

void CategoryNodeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ProductCategoryModel* category = CategoryTreeModel::categoryAt(index);
    if (!category)
        return;
    QPainter& p = *painter;
    const QRect row = option.rect;
    const bool expandable = !category->childProductCategories.empty();
    const QColor text = option.palette.color(QPalette::WindowText);

    const QRect picture = pictureRect(row);
    const QString address = category->image.value_or(QString());
    bool drawn = false;
    if (!address.trimmed().isEmpty()) {
        const qreal dpr = m_view ? m_view->devicePixelRatioF() : 1.0;
        // The picture is requested in device pixels to stay sharp: at a ratio of 1.5, 40 becomes
        // 60. The same size goes to both loader calls below.
        const QSize size(int(std::lround(kPicture * dpr)), int(std::lround(kPicture * dpr)));
        const std::optional<QPixmap> pixmap = NetworkImageLoader::instance().picture(address, size);
        // Without a picture, or when the loader reports a fallback, the row shows the default
        // badge. The loader's ready signal repaints the viewport, so a picture that arrives later
        // takes its place.
        if (pixmap && !NetworkImageLoader::instance().gaveFallback(address, size)) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            QPainterPath clip;
            clip.addRoundedRect(QRectF(picture), 8, 8);
            p.setClipPath(clip);
            p.drawPixmap(picture, *pixmap);
            p.restore();
            drawn = true;
        }
    }
    if (!drawn)
        paintDefaultIcon(p, QRectF(picture));

    // The running right limit of the text, moved inwards by each item drawn at the end. With
    // row.right() at 399 it is 387 for a bare row, 356 with the arrow and 312 with the pencil.
    int right = row.right() - 12;
    if (expandable) {
        const QRectF arrow(right - 24 + 1, row.center().y() - 12, 24, 24);
        const bool open = m_view && m_view->isExpanded(index);
        p.save();
        // The origin moves to the arrow's centre so that the rotation turns the chevron in place.
        // A positive angle is clockwise here: 90 points it down for a closed node, -90 up for an
        // open one.
        p.translate(arrow.center());
        p.rotate(open ? -90 : 90);
        paintShellIcon(p, ShellIcon::chevronRight, QRectF(-12, -12, 24, 24), withOpacity(text, 0.6));
        p.restore();
        right = int(arrow.left()) - 8;
    }
    if (canEdit()) {
        const QRect pencil = pencilRect(row);
        paintShellIcon(p, ShellIcon::edit, QRectF(pencil).adjusted(8, 8, -8, -8), kAccent);
        right = pencil.left() - 8;
    }
    const int left = picture.right() + 14;
    // Deep nesting in a narrow view can leave less than nothing between picture and buttons; the
    // width then stops at 0.
    const int width = std::max(0, right - left);
    const std::optional<QString> second = subtitle(*category);
    const QFont title = font(option.font, 15, expandable ? QFont::DemiBold : QFont::Normal);
    const QFont small = font(option.font, 12);
    const int titleHeight = QFontMetrics(title).height();
    // Centres the text block on the row. With heights of 18 and 14 and the gap of 2, the block is
    // 34 high and starts 17 above the centre.
    const int top = second ? row.center().y() - (titleHeight + QFontMetrics(small).height() + 2) / 2 : row.center().y() - titleHeight / 2;
    p.save();
    p.setFont(title);
    p.setPen(text);
    p.drawText(QRect(left, top, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(title).elidedText(category->name, Qt::ElideRight, width));
    if (second) {
        p.setFont(small);
        p.setPen(withOpacity(text, 0.6));
        // simplified() turns line breaks and runs of blanks into single spaces, so a description
        // of several lines fits on one.
        p.drawText(QRect(left, top + titleHeight + 2, width, QFontMetrics(small).height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(small).elidedText(second->simplified(), Qt::ElideRight, width));
    }
    p.restore();
}

bool CategoryNodeDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const ProductCategoryModel* category = CategoryTreeModel::categoryAt(index);
    if (!category || mouse->button() != Qt::LeftButton)
        return false;
    // The pencil is tested first because it lies inside the row, where a click would otherwise
    // toggle the node. The right is read again at the click, not remembered from the last paint.
    if (canEdit() && pencilRect(option.rect).contains(mouse->position().toPoint())) {
        const ProductCategoryModel chosen = *category; // the tree may reload meanwhile
        emit editPressed(chosen);
        return true;
    }
    if (!category->childProductCategories.empty() && m_view) {
        m_view->setExpanded(index, !m_view->isExpanded(index));
        return true;
    }
    return false;
}

// ---- screen -----------------------------------------------------------------------------------

namespace {

// The tree, with 20 of free room below its last node; the nodes draw their own arrows.
class CategoryTreeView : public QTreeView {
public:
    CategoryTreeView() { setViewportMargins(0, 0, 0, 20); }

protected:
    // Left empty because paint() draws the arrow at the end of the row.
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
};

} // namespace

CategoriesManagementScreen::CategoriesManagementScreen(const AppOwners& owners, QWidget* parent)
    : QWidget(parent)
    , m_tree(new CategoryTreeView)
    , m_model(new CategoryTreeModel(this))
{
    setObjectName(QStringLiteral("categoriesManagementScreen"));
    // The tree is the delegate's parent and frees it; setItemDelegate() does not take ownership.
    auto* delegate = new CategoryNodeDelegate(m_tree);
    // The pencils follow the session's rights as they are read again.
    connect(&SignedInSession::instance(), &SignedInSession::recordChanged, m_tree->viewport(),
            qOverload<>(&QWidget::update));
    m_tree->setObjectName(QStringLiteral("categoriesTree"));
    m_tree->setModel(m_model);
    m_tree->setItemDelegate(delegate);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setIndentation(24);
    // editorEvent() already toggles on each release, so the built-in expansion would add one more
    // toggle to a double click.
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tree->setMouseTracking(true);
    m_tree->viewport()->setAutoFillBackground(false);
    m_tree->setStyleSheet(QStringLiteral("QTreeView { background: transparent; }"));
    connect(delegate, &CategoryNodeDelegate::editPressed, this,
            [this](const ProductCategoryModel& category) { unawaited(_editCategory(category)); });
    connect(&NetworkImageLoader::instance(), &NetworkImageLoader::ready, m_tree, [this] { m_tree->viewport()->update(); });

    m_body = new CatalogueListPage(QStringLiteral("categories"), ManagementIcon::categories, m_tree, owners.connectivity,
                                   [this] { unawaited(_loadCategories()); });
    m_body->fillScreen(this, Texts::categories());
    connect(m_body->searchField(), &QLineEdit::textChanged, this, [this](const QString& text) {
        // Lower-cased once here; shownCategories() relies on it and lowers only the names.
        m_searchText = text.toLower();
        redraw();
    });
    redraw();
    unawaited(_loadCategories());
}

std::vector<ProductCategoryModel> CategoriesManagementScreen::shownCategories() const
{
    if (m_searchText.isEmpty())
        return m_categories;
    std::vector<ProductCategoryModel> shown;
    // Only top-level names are compared. A match brings its whole subtree, while a child whose
    // name matches under a parent that does not stays hidden.
    for (const ProductCategoryModel& category : m_categories)
        if (category.name.toLower().contains(m_searchText))
            shown.push_back(category);
    return shown;
}

void CategoriesManagementScreen::redraw()
{
    std::vector<ProductCategoryModel> shown = shownCategories();
    // Read before the vector is moved into the model on the next line.
    const bool empty = shown.empty();
    m_model->setCategories(std::move(shown));
    m_body->showBody(m_loading, empty);
}

QCoro::Task<> CategoriesManagementScreen::_loadCategories()
{
    // The screen can be destroyed while a request is pending, so each co_await is followed by a
    // check of this pointer before any member is touched.
    QPointer<CategoriesManagementScreen> self(this);
    m_loading = true;
    redraw();
    std::optional<std::vector<ProductCategoryModel>> categories = co_await CatalogueRequests::GetAllCategoryForProductCreation();
    if (!self)
        co_return;
    // Only a missing answer leads to the second request; an empty list is a valid answer and is
    // kept.
    if (!categories) {
        std::optional<std::vector<ProductCategoryModel>> fallback = co_await CatalogueRequests::getAllCategories();
        if (!self)
            co_return;
        categories = std::move(fallback);
    }
    if (categories)
        m_categories = std::move(*categories);
    else
        snackBar(this, HistoryTexts::loadError());
    m_loading = false;
    redraw();
}

// The category is taken by value so that it lives in the coroutine itself, whatever happens to the
// tree's records in the meantime.
QCoro::Task<> CategoriesManagementScreen::_editCategory(ProductCategoryModel category)
{
    QPointer<CategoriesManagementScreen> self(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant result = co_await navigator->push(new EditCategoryScreen(std::move(category)));
    // Only a result that is a bool and true reloads; a page closed with no value, or one of
    // another type, changes nothing.
    if (self && result.typeId() == QMetaType::Bool && result.toBool())
        co_await _loadCategories();
}
