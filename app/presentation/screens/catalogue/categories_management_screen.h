#pragma once

#include "app/data/models/pos/product_category_model.h"
#include "app/presentation/components/rich_keyboard_aware_mixin.h"
#include "app/presentation/state/app_owners.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

class CatalogueListPage;
class QTreeView;

// The categories of a tree as the backend nests them (each category's child list, to any
// depth), neither regrouped nor sorted.
class CategoryTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit CategoryTreeModel(QObject* parent = nullptr);
    ~CategoryTreeModel() override;

    void setCategories(std::vector<ProductCategoryModel> categories);
    const std::vector<ProductCategoryModel>& categories() const { return m_categories; }
    // The category of an index of a model of this kind, nullptr for any other index.
    static const ProductCategoryModel* categoryAt(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Node;
    void build();

    std::vector<ProductCategoryModel> m_categories;
    std::vector<std::unique_ptr<Node>> m_roots;
};

// One node of the tree: _CategoryExpansionTile for a category with children (semi-bold name, a
// tap opens or closes it, an arrow at the end) and _CategoryListTile otherwise (normal weight,
// no tap). Both show the picture (40 × 40, rounded, or the default badge), the name, the
// description on one line when there is one, and, with the edit right, a pencil that sends
// editPressed.
class CategoryNodeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 64;
    static constexpr int kPicture = 40;

    explicit CategoryNodeDelegate(QTreeView* view);

    // The signed-in user may edit categories, as the session's rights say now.
    static bool canEdit();
    static QRect pencilRect(const QRect& row);
    static QRect pictureRect(const QRect& row);
    // The line under the name: the description, none when it is absent or empty.
    static std::optional<QString> subtitle(const ProductCategoryModel& category);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void editPressed(const ProductCategoryModel& category);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QPointer<QTreeView> m_view;
};

// The merchant's categories as a tree, the top level filtered by name, reloaded on demand. A
// user with the category edit right opens the category editor from any node; the tree reloads
// when the editor reports a saved change. The tree comes from the product-creation list, or
// from the plain list when that gives nothing; a failure keeps what was shown and says so.
class CategoriesManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit CategoriesManagementScreen(const AppOwners& owners, QWidget* parent = nullptr);

    const std::vector<ProductCategoryModel>& categories() const { return m_categories; }
    // The top level shown: those whose lower-cased name holds the search text.
    std::vector<ProductCategoryModel> shownCategories() const;
    bool isLoading() const { return m_loading; }
    QTreeView* tree() const { return m_tree; }

    QCoro::Task<> _loadCategories();
    QCoro::Task<> _editCategory(ProductCategoryModel category);

private:
    void redraw();

    std::vector<ProductCategoryModel> m_categories;
    bool m_loading = false;
    QString m_searchText;
    QTreeView* m_tree;
    CategoryTreeModel* m_model;
    CatalogueListPage* m_body;
    // Follows the scanner's keyboard mode: each change it announces redraws the screen.
    RichKeyboardAwareMixin m_keyboardAware{this, [this] { update(); }};
};
