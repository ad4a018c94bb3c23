#pragma once

#include "app/services/printing/capability_profile.h"
#include "app/services/printing/paper_size.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The short tickets the printer settings print to check a printer.
namespace test_tickets {

// The receipt printer profile, or nothing when none can be loaded.
std::optional<CapabilityProfile> loadProfile();

// The spooler printer's ticket: "TICKET TEST" (bold, double width), "Brivo Dezidu", a rule,
// "Impression OK", a feed of 2 lines and the cut.
QByteArray windowsTicket(const CapabilityProfile& profile, PaperSize paper);
// The plainest check of a spooler printer: reset, "TEST RAW", CR LF, feed and cut.
QByteArray rawTicket();
// The serial printer's ticket on 58 mm paper: "TEST IMPRESSION" (bold, double width), the
// printer's name, a rule, "Impression OK", a feed of 2 lines and the cut. Without a profile:
// reset, "TEST IMPRESSION" and the name centred, back to the left. Throws EncodingError for a
// name that Latin-1 cannot hold.
QByteArray bluetoothTicket(const QString& printerName, const std::optional<CapabilityProfile>& profile);

} // namespace test_tickets
