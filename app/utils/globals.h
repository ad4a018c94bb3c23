#pragma once

// The process-wide values that many parts of the application share. Created at first use,
// they live as long as the process.

#include "app/data/models/auth/country_model.h"
#include "app/data/models/auth/result_model.h"
#include "app/utils/enums.h"
#include "app/utils/value_notifier.h"

#include <QString>
#include <QVariantMap>

#include <chrono>
#include <optional>
#include <vector>

// Session, set at start-up and on sign-in.
extern bool isFirstLaunch;
extern bool isAuth;
extern std::optional<ResultModel> currentAuth; // the signed-in session, none when signed out
extern QString currentAccountId;
extern QString currentCountryCode; // lower-case code that selects the backend host

// Raised by any HTTP 401 and by the start router; lowered by sign-in and by the main screen.
BoolNotifier& unauthorized();

// Device.
extern DeviceType currentDeviceType;
extern std::optional<QVariantMap> currentDeviceInfo;

// Application version and server settings.
extern QString installedVersion;
extern bool updateAvailable;
extern std::optional<QString> windowsVersion;
extern std::optional<QString> windowsVersionLink;
extern std::optional<QString> showDeliveryDriverNumberOnOrder;
extern std::optional<QString> ticketPurchasePendingMessage;
extern std::optional<QString> ticketPurchaseErrorMessage;
// The demo account's credential, switched on by the settings list. Never logged.
extern std::optional<QString> demoLogin;
extern std::optional<QString> demoPassword;
extern std::optional<QString> demoSerialNumber;

// Account and country, kept by the backend client.
extern bool isCountryDeployed;                    // the detected country has its own backend host
extern std::vector<CountryModel> countries;       // loaded once per process
extern int selectedCountryIndex;                  // index of the current country in `countries`, or -1

// Event ticketing: the order the ticket-selling screen is selling, set before each ticket sale
// and read by the sale request.
#include "app/data/models/ticketing/ticket_order_model.h"
extern std::optional<TicketOrderModel> currentTicketOrder;
extern double currentTicketTotal; // the ticket cart's total in XOF, 0 while it is empty

// ---- sales (backend client) ----------------------------------------------------------------
// How long sale creation, cash-in, pending-sale cancellation and edit and the cashier-desk list
// wait for their reply before they give up with their failure value (15 s).
extern std::chrono::milliseconds saleReplyTimeLimit;

// ---- direct payments -----------------------------------------------------------------------
#include "app/data/models/numeric_payment/operator_model.h"
// The last mobile-money payment taken: its reference (set by the sale it paid), the operator
// last picked on a mobile-money page and the phone typed there (dial code and digits).
extern std::optional<QString> lastDirectPaymentReference;
extern std::optional<OperatorModel> lastDirectPaymentOperator;
extern std::optional<QString> lastDirectPaymentPhone;

// ---- card payments -------------------------------------------------------------------------
#include "app/data/models/numeric_payment/direct_payment_model.h"
// The payment record of the last card checkout the card page opened, and the address of its
// hosted checkout page. Never stored; the ticket sale clears the record after a sale.
extern std::optional<DirectPaymentModel> lastCardPayment;
extern QString cardPaymentUrl;
