#include "app/data/models/record_stream.h"

namespace rec {

bool scanObjectInto(JsonScanner& scan, RecordFields& fields)
{
    if (!scan.enterObject())
        return false;
    fields.clear();
    std::string key;
    while (scan.nextKey(key)) {
        Json* slot = fields.slotFor(key);
        if (!(slot ? scan.readValue(*slot) : scan.skipValue()))
            return false;
    }
    return !scan.failed();
}

} // namespace rec
