#pragma once

#include "app/data/models/pos/create_product_model.h"
#include "app/presentation/screens/catalogue/create_item_sheet.h"
#include "app/utils/typed_amount.h"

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
// a refusal keeps every value in the sheet. Each product goes through the record of unsettled
// writes (see CatalogueCreation): while one of that name whose reply was lost is being checked, in
// this sheet, a reopened one or after a restart, "Créer" looks it up again and sends nothing, and
// the note says until when.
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
    // A product of the name typed was sent and is still being checked.
    bool isUnconfirmed() const;

protected:
    void create() override;

private:
    // The quantity's reading rules for the unit chosen.
    TypedAmount::Rules quantityRules() const;
    // The record's target of the product of the name typed.
    QString creationTarget() const;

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
    QLabel* m_beingChecked; // what the record says of an earlier product of the name typed
};
