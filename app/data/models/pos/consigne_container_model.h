#pragma once

#include "app/data/models/record.h"

#include <QString>

#include <optional>
#include <vector>

// A returnable container product that can be sold on deposit with another product. Read only;
// reading an object never fails.
class ConsigneContainer {
public:
    QString productId;
    QString name;
    std::optional<rec::Number> consigneAmount;

    static ConsigneContainer fromMap(const rec::Json& map);
    RECORD_READER(ConsigneContainer::fromMap(json))

    // The container list reply: an array, or an object whose "data" entry is the array
    // (an object without it gives no containers).
    static std::vector<ConsigneContainer> listFromReply(const rec::Json& reply);
    RECORD_READER(ConsigneContainer::listFromReply(json))
};
