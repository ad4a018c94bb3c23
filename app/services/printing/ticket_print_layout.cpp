/*
 * Composes the ESC/POS byte streams for event tickets. single, all and justSold each drive a local
 * TicketWriter: its constructor resets the printer, ticketBody and saleDate add the content, and
 * closing adds the seller, cuts and returns the bytes. Texts pass through printableText, fitToLine
 * and the code table encoding, while qrPicture draws the code that goes in as an image. Dates are
 * parsed as the stream is built, so a bad one throws before the caller has any bytes.
 */
#include "app/services/printing/ticket_print_layout.h"

#include "app/config/app_texts.h"
#include "app/services/printing/code_table.h"
#include "app/services/printing/escpos_generator.h"
#include "app/services/printing/escpos_receipt_layout.h"
#include "app/services/printing/receipt_text_encoder.h"
#include "app/utils/date_helpers.h"
#include "app/utils/locale_format.h"
#include "app/utils/qr_code.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace TicketPrintLayout;

namespace {

// Side of the QR picture in dots; the size estimate for a ticket's stream follows from it.
constexpr int kPicturePixels = 250;
const QColor kBrand = QColor::fromRgba(0xFFDC5D2A);

const EscPosStyles kTitle{EscPosAlign::center, true, 1, 2};
const EscPosStyles kLarge{EscPosAlign::center, false, 1, 2};
const EscPosStyles kSmall{EscPosAlign::center, false, 1, 1};

bool french(const TicketPrintSettings& settings)
{
    // This is an exact match: "fr_FR" would print English.
    return settings.language == QStringLiteral("fr");
}

QString eventDates(const TicketOrderDetailItemModel& ticket, const QString& language)
{
    const QString skeleton = QStringLiteral("yMMMd");
    QString text = LocaleFormat::date(parseDateTimeText(ticket.eventDateStart), skeleton, language);
    // A one-day event prints a single date; otherwise the end date follows after a dash.
    if (!isSameDayFromString(ticket.eventDateStart, ticket.eventDateEnd))
        text += QStringLiteral(" - ") + LocaleFormat::date(parseDateTimeText(ticket.eventDateEnd), skeleton, language);
    return text;
}

// A text as a ticket printer takes it: the typographic apostrophes, guillemet and bullet made
// plain, every space separator (U+00A0, U+202F...) a space, and every control character a "?"
// (a text never carries printer commands).
QString printableText(const QString& text)
{
    // Line breaks and tabs are control characters too, and become "?" here before wrapping could
    // treat them as blanks. U+00A0 becomes an ordinary space, so a line may be wrapped there.
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        if (code == 0x2019 || code == 0x00B4)
            out += QLatin1Char('\'');
        else if (code == 0x00BB)
            out += QLatin1Char('"');
        else if (code == 0x2022)
            out += QLatin1Char('.');
        else if (ch.category() == QChar::Separator_Space)
            out += QLatin1Char(' ');
        else if (code < 0x20 || (code >= 0x7F && code < 0xA0))
            out += QLatin1Char('?');
        else
            out += ch;
    }
    return out;
}

// What one ticket takes in the stream: its picture's bands of 24 dots (each column three bytes,
// a band's command and its line feed) and, at most, its texts.
constexpr qsizetype kPictureBands = (kPicturePixels + 23) / 24;
// With 250 dots there are (250 + 23) / 24 = 11 bands of 250 × 3 + 6 = 756 bytes, so a ticket
// reserves 11 × 756 + 1024 = 9340 bytes. This sizes the reservation only; longer texts make the
// buffer grow.
constexpr qsizetype kTicketBytes = kPictureBands * (kPicturePixels * 3 + 6) + 1024;

// Holds one stream from reset to cut. fontB, if wanted, is called before the first ticket, and
// closing once at the end.
class TicketWriter {
public:
    TicketWriter(const TicketPrintSettings& settings, size_t tickets)
        : m_settings(settings), m_language(french(settings) ? QStringLiteral("fr") : QStringLiteral("en"))
        , m_codeTable(EscPosReceiptLayout::receiptCodeTable(settings.codeTable))
        , m_out(settings.paper, *CodeTable::byName(m_codeTable), settings.codeTableNumber)
    {
        // The reset has to open the stream: sent later, it would undo the font and code table
        // chosen before it.
        m_out.initialize();
        m_out.reserve(qsizetype(tickets) * kTicketBytes);
    }

    void fontB() { m_out.fontB(); }

    // Steps shared by the three layouts: event, dates, picture, type name and code.
    void ticketBody(const TicketOrderDetailItemModel& ticket)
    {
        text(ticket.eventName, kTitle);
        // The tickets of a sale share their dates: each is formatted once.
        const QString datesKey = ticket.eventDateStart + QLatin1Char('|') + ticket.eventDateEnd;
        // saleDate keeps its texts in the same hash; the "|" parts the start from the end and sets
        // this key apart from a lone sale date.
        if (!m_formatted.contains(datesKey))
            m_formatted.insert(datesKey, eventDates(ticket, m_language));
        text(m_formatted.value(datesKey), kLarge);
        m_out.bitImageBands(qrPicture(ticket.reference), kSmall);
        text(ticket.name, kLarge);
        text(ticket.reference, kSmall);
    }

    void saleDate(const TicketOrderDetailItemModel& ticket, int linesAfter = 0)
    {
        const QString label = Texts::soldOn(textLanguage());
        if (!m_formatted.contains(ticket.date))
            m_formatted.insert(ticket.date, LocaleFormat::dateTime(parseDateTimeText(ticket.date), QStringLiteral("yMMMEd"),
                                                                   QStringLiteral("jms"), m_language));
        const QString date = m_formatted.value(ticket.date);
        text(label + QStringLiteral(": ") + date, kLarge, linesAfter);
    }

    QByteArray closing()
    {
        text(Texts::seller(textLanguage()) + QStringLiteral(": ") + m_settings.login, kLarge);
        if (!m_settings.beneficiaryName.isEmpty())
            text(Texts::pos(textLanguage()) + QStringLiteral(": ") + m_settings.beneficiaryName, kLarge);
        text(QStringLiteral("Powered by: Tessaly"), kLarge);
        // The feed precedes the cut so that the last lines have moved past the cutter when it
        // works.
        m_out.feed(m_settings.bottomFeedLines);
        m_out.cut(true);
        return m_out.bytes();
    }

private:
    TextLanguage textLanguage() const { return m_language == QLatin1String("fr") ? TextLanguage::french : TextLanguage::english; }

    // The text in as many lines as its size needs on this paper, the feeds after the last.
    void text(const QString& value, const EscPosStyles& styles, int linesAfter = 0)
    {
        // fitToLine returns at least one line, so an empty text still prints a blank one and
        // linesAfter is not lost. Encoding after the wrap may shorten a line, by joining accents,
        // but does not widen it.
        const QStringList lines = fitToLine(printableText(value), m_out.columnCharacters(0, 12, styles.width));
        for (qsizetype i = 0; i < lines.size(); ++i)
            m_out.line(receipt_text::encodeForCodeTable(lines[i], m_codeTable), styles, i + 1 == lines.size() ? linesAfter : 0);
    }

    // Held by reference: the settings must outlive the writer, which holds for the builders
    // because their writer is a local.
    const TicketPrintSettings& m_settings;
    QString m_language;
    // Declared before m_out, because members are initialised in declaration order and m_out looks
    // its table up by this name.
    QString m_codeTable;
    EscPosGenerator m_out;
    QHash<QString, QString> m_formatted; // date texts as printed
};

} // namespace

namespace TicketPrintLayout {

QByteArray single(const TicketOrderDetailItemModel& ticket, const TicketPrintSettings& settings)
{
    TicketWriter writer(settings, 1);
    writer.fontB();
    writer.ticketBody(ticket);
    writer.saleDate(ticket);
    return writer.closing();
}

QByteArray all(const std::vector<TicketOrderDetailItemModel>& tickets, const TicketPrintSettings& settings)
{
    // fontB is not called here, so this layout prints in the font that the reset leaves selected.
    TicketWriter writer(settings, tickets.size());
    for (const TicketOrderDetailItemModel& ticket : tickets) {
        writer.ticketBody(ticket);
        writer.saleDate(ticket, 1);
    }
    return writer.closing();
}

QByteArray justSold(const std::vector<TicketOrderDetailItemModel>& tickets, const TicketPrintSettings& settings)
{
    TicketWriter writer(settings, tickets.size());
    writer.fontB();
    for (const TicketOrderDetailItemModel& ticket : tickets)
        writer.ticketBody(ticket);
    // front() needs a ticket; an empty list yields the closing lines alone.
    if (!tickets.empty())
        writer.saleDate(tickets.front());
    return writer.closing();
}

// Painted from back to front: the white box, the code clipped to it, then the border. When the
// reference cannot be encoded, the box and border are still returned, without a code.
QImage qrPicture(const QString& reference)
{
    QImage picture(kPicturePixels, kPicturePixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-pixel border on pixel centres, so its stroke covers the
    // outermost pixels exactly and stays inside the picture.
    const QRectF box(0.5, 0.5, kPicturePixels - 1, kPicturePixels - 1);
    QPainterPath rounded;
    rounded.addRoundedRect(box, 15, 15);
    painter.fillPath(rounded, Qt::white);
    painter.setClipPath(rounded);
    // Square modules and eyes, each module a whole number of printer dots: round dots and eyes,
    // or modules cut across dots, leave some gate readers (zbar) unable to find the symbol.
    if (const std::optional<QrCode> code = QrCode::encode(reference)) {
        // Integer division rounds down to whole dots: a 25-module code that its quiet zones bring
        // to 33 gets 230 / 33 = 6 dots a module. The padding is then (250 - 6 × 25) / 2 = 50 on
        // each side, which centres the code.
        const int modulePixels = std::max(1, (kPicturePixels - 20) / (code->size() + 2 * QrCode::kQuietModules));
        const double padding = (kPicturePixels - modulePixels * code->size()) / 2.0;
        painter.setRenderHint(QPainter::Antialiasing, false);
        code->paint(painter, QRectF(0, 0, kPicturePixels, kPicturePixels),
                    QrStyle{.dotColor = Qt::black, .eyeColor = kBrand, .roundDots = false, .roundEyes = false,
                            .padding = padding});
        painter.setRenderHint(QPainter::Antialiasing);
    }
    // The clip follows the same outline as the border and would cut off the outer half of its
    // stroke.
    painter.setClipping(false);
    painter.setPen(QPen(kBrand, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rounded);
    // Ended before the return, so that no painter is still active on the image when it is handed
    // out.
    painter.end();
    return picture;
}

QStringList fitToLine(const QString& text, int characters)
{
    QStringList lines;
    // Words are wrapped first and overlong ones cut afterwards, so the tail of a cut word is not
    // joined by the next: "Festival A" at 5 gives "Festi", "val" and "A". The minimum of 1 matters
    // twice, as a width of 0 would wrap to nothing and a step of 0 would not advance.
    for (const QString& wrapped : receipt_text::wrapReceiptText(text, std::max(1, characters))) {
        for (qsizetype at = 0; at < wrapped.size(); at += std::max(1, characters))
            lines << wrapped.mid(at, std::max(1, characters));
    }
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

} // namespace TicketPrintLayout
