#pragma once

#include "app/presentation/screens/catalogue/create_item_sheet.h"

class QLabel;

// The supply sheet of the create tab: a category, then one of its products, then the quantity
// received (a whole number, a sign allowed; empty counts as 0). "Créer" acts only while a product
// is chosen; a refusal keeps the sheet open.
class MakeSupplySheet : public CreateItemSheet {
    Q_OBJECT
public:
    explicit MakeSupplySheet(CreateItemScreen* tab, QWidget* parent = nullptr);

    static std::optional<QString> checkQuantity(const QString& text);

protected:
    void create() override;

private:
    void showState();

    RegisterFormField* m_category;
    RegisterFormField* m_product;
    QLabel* m_noProduct;
    RegisterFormField* m_quantity;
};
