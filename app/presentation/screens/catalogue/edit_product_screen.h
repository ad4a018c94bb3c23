#pragma once

#include "app/data/models/pos/beneficiary_unit_model.h"
#include "app/data/models/pos/consigne_container_model.h"
#include "app/data/models/pos/create_product_model.h"
#include "app/data/models/pos/store_product_model.h"
#include "app/presentation/components/rich_keyboard_aware_mixin.h"
#include "app/presentation/screens/catalogue/catalogue_edit_page.h"
#include "app/utils/typed_amount.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>
#include <vector>

class BusyButton;
class FullScreenLoader;
class MerchantBloc;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class RegisterFormField;
class ToggleSwitch;
class WriteAction;

// The form that changes an existing product: name, description, prices, stock, unit of measure
// (chosen among the merchant's units or created from the standard list), the sellable and
// service flags, the deposit settings while that module is on, and the parent product. The
// reference, category and storage location are sent back unchanged. The save goes through the
// write pipeline (ProductEditWrite, addressed by the product's reference); the screen closes
// with true once the backend holds it and keeps the form otherwise.
class EditProductScreen : public CatalogueEditPage {
    Q_OBJECT
public:
    explicit EditProductScreen(ProductModel product, QWidget* parent = nullptr);

    // The selected unit: id, code and value, each possibly none.
    struct SelectedUnit {
        std::optional<QString> id;
        std::optional<QString> code;
        std::optional<QString> value;
    };

    const ProductModel& product() const { return m_product; }
    const SelectedUnit& selectedUnit() const { return m_unit; }
    bool isDecimal() const { return m_isDecimal; }
    bool consigneModuleActive() const { return m_consigneModuleActive; }
    const std::vector<BeneficiaryUnitModel>& units() const { return m_units; }
    // How many of the three start-up loads have finished.
    int finishedLoads() const { return m_finishedLoads; }
    // The unit box's label: the value and " (code)", the value alone, or "Aucune unité".
    QString unitLabel() const;
    QComboBox* containerChoice() const { return m_container; }
    QComboBox* parentChoice() const { return m_parent; }
    QWidget* consigneSection() const { return m_consigneSection; }

    // The request for the form's values, or the message that refuses them (the field checks
    // under the fields have passed). heldStock, when given, is sent as the stock instead of the
    // quantity field (the stock the backend holds, whatever its sign).
    std::variant<CreateProductModel, QString> request(std::optional<rec::Number> heldStock = std::nullopt) const;
    // The merchant typed a quantity other than the stock the form was filled with.
    bool stockTyped() const;
    // How a typed stock is read: a quantity, in decimals only for a product sold by weight or
    // volume.
    TypedAmount::Rules stockRules() const;

    void _submit() override;
    QCoro::Task<> _showUnitPickerSheet();
    QCoro::Task<> _showStandardUnitCreationSheet();
    QCoro::Task<> _createAndSelectStandardUnit(int entry);

private:
    // Saves the form through the write pipeline, with the typed stock or, without one, the stock
    // the backend holds just before the send.
    QCoro::Task<> save(CreateProductModel model, std::optional<double> typedStock);
    QCoro::Task<> _loadUnits();
    QCoro::Task<> _loadConsigneContainers();
    QCoro::Task<> _loadCatalogProducts();
    QWidget* _buildUnitPicker();
    QWidget* _buildConsigneSection();
    QWidget* _buildParentSection();
    void showUnit();
    void showConsigne();
    void fillContainerChoices();
    void fillParentChoices();

    ProductModel m_product;
    SelectedUnit m_unit;
    bool m_isDecimal;
    WriteAction* m_unitWrite = nullptr; // a standard unit made from the unit choice
    bool m_consigneModuleActive = true;
    std::optional<QString> m_containerId;
    std::optional<QString> m_parentId;
    std::vector<ConsigneContainer> m_containers;
    std::vector<ProductModel> m_catalogue;
    std::vector<BeneficiaryUnitModel> m_units;
    int m_finishedLoads = 0;
    bool m_readingStock = false; // Save runs (its read of the stock, then its request)

    RegisterFormField* m_name = nullptr;
    QPlainTextEdit* m_description = nullptr;
    RegisterFormField* m_sellingPrice = nullptr;
    RegisterFormField* m_costPrice = nullptr;
    RegisterFormField* m_quantity = nullptr;
    RegisterFormField* m_minimumPrice = nullptr;
    RegisterFormField* m_consigneAmount = nullptr;
    QPushButton* m_unitBox = nullptr;
    QPushButton* m_unitClear = nullptr;
    QWidget* m_unitInfo = nullptr;
    QLabel* m_unitInfoText = nullptr;
    ToggleSwitch* m_unitDecimal = nullptr;
    ToggleSwitch* m_isSellable = nullptr;
    ToggleSwitch* m_isService = nullptr;
    ToggleSwitch* m_isConsigne = nullptr;
    QWidget* m_consigneSection = nullptr;
    QWidget* m_amountBlock = nullptr;
    QWidget* m_containerBlock = nullptr;
    QComboBox* m_container = nullptr;
    QComboBox* m_parent = nullptr;
    // Follows the scanner's keyboard mode: each change it announces redraws the screen.
    RichKeyboardAwareMixin m_keyboardAware{this, [this] { update(); }};
};
