/*
 * Builds and runs the account page: profile, balance, point-of-sale switch, printing and device
 * settings, and sign-out. The constructor only wires signals, and the first show resolves the
 * account type, builds the cards and starts the server reads. After that there are two update
 * paths. refresh() copies session and provider state into the existing widgets, while
 * scheduleBuild() queues a full build() when texts or stored settings change. Open sections and
 * the scroll position are kept outside the widgets so that they survive a rebuild. Coroutines hold
 * a QPointer to the screen and check it before touching widgets after a wait.
 */
#include "app/presentation/screens/account/account_screen.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_settings.h"
#include "app/config/app_texts.h"
#include "app/data/local_storage.h"
#include "app/data/requests/register_requests.h"
#include "app/data/signed_in_session.h"
#include "app/data/storage_keys.h"
#include "app/data/stored_credentials.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/custom_button.h"
#include "app/presentation/components/expansion_entry.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/settings_tile.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/toggle_switch.h"
#include "app/presentation/components/transparent_scroll_area.h"
#include "app/presentation/custom_painters/account_icons.h"
#include "app/presentation/custom_painters/shell_icons.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/navigation/screen_routes.h"
#include "app/presentation/screens/account/password_change_sheet.h"
#include "app/presentation/screens/account/reversals_history_screen.h"
#include "app/presentation/screens/auth/auth_messages.h"
#include "app/presentation/screens/auth/login_screen.h"
#include "app/presentation/screens/account/account_profile.h"
#include "app/presentation/screens/account/pos_pause_dialog.h"
#include "app/presentation/screens/account/pos_switch.h"
#include "app/presentation/screens/shell/main_screen.h"
#include "app/presentation/screens/shell/menu_choice.h"
#include "app/presentation/state/account_balance_holder.h"
#include "app/presentation/state/language_cubit.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/session_memory.h"
#include "app/presentation/state/theme_mode_cubit.h"
#include "app/services/display/customer_display_service.h"
#include "app/services/printing/bluetooth_printer_service.h"
#include "app/services/printing/windows_raw_printer_service.h"
#include "app/utils/app_log.h"
#include "app/presentation/state/automatic_cash_register_provider.h"
#include "app/presentation/state/double_print_provider.h"
#include "app/utils/globals.h"
#include "app/utils/launchers.h"
#include "app/utils/log_channels.h"
#include "app/data/offline_data_manager.h"
#include "app/data/permissions.h"
#include "app/presentation/state/cash_register_session_provider.h"
#include "app/utils/platform_name.h"
#include "app/utils/unawaited.h"
#include "platform/bluetooth_printer_connector.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

const QColor kGrey = QColor(0x8A, 0x8A, 0x8A);
const QColor kSuccessGreen = QColor::fromRgba(0xFF4CAF50);
// On wide windows the column stops growing here and the side stretches in build() take the rest.
constexpr int kContentMaximumWidth = 860;
// A radius, so the avatar is 2 * 28 = 56 pixels square. The same number is its border radius,
// which turns the square into a circle. kPosButtonRadius works the same way and gives a 36 pixel
// button.
constexpr int kAvatarRadius = 28;
constexpr int kPosButtonRadius = 18;
constexpr int kContactIconSize = 15;
constexpr int kEntryIconSize = 17;

// Returns a frame without a parent; it gets one when the caller adds it to a layout. The dynamic
// "card" property gives style sheets something to match on, independent of the object name. The
// column is installed as the frame's own layout, which is what columnOf() relies on.
QFrame* card(const QString& objectName)
{
    auto* frame = new QFrame;
    frame->setObjectName(objectName);
    frame->setProperty("card", true);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(2);
    return frame;
}

// Only valid for frames made by card(). The cast is unchecked, so a frame with another kind of
// layout, or with none, must not be passed here.
QVBoxLayout* columnOf(QFrame* frame)
{
    return static_cast<QVBoxLayout*>(frame->layout());
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    // Alpha 60 of 255 is about 24 % opacity, so the line takes on the tone of whatever lies behind
    // it.
    line->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 60);"));
    return line;
}

QIcon entryIcon(AccountIcon icon)
{
    return accountIcon(icon, Qt::black, kEntryIconSize);
}

// One contact line of the profile: a small grey symbol and the text.
QWidget* contactLine(const QString& objectName, AccountIcon icon)
{
    auto* line = new QWidget;
    line->setObjectName(objectName);
    auto* symbol = new QLabel;
    symbol->setPixmap(accountIcon(icon, kGrey, kContactIconSize).pixmap(kContactIconSize, kContactIconSize));
    // The label's name is derived from the line's, for example "profileEmail" gives
    // "profileEmailText". setContact() finds the label by that name, so the suffix must stay the
    // same in both places.
    QLabel* text = styledLabel(objectName + QStringLiteral("Text"), 13, QFont::Normal);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    row->addWidget(symbol);
    row->addWidget(text, 1);
    return line;
}

// The line must come from contactLine(), because the label is looked up by name and used without a
// null check. An empty text hides the whole line, symbol included, so a missing contact leaves no
// lone icon.
void setContact(QWidget* line, const QString& text)
{
    line->findChild<QLabel*>(line->objectName() + QStringLiteral("Text"))->setText(text);
    line->setVisible(!text.isEmpty());
}

// The trailing control while a switch's request runs: the wave loader in the brand colour.
QStackedWidget* switchWithLoader(ToggleSwitch* toggle)
{
    auto* stack = new QStackedWidget;
    // Page order matters: refresh() selects index 0 for the toggle and index 1 for the loader.
    stack->addWidget(toggle);
    stack->addWidget(loader(appColor, 22));
    // Both pages share the toggle's size, so the row does not shift when the loader takes its
    // place.
    stack->setFixedSize(ToggleSwitch::kWidth, ToggleSwitch::kHeight);
    return stack;
}

} // namespace

// The devices used when the caller passes none. The customer display is a pointer to a shared
// instance, so it is not owned by the returned value, while the Windows printer service is created
// anew for each call.
AccountScreen::Devices AccountScreen::Devices::system()
{
    return {std::make_shared<WindowsRawPrinterService>(), platform::createBluetoothPrinterConnector(),
            &CustomerDisplayService::instance()};
}

AccountScreen::AccountScreen(const AppOwners& owners, std::optional<BeneficiaryType> module, QWidget* parent)
    : AccountScreen(owners, module, Devices::system(), parent)
{
}

// Wires the screen but creates no cards. Signals may arrive before the first show; refresh() then
// returns because there is no content, and scheduleBuild() returns because the screen has not
// started.
AccountScreen::AccountScreen(const AppOwners& owners, std::optional<BeneficiaryType> module, Devices devices, QWidget* parent)
    : QWidget(parent)
    , m_owners(owners)
    , accountType_(module)
    , m_devices(std::move(devices))
{
    setObjectName(QStringLiteral("accountScreen"));
    // These owner pointers may be null. Each use in this class checks first, and the control
    // concerned then shows its off state or does nothing when used.
    m_bloc = owners.merchantBloc.get();
    m_posSwitch = new PosSwitch(this);
    connect(m_posSwitch, &PosSwitch::busyChanged, this, [this] { refresh(); });
    connect(m_posSwitch, &PosSwitch::heldChanged, this, [this] { refresh(); });
    // A switch settled, whoever settled it: the backend says again which state it is in.
    connect(m_posSwitch, &PosSwitch::switched, this, [this] {
        if (m_bloc)
            m_bloc->add(IsActivePosEvent());
    });
    m_doublePrint = owners.doublePrint.get();
    m_automaticCashRegister = owners.automaticCashRegister.get();
    m_theme = owners.themeMode.get();
    m_language = owners.language.get();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = styledLabel(QStringLiteral("accountTitle"), 18, QFont::DemiBold, std::nullopt, Texts::brivoDezidu());
    title->setObjectName(QStringLiteral("appBarTitle"));
    column->addWidget(customAppBar(this, {.title = title, .showBackBtn = false}));
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("accountScroll"));
    // Lets the content follow the viewport's width; without it the scroll area would keep the
    // content at its own size and the width limit in build() would not adapt to the window.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    makeTransparent(m_scroll);
    column->addWidget(m_scroll, 1);

    if (m_bloc)
        connect(m_bloc, &MerchantBloc::stateEmitted, this, &AccountScreen::onMerchantState);
    if (m_doublePrint)
        connect(m_doublePrint, &DoublePrintProvider::changed, this, &AccountScreen::refresh);
    // Rights and flags of the session refreshed later show at once.
    connect(&SignedInSession::instance(), &SignedInSession::recordChanged, this, &AccountScreen::refresh);
    // The balance read anywhere (after a payout, by another screen) shows here at once.
    connect(&AccountBalanceHolder::instance(), &AccountBalanceHolder::changed, this, &AccountScreen::refresh);
    if (m_automaticCashRegister)
        connect(m_automaticCashRegister, &AutomaticCashRegisterProvider::changed, this, &AccountScreen::refresh);
    // A printer set or removed elsewhere (a set-up wizard) shows here too.
    connect(&BluetoothPrinterService::preferredPrinterRevision(), &IntNotifier::changed, this, &AccountScreen::scheduleBuild);
}

AccountScreen::~AccountScreen() = default;

// Qt sends a show event each time the screen becomes visible again, so m_started keeps the
// start-up work to the first one.
void AccountScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_started)
        initState();
}

// Texts are read while the widgets are being built, so a language change needs a rebuild;
// refresh() alone would leave the old titles in place.
void AccountScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        scheduleBuild();
}

// Runs once, on first show, rather than in the constructor, because the search below needs the
// screen to be placed in its parent chain already.
void AccountScreen::initState()
{
    m_started = true;
    // A module passed to the constructor wins. Otherwise the nearest MainScreen ancestor supplies
    // the type. This has to come before build(), since refresh() and the check further down both
    // ask for accountType().
    if (!accountType_) {
        for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
            if (auto* main = qobject_cast<MainScreen*>(ancestor)) {
                accountType_ = main->accountType();
                break;
            }
        }
    }
    build();
    if (m_bloc)
        m_bloc->add(IsActivePosEvent());
    unawaited(fetchBalance());
    // After the first frame; the server's flag (pos) replaces the one the owner holds when it comes.
    QTimer::singleShot(0, this, [this] { refresh(); });
    if (accountType() == BeneficiaryType::pos)
        unawaited(loadServerAutomaticCashRegister());
    unawaited(_loadSession());
}

// Reads the balance through the shared holder. The loaded flag is set once the read has finished,
// whether or not it produced a figure; refresh() checks separately that a figure exists.
QCoro::Task<> AccountScreen::fetchBalance()
{
    // The screen can be destroyed while the coroutine is suspended. The QPointer then reads null
    // and the coroutine ends without touching members.
    QPointer<AccountScreen> self(this);
    co_await AccountBalanceHolder::instance().refresh();
    if (!self)
        co_return;
    m_balanceLoaded = true;
    refresh();
}

// Empty when the holder has no figure, which is different from a balance of zero: zero is shown,
// an absent figure hides the box.
std::optional<double> AccountScreen::balance() const
{
    const std::optional<rec::Number> figure = AccountBalanceHolder::instance().balance();
    return figure ? std::optional<double>(figure->toDouble()) : std::nullopt;
}

QCoro::Task<> AccountScreen::_loadSession()
{
    // Through the register's one owner, which every screen showing the register follows.
    QPointer<AccountScreen> self(this);
    if (CashRegisterSessionProvider* owner = m_owners.cashRegisterSession.get())
        co_await owner->loadSession();
    if (self)
        refresh();
}

// Fetches the server's automatic register flag and hands it to the provider, unless the screen is
// gone, the read gave no value, or the flag was changed locally in the meantime. In those cases
// the current flag stands.
QCoro::Task<> AccountScreen::loadServerAutomaticCashRegister()
{
    const QString beneficiaryId = signedInRecord() ? signedInRecord()->beneficiaryId.value_or(QString()) : QString();
    QPointer<AccountScreen> self(this);
    // A change made while the read runs wins: the read may have been answered before it.
    const std::function<bool()> mayTake = m_automaticCashRegister ? m_automaticCashRegister->beforeRead() : std::function<bool()>([] { return true; });
    const std::optional<bool> value = co_await RegisterRequests::getAutomaticCashRegister(beneficiaryId);
    if (!self || !value || !mayTake())
        co_return;
    if (m_automaticCashRegister)
        m_automaticCashRegister->take(*value);
}

// Queues one rebuild for the next turn of the event loop. Several calls in the same turn, say two
// settings stored together, lead to a single build(). The delay also matters because build()
// deletes the current widgets, and the caller may be running inside a signal handler of one of
// them.
void AccountScreen::scheduleBuild()
{
    if (m_buildPending || !m_started)
        return;
    m_buildPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before building, so a request made during build() queues another pass instead of
        // being lost.
        m_buildPending = false;
        build();
    });
}

// Recreates all cards from scratch and replaces the old content. Anything that must outlast this,
// such as which entries are open, has to live in members of the screen and not in the widgets.
void AccountScreen::build()
{
    // Read before the old content is replaced, as the scroll bar's range then follows the new
    // content. The first build starts at 0.
    const int scrolled = m_content ? m_scroll->verticalScrollBar()->value() : 0;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("accountContent"));
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(15, 10, 15, 20);
    auto* inner = new QWidget;
    inner->setMaximumWidth(kContentMaximumWidth);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    outer->addStretch();
    // The stretch of 100 gives the column the width first, and the side stretches get only what is
    // left beyond its maximum. With 970 pixels inside the margins the column takes 860 and about
    // 55 remain on each side.
    outer->addWidget(inner, 100);
    outer->addStretch();

    column->addWidget(buildProfileCard());
    column->addWidget(buildActionsCard());
    column->addWidget(styledLabel(QStringLiteral("settingsHeading"), 15, QFont::DemiBold, std::nullopt,
                                  Texts::settings()));
    column->addWidget(buildSettingsCard());
    column->addWidget(buildReceiptCard());
    column->addWidget(buildSignOutCard());
    column->addStretch();

    // The builders above have already pointed the widget members at the new widgets. That must
    // happen before this call, because QScrollArea deletes its previous widget here and refresh()
    // uses those members without checking them.
    m_scroll->setWidget(content); // the previous content goes with its widgets
    m_content = content;
    refresh();
    // Deferred because the new content has not been laid out yet: the scroll bar would clamp the
    // old position to a range that is still too small. With the scroll area as context, the timer
    // is dropped if the area is destroyed first.
    QTimer::singleShot(0, m_scroll, [scroll = m_scroll, scrolled] { scroll->verticalScrollBar()->setValue(scrolled); });
}

// Creates the profile widgets empty; refresh() fills in name, role, balance and contacts. The
// members assigned here are therefore only usable after refresh() has run once, which build() sees
// to.
QFrame* AccountScreen::buildProfileCard()
{
    QFrame* frame = card(QStringLiteral("profileCard"));
    m_avatar = new QLabel;
    m_avatar->setObjectName(QStringLiteral("profileInitials"));
    m_avatar->setFixedSize(2 * kAvatarRadius, 2 * kAvatarRadius);
    m_avatar->setAlignment(Qt::AlignCenter);
    m_avatar->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: %2px; font-size: 18px;"
                                           " font-weight: bold; }")
                                .arg(appColor.name())
                                .arg(kAvatarRadius));
    m_name = styledLabel(QStringLiteral("profileName"), 16, QFont::DemiBold);
    m_name->setMinimumWidth(60);
    m_role = styledLabel(QStringLiteral("profileRole"), 13, QFont::Normal, kGrey);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(m_name);
    names->addWidget(m_role);

    m_balanceBox = new QWidget;
    m_balanceBox->setObjectName(QStringLiteral("profileBalanceBox"));
    m_balance = styledLabel(QStringLiteral("profileBalance"), 16, QFont::Bold);
    auto* currency = styledLabel(QStringLiteral("profileBalanceCurrency"), 12, QFont::Normal, kGrey, QStringLiteral("XOF"));
    auto* balanceColumn = new QVBoxLayout(m_balanceBox);
    balanceColumn->setContentsMargins(0, 0, 0, 0);
    balanceColumn->setSpacing(0);
    balanceColumn->addWidget(m_balance, 0, Qt::AlignRight);
    balanceColumn->addWidget(currency, 0, Qt::AlignRight);

    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(m_avatar);
    // The names take all spare width, which pushes the balance box to the right edge. When the box
    // is hidden, its space goes to the names.
    top->addLayout(names, 1);
    top->addWidget(m_balanceBox);

    m_emailLine = contactLine(QStringLiteral("profileEmail"), AccountIcon::mail);
    m_phoneLine = contactLine(QStringLiteral("profileTelephone"), AccountIcon::phone);
    m_locationLine = contactLine(QStringLiteral("profileLocation"), AccountIcon::place);

    auto* switchButton = new CustomButton({.onPressed = [this] { openMenuChoice(); }, .text = Texts::menuSwitch()});
    switchButton->setObjectName(QStringLiteral("menuSwitchButton"));
    SettingsTile* moduleSwitch = tile(QStringLiteral("moduleSwitchTile"),
                                      {.icon = shellIcon(ShellIcon::store, Qt::black, kEntryIconSize),
                                       .title = Texts::changeMenu(),
                                       .trailing = switchButton,
                                       .horizontalPadding = 0});

    QVBoxLayout* column = columnOf(frame);
    // Replaces the margins and spacing set by card(). The 15 pixels at the sides are also why the
    // tile above asks for no horizontal padding of its own.
    column->setContentsMargins(15, 15, 15, 8);
    column->setSpacing(6);
    column->addLayout(top);
    column->addSpacing(4);
    column->addWidget(m_emailLine);
    column->addWidget(m_phoneLine);
    column->addWidget(m_locationLine);
    column->addWidget(divider());
    column->addWidget(moduleSwitch);
    return frame;
}

// Creates every action tile, whatever the user's rights. refresh() decides which ones are visible,
// so a change of rights during the session needs no rebuild.
QFrame* AccountScreen::buildActionsCard()
{
    QFrame* frame = card(QStringLiteral("actionsCard"));
    QVBoxLayout* column = columnOf(frame);
    column->addWidget(tile(QStringLiteral("changePasswordTile"),
                           {.icon = entryIcon(AccountIcon::lock),
                            .title = Texts::changePassword(),
                            .onTap = [this] { _updatePassword(); }}));
    m_reversalTile = tile(QStringLiteral("reversalTile"), {.icon = entryIcon(AccountIcon::payments),
                                                           .title = Texts::reversal(),
                                                           .onTap = [this] { openReversals(); }});
    column->addWidget(m_reversalTile);

    m_posButton = new QToolButton;
    m_posButton->setObjectName(QStringLiteral("posStateButton"));
    m_posButton->setFixedSize(2 * kPosButtonRadius, 2 * kPosButtonRadius);
    m_posButton->setIconSize(QSize(18, 18));
    m_posButton->setCursor(Qt::PointingHandCursor);
    // The disabled background is the brand colour at alpha 110 of 255, about 43 %. It is written
    // in HexArgb form because the default name() leaves the alpha out and the disabled button
    // would look the same as the enabled one.
    m_posButton->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; }"
                                              "QToolButton:disabled { background: %3; }")
                                   .arg(appColor.name())
                                   .arg(kPosButtonRadius)
                                   .arg(QColor(appColor.red(), appColor.green(), appColor.blue(), 110).name(QColor::HexArgb)));
    connect(m_posButton, &QToolButton::clicked, this, &AccountScreen::onPosButton);
    m_posStateTile = tile(QStringLiteral("posStateTile"), {.icon = shellIcon(ShellIcon::store, Qt::black, kEntryIconSize),
                                                           .title = Texts::pointOfSaleState(),
                                                           .trailing = m_posButton});
    column->addWidget(m_posStateTile);

    m_doublePrintSwitch = new ToggleSwitch(QStringLiteral("doublePrintSwitch"));
    // Shares its provider flag with the switch in buildReceiptCard(). The false means no message
    // about the outcome; this switch shows a loader while the change runs.
    connect(m_doublePrintSwitch, &ToggleSwitch::clicked, this,
            [this](bool value) { unawaited(changeDoubleImpression(value, false)); });
    m_doublePrintTrailing = switchWithLoader(m_doublePrintSwitch);
    m_doublePrintTile = tile(QStringLiteral("doublePrintTile"), {.icon = entryIcon(AccountIcon::print),
                                                                 .title = Texts::doublePrinting(),
                                                                 .trailing = m_doublePrintTrailing});
    column->addWidget(m_doublePrintTile);

    m_tpeTile = tile(QStringLiteral("tpeManagementTile"), {.icon = entryIcon(AccountIcon::devices),
                                                           .title = Texts::terminalManagement(),
                                                           .onTap = [this] { openTpeManagement(); }});
    column->addWidget(m_tpeTile);

    m_cashRegisterSwitch = new ToggleSwitch(QStringLiteral("automaticCashRegisterSwitch"));
    connect(m_cashRegisterSwitch, &ToggleSwitch::clicked, this, [this](bool value) { unawaited(changeAutomaticCashRegister(value)); });
    m_cashRegisterTile = tile(QStringLiteral("automaticCashRegisterTile"),
                              {.icon = shellIcon(ShellIcon::pointOfSale, Qt::black, kEntryIconSize),
                               .title = Texts::automaticCashRegister(),
                               .trailing = m_cashRegisterSwitch,
                               .subtitlePixelSize = 11});
    column->addWidget(m_cashRegisterTile);
    return frame;
}

// The language names come from Texts, but the codes passed on, "fr" and "en", are fixed and do not
// depend on the current language.
ExpansionEntry* AccountScreen::buildLanguageEntry()
{
    auto* entry = new ExpansionEntry(QStringLiteral("languageEntry"),
                                     {.icon = entryIcon(AccountIcon::language), .title = Texts::language()});
    entry->body()->addWidget(tile(QStringLiteral("languageFrenchTile"), {.iconText = QStringLiteral("Fr"),
                                                                        .title = Texts::french(),
                                                                        .onTap = [this] { changeLanguage(QStringLiteral("fr")); },
                                                                        .noTrailing = true}));
    entry->body()->addWidget(tile(QStringLiteral("languageEnglishTile"), {.iconText = QStringLiteral("En"),
                                                                         .title = Texts::english(),
                                                                         .onTap = [this] { changeLanguage(QStringLiteral("en")); },
                                                                         .noTrailing = true}));
    return entry;
}

ExpansionEntry* AccountScreen::buildThemeEntry()
{
    auto* entry = new ExpansionEntry(QStringLiteral("themeEntry"), {.icon = entryIcon(AccountIcon::palette), .title = Texts::theme()});
    // This table lives only as long as the function, so the tap handlers below capture a copy of
    // the mode and never a reference into the table.
    const struct {
        const char* name;
        AccountIcon icon;
        QString title;
        ThemeMode mode;
    } choices[] = {
        {"themeLightTile", AccountIcon::lightMode, Texts::light(), ThemeMode::light},
        {"themeDarkTile", AccountIcon::darkMode, Texts::dark(), ThemeMode::dark},
        {"themeSystemTile", AccountIcon::devices, Texts::systemDefault(), ThemeMode::system},
    };
    for (const auto& choice : choices) {
        const int mode = int(choice.mode);
        entry->body()->addWidget(tile(QString::fromLatin1(choice.name), {.icon = entryIcon(choice.icon),
                                                                          .title = choice.title,
                                                                          .onTap = [this, mode] { changeTheme(mode); },
                                                                          .noTrailing = true}));
    }
    return entry;
}

// Assembles the language and theme entries, which exclude each other, followed by the device
// sections, which open and close independently.
QFrame* AccountScreen::buildSettingsCard()
{
    QFrame* frame = card(QStringLiteral("settingsCard"));
    QVBoxLayout* column = columnOf(frame);
    ExpansionEntry* language = buildLanguageEntry();
    ExpansionEntry* theme = buildThemeEntry();
    // The open state is restored before the signals are connected, so restoring it does not run
    // the handlers below.
    language->setExpanded(m_languageOpen);
    theme->setExpanded(m_themeOpen);
    // One of the two open at a time.
    connect(language, &ExpansionEntry::expansionChanged, this, [this, theme](bool open) {
        m_languageOpen = open;
        if (open)
            theme->setExpanded(false);
    });
    connect(theme, &ExpansionEntry::expansionChanged, this, [this, language](bool open) {
        m_themeOpen = open;
        if (open)
            language->setExpanded(false);
    });
    column->addWidget(language);
    column->addWidget(theme);
    // The braced list is evaluated from left to right and also sets the order on screen. A section
    // that returns null is left out.
    for (QWidget* section : {windowsPrinterSection(), customerDisplaySection(), bluetoothPrinterSection()})
        if (section)
            column->addWidget(section);
    return frame;
}

// "Imprimante Windows" (the system's name): the spooler printer, its mode, paper, code table and test prints.
QWidget* AccountScreen::windowsPrinterSection()
{
    ExpansionEntry* entry = sectionEntry(QStringLiteral("windowsPrinterEntry"), entryIcon(AccountIcon::print),
                                         Texts::printer().arg(platformName()), Texts::usbNetwork());
    // The fill runs detached: the entry is returned without waiting for it, so a slow read cannot
    // hold up the rest of the page. The other two device sections follow the same pattern.
    unawaited(fillWindowsPrinterSection(entry));
    return entry;
}

// "Afficheur Client (VFD)": the customer display's port.
QWidget* AccountScreen::customerDisplaySection()
{
    ExpansionEntry* entry = sectionEntry(QStringLiteral("customerDisplayEntry"), entryIcon(AccountIcon::devices),
                                         Texts::customerDisplayVfd(), Texts::poDu220uComPort());
    unawaited(fillCustomerDisplaySection(entry));
    return entry;
}

// "Imprimante Bluetooth": the ticket printer paired as a serial port.
QWidget* AccountScreen::bluetoothPrinterSection()
{
    ExpansionEntry* entry = sectionEntry(QStringLiteral("bluetoothPrinterEntry"), entryIcon(AccountIcon::print),
                                         Texts::bluetoothPrinter(), QString());
    unawaited(fillBluetoothPrinterSection(entry));
    return entry;
}

// "Modifier message pied de ticket", "Regler espaces bas du ticket", "Réinitialiser espaces bas".
QWidget* AccountScreen::receiptEditorsSection()
{
    auto* editors = new QWidget;
    editors->setObjectName(QStringLiteral("receiptEditors"));
    auto* column = new QVBoxLayout(editors);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    const QIcon icon = shellIcon(ShellIcon::receipt, Qt::black, kEntryIconSize);
    column->addWidget(tile(QStringLiteral("receiptFooterTile"), {.icon = icon,
                                                                 .title = Texts::editTheReceiptFooterMessage(),
                                                                 .onTap = [this] { unawaited(_editReceiptFooterMessage()); }}));
    column->addWidget(tile(QStringLiteral("bottomMarginTile"), {.icon = icon,
                                                                .title = Texts::setTheReceiptBottomSpacing(),
                                                                .onTap = [this] { unawaited(editBottomMargin()); }}));
    column->addWidget(tile(QStringLiteral("bottomMarginResetTile"), {.icon = icon,
                                                                     .title = Texts::resetTheBottomSpacing(),
                                                                     .onTap = [this] { unawaited(resetBottomMargin()); }}));
    return editors;
}

// Creates a device section that remembers whether it was open. The object name is the key in
// m_openSections, so it has to be unique and the same at each rebuild; renaming an entry between
// builds would make it come back closed.
ExpansionEntry* AccountScreen::sectionEntry(const QString& objectName, const QIcon& icon, const QString& title,
                                            const QString& subtitle)
{
    auto* entry = new ExpansionEntry(objectName, {.icon = icon, .title = title, .subtitle = subtitle});
    entry->setExpanded(m_openSections.contains(objectName));
    connect(entry, &ExpansionEntry::expansionChanged, this, [this, objectName](bool open) {
        if (open)
            m_openSections.insert(objectName);
        else
            m_openSections.remove(objectName);
    });
    return entry;
}

// Writes one setting to local storage, then rebuilds so that the sections show the stored value.
// The inner coroutine takes key and value as parameters, not captures: parameters are copied into
// its frame, while captures would go away with the temporary lambda at its first suspension.
QCoro::Task<> AccountScreen::storeSetting(const char* key, QVariant value)
{
    co_await rebuildAfter([](QString storedKey, QVariant storedValue) -> QCoro::Task<> {
        co_await LocalStorage(storedKey).setData(storedValue);
    }(QString::fromUtf8(key), std::move(value)));
}

// Waits for any change and then queues a rebuild, provided the screen still exists. If the change
// throws, the exception passes through here and no rebuild is queued.
QCoro::Task<> AccountScreen::rebuildAfter(QCoro::Task<> change)
{
    QPointer<AccountScreen> self(this);
    // The task is moved because it has a single owner and cannot be copied.
    co_await std::move(change);
    if (self)
        scheduleBuild();
}

void AccountScreen::showSuccess(const QString& message)
{
    snackBar(this, message, messageOptions(MessageKind::success));
}

void AccountScreen::showFailure(const QString& message)
{
    snackBar(this, message, messageOptions(MessageKind::failure));
}

// Lists the social pages with addresses from the current app settings. A page without an address
// still gets its tile; openSocialPage() deals with the empty case when it is tapped.
ExpansionEntry* AccountScreen::buildSocialEntry()
{
    auto* entry = new ExpansionEntry(QStringLiteral("socialEntry"),
                                     {.icon = entryIcon(AccountIcon::share),
                                      .title = Texts::joinUsOnSocialNetworks()});
    const AppSettings::SocialLinks& links = AppSettings::current().socialLinks;
    const struct {
        const char* name;
        const char* title;
        const char* mark;
        QRgb color;
        QString address;
    } pages[] = {
        {"socialLinkedInTile", "LinkedIn", "in", 0xFF0A66C2, links.linkedIn},
        {"socialTikTokTile", "TikTok", "Tk", 0xFF25F4EE, links.tikTok},
        {"socialFacebookTile", "Facebook", "f", 0xFF1877F2, links.facebook},
        {"socialInstagramTile", "Instagram", "Ig", 0xFFE1306C, links.instagram},
        {"socialWhatsappTile", "Whatsapp", "Wa", 0xFF25D366, links.whatsapp},
    };
    for (const auto& page : pages) {
        // Copied so that the tap handler owns its address; the table is gone by the time anyone
        // taps.
        const QString address = page.address;
        SettingsTile* link = tile(QString::fromLatin1(page.name), {.iconText = QString::fromLatin1(page.mark),
                                                                   .title = QString::fromLatin1(page.title),
                                                                   .onTap = [this, address] { openSocialPage(address); },
                                                                   .noTrailing = true,
                                                                   .containerColor = QColor::fromRgba(page.color)});
        link->setMinimumHeight(42);
        entry->body()->addWidget(link);
    }
    // As in buildSettingsCard(), the state is restored first and connected afterwards.
    entry->setExpanded(m_socialOpen);
    connect(entry, &ExpansionEntry::expansionChanged, this, [this](bool open) { m_socialOpen = open; });
    return entry;
}

QFrame* AccountScreen::buildReceiptCard()
{
    QFrame* frame = card(QStringLiteral("receiptCard"));
    QVBoxLayout* column = columnOf(frame);
    m_autoDoublePrintSwitch = new ToggleSwitch(QStringLiteral("autoDoublePrintSwitch"));
    // The same change as the double print switch of the actions card, but with true, so a message
    // tells the outcome. This tile is shown for every account type, while the other one is limited
    // to points of sale.
    connect(m_autoDoublePrintSwitch, &ToggleSwitch::clicked, this, [this](bool value) { unawaited(changeDoubleImpression(value, true)); });
    column->addWidget(tile(QStringLiteral("autoDoublePrintTile"),
                           {.icon = shellIcon(ShellIcon::receipt, Qt::black, kEntryIconSize),
                            .title = Texts::automaticDoublePrinting(),
                            .subtitle = Texts::printsAnExtraCopyOfThe(),
                            .trailing = m_autoDoublePrintSwitch}));
    if (QWidget* editors = receiptEditorsSection())
        column->addWidget(editors);
    column->addWidget(buildSocialEntry());
    // refresh() sets this title again, so a version that becomes known after the build still
    // appears.
    m_versionTile = tile(QStringLiteral("versionTile"), {.iconText = QStringLiteral("V"), .title = installedVersion, .noTrailing = true});
    column->addWidget(m_versionTile);
    return frame;
}

QFrame* AccountScreen::buildSignOutCard()
{
    QFrame* frame = card(QStringLiteral("signOutCard"));
    columnOf(frame)->addWidget(tile(QStringLiteral("logoutTile"), {.icon = entryIcon(AccountIcon::logout),
                                                                   .title = Texts::logout(),
                                                                   .onTap = [this] { unawaited(confirmLogout()); },
                                                                   .containerColor = QColor(0xD3, 0x2F, 0x2F),
                                                                   .iconColor = Qt::white}));
    return frame;
}

// Copies the current state into the widgets and can be called at any time and any number of times.
// It reads the providers and the session but starts no request, which lets it serve as the handler
// for so many signals. Before the first build it does nothing.
void AccountScreen::refresh()
{
    if (!m_content)
        return;
    // While nobody is signed in, as during logout(), an empty record is used, so optional fields
    // fall back to blank text or false.
    const ResultModel session = signedInRecord().value_or(ResultModel());

    const QString initials = AccountProfile::initials(session);
    m_avatar->setText(initials);
    m_name->setText(AccountProfile::nameLine(session));
    m_role->setText(AccountProfile::roleLine(session));
    m_role->setVisible(!m_role->text().isEmpty());
    const std::optional<double> figure = balance();
    // Three conditions must hold: this screen's own first read has ended, a figure exists and the
    // user may see it. A figure already read by another screen thus stays hidden until the read
    // started here is over.
    const bool showBalance = m_balanceLoaded && figure && can(QStringLiteral("MOB.Wallet.ViewBalance"));
    m_balanceBox->setVisible(showBalance);
    if (showBalance) {
        // The last figure read, said to be so when the last read failed.
        QString text = AccountProfile::balanceText(*figure);
        if (AccountBalanceHolder::instance().isUnchecked())
            text += Texts::notRefreshed();
        m_balance->setText(text);
    }
    setContact(m_emailLine, session.email.value_or(QString()));
    setContact(m_phoneLine, AccountProfile::telephoneLine(session));
    setContact(m_locationLine, AccountProfile::locationLine(session));

    // Needs both the right and the cash-in flag of the session; a flag missing from the record
    // counts as false.
    m_reversalTile->setVisible(can(QStringLiteral("MOB.Reversal.View")) && session.canCashIn.value_or(false));

    // A switch whose outcome is not known yet: neither state is shown as the backend's.
    if (m_posSwitch->isUnverified())
        m_posStateTile->setSubtitle(Texts::beingChecked());
    else
        m_posStateTile->setSubtitle(_isPosActive ? Texts::active() : Texts::inactive());
    // The icon shows what a press will do, not the current state: an active point of sale shows
    // pause, an inactive one shows play.
    m_posButton->setIcon(accountIcon(_isPosActive ? AccountIcon::pause : AccountIcon::play, Qt::white, 18));
    m_posButton->setEnabled(!m_posSwitch->isBusy());

    const bool doublePrint = m_doublePrint && m_doublePrint->doubleImpression();
    const bool doublePrintLoading = m_doublePrint && m_doublePrint->isLoading();
    m_doublePrintTile->setVisible(accountType() == BeneficiaryType::pos);
    // 1 is the loader and 0 the toggle, in the order switchWithLoader() added them.
    m_doublePrintTrailing->setCurrentIndex(doublePrintLoading ? 1 : 0);
    // Both switches take the provider's flag, not the position the user left them in. After a
    // refused change this puts them back, and it keeps the two in step.
    m_doublePrintSwitch->setChecked(doublePrint);
    m_autoDoublePrintSwitch->setChecked(doublePrint);
    m_autoDoublePrintSwitch->setEnabled(m_doublePrint && !doublePrintLoading);

    m_tpeTile->setVisible(can(QStringLiteral("MOB.Tpe.Dezidu")));

    const bool cashRegisterRight = can(QStringLiteral("MOB.CashRegister.Dezidu"));
    const bool automatic = m_automaticCashRegister && m_automaticCashRegister->isAutomaticCashRegister();
    m_cashRegisterTile->setVisible(cashRegisterRight);
    // The provider's flag decides here too, so a click does not count as a change until the
    // provider has taken it.
    m_cashRegisterSwitch->setChecked(automatic);
    m_cashRegisterSwitch->setEnabled(cashRegisterRight && m_automaticCashRegister);
    if (automatic)
        m_cashRegisterTile->setSubtitle(cashRegisterRight ? QString() : Texts::automaticModeOn());
    else
        m_cashRegisterTile->setSubtitle(cashRegisterRight ? Texts::sessionsOpenedAndClosedByHand()
                                                          : Texts::manualModeOn());
    m_versionTile->setTitle(installedVersion);
}

// Only a successful answer about the point of sale changes the flag. Any other state, a failure
// included, leaves the last known value in place and just refreshes.
void AccountScreen::onMerchantState(const MerchantStatePtr& state)
{
    if (const auto* active = stateAs<IsActivePosSuccessState>(state))
        _isPosActive = active->data;
    refresh();
}

void AccountScreen::onPosButton()
{
    // The switch is a toggle with no body: a second one sent before the first is settled would
    // undo it, so nothing is sent while this screen's switch runs, and a switch left unsettled is
    // looked up instead (PosSwitch).
    if (m_posSwitch->isBusy())
        return;
    // Resuming, or looking up an unsettled switch, goes ahead without a question. Only pausing a
    // point of sale known to be active asks first, through the dialog below, which is given the
    // same PosSwitch.
    if (!_isPosActive || m_posSwitch->isUnverified()) {
        m_posSwitch->press();
        return;
    }
    if (Navigator* navigator = Navigator::of(this))
        unawaited(navigator->showModal(new PosPauseDialog(*m_posSwitch), RouteKind::dialog));
}

// Sends the new value through the provider and then shows whatever the provider holds. tellOutcome
// selects whether a message follows, so that the two switches can share this method.
QCoro::Task<> AccountScreen::changeDoubleImpression(bool value, bool tellOutcome)
{
    if (!m_doublePrint)
        co_return;
    QPointer<AccountScreen> self(this);
    // Provider and screen can each disappear during the request, so both are checked before the
    // result is read.
    QPointer<DoublePrintProvider> provider = m_doublePrint;
    co_await provider->updateDoubleImpression(value);
    if (!self || !provider)
        co_return;
    refresh();
    if (!tellOutcome)
        co_return;
    // The outcome as the provider took it: a refused change is no change.
    if (provider->doubleImpression() == value)
        snackBar(this, value ? Texts::doublePrintingOn() : Texts::doublePrintingOff());
    else
        snackBar(this, AuthMessages::genericError());
}

// Unlike changeDoubleImpression(), this learns the outcome from the returned value and always
// reports it. The second refresh() shows the flag as it stands after the request, whether it was
// accepted or refused.
QCoro::Task<> AccountScreen::changeAutomaticCashRegister(bool value)
{
    if (!m_automaticCashRegister)
        co_return;
    refresh(); // the switch shows the flag until the backend has taken the change
    QPointer<AccountScreen> self(this);
    QPointer<AutomaticCashRegisterProvider> provider = m_automaticCashRegister;
    const bool accepted = co_await provider->updateAutomaticCashRegister(value);
    if (!self)
        co_return;
    refresh();
    if (accepted)
        snackBar(this, Texts::success(), {.bgColor = kSuccessGreen, .textColor = Qt::white});
    else
        snackBar(this, AuthMessages::genericError());
}

// The sheet takes the bloc by reference, so a missing bloc has to be ruled out before the sheet is
// created.
void AccountScreen::_updatePassword()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator || !m_bloc)
        return;
    unawaited(navigator->showModal(new PasswordChangeSheet(*m_bloc), RouteKind::bottomSheet));
}

void AccountScreen::openReversals()
{
    if (Navigator* navigator = Navigator::of(this))
        unawaited(navigator->push(new ReversalsHistoryScreen(m_owners)));
}

void AccountScreen::openMenuChoice()
{
    if (Navigator* navigator = Navigator::of(this))
        unawaited(navigator->push(new MenuChoice(m_owners)));
}

// The screen comes from a registered factory. If none is set, or no navigator is found, the tap
// has no effect.
void AccountScreen::openTpeManagement()
{
    const ScreenRoutes::Factory& screen = ScreenRoutes::tpeManagementScreen();
    Navigator* navigator = Navigator::of(this);
    if (screen && navigator)
        unawaited(navigator->push(screen(m_owners)));
}

// The state is a variant, and a new language is accepted only while it holds SwitchLanguage; in
// any other state the tap is ignored. changeTheme() applies the same rule to the theme.
void AccountScreen::changeLanguage(const QString& code)
{
    if (m_language && std::holds_alternative<SwitchLanguage>(m_language->state()))
        m_language->changeLanguage(code);
}

void AccountScreen::changeTheme(int mode)
{
    // The number was made from a ThemeMode in buildThemeEntry(), so the cast back gives a valid
    // mode. Other callers must pass such a value too.
    if (m_theme && std::holds_alternative<SwitchThemeMode>(m_theme->state()))
        m_theme->changeThemeMode(ThemeMode(mode));
}

void AccountScreen::openSocialPage(const QString& address)
{
    if (address.isEmpty()) {
        developerLog(QStringLiteral("No address is configured for this social page"));
        return;
    }
    // The address is a parameter and is therefore copied into the coroutine's frame. The coroutine
    // does not use the screen, so it can finish after the page has closed. Errors are caught
    // inside because nobody awaits the task and could receive them.
    unawaited([](QString url) -> QCoro::Task<> {
        try {
            co_await openUrl(url);
        } catch (const std::exception& error) {
            developerLog(QString::fromUtf8(error.what()));
        }
    }(address));
}

// Shows the question and leaves the work to logout(). "No" removes only the dialog. "Yes" leaves
// it open until logout() replaces all routes with the login screen.
QCoro::Task<> AccountScreen::confirmLogout()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto* dialog = new AlertDialogBox(std::nullopt, Texts::areYouSureYouWantTo2());
    dialog->setObjectName(QStringLiteral("logoutDialog"));
    QPushButton* no = dialog->addAction(Texts::no(), QStringLiteral("logoutNoButton"));
    QPushButton* yes = dialog->addAction(Texts::yes(), QStringLiteral("logoutYesButton"));
    QPointer<AlertDialogBox> shown(dialog);
    connect(no, &QPushButton::clicked, dialog, [navigator, dialog] { navigator->popRoute(dialog); });
    connect(yes, &QPushButton::clicked, dialog, [this, yes] {
        // Disabled at once, since the dialog stays up while storage is being cleared and a second
        // click would start another logout.
        yes->setEnabled(false);
        unawaited(logout());
    });
    co_await navigator->showModal(dialog, RouteKind::dialog);
}

// Ends the session in memory first, then clears what is stored, and shows the login screen last.
// By the time the login screen appears, the stored sign-in data has been removed.
QCoro::Task<> AccountScreen::logout()
{
    // Both values must be copied before the session is replaced below, because the record they
    // come from is gone afterwards. They are handed to the login screen at the end; a missing one
    // becomes an empty string.
    const QString login = signedInRecord() ? signedInRecord()->login.value_or(QString()) : QString();
    const QString firstName = signedInRecord() ? signedInRecord()->firstName.value_or(QString()) : QString();
    // No request may leave with the old session's token from here on, and no reply to one sent
    // before reaches the next session.
    SignedInSession::instance().replace(std::nullopt);
    releaseSessionMemory();
    // Looked up before the first wait and held weakly. If the navigator is destroyed while storage
    // is being cleared, the clearing still completes and only the move to the login screen is
    // skipped.
    QPointer<Navigator> navigator = Navigator::of(this);
    co_await LocalStorage(StorageKeys::authData).removeData();
    co_await LocalStorage(StorageKeys::accountId).removeData();
    co_await StoredCredentials::remove();
    co_await OfflineDataManager().clearOfflineLoginTimestamp();
    if (!navigator)
        co_return;
    // Removes all routes, the logout dialog and this screen's route among them, so there is no way
    // back to pages of the ended session.
    navigator->pushAndRemoveAll(new LoginScreen(m_owners, {.username = login, .firstName = firstName}));
}
