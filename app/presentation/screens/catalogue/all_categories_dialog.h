#pragma once

#include "app/data/models/pos/product_category_model.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QListView;
template <typename Record>
class RecordListModel;

// "Plus de catégories": every category in a grid of cells (picture 36 × 36, or the category
// symbol in the brand colour without one, and the name under it). 900 wide in a window wider
// than 900, else 90 % of it; columns: the window's width ÷ 150, from 3 to 6. Tapping a cell
// closes the dialog with that cell's position.
class AllCategoriesDialog : public QWidget {
    Q_OBJECT
public:
    using Choice = std::shared_ptr<std::optional<int>>;

    AllCategoriesDialog(std::vector<ProductCategoryModel> categories, int windowWidth, Choice choice, QWidget* parent = nullptr);

    static int widthFor(int windowWidth);
    static int columnsFor(int windowWidth);

    QListView* grid() const { return m_grid; }
    int columns() const { return m_columns; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Choice m_choice;
    int m_columns;
    QListView* m_grid;
    RecordListModel<ProductCategoryModel>* m_model;
};
