#pragma once

#include "app/data/models/pos/product_category_model.h"
#include "app/presentation/components/rich_keyboard_aware_mixin.h"
#include "app/presentation/screens/catalogue/catalogue_edit_page.h"

class QPlainTextEdit;
class RegisterFormField;
class ToggleSwitch;

// The form that changes an existing category: its name, description, and whether it is a main
// category and active. Its code, parent and picture are sent back unchanged. The update is a write
// on the category (addressed by its code); the screen closes with true once it is done and keeps
// the form when it is refused.
class EditCategoryScreen : public CatalogueEditPage {
    Q_OBJECT
public:
    explicit EditCategoryScreen(ProductCategoryModel category, QWidget* parent = nullptr);

    const ProductCategoryModel& category() const { return m_category; }
    // The request for the form's values (the name check aside).
    CreateCategoryModel request() const;

    void _submit() override;

private:
    ProductCategoryModel m_category;
    RegisterFormField* _nameController;
    QPlainTextEdit* _descriptionController;
    ToggleSwitch* _isTop;
    ToggleSwitch* _isActive;
    // Follows the scanner's keyboard mode: each change it announces redraws the screen.
    RichKeyboardAwareMixin m_keyboardAware{this, [this] { update(); }};
};
