#pragma once

#include "app/data/models/pos/product_category_model.h"
#include "app/presentation/screens/catalogue/create_item_sheet.h"

#include <qcoro/qcorotask.h>

class ToggleSwitch;

// The category sheet of the create tab: code, name, description, parent category code (typed)
// and the "top" and "active" switches. "Créer" checks the code and the name, then sends the
// category through the write pipeline; a refusal keeps every value in the sheet and shows the
// backend's words. While a category of that code whose outcome is not known is being checked,
// "Créer" looks it up again and sends nothing; once it is found, the sheet closes.
class AddCategorySheet : public CreateItemSheet {
    Q_OBJECT
public:
    explicit AddCategorySheet(CreateItemScreen* tab, QWidget* parent = nullptr);

    // The request for the values now in the tab's form.
    CreateCategoryModel request() const;

protected:
    void create() override;

private:
    // The record's target of the category of the code typed.
    QString creationTarget() const;

    RegisterFormField* m_code;
    RegisterFormField* m_name;
    ToggleSwitch* m_top;
    ToggleSwitch* m_active;
};
