#pragma once

#include "app/data/models/pos/create_customer_model.h"
#include "app/presentation/screens/catalogue/create_item_sheet.h"

#include <QDate>

class BirthDateBox;
class QLabel;

// The customer sheet of the create tab: "Nom" and "Prénom" (required), gender, nationality,
// address, date of birth, phone (required) and e-mail. "Créer" checks the fields and sends the
// customer; a success reloads the tab's customers (the loyalty-card sheet offers the new one), a
// refusal keeps every value in the sheet. The date, gender and nationality stay for the next
// opening; the texts are emptied when the sheet closes. Each customer goes through the record of
// unsettled writes (see CatalogueCreation, by the phone): while one with that phone whose reply
// was lost is being checked, in this sheet, a reopened one or after a restart, "Créer" looks it up
// again and sends nothing, and the note says until when.
class AddCustomerSheet : public CreateItemSheet {
    Q_OBJECT
public:
    explicit AddCustomerSheet(CreateItemScreen* tab, QWidget* parent = nullptr);

    // The request for the values now in the tab's form.
    CreateCustomerModel request() const;
    // Where the date picker opens while no date is chosen: 6570 days before now.
    static QDate defaultPickerDay();

    // A customer of the phone typed was sent and is still being checked.
    bool isUnconfirmed() const;

    // Opens the sheet over tab and resets the tab's form once it has closed.
    static QCoro::Task<> open(CreateItemScreen& tab);

protected:
    void create() override;

private:
    // The record's target of the customer of the phone typed.
    QString creationTarget() const;

    RegisterFormField* m_lastName;
    RegisterFormField* m_firstName;
    RegisterFormField* m_gender;
    RegisterFormField* m_nationality;
    BirthDateBox* m_birthDate;
    RegisterFormField* m_phone;
    RegisterFormField* m_email;
    QLabel* m_beingChecked; // what the record says of an earlier customer of the phone typed
};
