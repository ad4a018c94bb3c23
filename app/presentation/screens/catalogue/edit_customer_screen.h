#pragma once

#include "app/data/models/pos/create_customer_model.h"
#include "app/data/models/pos/customer_model.h"
#include "app/presentation/components/rich_keyboard_aware_mixin.h"

#include <qcoro/qcorotask.h>

#include <QWidget>

class BirthDateBox;
class BusyButton;
class FullScreenLoader;
class QComboBox;
class RegisterFormField;
class WriteAction;

// The page that updates one customer, as a write of its own (held while an update of the customer
// is being checked; the page closes once it is done, also when a look-up finds it). Every field is
// required. Address, e-mail and date of birth start from the customer record when
// the customers reply carried them, else empty (they must be entered: sending them empty could
// erase what the backend holds). Closes with true after a successful update.
class EditCustomerScreen : public QWidget {
    Q_OBJECT
public:
    explicit EditCustomerScreen(CustomerModel customer, QWidget* parent = nullptr);

    const QString& selectedGender() const { return _selectedGender; }
    // The request for the values now in the form (the date must be chosen).
    CreateCustomerModel request() const;

    void _submit();

private:
    QCoro::Task<> save(CreateCustomerModel model);
    void setLoading(bool loading);

    CustomerModel m_customer;
    WriteAction* m_write = nullptr;
    QString _selectedGender;
    bool m_sending = false;
    RegisterFormField* m_firstname;
    RegisterFormField* m_lastname;
    QComboBox* m_gender;
    RegisterFormField* m_genderField;
    RegisterFormField* m_phone;
    RegisterFormField* m_email;
    RegisterFormField* m_address;
    RegisterFormField* m_nationality;
    BirthDateBox* m_birthDate;
    BusyButton* m_update;
    FullScreenLoader* m_loader;
    // Follows the scanner's keyboard mode: each change it announces redraws the screen.
    RichKeyboardAwareMixin m_keyboardAware{this, [this] { update(); }};
};
