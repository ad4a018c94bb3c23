#pragma once

#include "app/data/models/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

// A loyalty card of the merchant that no customer holds yet. The reader is named fromJson and
// takes the decoded map; toJson gives the map back. The backend marks a card without a creation
// date with the text "0001-01-01T00:00:00", which reads as no date and is written back as such.
class LoyaltyCard {
public:
    static constexpr const char* noDateText = "0001-01-01T00:00:00";

    QString loyaltycardid;
    QString reference;
    std::optional<QString> cardReference;
    std::optional<QString> userid;
    std::optional<QDateTime> creationdate;
    std::optional<QDateTime> expiredate;
    // The expiry text as read; written back unchanged when it is not a date.
    QString expiredateText;
    QString active;
    QString customerFullName;
    QString beneficiaryId;
    std::optional<QString> image;
    std::optional<QString> beneficiaryEmail;
    std::optional<QString> beneficiaryMobile;
    std::optional<QString> beneficiaryMessage;
    QString customerid;

    static LoyaltyCard fromJson(const rec::Json& map);
    RECORD_READER(LoyaltyCard::fromJson(json))
    rec::Json toJson() const;
};
