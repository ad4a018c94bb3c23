#pragma once

#include "app/presentation/screens/catalogue/create_item_sheet.h"

#include <QString>

class QLabel;

// The supply sheet of the create tab: a category, then one of its products, then the quantity
// received (a whole number, a sign allowed; empty counts as 0). "Créer" acts only while a product
// is chosen; a refusal keeps the sheet open. Each supply is a write on its product ("product:<id>"):
// while one whose reply was lost is being checked, "Créer" is not offered for that product, in
// this sheet or a reopened one, and the note says until when (the stock may have been added; a
// second supply would add it twice). Found done, by its answer or later, the sheet closes. Once
// the settle time has passed without the backend's stock telling, the merchant may send again
// after saying so, "Annuler" being the default.
class MakeSupplySheet : public CreateItemSheet {
    Q_OBJECT
public:
    explicit MakeSupplySheet(CreateItemScreen* tab, QWidget* parent = nullptr);

    static std::optional<QString> checkQuantity(const QString& text);
    // The record's target of a product's supplies.
    static QString supplyTarget(const QString& productId);

protected:
    void create() override;
    bool readyToCreate() const override;

private:
    void showState();
    QCoro::Task<> createAfterCheck();

    RegisterFormField* m_category;
    RegisterFormField* m_product;
    QLabel* m_noProduct;
    RegisterFormField* m_quantity;
    QLabel* m_beingChecked; // what the record says of an earlier supply of the chosen product
};
