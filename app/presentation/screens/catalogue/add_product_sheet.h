#pragma once

#include "app/data/models/pos/create_product_model.h"
#include "app/presentation/screens/catalogue/create_item_sheet.h"

#include <QPointer>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class ToggleSwitch;

// The product sheet of the create tab: name, category, reference, prices, opening quantity,
// description and unit of measure, the deposit-container choices while that module is on, and
// an optional parent product. "Créer" checks the unit, then the fields, then sends the product;
// a refusal keeps every value in the sheet. A product sent without an answer that tells is looked
// up in the catalogue (see CreationLookUp); while that cannot tell, "Créer" looks it up again and
// sends nothing.
class AddProductSheet : public CreateItemSheet {
    Q_OBJECT
public:
    explicit AddProductSheet(CreateItemScreen* tab, QWidget* parent = nullptr);

    // The request for the values now in the tab's form.
    CreateProductModel request() const;
    // The minimum price check: required, a number, not above the selling price when that is one.
    static std::optional<QString> checkMinimumPrice(const QString& minimum, const QString& selling);
    static std::optional<QString> checkPrice(const QString& text);
    // The refusal of a minimum price above the selling price (product editing says the same).
    static QString minimumAboveSellingText();

    QPushButton* unitBox() const { return m_unitBox; }
    // A product was sent and neither its answer nor a look-up could tell whether it was made.
    bool isUnconfirmed() const { return m_unconfirmed.has_value(); }

protected:
    void create() override;

private:
    // A product sent without an answer that tells: what identifies it in the catalogue, and the
    // ids of the products listed just before it was sent (none when that list did not come).
    struct SentProduct {
        QString name;
        QString reference;
        std::optional<QSet<QString>> knownBefore;
    };
    // Lists the catalogue, sends the product and, when its answer is lost, looks it up; gives the
    // create result runCreation reads.
    static QCoro::Task<std::optional<rec::Json>> send(QPointer<AddProductSheet> self, CreateProductModel model,
                                                      SentProduct sent);
    static QCoro::Task<std::optional<rec::Json>> lookUp(QPointer<AddProductSheet> self, SentProduct sent);
    void setUnconfirmed(std::optional<SentProduct> sent);

    void showState();
    QCoro::Task<> pickUnit();

    RegisterFormField* m_name;
    RegisterFormField* m_category;
    RegisterFormField* m_reference;
    RegisterFormField* m_sellingPrice;
    RegisterFormField* m_minimumPrice;
    RegisterFormField* m_quantity;
    QPlainTextEdit* m_description;
    QPushButton* m_unitBox;
    QWidget* m_unitInfo;
    QLabel* m_unitInfoText;
    ToggleSwitch* m_unitDecimal;
    QWidget* m_consigneBlock;
    ToggleSwitch* m_consigne;
    RegisterFormField* m_consigneAmount;
    QWidget* m_containerRow;
    QComboBox* m_container;
    QComboBox* m_parent;
    // Under the category, the unit and the container: why the list is empty when its look-up
    // failed.
    QLabel* m_categoriesFailed;
    QLabel* m_unitsFailed;
    QLabel* m_containersFailed;
    std::optional<SentProduct> m_unconfirmed;
};
