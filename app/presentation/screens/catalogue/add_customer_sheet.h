#pragma once

#include "app/data/models/pos/create_customer_model.h"
#include "app/presentation/screens/catalogue/create_item_sheet.h"

#include <QDate>

class BirthDateBox;

// The customer sheet of the create tab: "Nom" and "Prénom" (required), gender, nationality,
// address, date of birth, phone (required) and e-mail. "Créer" checks the fields and sends the
// customer; a success reloads the tab's customers (the loyalty-card sheet offers the new one), a
// refusal keeps every value in the sheet. The date, gender and nationality stay for the next
// opening; the texts are emptied when the sheet closes.
class AddCustomerSheet : public CreateItemSheet {
    Q_OBJECT
public:
    explicit AddCustomerSheet(CreateItemScreen* tab, QWidget* parent = nullptr);

    // The request for the values now in the tab's form.
    CreateCustomerModel request() const;
    // Where the date picker opens while no date is chosen: 6570 days before now.
    static QDate defaultPickerDay();

    // Opens the sheet over tab and resets the tab's form once it has closed.
    static QCoro::Task<> open(CreateItemScreen& tab);

protected:
    void create() override;

private:
    RegisterFormField* m_lastName;
    RegisterFormField* m_firstName;
    RegisterFormField* m_gender;
    RegisterFormField* m_nationality;
    BirthDateBox* m_birthDate;
    RegisterFormField* m_phone;
    RegisterFormField* m_email;
};
