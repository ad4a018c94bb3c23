#include "app/presentation/screens/auth/welcome_screen.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/asset_image.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/navigation/screen_routes.h"
#include "app/presentation/screens/auth/language_chip.h"
#include "app/presentation/screens/auth/language_picker_sheet.h"
#include "app/presentation/state/language_cubit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kLogoHeight = 32;
constexpr int kButtonHeight = 54;

QLabel* brandLogo()
{
    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("brandLogo"));
    const QPixmap picture =
        loadFirstAssetImage({QStringLiteral("assets/images/tessaly_white.png"), QStringLiteral("assets/images/marchant.png")});
    if (!picture.isNull()) {
        const qreal ratio = logo->devicePixelRatioF();
        QPixmap scaled = picture.scaledToHeight(qRound(kLogoHeight * ratio), Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        logo->setPixmap(scaled);
    }
    logo->setFixedHeight(kLogoHeight);
    return logo;
}

QPushButton* wideButton(const QString& objectName, const QColor& background, const QColor& text)
{
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(kButtonHeight);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: none; border-radius: 14px;"
                                         " font-size: 16px; font-weight: 600; }"
                                         "QPushButton:hover { background-color: %3; }"
                                         "QPushButton:pressed { background-color: %4; }")
                              .arg(background.name(), text.name(), background.lighter(108).name(), background.darker(110).name()));
    return button;
}

void openRoute(QWidget* from, const ScreenRoutes::Factory& route)
{
    Navigator* navigator = Navigator::of(from);
    if (navigator && route)
        navigator->push(route());
}

} // namespace

const QStringList WelcomeScreen::images{
    QStringLiteral("assets/images/seller-woman.jpg"),
    QStringLiteral("assets/images/login-image-man.webp"),
    QStringLiteral("assets/images/login-image-woman.webp"),
};

WelcomeScreen::WelcomeScreen(QWidget* parent)
    : WelcomeScreen(Clock::system(), QRandomGenerator::securelySeeded(), parent)
{
}

WelcomeScreen::WelcomeScreen(Clock& clock, quint32 seed, QWidget* parent)
    : WelcomeScreen(clock, QRandomGenerator(seed), parent)
{
}

WelcomeScreen::WelcomeScreen(Clock& clock, QRandomGenerator random, QWidget* parent)
    : QWidget(parent)
    , _random(random)
{
    setObjectName(QStringLiteral("welcomeScreen"));
    m_languageCubit = languageCubit();
    if (m_languageCubit)
        connect(m_languageCubit, &LanguageCubit::stateChanged, this, &WelcomeScreen::retranslate);
    build();
    initState(clock);
    retranslate();
}

LanguageCubit* WelcomeScreen::languageCubit() const
{
    RootRegistry* registry = RootRegistry::of(this);
    return registry ? &registry->get<LanguageCubit>() : nullptr;
}

void WelcomeScreen::initState(Clock& clock)
{
    _currentImageIndex = int(_random.bounded(quint32(images.size())));
    _previousImageIndex = _currentImageIndex;

    m_crossFade.setStartValue(0.0);
    m_crossFade.setEndValue(1.0);
    m_crossFade.setDuration(kCrossFadeMs);
    connect(&m_crossFade, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&m_crossFade, &QVariantAnimation::finished, this, [this] { m_fadingPicture = QPixmap(); });

    // The handle belongs to the screen: the timer ends when the screen goes.
    _imageTimer = clock.every(kImagePeriod, [this] { onImageTick(); });
}

void WelcomeScreen::build()
{
    m_chip = new LanguageChip(this);
    connect(m_chip, &QAbstractButton::clicked, this, &WelcomeScreen::showLanguagePicker);

    auto* title = new QLabel(QStringLiteral("Brivo Dezidu").toUpper());
    title->setObjectName(QStringLiteral("brandTitle"));
    title->setStyleSheet(QStringLiteral("color: white; font-size: 22px; font-weight: 700; letter-spacing: 1px; background: transparent;"));
    auto* brandRow = new QHBoxLayout;
    brandRow->setSpacing(10);
    brandRow->addStretch();
    brandRow->addWidget(brandLogo());
    brandRow->addWidget(title);
    brandRow->addStretch();

    m_tagline = new QLabel;
    m_tagline->setObjectName(QStringLiteral("welcomeTagline"));
    m_tagline->setWordWrap(true);
    m_tagline->setMaximumWidth(760);
    m_tagline->setStyleSheet(QStringLiteral("color: white; font-size: 44px; font-weight: 700; background: transparent;"));

    m_signIn = wideButton(QStringLiteral("signInButton"), appColor, Qt::white);
    m_signUp = wideButton(QStringLiteral("signUpButton"), Qt::white, QColor(0x1A, 0x1D, 0x21));
    connect(m_signIn, &QPushButton::clicked, this, [this] { openRoute(this, ScreenRoutes::loginScreen()); });
    connect(m_signUp, &QPushButton::clicked, this, [this] { openRoute(this, ScreenRoutes::registerScreen()); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 24, 40, 32);
    column->setSpacing(0);
    column->addWidget(m_chip, 0, Qt::AlignRight);
    column->addSpacing(24);
    column->addLayout(brandRow);
    column->addStretch(1);
    // The tagline keeps to the left half, where the pictures leave room for it.
    auto* taglineRow = new QHBoxLayout;
    taglineRow->addWidget(m_tagline, 1);
    taglineRow->addStretch(1);
    column->addLayout(taglineRow);
    column->addStretch(1);
    column->addWidget(m_signIn);
    column->addSpacing(14);
    column->addWidget(m_signUp);
}

QString WelcomeScreen::getCurrentLangCode() const
{
    if (m_languageCubit) {
        if (const auto* chosen = std::get_if<SwitchLanguage>(&m_languageCubit->state()))
            return chosen->languageCode;
    }
    return QStringLiteral("fr");
}

QString WelcomeScreen::getTagline() const
{
    return getCurrentLangCode() == QLatin1String("fr") ? QStringLiteral("La plateforme #1 pour gérer votre commerce en Afrique.")
                                                       : QStringLiteral("The #1 platform to manage your business in Africa.");
}

void WelcomeScreen::retranslate()
{
    const AppLocalizations& texts = AppLocalizations::of();
    m_chip->setLanguage(welcomeLanguageFor(getCurrentLangCode()));
    m_tagline->setText(getTagline());
    m_signIn->setText(texts.choose(QStringLiteral("Connexion"), QStringLiteral("Sign in")));
    m_signUp->setText(texts.choose(QStringLiteral("S'inscrire"), QStringLiteral("Sign up")));
}

void WelcomeScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void WelcomeScreen::showLanguagePicker()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    QPointer<WelcomeScreen> self(this);
    auto sheet = std::make_shared<QPointer<QWidget>>();
    *sheet = new LanguagePickerSheet(getCurrentLangCode(), [self, navigator, sheet](const QString& code) {
        if (self && self->m_languageCubit)
            self->m_languageCubit->changeLanguage(code);
        navigator->popRoute(*sheet);
    });
    navigator->showModal(*sheet, RouteKind::bottomSheet);
}

int WelcomeScreen::nextRandom()
{
    if (images.size() < 2)
        return 0;
    int next = int(_random.bounded(quint32(images.size())));
    while (next == _previousImageIndex)
        next = int(_random.bounded(quint32(images.size())));
    return next;
}

void WelcomeScreen::onImageTick()
{
    const int next = nextRandom();
    _previousImageIndex = _currentImageIndex;
    _currentImageIndex = next;
    if (_currentImageIndex == _previousImageIndex)
        return;
    m_fadingPicture = m_picture;
    m_picture = coverPicture(_currentImageIndex);
    m_crossFade.stop();
    m_crossFade.start();
}

QPixmap WelcomeScreen::coverPicture(int index)
{
    // Decoded at the size the window shows it (a JPEG decodes straight at that size).
    const QSize target = (size().isEmpty() ? QSize(1920, 1080) : size()) * devicePixelRatioF();
    const QString path = images.value(index);
    QPixmap full = loadAssetImage(path);
    if (full.isNull())
        return full;
    QPixmap cover = full.size() == target ? full : full.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    cover.setDevicePixelRatio(devicePixelRatioF());
    return cover;
}

void WelcomeScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_picture = QPixmap(); // made again at the new size when next drawn
}

void WelcomeScreen::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        m_picture = coverPicture(_currentImageIndex);
    QPainter painter(this);
    auto drawCovering = [&](const QPixmap& picture) {
        if (picture.isNull())
            return;
        const QSizeF shown = QSizeF(picture.size()) / picture.devicePixelRatio();
        painter.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), picture);
    };
    painter.fillRect(rect(), QColor(0x1A, 0x1D, 0x21));
    if (!m_fadingPicture.isNull() && m_crossFade.state() == QAbstractAnimation::Running) {
        drawCovering(m_fadingPicture);
        painter.setOpacity(m_crossFade.currentValue().toReal());
    }
    drawCovering(m_picture);
    painter.setOpacity(1.0);

    // Darker towards the bottom, so that the white texts stay readable.
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0.0, QColor(0, 0, 0, 40));
    shade.setColorAt(0.45, QColor(0, 0, 0, 90));
    shade.setColorAt(1.0, QColor(0, 0, 0, 215));
    painter.fillRect(rect(), shade);
    // And towards the left, behind the tagline.
    QLinearGradient side(0, 0, width(), 0);
    side.setColorAt(0.0, QColor(0, 0, 0, 110));
    side.setColorAt(0.6, QColor(0, 0, 0, 0));
    painter.fillRect(rect(), side);
}
