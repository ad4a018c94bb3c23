#pragma once

#include "app/data/models/pos/store_product_model.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QListView;
class QStackedWidget;
template <typename Record>
class RecordListModel;

// The variant picker of a product with variants: a bottom sheet listing the variants the backend
// gives (asked once, when the sheet is made), each with its name, its stock ("Stock : n", or
// "Épuisé" in red when none is left) and its price (the discount price when above 0). A variant
// out of stock is greyed and cannot be chosen; tapping another closes the sheet with it.
class VariantPickerSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kEmptyText = "Aucune variante disponible pour ce produit.";
    using Choice = std::shared_ptr<std::optional<ProductModel>>;

    // The sheet of product; the chosen variant is written into choice.
    VariantPickerSheet(const ProductModel& product, Choice choice, QWidget* parent = nullptr);

    QListView* list() const { return m_list; }
    bool isLoading() const;

private:
    static QCoro::Task<> load(QPointer<VariantPickerSheet> self, QString productId);
    void present(const std::optional<std::vector<ProductModel>>& variants);
    void choose(const QModelIndex& index);

    Choice m_choice;
    QStackedWidget* m_body;
    QListView* m_list;
    RecordListModel<ProductModel>* m_model;
};

// Opens the variant picker over context's page; the chosen variant, none when it was closed.
QCoro::Task<std::optional<ProductModel>> pickProductVariant(QWidget* context, ProductModel product);
