/*
 * Gives each stored value the text it is filed under, as compile-time C strings that any source
 * file can include without a second definition. The text, not the constant's name, ties the code
 * to data already on a device: renaming a constant changes only code, while changing a text leaves
 * the old value behind under a key no longer read. Callers pass a constant to LocalStorage, or
 * turn it into a QString with fromLatin1 for LocalCacheStore, so the texts stay plain ASCII.
 */
#pragma once

// Every key the application keeps in its preference store. Use these names, never the texts.
namespace StorageKeys {

// Sign-in and start-up
inline constexpr const char* authData = "authData";       // text: session record JSON (protected)
// The order is part of the format: StoredCredentials reads element 0 as the login and element 1 as
// the password, and takes any other type or length as no pair.
inline constexpr const char* credentials = "credentials"; // list: login, password (protected)
inline constexpr const char* accountId = "accountId";
inline constexpr const char* countryCode = "countryCode";
inline constexpr const char* fcm = "fcm";
inline constexpr const char* isFirstLaunch = "isFirstLaunch";
inline constexpr const char* firstName = "firstName";
inline constexpr const char* savedUsername = "savedUsername";
// Camel case and snake case are mixed among the texts; evening them out would lose the values
// already stored.
inline constexpr const char* offlineLoginTimestamp = "offline_login_timestamp";

// Appearance
inline constexpr const char* appLanguage = "appLanguage";
inline constexpr const char* themeMode = "themeMode";

// Catalogue caches
inline constexpr const char* cachedProducts = "cached_products";
inline constexpr const char* cachedCategories = "cached_categories";
inline constexpr const char* cachedPackages = "cached_packages";
// Not a whole key by itself: for package id 42 the key is "cached_package_details_42".
inline constexpr const char* cachedPackageDetailsPrefix = "cached_package_details_"; // + package id
inline constexpr const char* lastSyncTimestamp = "last_sync_timestamp";

// Sales, carts and cash register
inline constexpr const char* posSavedCarts = "pos_saved_carts_v1";
inline constexpr const char* offLineCashSales = "offLineCashSales";
// JSON array text kept by TodaySalesCache. It counts only while the day stored under the next key
// is today.
inline constexpr const char* todaySalesCacheV1 = "today_sales_cache_v1";
inline constexpr const char* todaySalesCacheDateV1 = "today_sales_cache_date_v1";
// The copy kept by TodaySalesCacheStore, separate from the V1 list and with its own day. The two
// are never read in place of each other.
inline constexpr const char* todaySalesCacheV2 = "today_sales_cache_v2";
inline constexpr const char* todaySalesCacheDateV2 = "today_sales_cache_date_v2";
// Beside the history's copy: each cached sale's identities and where its text is in the copy.
inline constexpr const char* todaySalesCacheKeysV2 = "today_sales_cache_keys_v2";
// Holds byte offsets into the V2 copy, so it is valid only for the exact copy it was written with.
inline constexpr const char* sessionDenominationDetails = "session_denomination_details";

// Receipts and printers
inline constexpr const char* receiptFooter = "receipt_footer";
inline constexpr const char* printerLastConfigType = "printer_last_config_type";
inline constexpr const char* printerSetupWizardDismissed = "printer_setup_wizard_dismissed";
inline constexpr const char* bluetoothPrinterAddress = "bluetooth_printer_address";
inline constexpr const char* bluetoothPrinterName = "bluetooth_printer_name";
inline constexpr const char* bluetoothPrinterType = "bluetooth_printer_type";
inline constexpr const char* bluetoothPrinterPaperSize = "bluetooth_printer_paper_size";
inline constexpr const char* bluetoothTicketBottomFeedLines = "bluetooth_ticket_bottom_feed_lines";
inline constexpr const char* wifiPrinterIp = "wifi_printer_ip";
inline constexpr const char* wifiPrinterName = "wifi_printer_name";
inline constexpr const char* winPrinterName = "win_printer_name";
inline constexpr const char* winPrinterMode = "win_printer_mode";
inline constexpr const char* winPrinterModeChosen = "win_printer_mode_chosen"; // bool: the user chose the mode
inline constexpr const char* winPrinterCodepage = "win_printer_codepage";
inline constexpr const char* winA4PaperSize = "win_a4_paper_size";
inline constexpr const char* winA5MarginMm = "win_a5_margin_mm";
inline constexpr const char* winA5ScalePct = "win_a5_scale_pct";
inline constexpr const char* winA5Autofit = "win_a5_autofit";
inline constexpr const char* winPrintDirect = "win_print_direct";
inline constexpr const char* a4RasterPrint = "a4_raster_print";
inline constexpr const char* pdfUseUnicode = "pdf_use_unicode";
inline constexpr const char* winBtAutoCut = "win_bt_auto_cut";
inline constexpr const char* winBtComPort = "win_bt_com_port";

// Customer display and scanner
inline constexpr const char* customerDisplayPort = "customer_display_port";
inline constexpr const char* customerDisplayBaud = "customer_display_baud";
inline constexpr const char* customerDisplayUsbDevice = "customer_display_usb_device";
inline constexpr const char* customerDisplayUsbName = "customer_display_usb_name";
inline constexpr const char* customerDisplayLandiPort = "customer_display_landi_port";
inline constexpr const char* customerDisplayDeviceNode = "customer_display_device_node";
inline constexpr const char* customerDisplayUsbDirect = "customer_display_usb_direct";
inline constexpr const char* barcodeScannerManualMode = "barcode_scanner_manual_mode";

} // namespace StorageKeys
