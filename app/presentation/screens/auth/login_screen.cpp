/*
 * Runs the sign-in page from its start to the hand-over. initState() fills the form and starts a
 * chain (country code, settings, device information, stored credentials) that can end in an
 * automatic sign-in. Automatic, typed and repeated sign-ins all pass through _login(), which takes
 * the offline way or sends a LoginEvent whose end comes back to onSignInEnded(). Success stores
 * the session and leaves through leaveSignedIn(); the code "03" opens the password sheet.
 * Coroutines that use the screen after a wait hold a QPointer to it, since it may be destroyed
 * meanwhile.
 */
#include "app/presentation/screens/auth/login_screen.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_settings.h"
#include "app/config/app_texts.h"
#include "app/data/local_storage.h"
#include "app/data/requests/account_requests.h"
#include "app/data/requests/country_resolution.h"
#include "app/data/requests/others_requests.h"
#include "app/data/server_settings.h"
#include "app/data/signed_in_session.h"
#include "app/data/storage_keys.h"
#include "app/data/stored_credentials.h"
#include "app/presentation/components/exit_confirmation.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/asset_image.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/navigation/route_result.h"
#include "app/presentation/navigation/screen_routes.h"
#include "app/presentation/screens/auth/auth_messages.h"
#include "app/presentation/screens/auth/device_model_code.h"
#include "app/presentation/screens/auth/first_password_sheet.h"
#include "app/presentation/screens/auth/home_decider.h"
#include "app/presentation/screens/auth/offline_sign_in.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/auth/sign_in_serial.h"
#include "app/presentation/screens/auth/terminal_enrolment_sheet.h"
#include "app/presentation/state/connectivity_cubit.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/own_request.h"
#include "app/utils/device_helpers.h"
#include "app/utils/globals.h"
#include "app/utils/log_channels.h"
#include "app/data/offline_data_manager.h"
#include "app/utils/unawaited.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleHints>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kCardMaxWidth = 450;
constexpr int kLogoSide = 96;
constexpr auto kSuccessDuration = std::chrono::milliseconds(7000);

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString loginErrorText()
{
    return Texts::somethingWentWrongPleaseCheckYour();
}

QString expiryText()
{
    return Texts::yourOfflineSessionHasExpiredAfter();
}

QString notAvailableText()
{
    const QString support = AppSettings::current().supportEmailAddress;
    return Texts::theServiceIsNotCurrentlyAvailable().arg(support);
}

// "v", the version, " (", the build number, ")": the application version is "1.2.3" or, with a
// build number, "1.2.3+45". Empty while the application has no version.
QString versionLabel()
{
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        return {};
    // For "1.2.3+45" the plus is at 5, so the name is "1.2.3", the build number "45" and the label
    // "v1.2.3 (45)".
    const qsizetype plus = version.indexOf(QLatin1Char('+'));
    const QString name = plus < 0 ? version : version.left(plus);
    const QString build = plus < 0 ? QString() : version.mid(plus + 1);
    return QStringLiteral("v") + name + QStringLiteral(" (") + build + QLatin1Char(')');
}

QPixmap circularLogo(int side, qreal ratio)
{
    const QPixmap source = loadAssetImage(QStringLiteral("assets/images/marchant.png"));
    // The pixmap has side times ratio real pixels, while the painter works in logical units: side
    // 96 at ratio 1.5 is 144 pixels wide and is still drawn as 0 to 96.
    QPixmap round(QSize(side, side) * ratio);
    round.setDevicePixelRatio(ratio);
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, side, side));
    painter.setClipPath(circle);
    painter.fillPath(circle, Qt::white);
    // Without the image the white disc alone is returned, so the page keeps its layout.
    if (!source.isNull())
        painter.drawPixmap(QRect(0, 0, side, side), source);
    return round;
}

// Both fields are required, as typed (no trimming).
std::optional<QString> required(const QString& text)
{
    // A value is the error to show and nullopt means that the field is valid, so the test reads
    // the other way round from a plain check.
    return text.isEmpty() ? std::optional<QString>(AuthMessages::requiredField()) : std::nullopt;
}

// A thin rule of the "or" separator.
QFrame* separatorRule()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace

// Delegates with the system's device identifier, the source from which _loadSerial() gets the
// serial; the constructor below takes another one.
LoginScreen::LoginScreen(const AppOwners& owners, Inputs inputs, QWidget* parent)
    : LoginScreen(owners, std::move(inputs), platform::DeviceIdentifier::system(), parent)
{
}

LoginScreen::LoginScreen(const AppOwners& owners, Inputs inputs, platform::DeviceIdentifier& identifier, QWidget* parent)
    : QWidget(parent), m_owners(owners), m_inputs(std::move(inputs)), m_identifier(identifier)
{
    setObjectName(QStringLiteral("loginScreen"));
    m_bloc = owners.merchantBloc.get();
    m_connectivity = owners.connectivity.get();
    m_signInRequest = new OwnRequest(this);
    m_balanceRequest = new OwnRequest(this);
    // Has to come before the connections and retranslate(), because updateBusy() and retranslate()
    // use the widgets made here.
    build();
    connect(m_signInRequest, &OwnRequest::runningChanged, this, &LoginScreen::updateBusy);
    connect(m_balanceRequest, &OwnRequest::runningChanged, this, &LoginScreen::updateBusy);
    // Either owner may be null. Without the machine _login() ends before it sends anything, and
    // without the connectivity source isOffline() answers false.
    if (m_bloc) {
        connect(m_bloc, &MerchantBloc::stateEmitted, this, &LoginScreen::onMerchantState);
        // The signal brings later states only, so the state the machine is already in is read once
        // by hand.
        updateFromState(m_bloc->state());
    }
    if (m_connectivity)
        connect(m_connectivity, &CubitBase::stateChanged, this, &LoginScreen::onConnectivity);
    retranslate();
    // The start steps run once the screen is in its navigator.
    QTimer::singleShot(0, this, &LoginScreen::initState);
}

LoginScreen::~LoginScreen() = default;

// A factory set in ScreenRoutes goes first, and HomeDecider is made directly when there is none. A
// new widget is made on each call, for the navigator to take.
QWidget* LoginScreen::makeHomeDecider() const
{
    const ScreenRoutes::Factory& route = ScreenRoutes::homeDecider();
    return route ? route(m_owners) : new HomeDecider(m_owners);
}

// ---- views -----------------------------------------------------------------------------------

void LoginScreen::build()
{
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("loginTitle"));
    m_title->setText(Texts::brivoDezidu());
    m_title->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(24);
    titleFont.setWeight(QFont::Bold);
    m_title->setFont(titleFont);
    // A QLabel has no signal for a press, so eventFilter() watches the title and runs the timer.
    m_title->installEventFilter(this);
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    // The timeout is reached when the title is held for the platform's press-and-hold time; it
    // copies the serial as _buildNo holds it at that moment.
    connect(&m_longPress, &QTimer::timeout, this, [this] { QGuiApplication::clipboard()->setText(_buildNo); });

    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("loginLogo"));
    logo->setFixedSize(kLogoSide, kLogoSide);
    logo->setPixmap(circularLogo(kLogoSide, devicePixelRatioF()));

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("loginCard"));
    card->setProperty("card", true);
    card->setFixedWidth(kCardMaxWidth);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(28, 24, 28, 20);
    column->setSpacing(8);

    m_heading = new QLabel;
    m_heading->setObjectName(QStringLiteral("loginHeading"));
    QFont headingFont = m_heading->font();
    headingFont.setPixelSize(20);
    headingFont.setWeight(QFont::DemiBold);
    m_heading->setFont(headingFont);
    column->addWidget(m_heading);

    // The two fields as the sign-up draws its own: labelled, 44 high, the message line below
    // keeping its room.
    m_usernameField = new RegisterFormField(QStringLiteral("usernameField"), required);
    m_usernameField->setErrorObjectName(QStringLiteral("usernameError"));
    _usernameController = m_usernameField->line();
    connect(_usernameController, &QLineEdit::returnPressed, this, [this] { _passwordController->setFocus(); });
    column->addWidget(m_usernameField);

    m_passwordField = new RegisterFormField(QStringLiteral("passwordField"), required);
    m_passwordField->setErrorObjectName(QStringLiteral("passwordError"));
    _passwordController = m_passwordField->line();
    _passwordController->setEchoMode(QLineEdit::Password);
    // The icon is empty until retranslate() paints it in the theme's placeholder colour.
    m_lock = _passwordController->addAction(QIcon(), QLineEdit::LeadingPosition);
    // Enter does the same as the button. Both may fire while a sign-in runs, and _login() drops
    // the repeat.
    connect(_passwordController, &QLineEdit::returnPressed, this, [this] { unawaited(_login()); });
    m_eye = new QToolButton;
    m_eye->setObjectName(QStringLiteral("passwordVisibilityButton"));
    m_eye->setCheckable(true);
    m_eye->setCursor(Qt::PointingHandCursor);
    m_eye->setIconSize(QSize(20, 20));
    m_eye->setFixedSize(32, 32);
    connect(m_eye, &QToolButton::clicked, this, &LoginScreen::_hidePwd);
    m_passwordField->setTrailingWidget(m_eye);
    column->addWidget(m_passwordField);

    m_signIn = new BusyButton(QStringLiteral("loginButton"), [this] { unawaited(_login()); }, 50);
    column->addSpacing(4);
    column->addWidget(m_signIn);

    m_or = new QLabel;
    m_or->setObjectName(QStringLiteral("orSeparator"));
    m_or->setForegroundRole(QPalette::PlaceholderText);
    auto* orRow = new QHBoxLayout;
    orRow->setSpacing(12);
    orRow->addWidget(separatorRule(), 1);
    orRow->addWidget(m_or);
    orRow->addWidget(separatorRule(), 1);
    column->addSpacing(4);
    column->addLayout(orRow);

    m_configure = new QPushButton;
    m_configure->setObjectName(QStringLiteral("configurePosButton"));
    m_configure->setProperty("link", true);
    m_configure->setCursor(Qt::PointingHandCursor);
    connect(m_configure, &QPushButton::clicked, this, &LoginScreen::_showBenificiaryPOS);
    column->addWidget(m_configure, 0, Qt::AlignCenter);

    m_signUpArea = new QWidget;
    m_signUpArea->setObjectName(QStringLiteral("signUpArea"));
    auto* signUpColumn = new QVBoxLayout(m_signUpArea);
    signUpColumn->setContentsMargins(0, 0, 0, 0);
    auto* progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("signUpProgress"));
    // The range 0 to 0 makes the bar move without end, as the length of the look-ups is not known.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumHeight(4);
    m_signUpProgress = progress;
    signUpColumn->addWidget(m_signUpProgress);
    auto* signUpRow = new QHBoxLayout;
    m_signUpQuestion = new QLabel;
    m_signUp = new QPushButton;
    m_signUp->setObjectName(QStringLiteral("signUpLink"));
    m_signUp->setProperty("link", true);
    m_signUp->setCursor(Qt::PointingHandCursor);
    connect(m_signUp, &QPushButton::clicked, this, [this] { unawaited(_checkSignUp()); });
    signUpRow->addStretch();
    signUpRow->addWidget(m_signUpQuestion);
    signUpRow->addWidget(m_signUp);
    signUpRow->addStretch();
    signUpColumn->addLayout(signUpRow);
    column->addWidget(m_signUpArea);

    m_version = new QLabel;
    m_version->setObjectName(QStringLiteral("versionLabel"));
    m_version->setAlignment(Qt::AlignCenter);
    QFont versionFont = m_version->font();
    versionFont.setPixelSize(11);
    m_version->setFont(versionFont);
    m_version->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_version);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(16, 24, 16, 24);
    page->addStretch();
    page->addWidget(m_title);
    page->addSpacing(12);
    page->addWidget(logo, 0, Qt::AlignCenter);
    page->addSpacing(16);
    page->addWidget(card, 0, Qt::AlignHCenter);
    page->addStretch();
}

// Puts on the widgets what depends on the language, the theme or the screen's flags. Callers set a
// field such as _firstName, _obscurePassword or _checkingSignUp first and then call this. It runs
// many times in the screen's life, also on states of the machine that have nothing to do with the
// form, so it must leave the typed texts alone.
void LoginScreen::retranslate()
{
    m_heading->setText(_firstName ? Texts::welcomeBack()
                                        + QLatin1Char(' ') + *_firstName
                                  : Texts::signIn());
    m_usernameField->setLabel(Texts::userId());
    m_passwordField->setLabel(Texts::password());
    const QColor iconColor = palette().color(QPalette::PlaceholderText);
    m_lock->setIcon(paintedIcon(PaintedIcon::lock, iconColor, 18));
    // The icon and the tooltip tell what a press will do, not how the field is now: a hidden
    // password shows the open eye and "show".
    m_eye->setIcon(paintedIcon(_obscurePassword ? PaintedIcon::visibility : PaintedIcon::visibilityOff, iconColor, 20));
    m_eye->setToolTip(_obscurePassword ? Texts::showPassword()
                                       : Texts::hidePassword());
    m_signIn->setText(Texts::signIn().toUpper());
    m_or->setText(Texts::orText());
    m_configure->setText(
        Texts::configureMyPointOfSale());
    m_signUpQuestion->setText(
        Texts::donTHaveAnAccount());
    m_signUp->setText(Texts::signUp());
    m_version->setText(_versionLabel);
    m_version->setVisible(!_versionLabel.isEmpty());
    m_signUpArea->setVisible(isCountryDeployed);
    // While the look-ups run, the bar takes the place of the question and the link, so the link
    // cannot be pressed a second time.
    m_signUpProgress->setVisible(_checkingSignUp);
    m_signUpQuestion->setVisible(!_checkingSignUp);
    m_signUp->setVisible(!_checkingSignUp);
}

void LoginScreen::changeEvent(QEvent* event)
{
    // The test of m_heading below covers change events that come before build() has made the
    // widgets.
    QWidget::changeEvent(event);
    // The icons take the theme's colours again.
    if ((event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) && m_heading)
        retranslate();
}

bool LoginScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The press and the release are only watched: the event goes on to the label as usual. A
    // release before the interval is over stops the timer, so a short click copies nothing.
    if (watched == m_title) {
        if (event->type() == QEvent::MouseButtonPress)
            m_longPress.start();
        else if (event->type() == QEvent::MouseButtonRelease)
            m_longPress.stop();
    }
    return QWidget::eventFilter(watched, event);
}

// The screen cannot be left with the back action: it asks whether to quit the application.
void LoginScreen::renewSession()
{
    // Marks the screen as opened over the pages of a refused session and keeps that session's
    // record. It has to be called before the new sign-in, because _onLoginSuccess() replaces the
    // shared record and the two are then compared to tell whether the same user came back.
    m_renewsSession = true;
    m_renewedSession = signedInRecord();
}

void LoginScreen::onBackRequested()
{
    confirmExit(this);
}

void LoginScreen::showMessage(const QString& text)
{
    snackBar(this, text);
}

void LoginScreen::showMessageDialog(const QString& message)
{
    // The dialog needs a navigator to live in; without one the message is dropped before any
    // widget is made.
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    auto* icon = new QLabel(QStringLiteral("✉"));
    icon->setObjectName(QStringLiteral("messageDialogIcon"));
    QFont iconFont = icon->font();
    iconFont.setPixelSize(40);
    icon->setFont(iconFont);
    QPalette iconPalette = icon->palette();
    iconPalette.setColor(QPalette::WindowText, appColor);
    icon->setPalette(iconPalette);
    auto* text = new QLabel(message);
    text->setObjectName(QStringLiteral("messageDialogText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(icon, 0, Qt::AlignCenter);
    column->addWidget(text);
    auto* dialog = new AlertDialogBox(std::nullopt, body);
    QPushButton* ok = dialog->addAction(QStringLiteral("OK"), QStringLiteral("messageDialogOk"));
    // Pops the dialog's own route by its widget, not whichever route happens to be on top.
    connect(ok, &QPushButton::clicked, dialog, [navigator, dialog] { navigator->popRoute(dialog); });
    unawaited(navigator->showModal(dialog, RouteKind::dialog));
}

bool LoginScreen::validateForm()
{
    // Both fields are checked before the results are joined. Written as one expression, && would
    // skip the password when the user field fails, and its error would not show.
    const bool usernameValid = m_usernameField->validate();
    const bool passwordValid = m_passwordField->validate();
    return usernameValid && passwordValid;
}

void LoginScreen::_hidePwd()
{
    _obscurePassword = !_obscurePassword;
    _passwordController->setEchoMode(_obscurePassword ? QLineEdit::Password : QLineEdit::Normal);
    retranslate();
}

bool LoginScreen::isOffline() const
{
    // Without a connectivity source the answer is false, so the sign-in is tried online.
    return m_connectivity && m_connectivity->networkUnavailable();
}

void LoginScreen::onConnectivity()
{
    // Stays quiet while the screen is hidden or already handing over.
    if (isOffline() && isVisible() && !m_leaving)
        showMessage(AuthMessages::serverUnreachable());
}

// ---- start -----------------------------------------------------------------------------------

void LoginScreen::initState()
{
    // Keeps a second call from filling the form again and starting a second chain, which could
    // sign in twice.
    if (m_started)
        return;
    m_started = true;
    _versionLabel = versionLabel();
    if (m_inputs.username) {
        // Filled in before _getSavedData() starts, which leaves a field alone that already has a
        // text.
        _usernameController->setText(*m_inputs.username);
        unawaited(LocalStorage(StorageKeys::savedUsername).setData(*m_inputs.username));
    }
    if (m_inputs.message)
        showMessageDialog(*m_inputs.message);
    if (m_inputs.firstName) {
        _firstName = m_inputs.firstName;
        unawaited(LocalStorage(StorageKeys::firstName).setData(*m_inputs.firstName));
    }
    retranslate();
    // The saved names and the start chain run side by side, so the form does not wait for the
    // country look-up.
    unawaited(_getSavedData());
    unawaited(_startChain());
    if (isFirstLaunch && m_bloc)
        m_bloc->add(GetDeployedCountriesEvent());
}

// Runs the start steps in a fixed order. The stored credentials come last because finding them can
// sign in at once, and by then the country must be settled and the device information read.
QCoro::Task<> LoginScreen::_startChain()
{
    const QPointer<LoginScreen> self(this);
    co_await _ensureCountryCode();
    if (!self)
        co_return;
    // The settings are the country's backend's: asked once its host is known.
    unawaited(_loadSettings());
    co_await _getDeviceInfo();
    if (!self)
        co_return;
    co_await _getCredentials();
}

QCoro::Task<> LoginScreen::_loadSettings()
{
    const QPointer<LoginScreen> self(this);
    co_await ServerSettings::instance().refresh();
    if (self)
        self->retranslate();
}

QCoro::Task<> LoginScreen::_ensureCountryCode()
{
    co_await ensureCountryCode();
}

QCoro::Task<> LoginScreen::_getDeviceInfo()
{
    refreshCurrentDeviceType();
    _deviceInfo = currentDeviceInfo;
    // The serial is fetched beside the chain and may arrive before or after the credentials.
    // _getCredentials() and _tryAutoLogin() cover the two orders between them.
    unawaited(_loadSerial());
    co_return;
}

QCoro::Task<> LoginScreen::_loadSerial()
{
    const QPointer<LoginScreen> self(this);
    // Nobody awaits this task, so a failure is caught and logged here. _buildNo then stays empty
    // and an automatic sign-in stays pending, but a typed one is not held back.
    try {
        const QString serial = co_await getBuildNo(m_identifier);
        if (!self)
            co_return;
        _buildNo = serial;
        // Does nothing unless the credentials came first and left the sign-in pending.
        _tryAutoLogin();
    } catch (const std::exception& error) {
        consoleLog(QStringLiteral("getBuildNo failed: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> LoginScreen::_getSavedData()
{
    const QPointer<LoginScreen> self(this);
    const QVariant firstName = co_await LocalStorage(StorageKeys::firstName).getData();
    if (!self)
        co_return;
    // Anything that is not a text, such as an invalid QVariant, is ignored and the heading stays
    // as it is.
    if (firstName.typeId() == QMetaType::QString) {
        _firstName = firstName.toString();
        retranslate();
    }
    // A name that is in the field by now, from the inputs or typed during the wait, is kept over
    // the saved one.
    if (!_usernameController->text().isEmpty())
        co_return;
    const QVariant saved = co_await LocalStorage(StorageKeys::savedUsername).getData();
    if (self && saved.typeId() == QMetaType::QString)
        _usernameController->setText(saved.toString());
}

QCoro::Task<> LoginScreen::_getCredentials()
{
    const QPointer<LoginScreen> self(this);
    const std::optional<CredentialPair> stored = co_await StoredCredentials::read();
    if (!self || !stored)
        co_return;
    _usernameController->setText(stored->login);
    _passwordController->setText(stored->password);
    // An automatic sign-in needs the stored pair and the serial. If the serial is here, it starts
    // now; if not, the flag set below lets _tryAutoLogin() start it when _loadSerial() has it.
    if (!_buildNo.isEmpty()) {
        co_await _login(true);
        co_return;
    }
    consoleLog(QStringLiteral("_getCredentials: buildNo empty, deferring auto-login"));
    _autoLoginPending = true;
}

void LoginScreen::_tryAutoLogin()
{
    if (!_autoLoginPending || _buildNo.isEmpty())
        return;
    consoleLog(QStringLiteral("_tryAutoLogin: buildNo ready=") + _buildNo);
    // Cleared before the call, so one stored pair starts one sign-in.
    _autoLoginPending = false;
    unawaited(_login(true));
}

// ---- sign-in ---------------------------------------------------------------------------------

QCoro::Task<> LoginScreen::_login(bool isInit)
{
    if (m_signInRequest->isRunning() || m_balanceRequest->isRunning())
        co_return; // a second press or Enter while the sign-in runs sends nothing
    const QPointer<LoginScreen> self(this);
    // A start counts as automatic if there is no signed-in record or unauthorized() is set. With
    // isInit true, a record present and the flag false, it is handled like a typed sign-in, with
    // the form check and its messages.
    const bool automatic = isInit && (!signedInRecord() || unauthorized().value());
    ServerSettings::instance().takeConfiguredDemo();
    consoleLog(QStringLiteral("_login: isInit=%1, automatic=%2, serial=%3, isPosDevice=%4, hasAuth=%5, unauthorized=%6")
                   .arg(boolText(isInit), boolText(automatic), _buildNo, boolText(isPosDevice()),
                        boolText(signedInRecord().has_value()), boolText(unauthorized().value())));
    if (automatic) {
        // An automatic try that fails offline is only logged, as the user has pressed nothing. The
        // one exception is an expired window, which _tryOfflineLogin() tells by itself.
        if (isOffline()) {
            consoleLog(QStringLiteral("_login: auto-login offline — trying cached auth"));
            if (!co_await _tryOfflineLogin())
                consoleLog(QStringLiteral("_login: offline auto-login failed"));
            co_return;
        }
        consoleLog(QStringLiteral("_login: dispatching LoginEvent (auto-login) serial=") + _buildNo);
    } else {
        if (!validateForm()) {
            consoleLog(QStringLiteral("_login: NOT dispatched — init=%1, form=true").arg(boolText(automatic)));
            co_return;
        }
        if (isOffline()) {
            // _tryOfflineLogin() sets this flag but does not clear it. Left over from an earlier
            // try, it would hold back the server-unreachable message.
            m_offlineWindowClosed = false;
            const bool signedIn = co_await _tryOfflineLogin();
            // An expired window keeps its own message: the user must sign in online again.
            if (self && !signedIn && !m_offlineWindowClosed)
                showMessage(AuthMessages::serverUnreachable());
            co_return;
        }
        consoleLog(QStringLiteral("_login: dispatching LoginEvent (manual login) serial=") + _buildNo);
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
    }
    if (!m_bloc)
        co_return;
    // Read once, so the serial is worked out from the same pair that is sent.
    const QString login = _usernameController->text();
    const QString password = _passwordController->text();
    m_signInRequest->start(m_bloc.data(), LoginEvent(login, password, signInSerial(login, password, _buildNo)),
                           [this](const MerchantStatePtr& last) { onSignInEnded(last); });
}

QCoro::Task<bool> LoginScreen::_tryOfflineLogin()
{
    const QPointer<LoginScreen> self(this);
    const OfflineSignInResult result =
        co_await tryOfflineSignIn(_usernameController->text(), _passwordController->text());
    // The caller still gets the true result when the screen is gone, but no message is shown and
    // no route changes.
    if (!self)
        co_return result == OfflineSignInResult::signedIn;
    if (result == OfflineSignInResult::expired) {
        m_offlineWindowClosed = true;
        showMessage(expiryText());
    }
    if (result != OfflineSignInResult::signedIn)
        co_return false;
    leaveSignedIn();
    co_return true;
}

void LoginScreen::updateFromState(const MerchantStatePtr&)
{
    retranslate(); // the sign-up area follows isCountryDeployed
}

void LoginScreen::updateBusy()
{
    // Either request keeps the button busy, matching _login(), which refuses to start while one of
    // them runs.
    m_signIn->setBusy(m_signInRequest->isRunning() || m_balanceRequest->isRunning());
}

// Sees the machine's states whoever caused them, so it only refreshes the page. The answer to this
// screen's own sign-in comes through onSignInEnded(), and acting on it here as well would handle
// it twice.
void LoginScreen::onMerchantState(const MerchantStatePtr& state)
{
    if (m_leaving)
        return;
    updateFromState(state);
}

void LoginScreen::onSignInEnded(const MerchantStatePtr& last)
{
    if (m_leaving)
        return;
    if (const auto* success = stateAs<LoginSuccessState>(last))
        unawaited(_onLoginSuccess(success->data));
    else if (const auto* failure = stateAs<LoginErrorState>(last))
        unawaited(_onLoginError(failure->data));
    else
        unawaited(_onLoginError(std::nullopt)); // its handler failed before any answer
}

// The record is taken by value because the function waits several times: a reference could point
// into a state that is gone by the time it goes on.
QCoro::Task<> LoginScreen::_onLoginSuccess(ResultModel record)
{
    const QPointer<LoginScreen> self(this);
    // Set before anything else, since leaveSignedIn() compares the signed-in record with the one
    // kept by renewSession().
    SignedInSession::instance().replace(record);
    consoleLog(QStringLiteral("LoginSuccessState: authData set with beneficiaryId=")
               + record.beneficiaryId.value_or(QStringLiteral("null")));
    // A renewed session is told so by the pages it returns to, not with the sign-in's own word.
    const bool renewing = m_renewedSession && record.isSameUserAs(*m_renewedSession);
    if (!renewing && !record.message.isEmpty())
        snackBar(this, record.message, messageOptions(MessageKind::success, kSuccessDuration));
    // Taken from the fields before the first wait, after which the screen may no longer exist.
    const CredentialPair typed{_usernameController->text(), _passwordController->text()};
    co_await StoredCredentials::write(typed);
    co_await LocalStorage(StorageKeys::authData).setData(record.toJson());
    consoleLog(QStringLiteral("authData saved to localStorage"));
    // The offline window runs from this online sign-in.
    co_await OfflineDataManager().saveOfflineLoginTimestamp();
    // The account id names the caches' owner, and the beneficiary id stands in when there is no
    // account id.
    co_await OfflineDataManager().keepCachesFor(
        record.beneficiaryAccountId.value_or(record.beneficiaryId.value_or(QString())));
    // The stored data and this shared flag are completed even if the screen went away during the
    // waits. The check of the screen comes after them, because only the steps below use its
    // members.
    unauthorized().setValue(false);
    if (!self)
        co_return;
    // The balance is asked for without a callback, and the screen leaves without waiting for it.
    if (m_bloc)
        m_balanceRequest->start(m_bloc.data(), AccountBalanceEvent());
    leaveSignedIn();
}

QCoro::Task<> LoginScreen::_onLoginError(std::optional<ResultModel> record)
{
    const QPointer<LoginScreen> self(this);
    // A time-out or a lost connection is told in the screen's words and language, never raw.
    showMessage(record ? AuthMessages::ofRecordMessage(record->message, loginErrorText()) : loginErrorText());
    // The code "03" is the one refusal that goes on, to the sheet for a new password. With any
    // other code, or with no record, the message above is the end and the form stays as typed.
    if (!record || record->code != QStringLiteral("03"))
        co_return;
    const std::optional<bool> changed = co_await _showUpdatePassword(record->beneficiaryAccountId.value_or(QString()));
    // No value means that the sheet was dismissed, or could not be opened, and the page stays as
    // it is. On true, the sheet has already put the new password in the field, so the next
    // _login() sends that one; on false, _goToNextPage() runs.
    if (!self || !changed)
        co_return;
    if (*changed)
        co_await _login();
    else
        co_await _goToNextPage();
}

QCoro::Task<> LoginScreen::_goToNextPage()
{
    const QPointer<LoginScreen> self(this);
    // Copied before the wait, as in _onLoginSuccess(). The pair is stored even if the screen is
    // gone afterwards, while the balance request needs it alive.
    const CredentialPair typed{_usernameController->text(), _passwordController->text()};
    co_await StoredCredentials::write(typed);
    unauthorized().setValue(false);
    if (self && m_bloc)
        m_balanceRequest->start(m_bloc.data(), AccountBalanceEvent());
}

void LoginScreen::replaceWithHomeDecider()
{
    if (m_leaving)
        return;
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    // Set only once a navigator is found, so a screen that cannot leave stays usable. From here
    // on, states of the machine, connectivity changes and a second hand-over are ignored.
    m_leaving = true;
    // Over a refused session's pages, another user's start takes them all away.
    if (m_renewsSession)
        unawaited(navigator->pushAndRemoveAll(makeHomeDecider()));
    else
        unawaited(navigator->pushReplacement(makeHomeDecider()));
}

void LoginScreen::leaveSignedIn()
{
    if (m_leaving)
        return;
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    // The screen returns to the pages beneath it if renewSession() was called and the same user
    // signed in again. An ordinary sign-in has no kept record, so the first test already sends it
    // to the home route, and a different user goes there too.
    if (!m_renewedSession || !signedInRecord() || !signedInRecord()->isSameUserAs(*m_renewedSession)) {
        // m_leaving must still be false here: replaceWithHomeDecider() sets it itself and returns
        // at once if it finds it set.
        replaceWithHomeDecider();
        return;
    }
    m_leaving = true;
    // The result tells the opener that the session was renewed and not just that the route closed.
    navigator->popRoute(this, QString::fromLatin1(ScreenRoutes::sessionRenewed));
}

// ---- sign-up ---------------------------------------------------------------------------------

QCoro::Task<> LoginScreen::_checkSignUp()
{
    const QPointer<LoginScreen> self(this);
    if (isOffline()) {
        showMessage(AuthMessages::serverUnreachable());
        co_return;
    }
    _checkingSignUp = true;
    retranslate();
    // Both start at once; each is awaited in turn.
    QCoro::Task<std::optional<QString>> countryLookUp = OthersRequests::getCurrentCountryCode();
    QCoro::Task<std::optional<rec::Json>> deployedLookUp = AccountRequests::getAllCountriesDeployedRequest();
    // Because both are already running, the wait is as long as the slower one: 2 and 3 seconds
    // take 3, not 5.
    const std::optional<QString> country = co_await countryLookUp;
    const std::optional<rec::Json> deployed = co_await deployedLookUp;
    if (!self)
        co_return;
    // Cleared before the answers are judged, so each way out below leaves the link usable again.
    _checkingSignUp = false;
    retranslate();
    // Without a country or a proper list it is unknown whether the country is served, so the
    // generic error is shown and not the one about availability.
    if (!country || !deployed || !deployed->is_array()) {
        showMessage(AuthMessages::genericError());
        co_return;
    }
    // Wrapped as a JSON text so that std::find can compare it with the list's entries as they are;
    // an entry of another type does not match.
    const rec::Json wanted(rec::toStd(*country));
    if (std::find(deployed->begin(), deployed->end(), wanted) == deployed->end()) {
        showMessage(notAvailableText());
        co_return;
    }
    const ScreenRoutes::Factory& route = ScreenRoutes::registerScreen();
    // Nothing opens if no registration route has been set.
    if (Navigator* navigator = Navigator::of(this); navigator && route)
        unawaited(navigator->push(route(m_owners)));
}

// ---- sheets ----------------------------------------------------------------------------------

QCoro::Task<std::optional<bool>> LoginScreen::_showUpdatePassword(QString accountId)
{
    Navigator* navigator = Navigator::of(this);
    // For _onLoginError() this is the same as a dismissed sheet: the page stays as it is.
    if (!navigator || !m_bloc)
        co_return std::nullopt;
    const QPointer<LoginScreen> self(this);
    // Runs before the sheet's result arrives, which is what lets _onLoginError() call _login()
    // straight away. The sheet holds no more than a guarded pointer to the screen.
    auto* sheet = new FirstPasswordSheet(*m_bloc, accountId, [self](const QString& password) {
        if (self)
            self->_passwordController->setText(password);
    });
    const QVariant result = co_await navigator->showModal(sheet, RouteKind::bottomSheet);
    // Keeps three outcomes apart: true for a changed password, false for a refused change, and no
    // value for a dismissed sheet.
    co_return routeValue<bool>(result);
}

void LoginScreen::_showBenificiaryPOS()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator || !m_bloc)
        return;
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    const QPointer<LoginScreen> self(this);
    // The sheet gets a function and not a finished value, because the serial may still be loading
    // when it opens. Each call reads _buildNo and _deviceInfo as they are at that moment, and
    // gives an empty device once the screen is gone.
    auto* sheet = new TerminalEnrolmentSheet(m_owners, [self]() -> EnrolmentDevice {
        if (!self)
            return {};
        return {self->_buildNo, deviceModelCode(self->_deviceInfo)};
    });
    unawaited(navigator->showModal(sheet, RouteKind::bottomSheet));
}
