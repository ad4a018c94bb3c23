#pragma once

#include "app/presentation/components/rich_keyboard_aware_mixin.h"
#include "app/presentation/state/app_owners.h"
#include "app/presentation/state/merchant_state.h"
#include "app/utils/enums.h"

#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace platform {
class BluetoothPrinterConnector;
}
class CustomerDisplayService;
class WindowsRawPrinterService;

class AutomaticCashRegisterProvider;
class DoublePrintProvider;
class ExpansionEntry;
class LanguageCubit;
class MerchantBloc;
class PosSwitch;
class QAbstractButton;
class QFrame;
class QIcon;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SettingsTile;
class ThemeModeCubit;
class ToggleSwitch;

// The last tab of every module: who is signed in and the wallet balance, the account actions
// (password, payouts, pause of the point of sale, double printing, terminal management, automatic
// cash register), the settings of this workstation (language, theme, printers, customer display,
// receipt), the version, the brand's social pages and sign-out.
//
// The module kind is the one of the main screen holding the tab, read when the tab first shows
// (or given, for a screen shown on its own). The screen reads the signed-in session on every
// refresh and loads its data when it first shows.
class AccountScreen : public QWidget {
    Q_OBJECT
public:
    // The devices the printer and display settings list, test and print to.
    struct Devices {
        std::shared_ptr<WindowsRawPrinterService> windows; // spooler printers and serial ports
        std::shared_ptr<platform::BluetoothPrinterConnector> bluetooth;
        CustomerDisplayService* display = nullptr;

        // The OS's spooler, serial ports and Bluetooth connector, and the shared display.
        static Devices system();
    };

    explicit AccountScreen(const AppOwners& owners, std::optional<BeneficiaryType> module = std::nullopt, QWidget* parent = nullptr);
    AccountScreen(const AppOwners& owners, std::optional<BeneficiaryType> module, Devices devices, QWidget* parent = nullptr);
    ~AccountScreen() override;

    BeneficiaryType accountType() const { return accountType_.value_or(BeneficiaryType::pos); }
    bool isStarted() const { return m_started; }
    bool isPosActive() const { return _isPosActive; }
    // The wallet balance as its one owner holds it (once fetchBalance has answered, it is shown).
    std::optional<double> balance() const;
    // Whether fetchBalance has answered (with a balance or without).
    bool isBalanceLoaded() const { return m_balanceLoaded; }

    // Reads the wallet balance through its owner and shows it; the screen follows the owner's
    // later reads (after a payout, from another screen) too.
    QCoro::Task<> fetchBalance();
    // Opens the password sheet.
    void _updatePassword();
    // The footer editor: "Message bas de ticket", stored under "receipt_footer".
    QCoro::Task<> _editReceiptFooterMessage();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void initState();
    void build();
    void scheduleBuild();
    void refresh();
    QFrame* buildProfileCard();
    QFrame* buildActionsCard();
    QFrame* buildSettingsCard();
    QFrame* buildReceiptCard();
    QFrame* buildSignOutCard();
    ExpansionEntry* buildLanguageEntry();
    ExpansionEntry* buildThemeEntry();
    ExpansionEntry* buildSocialEntry();

    // The device and receipt settings that live on this screen but are built apart. Each place
    // gives the widget to add at its spot in the cards, or nothing while it does not exist.
    QWidget* windowsPrinterSection();
    QWidget* customerDisplaySection();
    QWidget* bluetoothPrinterSection();
    QWidget* receiptEditorsSection();
    // An expandable entry of those sections that stays open or closed across rebuilds.
    ExpansionEntry* sectionEntry(const QString& objectName, const QIcon& icon, const QString& title, const QString& subtitle);
    // Stores a setting as it is and rebuilds.
    QCoro::Task<> storeSetting(const char* key, QVariant value);
    // Waits for a change of the settings, then rebuilds (while the screen is there).
    QCoro::Task<> rebuildAfter(QCoro::Task<> change);
    void showSuccess(const QString& message);
    void showFailure(const QString& message);

    // Windows spooler printer (account_windows_printer.cpp).
    QCoro::Task<> fillWindowsPrinterSection(QPointer<ExpansionEntry> entry);
    QCoro::Task<> chooseWindowsPrinter();
    QCoro::Task<> chooseWindowsCodeTable(QString table);
    QCoro::Task<> printWindowsTestTicket();
    // One spooler job to the preferred printer; sent, or failure with the error code for %1.
    QCoro::Task<> printOnWindowsPrinter(QByteArray bytes, QString sent, QString failure);
    QCoro::Task<> removeWindowsPrinter();
    // Bluetooth or serial ticket printer (account_bluetooth_printer.cpp).
    QCoro::Task<> fillBluetoothPrinterSection(QPointer<ExpansionEntry> entry);
    QCoro::Task<> chooseBluetoothPort();
    QCoro::Task<> changeBluetoothBottomFeed(int lines);
    QCoro::Task<> printBluetoothTest();
    QCoro::Task<> removeBluetoothPrinter();
    // Customer display (account_customer_display.cpp).
    QCoro::Task<> fillCustomerDisplaySection(QPointer<ExpansionEntry> entry);
    QCoro::Task<> chooseDisplayPort();
    QCoro::Task<> testDisplay();
    QCoro::Task<> removeDisplay();
    // Receipt footer and bottom margin (account_receipt_editors.cpp).
    QCoro::Task<> editBottomMargin();
    QCoro::Task<> resetBottomMargin();

    void onMerchantState(const MerchantStatePtr& state);
    void onPosButton();
    void openReversals();
    void openMenuChoice();
    void openTpeManagement();
    void changeLanguage(const QString& code);
    void changeTheme(int mode);
    void openSocialPage(const QString& address);
    QCoro::Task<> _loadSession();
    QCoro::Task<> loadServerAutomaticCashRegister();
    QCoro::Task<> changeAutomaticCashRegister(bool value);
    QCoro::Task<> changeDoubleImpression(bool value, bool tellOutcome);
    QCoro::Task<> confirmLogout();
    QCoro::Task<> logout();

    AppOwners m_owners;
    std::optional<BeneficiaryType> accountType_;
    Devices m_devices;
    QSet<QString> m_openSections;
    QPointer<MerchantBloc> m_bloc;
    // Pausing or resuming the point of sale, one at a time (shared with the pause dialog).
    PosSwitch* m_posSwitch = nullptr;
    QPointer<DoublePrintProvider> m_doublePrint;
    QPointer<AutomaticCashRegisterProvider> m_automaticCashRegister;
    QPointer<ThemeModeCubit> m_theme;
    QPointer<LanguageCubit> m_language;

    bool m_started = false;
    bool m_buildPending = false;
    bool m_balanceLoaded = false;
    bool _isPosActive = true;
    bool m_languageOpen = false;
    bool m_themeOpen = false;
    bool m_socialOpen = false;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    // Parts that change without a rebuild.
    QLabel* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_role = nullptr;
    QWidget* m_balanceBox = nullptr;
    QLabel* m_balance = nullptr;
    QWidget* m_emailLine = nullptr;
    QWidget* m_phoneLine = nullptr;
    QWidget* m_locationLine = nullptr;
    SettingsTile* m_reversalTile = nullptr;
    SettingsTile* m_posStateTile = nullptr;
    QToolButton* m_posButton = nullptr;
    SettingsTile* m_doublePrintTile = nullptr;
    QStackedWidget* m_doublePrintTrailing = nullptr;
    ToggleSwitch* m_doublePrintSwitch = nullptr;
    SettingsTile* m_tpeTile = nullptr;
    SettingsTile* m_cashRegisterTile = nullptr;
    ToggleSwitch* m_cashRegisterSwitch = nullptr;
    ToggleSwitch* m_autoDoublePrintSwitch = nullptr;
    SettingsTile* m_versionTile = nullptr;
    // Follows the scanner's keyboard mode: each change it announces redraws the screen.
    RichKeyboardAwareMixin m_keyboardAware{this, [this] { update(); }};
};
