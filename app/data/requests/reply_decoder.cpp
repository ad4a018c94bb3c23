#include "app/data/requests/reply_decoder.h"

#include <QStringDecoder>

#include <optional>
#include <string_view>

namespace {

enum class Charset { Utf8, Latin1, Ascii, Unknown };

Charset charsetNamed(const QByteArray& name)
{
    const QByteArray n = name.trimmed().toLower();
    if (n == "utf-8" || n == "utf8")
        return Charset::Utf8;
    if (n == "iso-8859-1" || n == "iso_8859-1" || n == "latin1" || n == "latin-1" || n == "l1" || n == "cp819"
        || n == "iso-ir-100" || n == "ibm819" || n == "csisolatin1")
        return Charset::Latin1;
    if (n == "us-ascii" || n == "ascii" || n == "iso646-us" || n == "csascii")
        return Charset::Ascii;
    return Charset::Unknown;
}

// The charset a Content-Type declares ("application/json; charset=utf-8"); for JSON without a
// charset, UTF-8; otherwise Latin-1.
Charset declaredCharset(const QByteArray& contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals > 0 && parameter.left(equals).trimmed().toLower() == "charset") {
            QByteArray value = parameter.mid(equals + 1).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            const Charset named = charsetNamed(value);
            return named == Charset::Unknown ? Charset::Latin1 : named;
        }
    }
    return parts.value(0).trimmed().toLower() == "application/json" ? Charset::Utf8 : Charset::Latin1;
}

QString strictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInvalidToNull);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw rec::FormatError("the reply is not valid UTF-8");
    return text;
}

QString strictAscii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) > 0x7F)
            throw rec::FormatError("the reply is not valid ASCII");
    return QString::fromLatin1(bytes);
}

} // namespace

namespace ReplyDecoder {

std::optional<QByteArray> bodyNeedingNoRepair(const HttpReply& reply)
{
    const QByteArray trimmed = reply.body.trimmed();
    if (trimmed.isEmpty() || static_cast<unsigned char>(trimmed.front()) > 0x7F
        || static_cast<unsigned char>(trimmed.back()) > 0x7F)
        return std::nullopt;
    // std::string_view's search skips to each candidate's first byte at once: a catalogue is
    // tens of megabytes.
    const std::string_view text(trimmed.constData(), size_t(trimmed.size()));
    for (const std::string_view repairMark : {"\xC3\x83", "\xC3\x82", "\xC3\xA2", "\xEF\xBF\xBD"})
        if (text.find(repairMark) != std::string_view::npos)
            return std::nullopt;
    return trimmed;
}

} // namespace ReplyDecoder

namespace {

// The reply parsed from its bytes as they stand, when the repair of decodeBody() would leave
// its text unchanged; none when it would not, or when the bytes do not parse: the repairing path
// then decides. Saves two conversions of the whole body, which for a catalogue is tens of
// megabytes.
std::optional<rec::Json> parsedWithoutRepair(const HttpReply& reply)
{
    const std::optional<QByteArray> body = ReplyDecoder::bodyNeedingNoRepair(reply);
    if (!body)
        return std::nullopt;
    try {
        return rec::parse(*body);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

namespace ReplyDecoder {

QString declaredText(const HttpReply& reply)
{
    switch (declaredCharset(reply.contentType)) {
    case Charset::Utf8: return strictUtf8(reply.body);
    case Charset::Ascii: return strictAscii(reply.body);
    default: return QString::fromLatin1(reply.body);
    }
}

std::optional<QByteArray> declaredUtf8Body(const HttpReply& reply)
{
    if (!declaresUtf8(reply.contentType))
        return std::nullopt;
    return reply.body;
}

bool declaresUtf8(const QByteArray& contentType)
{
    return declaredCharset(contentType) == Charset::Utf8;
}

rec::Json declaredJson(const HttpReply& reply)
{
    return rec::parse(declaredText(reply));
}

QString decodeBody(const HttpReply& reply)
{
    return normalizeText(QString::fromUtf8(reply.body));
}

rec::Json decodeJsonResponse(const HttpReply& reply)
{
    if (std::optional<rec::Json> plain = parsedWithoutRepair(reply))
        return std::move(*plain);
    return rec::parse(decodeBody(reply));
}

QString normalizeText(const QString& text)
{
    return rec::normalizeMessageText(text);
}

} // namespace ReplyDecoder
