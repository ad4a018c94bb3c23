#pragma once

#include "app/data/models/pos/customer_model.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

// The read-only page of one customer: initials, name and main phone; the personal details
// (gender, nationality, second phone when there is one); with the CRM module, the loyalty cards
// with their points and balance. With the customer edit right a pencil opens the editing
// screen; a saved change closes this page with true. Sends no request of its own.
class MyCustomerDetail : public QWidget {
    Q_OBJECT
public:
    explicit MyCustomerDetail(CustomerModel customer, QWidget* parent = nullptr);

    // "Homme" only for the code "M", else "Femme" (English "Male" / "Female").
    static QString genderText(const QString& code);
    // The nearest whole number, halves away from zero, in plain digits.
    static QString wholeNumber(double value);

    QCoro::Task<> _edit();

private:
    CustomerModel m_customer;
};
