#pragma once

#include "app/data/models/pos/beneficiary_unit_model.h"
#include "app/data/models/pos/consigne_container_model.h"
#include "app/data/models/pos/customer_model.h"
#include "app/data/models/pos/loyalty_card.h"
#include "app/data/models/pos/product_category_model.h"
#include "app/data/models/pos/store_product_model.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

// The values that the create tab's sheets edit. The text fields are kept as typed; the form
// reset empties them after each sheet (see CreateItemScreen::_clearForm).
struct CreateItemForm {
    // Text fields; the name and the description are shared by the product and category sheets.
    QString name;
    QString categoryCode;
    QString parentCategoryCode;
    QString sellingPrice;
    QString minimumPrice;
    QString costPrice;     // no sheet shows it
    QString description;
    QString reference;
    QString alertStock;    // no sheet shows it
    QString quantity;
    QString loyaltyPoints; // no sheet shows it
    QString customerName1;
    QString customerName2;
    QString address;
    QString phone;
    QString email;
    QString consigneAmount;
    QString supplyQuantity;

    std::optional<QDate> dateOfBirth;
    std::optional<QString> gender;
    std::optional<QString> nationality;

    std::optional<QString> selectedCategoryCode;
    std::optional<ProductModel> supplyProduct;
    std::optional<QString> unitId;
    std::optional<QString> unitCode;
    std::optional<QString> unitLabel;
    bool unitIsDecimal = false;
    bool isConsigne = false;
    std::optional<QString> containerProductId;
    std::optional<QString> parentProductId;
    std::optional<QString> customerId;
    std::optional<QString> loyaltyCardId;
    std::optional<QString> cardReference;
    bool isTop = false;
    bool isActive = false;
};

// Everything the create tab holds: the lists its sheets offer, the form values and the busy flag
// (set while a sheet's create request runs).
struct CreateItemState {
    std::vector<ProductCategoryModel> categories;
    std::vector<LoyaltyCard> loyaltyCards;
    QString cardCount = QStringLiteral("0");
    std::vector<CustomerModel> customers;
    std::vector<ProductModel> allProducts;
    std::vector<ProductModel> productsOfCategory;
    std::vector<BeneficiaryUnitModel> units;
    std::vector<ConsigneContainer> consigneContainers;
    bool consigneModuleActive = true;
    // The look-ups of the product sheet's lists that failed or got no answer in time: the sheet
    // opens all the same and says so at the field the list fills. A later answer clears them.
    bool categoriesFailed = false;
    bool unitsFailed = false;
    bool containersFailed = false;
    CreateItemForm form;
    bool _isLoading = false;
};
