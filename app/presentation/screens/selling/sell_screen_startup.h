#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class SellProductsScreen;

// The life of the selling screen around its layout: the start-up steps (footer, poll,
// catalogue, automatic register and session, Bluetooth, Windows printer, offline upload,
// customer display, cart listener, device type), the pending-payment poll and what is released
// when the screen goes.
namespace SellScreenStartup {

inline constexpr std::chrono::milliseconds pollPeriod{30000};
// The customer display shows the welcome frame at start and once more this much later.
inline constexpr std::chrono::milliseconds secondWelcomeDelay{6000};

// Runs the start-up steps (those after the first frame on the next turn of the event loop) and
// starts the poll. Called once, at the end of the screen's constructor.
void install(SellProductsScreen& screen);
// Releases what the start-up set up, in order; called from the screen's destructor.
void dispose(SellProductsScreen& screen);

// The backend's automatic-register answer: none changes nothing; otherwise the provider, the
// session record and its stored copy take it, and a register that is not automatic gets its
// session loaded when none is.
void _applyAutomaticCashRegister(SellProductsScreen& screen, std::optional<bool> automatic);
// One tick of the pending-payment poll. A tick that finds the previous one still running does
// nothing; the sale fetch gives up after saleReplyTimeLimit.
QCoro::Task<> _pollPendingPayment(SellProductsScreen& screen);
// The pending mobile-money sale's receipt and its copy (each sale once); then the pending sale is
// forgotten and the overlay hidden.
QCoro::Task<> _printPendingSale(SellProductsScreen& screen);
// "receipt_footer" when it is not blank, else the default.
QCoro::Task<> _loadReceiptFooterMessage(SellProductsScreen& screen);

} // namespace SellScreenStartup
