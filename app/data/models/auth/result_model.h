#pragma once

#include "app/data/models/record.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The signed-in session: the backend's reply to a sign-in (merchant, user, terminal, rights and
// the bearer token). Also the plain reply of a few requests where only isSuccess/message/code matter.
// Stored as JSON text under "authData"; never changed after it is built.
class ResultModel {
public:
    using SharedList = std::shared_ptr<const QStringList>;

    bool isSuccess = false;
    std::optional<QString> token;
    QString message;
    std::optional<QString> code;
    std::optional<QString> login;
    std::optional<QString> beneficiaryName;
    std::optional<QString> address;
    std::optional<QString> telephone;
    std::optional<QString> terminalId;
    std::optional<qint64> subscriptionCode;
    std::optional<bool> isSupervisor;
    std::optional<QString> beneficiaryAccountId;
    std::optional<QString> beneficiaryId;
    std::shared_ptr<const rec::Json> reversalNums; // elements kept as read
    std::optional<QString> beneficiaryCatCode;
    std::optional<QString> beneficiaryCatName;
    std::optional<QString> storageLocationId;
    std::optional<bool> canSellByCash;
    std::optional<bool> canSellByMobile;
    std::optional<bool> allowedDoublePrintBenef;
    std::optional<QString> beneficiaryMessage;
    std::optional<qint64> loyaltyPointValue;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> tpeRole;
    std::optional<bool> isAutomaticCashRegister;
    std::optional<QString> deviceId;
    std::optional<QString> beneficiaryBrandingColor;
    std::optional<bool> canCashIn;
    std::optional<bool> isCashierMode;
    SharedList permissions;
    SharedList erpModules;

    static ResultModel fromMap(const rec::Json& map);
    RECORD_READER(ResultModel::fromMap(json))
    // Accepts a decoded object, JSON text of an object, or JSON text of a JSON string holding
    // the object; anything else throws rec::FormatError.
    static ResultModel fromJson(const rec::Json& value);
    RECORD_READER(ResultModel::fromJson(json))
    static ResultModel fromJson(const QString& text);
    RECORD_READER(ResultModel::fromJson(text))

    rec::Json toMap() const;
    QString toJson() const;

    // The only fields a session changes after sign-in; an unset member keeps the current value
    // (and the very same list).
    struct Changes {
        std::optional<QStringList> permissions;
        std::optional<QStringList> erpModules;
        std::optional<bool> isAutomaticCashRegister;
    };
    ResultModel copyWith(const Changes& changes) const;

    // Whether other is the same signed-in session: the same token for the same user and
    // terminal. A sign-out and any new sign-in (another user's, or the same user's again) make
    // another session; a change made with copyWith keeps it.
    bool isSameSessionAs(const ResultModel& other) const;

    // Whether other is a session of the same user on the same terminal of the same merchant,
    // whatever its token (a session renewed after the backend refused the old one).
    bool isSameUserAs(const ResultModel& other) const;

    // Every field compares by value, except the three lists, which compare by identity.
    bool operator==(const ResultModel& other) const = default;
    size_t hashCode() const;
    // Carries every field but the token.
    QString toString() const;
};
