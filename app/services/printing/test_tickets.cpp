/*
 * Builds short printer check streams in two ways: through EscPosGenerator when a capability
 * profile is at hand, or as hand-written command bytes that need no profile. windowsTicket and
 * bluetoothTicket share one layout and differ in paper and wording.
 */
#include "app/services/printing/test_tickets.h"

#include "app/services/printing/code_table.h"
#include "app/services/printing/escpos_generator.h"

#include <QDebug>

namespace test_tickets {

namespace {

const EscPosStyles kTitle{.align = EscPosAlign::center, .bold = true, .height = 1, .width = 2};
const EscPosStyles kCentred{.align = EscPosAlign::center};

// Texts in Latin-1 under the profile's first code table, which holds Latin-1's ASCII half.
QByteArray ticket(const CapabilityProfile& profile, PaperSize paper, const QString& title, const QString& second)
{
    // A profile that has no number for CP437 falls back to table 0.
    EscPosGenerator out(paper, CodeTable::latin1(), profile.codeTableNumber(QStringLiteral("CP437")).value_or(0));
    out.raw(QByteArrayLiteral("\x1B\x40"));
    out.line(title, kTitle);
    out.line(second, kCentred);
    out.rule();
    out.line(QStringLiteral("Impression OK"), kCentred);
    out.printAndFeed(2);
    out.feedAndCut();
    return out.bytes();
}

} // namespace

std::optional<CapabilityProfile> loadProfile()
{
    try {
        return CapabilityProfile::loadForReceipts();
    } catch (const PrinterProfileError& error) {
        // A profile failure is logged and becomes an empty result, which bluetoothTicket accepts
        // as it is; other exceptions pass through.
        qWarning().noquote() << "[PRINTER-PROFILE] " + QString::fromUtf8(error.what());
        return std::nullopt;
    }
}

QByteArray windowsTicket(const CapabilityProfile& profile, PaperSize paper)
{
    return ticket(profile, paper, QStringLiteral("TICKET TEST"), QStringLiteral("Brivo Dezidu"));
}

QByteArray rawTicket()
{
    // The final zero byte is the argument of the cut command. QByteArrayLiteral takes its length
    // from the size of the literal, so the zero is kept rather than read as the end.
    return QByteArrayLiteral("\x1B\x40TEST RAW\r\n\x1D\x56\x41\x00");
}

QByteArray bluetoothTicket(const QString& printerName, const std::optional<CapabilityProfile>& profile)
{
    if (profile)
        return ticket(*profile, PaperSize::mm58, QStringLiteral("TEST IMPRESSION"), printerName);
    QByteArray bytes = QByteArrayLiteral("\x1B\x40\x1B\x61\x01");
    bytes += CodeTable::latin1().encodeStrict(QStringLiteral("TEST IMPRESSION\n") + printerName + QLatin1Char('\n'));
    bytes += QByteArrayLiteral("\x1B\x61\x00");
    return bytes;
}

} // namespace test_tickets
