#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <optional>

// The backend's answer to a ticket check-in. The four optional fields are each shown on a line
// of their own when present.
class ScanTicketResponseModel {
public:
    bool success = false;
    QString message; // the verdict, shown as the result's title
    std::optional<rec::Number> sellingPrice;
    std::optional<QString> ticket; // the ticket type's name
    std::optional<QString> firstValidationDate; // ISO-8601 text
    std::optional<qint64> validationCount;

    static ScanTicketResponseModel fromMap(const rec::Json& map);
    RECORD_READER(ScanTicketResponseModel::fromMap(json))
    // The text must hold a JSON object; throws rec::FormatError otherwise.
    static ScanTicketResponseModel fromJson(const QString& text);
    RECORD_READER(ScanTicketResponseModel::fromJson(text))
    rec::Json toMap() const;
    QString toJson() const;

    bool operator==(const ScanTicketResponseModel& other) const = default;
    size_t hashCode() const;
    QString toString() const;
};
