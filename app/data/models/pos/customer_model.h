#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <optional>
#include <vector>

// A loyalty card inside a customer's card holding.
class LoyaltyCardCustomerList {
public:
    QString loyaltycardid;
    QString reference; // the card's printed reference
    double points = 0;
    double balance = 0;

    static LoyaltyCardCustomerList fromMap(const rec::Json& map);
    RECORD_READER(LoyaltyCardCustomerList::fromMap(json))
    rec::Json toMap() const;

    bool operator==(const LoyaltyCardCustomerList& other) const = default;
    size_t hashCode() const;
};

// One card held by a customer. Balance and points come from the holding itself, else from the
// card inside it; a holding without a card reads as an empty card.
class LoyaltyCardAssignment {
public:
    double balance = 0;
    double points = 0;
    LoyaltyCardCustomerList loyaltycard;

    static LoyaltyCardAssignment fromMap(const rec::Json& map);
    RECORD_READER(LoyaltyCardAssignment::fromMap(json))
    rec::Json toMap() const;

    bool operator==(const LoyaltyCardAssignment& other) const = default; // a NaN equals nothing
    size_t hashCode() const;
};

// A customer of the merchant, as the customer lists and searches return it, with the cards it
// holds; also the customer of a recorded sale.
class CustomerModel {
public:
    QString customerid;
    QString firstname;
    QString name; // family name
    QString tel1;
    std::optional<QString> tel2;
    QString gendercode;
    QString nationality;
    QString beneficiaryId; // the merchant's id
    std::vector<LoyaltyCardAssignment> loyaltyCardAssignment;
    // Read when the customers reply carries them ("Address"/"address", "Email1"/"email1",
    // "Dateofbirth"/"dateofbirth"), so that editing starts from them; never written by toMap.
    std::optional<QString> address;
    std::optional<QString> email1;
    std::optional<QString> dateofbirth;

    static CustomerModel fromMap(const rec::Json& map);
    RECORD_READER(CustomerModel::fromMap(json))
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const CustomerModel& other) const = default; // the cards in order
    size_t hashCode() const;
    QString toString() const;
};
