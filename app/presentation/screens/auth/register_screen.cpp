/*
 * Runs sign-up in two steps, identity and then category, and ends at a login screen. The
 * constructor builds both pages before filling them, because the fill methods and the loads use
 * the builders' widgets. _goNext() serves the buttons of both steps and reads _currentStep, which
 * showStep() changes. The screen can be destroyed while a coroutine waits, so each one keeps a
 * QPointer and tests it before it touches members again. _checkingEmail, _submitting and m_leaving
 * keep repeated presses from starting the same work twice.
 */
#include "app/presentation/screens/auth/register_screen.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/models/auth/register_model.h"
#include "app/data/requests/account_requests.h"
#include "app/data/requests/country_resolution.h"
#include "app/data/requests/others_requests.h"
#include "app/data/requests/host_country.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/asset_image.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/transparent_scroll_area.h"
#include "app/presentation/custom_painters/shell_icons.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/navigation/screen_routes.h"
#include "app/presentation/screens/auth/auth_messages.h"
#include "app/presentation/screens/auth/device_model_code.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/auth/register_form_rules.h"
#include "app/presentation/screens/auth/register_step_indicator.h"
#include "app/presentation/screens/auth/registration_category_card.h"
#include "app/presentation/state/connectivity_cubit.h"
#include "app/presentation/state/country_list.h"
#include "app/utils/app_log.h"
#include "app/utils/device_helpers.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"

#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kFormWidth = 520;
constexpr int kNextButtonHeight = 52;

// A scrolling column, centred and at most kFormWidth wide.
QWidget* scrollingColumn(const QString& objectName, QVBoxLayout*& column)
{
    auto* content = new QWidget;
    content->setObjectName(objectName + QStringLiteral("Content"));
    auto* centred = new QHBoxLayout(content);
    centred->setContentsMargins(24, 24, 24, 24);
    auto* inner = new QWidget;
    inner->setMaximumWidth(kFormWidth);
    // column is an output: the caller's pointer is set to the layout that it must fill, while the
    // returned scroll area is the widget to place on a page.
    column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    centred->addStretch();
    // The factor of 4 against the stretches' 0 gives the inner widget the width first. Once it has
    // reached kFormWidth, the rest goes to the two stretches in equal parts, which centres it.
    centred->addWidget(inner, 4);
    centred->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes from field to field; the area follows the focus
    scroll->setWidget(content);
    makeTransparent(scroll);
    return scroll;
}

// A text read from a category record; a missing entry reads as the empty text.
QString categoryText(const rec::Json& category, const char* key)
{
    return rec::optText(rec::at(category, key)).value_or(QString());
}

// Shown when the country that picks the backend host cannot be found before a request.
QString countryNotFoundText()
{
    return Texts::theCountryOfYourBusinessCould();
}

// Turns an unread device detail into an absent one, so the request model holds no value for it
// instead of an empty text.
std::optional<QString> nonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

RegisterScreen::RegisterScreen(const AppOwners& owners, QWidget* parent)
    : QWidget(parent)
    , m_owners(owners)
{
    setObjectName(QStringLiteral("registerScreen"));
    // Built in reading order, which the keyboard's Tab follows: the header, then the step.
    QWidget* header = _buildHeader();
    m_pages = new QStackedWidget;
    m_pages->setObjectName(QStringLiteral("registerSteps"));
    // The order of the pages is the step number: showStep() passes its step straight to
    // setCurrentIndex(), so the identity page must be at 0 and the activity page at 1.
    m_pages->addWidget(_buildStep1());
    m_pages->addWidget(_buildStep2());

    auto* divider = new QWidget;
    divider->setObjectName(QStringLiteral("registerHeaderDivider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("#registerHeaderDivider { background: rgba(128, 128, 128, 60); }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(divider);
    column->addWidget(m_pages, 1);

    // The new step fades in while sliding from 12 % of its width on the right.
    m_transition.setStartValue(0.0);
    m_transition.setEndValue(1.0);
    m_transition.setDuration(kStepTransitionMs);
    m_transition.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        QWidget* page = m_pages->currentWidget();
        const qreal t = value.toReal();
        // Looked up on each tick and not kept in a member, since setting another effect on the
        // page deletes the old one. For the slide, a value of 0.5 in a stack 1000 wide puts the
        // page 60 to the right.
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(page->graphicsEffect()))
            effect->setOpacity(t);
        page->move(qRound((1.0 - t) * 0.12 * m_pages->width()), 0);
    });
    connect(&m_transition, &QVariantAnimation::finished, this, [this] {
        // Setting a null effect deletes the old one, so the settled page is painted directly again
        // and not through an offscreen picture.
        m_pages->currentWidget()->setGraphicsEffect(nullptr);
        m_pages->currentWidget()->move(0, 0);
    });

    retranslate();
    fillCountryOptions();
    rebuildCategories();
    // A QCoro task starts running at once, so each of these goes as far as its first real wait
    // before the constructor returns. The widgets they touch must therefore exist by now.
    unawaited(_collectDeviceInfo());
    unawaited(_loadCategories());
    unawaited(_loadCountries());
}

RegisterScreen::~RegisterScreen() = default;

QWidget* RegisterScreen::_buildHeader()
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("registerHeader"));
    m_closeOrBack = new QToolButton;
    m_closeOrBack->setObjectName(QStringLiteral("registerCloseButton"));
    m_closeOrBack->setAutoRaise(true);
    m_closeOrBack->setIconSize(QSize(22, 22));
    m_closeOrBack->setCursor(Qt::PointingHandCursor);
    connect(m_closeOrBack, &QToolButton::clicked, this, [this] {
        // The step is read at the click, so one button serves both pages: on the second it goes
        // back a step, on the first it takes the whole screen off the navigator.
        if (_currentStep > 0) {
            _goBack();
            return;
        }
        if (Navigator* navigator = Navigator::of(this))
            navigator->popRoute(this);
    });
    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("registerLogo"));
    const QPixmap picture = loadAssetImage(QStringLiteral("assets/images/marchant.png"));
    if (!picture.isNull()) {
        // Scaled in device pixels and then marked with the ratio, so that the logo takes 32 units
        // of height and stays sharp: at a ratio of 2 the picture has 64 rows of pixels.
        QPixmap scaled = picture.scaledToHeight(qRound(32 * devicePixelRatioF()), Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(devicePixelRatioF());
        logo->setPixmap(scaled);
    }
    auto* firstRow = new QHBoxLayout;
    firstRow->addWidget(m_closeOrBack);
    firstRow->addStretch();
    firstRow->addWidget(logo);

    m_steps = new RegisterStepIndicator;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(16, 10, 16, 12);
    column->setSpacing(8);
    column->addLayout(firstRow);
    auto* stepsRow = new QHBoxLayout;
    stepsRow->addStretch();
    stepsRow->addWidget(m_steps, 3);
    stepsRow->addStretch();
    column->addLayout(stepsRow);
    return header;
}

QWidget* RegisterScreen::_buildStep1()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = scrollingColumn(QStringLiteral("registerIdentityStep"), column);

    m_step1Title = styledLabel(QStringLiteral("registerIdentityTitle"), 26, QFont::Bold);
    m_step1Subtitle = styledLabel(QStringLiteral("registerIdentitySubtitle"), 14, QFont::Normal);
    m_companyName = new RegisterFormField(QStringLiteral("companyNameField"), RegisterFormRules::companyName);
    m_email = new RegisterFormField(QStringLiteral("emailField"), RegisterFormRules::email);
    m_mobile = new RegisterFormField(QStringLiteral("mobileField"), [this](const QString& text) {
        // The limits are looked up at each check, not captured once, so both a country chosen
        // later and a country list loaded later take effect.
        return RegisterFormRules::mobilePhone(text, RegisterFormRules::dialLengths(CountryList::instance().countries(), _chosenCountryCode));
    });
    m_address = new RegisterFormField(QStringLiteral("addressField"), RegisterFormRules::address);
    m_countryBox = new QComboBox;
    m_country = new RegisterFormField(QStringLiteral("countryField"), RegisterFormRules::country, m_countryBox);
    m_email->line()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_mobile->line()->setInputMethodHints(Qt::ImhDigitsOnly);
    // Only digits can be typed into the mobile number.
    m_mobile->line()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_mobile->line()));
    connect(m_address->line(), &QLineEdit::returnPressed, this, [this] { unawaited(_goNext()); });
    // activated reports the user's choice alone. currentIndexChanged would also fire while
    // fillCountryOptions() clears and refills the box, and would overwrite the remembered code.
    connect(m_countryBox, &QComboBox::activated, this, [this](int index) {
        _chosenCountryCode = m_countryBox->itemData(index).toString();
        m_mobile->revalidate(); // the number's lengths are the country's
    });

    m_step1Next = new BusyButton(QStringLiteral("identityNextButton"), [this] { unawaited(_goNext()); }, kNextButtonHeight);
    m_haveAccount = new QLabel;
    m_haveAccount->setObjectName(QStringLiteral("haveAccountText"));
    auto* link = new QPushButton;
    link->setObjectName(QStringLiteral("signInLink"));
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setProperty("link", true);
    connect(link, &QPushButton::clicked, this, &RegisterScreen::openLogin);
    m_signInLink = link;
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_haveAccount);
    bottom->addWidget(link);
    bottom->addStretch();

    column->addWidget(m_step1Title);
    column->addWidget(m_step1Subtitle);
    column->addSpacing(6);
    for (RegisterFormField* field : {m_companyName, m_email, m_mobile, m_address, m_country})
        column->addWidget(field);
    column->addSpacing(8);
    column->addWidget(m_step1Next);
    column->addLayout(bottom);
    column->addStretch();
    return page;
}

QWidget* RegisterScreen::_buildStep2()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = scrollingColumn(QStringLiteral("registerActivityStep"), column);
    m_step2Title = styledLabel(QStringLiteral("registerActivityTitle"), 26, QFont::Bold);
    m_step2Subtitle = styledLabel(QStringLiteral("registerActivitySubtitle"), 14, QFont::Normal);

    m_categoriesLoader = new QWidget;
    m_categoriesLoader->setObjectName(QStringLiteral("categoriesLoading"));
    auto* loaderLayout = new QGridLayout(m_categoriesLoader);
    loaderLayout->addWidget(loader(appColor), 0, 0, Qt::AlignCenter);

    m_categoriesEmpty = new QWidget;
    m_categoriesEmpty->setObjectName(QStringLiteral("categoriesEmpty"));
    auto* offIcon = new QLabel;
    offIcon->setPixmap(shellIcon(ShellIcon::networkOff, QColor(Qt::gray), 48).pixmap(48, 48));
    m_categoriesEmptyText = styledLabel(QStringLiteral("categoriesEmptyText"), 14, QFont::Normal);
    m_categoriesEmptyText->setAlignment(Qt::AlignCenter);
    m_categoriesEmptyText->setWordWrap(true);
    auto* retry = new QPushButton;
    retry->setObjectName(QStringLiteral("categoriesRetryButton"));
    retry->setIcon(paintedIcon(PaintedIcon::refresh, appColor, 18));
    retry->setCursor(Qt::PointingHandCursor);
    connect(retry, &QPushButton::clicked, this, [this] { unawaited(_loadCategories()); });
    m_categoriesRetry = retry;
    auto* emptyColumn = new QVBoxLayout(m_categoriesEmpty);
    emptyColumn->addWidget(offIcon, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(m_categoriesEmptyText);
    emptyColumn->addWidget(retry, 0, Qt::AlignHCenter);

    // Stays empty until rebuildCategories() puts the cards in. Having a layout of their own lets
    // them be replaced while the title above and the button below stay in place.
    m_cardColumn = new QVBoxLayout;
    m_cardColumn->setSpacing(10);
    m_step2Next = new BusyButton(QStringLiteral("activityNextButton"), [this] { unawaited(_goNext()); }, kNextButtonHeight);

    column->addWidget(m_step2Title);
    column->addWidget(m_step2Subtitle);
    column->addSpacing(6);
    column->addWidget(m_categoriesLoader);
    column->addWidget(m_categoriesEmpty);
    column->addLayout(m_cardColumn);
    column->addSpacing(8);
    column->addWidget(m_step2Next);
    column->addStretch();
    return page;
}

void RegisterScreen::retranslate()
{
    const QString signUp = Texts::signUp();
    const QString activity = Texts::activity();
    m_steps->setLabels({signUp, activity});
    // The icon depends on the step as well as on the palette, so showStep() must set _currentStep
    // before it calls retranslate().
    m_closeOrBack->setIcon(_currentStep == 0 ? shellIcon(ShellIcon::close, palette().color(QPalette::WindowText), 22)
                                             : paintedIcon(PaintedIcon::back, palette().color(QPalette::WindowText), 22));
    m_step1Title->setText(signUp);
    m_step1Subtitle->setText(Texts::donTHaveAnAccount());
    m_companyName->setLabel(Texts::companyName() + QStringLiteral(" *"));
    m_email->setLabel(Texts::email());
    m_mobile->setLabel(Texts::mobilePhoneNumber() + QStringLiteral(" *"));
    m_address->setLabel(Texts::address() + QStringLiteral(" *"));
    m_country->setLabel(Texts::countryOfYourBusiness() + QStringLiteral(" *"));
    const QString next = Texts::next();
    m_step1Next->setText(next);
    m_step2Next->setText(next);
    m_haveAccount->setText(Texts::alreadyHaveAnAccount());
    m_signInLink->setText(Texts::signIn());
    m_step2Title->setText(activity);
    m_step2Subtitle->setText(Texts::chooseMyLocation());
    m_categoriesEmptyText->setText(AuthMessages::serverUnreachable());
    m_categoriesRetry->setText(Texts::retry());
}

void RegisterScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The labels hold finished strings, so a change of language reaches them only when each text
    // is fetched and set again.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void RegisterScreen::showStep(int step)
{
    _currentStep = step;
    m_steps->setCurrentStep(step);
    m_closeOrBack->setObjectName(step == 0 ? QStringLiteral("registerCloseButton") : QStringLiteral("registerBackButton"));
    retranslate();
    m_pages->setCurrentIndex(step);
    // stop() on a running transition does not emit finished(), so a page left in mid-fade can keep
    // its half-transparent effect. The new effect set below replaces such a leftover when that
    // page is shown again.
    m_transition.stop();
    m_pages->currentWidget()->setGraphicsEffect(new QGraphicsOpacityEffect);
    m_transition.start();
}

void RegisterScreen::fillCountryOptions()
{
    // Clearing drops the selection, and the first item added to an empty box becomes the current
    // one. The remembered code is therefore put back after the loop.
    m_countryBox->clear();
    for (const auto& [code, name] : RegisterFormRules::countryOptions(CountryList::instance().countries()))
        m_countryBox->addItem(name + QStringLiteral(" (") + code + QStringLiteral(")"), code);
    // findData() gives -1 for a code that is not in the list. Nothing is then selected, the
    // field's value is empty and the country check refuses it.
    m_countryBox->setCurrentIndex(m_countryBox->findData(_chosenCountryCode));
}

void RegisterScreen::rebuildCategories()
{
    // A deleted widget leaves its layout by itself, but the list must be cleared or it would keep
    // dangling pointers. Do not call this from a card's clicked signal, as it would delete the
    // sender; chooseCategory() just marks the existing cards.
    qDeleteAll(m_cards);
    m_cards.clear();
    m_categoriesLoader->setVisible(_categoriesLoading);
    // The area has three states: the loader alone, the empty notice with its retry button, or the
    // cards. The notice needs both conditions, otherwise it would show beside the loader during
    // the first load.
    m_categoriesEmpty->setVisible(!_categoriesLoading && _registrationCategories.empty());
    if (_categoriesLoading)
        return;
    for (const rec::Json& category : _registrationCategories) {
        const QString code = categoryText(category, "beneficiarycategorycode");
        const QString label = categoryText(category, "value");
        auto* card = new RegistrationCategoryCard(code, label);
        // The choice outlives a rebuild, so after a reload the card with the same code is marked
        // again. With no choice yet the comparison is false for every card, even one with an empty
        // code.
        card->setChosen(_chosenCategoryCode == code);
        connect(card, &QAbstractButton::clicked, this, [this, code, label] { chooseCategory(code, label); });
        m_cardColumn->addWidget(card);
        m_cards << card;
    }
}

void RegisterScreen::chooseCategory(const QString& code, const QString& label)
{
    _chosenCategoryCode = code;
    _chosenCategoryLabel = label;
    // Visits all the cards and not just the clicked one, because this is what unmarks the previous
    // choice.
    for (RegistrationCategoryCard* card : std::as_const(m_cards))
        card->setChosen(card->code() == code);
}

bool RegisterScreen::isOffline() const
{
    const ConnectivityCubit* connectivity = m_owners.connectivity.get();
    // Without a connectivity object the screen counts as online, and the request itself shows
    // whether the server can be reached.
    return connectivity && !connectivity->state();
}

void RegisterScreen::showNetworkMessage()
{
    snackBar(this, AuthMessages::serverUnreachable());
}

void RegisterScreen::openLogin()
{
    // A plain login screen takes the sign-up's place; the opener stays below it.
    Navigator* navigator = Navigator::of(this);
    if (!navigator || m_leaving)
        return;
    // Nothing here resets this flag. Once the screen is on its way out, another press of a sign-in
    // button or the end of a running registration finds it set and does not navigate a second
    // time.
    m_leaving = true;
    // The account-exists dialog lies on top when its sign-in button leads here. It has to go
    // first, so that the login screen replaces this screen and not the dialog.
    if (navigator->topRoute() != this)
        navigator->popRoute(navigator->topRoute());
    navigator->pushReplacement(ScreenRoutes::signInScreen(m_owners));
}

QCoro::Task<> RegisterScreen::_collectDeviceInfo()
{
    QPointer<RegisterScreen> self(this);
    refreshCurrentDeviceType();
    const QVariantMap info = currentDeviceInfo.value_or(QVariantMap());
    _deviceModel = deviceModelCode(currentDeviceInfo);
    // The second argument of value() is the fallback, so each detail is tried under one key and
    // then under the other. When both are missing the text is empty, and _register() leaves the
    // detail out.
    _deviceIdentifier = info.value(QStringLiteral("id"), info.value(QStringLiteral("identifierForVendor"))).toString();
    _osVersion = info.value(QStringLiteral("version")).toMap().value(QStringLiteral("release"), info.value(QStringLiteral("systemVersion"))).toString();
    // The serial number is not required: a failure is logged and registration goes on without it.
    // The handler touches no member, so it needs no test of self.
    try {
        const QString serial = co_await getBuildNo();
        if (self)
            self->_serialNumber = serial;
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << QStringLiteral("RegisterScreen: getBuildNo error ") + QString::fromUtf8(error.what());
    }
}

QCoro::Task<> RegisterScreen::_loadCategories()
{
    QPointer<RegisterScreen> self(this);
    // Set before the first wait, so the rebuild shows the loader and hides the empty notice
    // together with its retry button. That keeps a second load from being started by hand while
    // this one runs.
    _categoriesLoading = true;
    rebuildCategories();
    // On a first launch no screen has resolved the country yet: the host depends on it.
    std::vector<rec::Json> categories;
    if (co_await ensureCountryCode())
        categories = co_await AccountRequests::getRegistrationCategories();
    else if (self)
        snackBar(this, countryNotFoundText());
    if (!self)
        co_return;
    _registrationCategories = std::move(categories);
    // Cleared before the rebuild, which returns early while the flag is set and would add no
    // cards. If the country was not found, categories is still empty and the retry button comes
    // back.
    _categoriesLoading = false;
    rebuildCategories();
}

QCoro::Task<> RegisterScreen::_loadCountries()
{
    QPointer<RegisterScreen> self(this);
    co_await CountryList::instance().load();
    // The constructor filled the box from what the list held at that moment. This second fill
    // brings in the loaded countries and keeps the user's choice.
    if (self)
        self->fillCountryOptions();
}

QCoro::Task<> RegisterScreen::_goNext()
{
    QPointer<RegisterScreen> self(this);
    if (_currentStep == 0) {
        if (_checkingEmail)
            co_return;
        bool valid = true;
        for (RegisterFormField* field : {m_companyName, m_email, m_mobile, m_address, m_country})
            valid = field->validate() && valid;
        if (!valid)
            co_return;
        if (isOffline()) {
            showNetworkMessage();
            co_return;
        }
        // Enter in the address field also leads to _goNext(), past the button and its busy state,
        // so the flag is what stops a second check. It stays set over both waits and is cleared
        // before any outcome is shown.
        _checkingEmail = true;
        m_step1Next->setBusy(true);
        const bool countryKnown = co_await ensureCountryCode();
        if (!self)
            co_return;
        // Three outcomes are kept apart: no value when there is no answer, true for a known
        // address, false for a new one. It is also empty when the country is unknown, which is why
        // countryKnown is tested first below.
        std::optional<bool> exists;
        if (countryKnown)
            exists = co_await AccountRequests::beneficiaryExistsByEmail(m_email->value().trimmed());
        if (!self)
            co_return;
        _checkingEmail = false;
        m_step1Next->setBusy(false);
        if (!countryKnown)
            snackBar(this, countryNotFoundText());
        else if (!exists)
            showNetworkMessage();
        else if (*exists)
            _showAccountExistsDialog();
        else
            showStep(1);
        co_return;
    }
    // Nothing waits between this test and the line in _register() that sets the flag, so two quick
    // presses cannot both get through.
    if (_submitting)
        co_return;
    if (!_chosenCategoryCode) {
        snackBar(this, AuthMessages::requiredField());
        co_return;
    }
    const bool registered = co_await _register();
    // On failure _register() has already shown its own message, so nothing is added here and the
    // user stays on the step to try again.
    if (!self || !registered)
        co_return;
    snackBar(this, Texts::success(), messageOptions(MessageKind::success));
    // The login screen alone, telling where the credentials went.
    if (Navigator* navigator = Navigator::of(this); navigator && !m_leaving) {
        m_leaving = true;
        navigator->pushAndRemoveAll(ScreenRoutes::loginScreenWithMessage()(
            m_owners,
            Texts::yourAccessCredentialsHaveBeenSent()));
    }
}

void RegisterScreen::_goBack()
{
    // Both pages stay alive in the stack, so the typed texts and the chosen category are still
    // there after going back.
    if (_currentStep > 0)
        showStep(_currentStep - 1);
}

QCoro::Task<bool> RegisterScreen::_register()
{
    if (isOffline()) {
        showNetworkMessage();
        co_return false;
    }
    // The model is complete before the request's wait, so later edits to the fields do not change
    // what is sent.
    RegisterModel model;
    model.address = m_address->value().trimmed();
    model.name = m_companyName->value().trimmed();
    model.mob1 = m_mobile->value().trimmed();
    model.email1 = m_email->value().trimmed();
    model.beneficiaryCategoryCode = _chosenCategoryCode;
    // Two countries go into the request: the one chosen in the form, and below it the host's
    // current one, which falls back to "TG" when its code is empty.
    model.desiredCountryIsoCode = _chosenCountryCode;
    model.defaultCountryIsoCode = RegisterFormRules::defaultCountryIsoCode(HostCountry::code());
    model.deviceModelCode = nonEmpty(_deviceModel);
    model.serialNumber = nonEmpty(_serialNumber);
    model.emei = nonEmpty(_deviceIdentifier);
    model.androidVersion = nonEmpty(_osVersion);

    QPointer<RegisterScreen> self(this);
    _submitting = true;
    m_step2Next->setBusy(true);
    const std::optional<rec::Json> answer = co_await AccountRequests::registerRequest(model);
    if (!self)
        co_return false;
    // Reset for success and failure alike before the answer is read, so a refused registration can
    // be sent again.
    _submitting = false;
    m_step2Next->setBusy(false);

    // The general text stands unless the answer brings a message of its own that is not empty.
    QString message = AuthMessages::genericError();
    if (answer) {
        if (const auto text = rec::optText(rec::firstPresent(*answer, {"Message", "message"})); text && !text->isEmpty())
            message = *text;
        // Nothing but a JSON true counts as success. A missing entry reads as null and so ends in
        // the failure message below.
        if (answer->value("isSuccess", rec::Json()) == rec::Json(true))
            co_return true;
    }
    qDebug().noquote() << QStringLiteral("Registration error: ") + message;
    qCWarning(appLog).noquote() << QStringLiteral("Registration error: ") + message;
    snackBar(this, message);
    co_return false;
}

void RegisterScreen::_showAccountExistsDialog()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    auto* box = new AlertDialogBox(Texts::signUp(), Texts::alreadyHaveAnAccount());
    box->setObjectName(QStringLiteral("accountExistsDialog"));
    QPushButton* cancel = box->addAction(Texts::cancel(), QStringLiteral("accountExistsCancel"));
    QPushButton* signIn = box->addAction(Texts::signIn(), QStringLiteral("accountExistsSignIn"));
    // Cancel takes away the dialog alone and leaves the form as it was. Sign-in goes through
    // openLogin(), which removes the dialog itself, so that handler must not pop it as well.
    connect(cancel, &QPushButton::clicked, box, [navigator, box] { navigator->popRoute(box); });
    connect(signIn, &QPushButton::clicked, this, &RegisterScreen::openLogin);
    navigator->showModal(box, RouteKind::dialog);
}
