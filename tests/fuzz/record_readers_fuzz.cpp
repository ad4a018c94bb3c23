// Fuzzing of every reader of outside input marked RECORD_READER beside its declaration (see
// app/data/models/record.h). One input goes to one reader: its last byte chooses the reader,
// the bytes before it are what the reader reads (so a JSON file ending in a line break stays
// JSON). A reader given JSON also reads each element of a JSON list, as a reply or a queue row
// would reach it. A reader may refuse its input only with rec::TypeError or rec::FormatError;
// any other exception, a crash or undefined behaviour is a fault.
#include "record_readers_fuzz.h"

#include "app/data/models/record.h"
#include "app/data/requests/http_transport.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

#include "record_reader_headers.inc"

namespace {

struct Reader {
    const char* call;
    std::function<void(const QByteArray&)> read;
};

template <typename Read>
void refusedCleanly(const Read& read)
{
    try {
        read();
    } catch (const rec::TypeError&) {
    } catch (const rec::FormatError&) {
    }
}

template <typename Read>
void readAsJson(const QByteArray& bytes, const Read& read)
{
    rec::Json json;
    try {
        json = rec::parse(bytes);
    } catch (const rec::FormatError&) {
        return;
    }
    refusedCleanly([&] { read(json); });
    if (json.is_array())
        for (const rec::Json& element : json)
            refusedCleanly([&] { read(element); });
}

HttpReply replyOf(const QByteArray& bytes)
{
    HttpReply reply;
    reply.status = 200;
    reply.contentType = "application/json";
    reply.body = bytes;
    reply.method = "GET";
    reply.address = QStringLiteral("https://fuzz.test/api/fuzz");
    return reply;
}

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

const std::vector<Reader>& readers()
{
    static const std::vector<Reader> all = [] {
        // Readers log what they skip; a million inputs would fill the screen with it.
        qInstallMessageHandler(dropMessage);
        std::vector<Reader> r;
#define READ_JSON(...)                                                                                                 \
    r.push_back({#__VA_ARGS__, [](const QByteArray& bytes) {                                                          \
                     readAsJson(bytes, [](const rec::Json& json) { (void)(__VA_ARGS__); });                           \
                 }});
#define READ_INPUT(...)                                                                                                \
    r.push_back({#__VA_ARGS__, [](const QByteArray& bytes) {                                                          \
                     [[maybe_unused]] const QString text = QString::fromUtf8(bytes);                                   \
                     [[maybe_unused]] const HttpReply reply = replyOf(bytes);                                          \
                     [[maybe_unused]] const QVariant stored(text);                                                     \
                     refusedCleanly([&] { (void)(__VA_ARGS__); });                                                     \
                 }});
#include "record_readers.inc"
#undef READ_JSON
#undef READ_INPUT
        return r;
    }();
    return all;
}

} // namespace

std::size_t recordReaderCount()
{
    return readers().size();
}

const char* recordReaderCall(std::size_t index)
{
    return readers().at(index).call;
}

void readWithRecordReader(std::size_t index, const QByteArray& bytes)
{
    readers().at(index).read(bytes);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t reader = data[size - 1] % recordReaderCount();
    readWithRecordReader(reader, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size - 1)));
    return 0;
}
