// One fuzzing input is any text. It goes through the JSON reader and, when it is JSON, through
// every record reader: on the value itself and on each element of an array, as a reply or a
// queue row would reach them. A reader may refuse its input only with rec::TypeError or
// rec::FormatError; any other exception, a crash or undefined behaviour is a fault.
#include "app/data/legacy_offline_sales.h"
#include "app/data/models/record.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "record_reader_headers.inc"

namespace {

struct Readers {
    std::vector<std::function<void(const rec::Json&)>> fromJson;
    std::vector<std::function<void(const QString&)>> fromText;
};

template <typename Read, typename Input>
void refusedCleanly(const Read& read, const Input& input)
{
    try {
        read(input);
    } catch (const rec::TypeError&) {
    } catch (const rec::FormatError&) {
    }
}

const Readers& readers()
{
    static const Readers all = [] {
        Readers r;
#define READER_FROM_JSON(Type, function) r.fromJson.push_back([](const rec::Json& map) { (void)Type::function(map); });
#define READER_FROM_TEXT(Type, function) r.fromText.push_back([](const QString& text) { (void)Type::function(text); });
#include "record_readers.inc"
#undef READER_FROM_JSON
#undef READER_FROM_TEXT
        return r;
    }();
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    for (const auto& read : readers().fromText)
        refusedCleanly(read, text);
    (void)readLegacyOfflineSales(QVariant(text));

    rec::Json json;
    try {
        json = rec::parse(bytes);
    } catch (const rec::FormatError&) {
        return 0;
    }
    (void)rec::dumpUtf8(json);
    (void)rec::displayText(json);
    for (const auto& read : readers().fromJson) {
        refusedCleanly(read, json);
        if (json.is_array())
            for (const rec::Json& element : json)
                refusedCleanly(read, element);
    }
    return 0;
}
