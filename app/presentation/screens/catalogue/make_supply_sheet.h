#pragma once

#include "app/presentation/screens/catalogue/create_item_sheet.h"

#include <QSet>
#include <QString>

class QLabel;

// The supply sheet of the create tab: a category, then one of its products, then the quantity
// received (a whole number, a sign allowed; empty counts as 0). "Créer" acts only while a product
// is chosen; a refusal keeps the sheet open. A supply whose reply was lost is said to be
// unconfirmed, and "Créer" is not offered again for its product in this sheet (the stock may have
// been added; a second supply would add it twice).
class MakeSupplySheet : public CreateItemSheet {
    Q_OBJECT
public:
    explicit MakeSupplySheet(CreateItemScreen* tab, QWidget* parent = nullptr);

    static std::optional<QString> checkQuantity(const QString& text);

protected:
    void create() override;

private:
    void showState();
    static QCoro::Task<std::optional<rec::Json>> supply(QPointer<MakeSupplySheet> self, qint64 quantity, QString productId,
                                                        QString productName);

    RegisterFormField* m_category;
    RegisterFormField* m_product;
    QLabel* m_noProduct;
    RegisterFormField* m_quantity;
    // The products whose supply was sent without an answer that tells what became of it.
    QSet<QString> m_unconfirmed;
};
