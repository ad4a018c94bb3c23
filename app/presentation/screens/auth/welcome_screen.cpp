#include "app/presentation/screens/auth/welcome_screen.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/asset_image.h"
#include "app/presentation/components/raised_button.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/navigation/screen_routes.h"
#include "app/presentation/screens/auth/language_chip.h"
#include "app/presentation/screens/auth/language_picker_sheet.h"
#include "app/presentation/state/language_cubit.h"

#include <QEvent>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kLogoSide = 32;
constexpr int kButtonHeight = 54;
const QColor kScreenColor = QColor::fromRgba(0xFF1A1D21);
const QColor kDarkText = QColor::fromRgba(0xFF1A1D21);

// One of the two wide buttons at the bottom.
class WelcomeButton : public RaisedButton {
public:
    WelcomeButton(const QString& objectName, const QColor& fill, const QColor& text, std::function<void()> onPressed)
        : RaisedButton(std::move(onPressed), nullptr)
    {
        setObjectName(objectName);
        setSurface(fill, fill, std::nullopt);
        QFont font = this->font();
        font.setPixelSize(16);
        font.setWeight(QFont::DemiBold);
        setLabel(QString(), font, text);
        setSizes(0, kButtonHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
};

// Darker towards the bottom and towards the left, so that the white texts stay readable.
QImage withReadingShade(QImage picture, const QSize& size)
{
    QImage composed(size, QImage::Format_RGB32);
    QPainter painter(&composed);
    // Centred and covering the screen.
    const QSizeF shown = QSizeF(picture.size()).scaled(QSizeF(size), Qt::KeepAspectRatioByExpanding);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF((size.width() - shown.width()) / 2.0, (size.height() - shown.height()) / 2.0), shown), picture);
    QLinearGradient bottom(0, 0, 0, size.height());
    bottom.setColorAt(0.0, QColor(0, 0, 0, 40));
    bottom.setColorAt(0.45, QColor(0, 0, 0, 90));
    bottom.setColorAt(1.0, QColor(0, 0, 0, 215));
    painter.fillRect(composed.rect(), bottom);
    QLinearGradient left(0, 0, size.width(), 0);
    left.setColorAt(0.0, QColor(0, 0, 0, 110));
    left.setColorAt(0.6, QColor(0, 0, 0, 0));
    painter.fillRect(composed.rect(), left);
    return composed;
}

void openRoute(QWidget* from, const AppOwners& owners, const ScreenRoutes::Factory& route)
{
    Navigator* navigator = Navigator::of(from);
    if (navigator && route)
        navigator->push(route(owners));
}

} // namespace

const QStringList WelcomeScreen::images{
    QStringLiteral("assets/images/seller-woman.jpg"),
    QStringLiteral("assets/images/login-image-man.webp"),
    QStringLiteral("assets/images/login-image-woman.webp"),
};

WelcomeScreen::WelcomeScreen(const AppOwners& owners, QWidget* parent)
    : WelcomeScreen(owners, Clock::system(), QRandomGenerator::securelySeeded(), parent)
{
}

WelcomeScreen::WelcomeScreen(const AppOwners& owners, Clock& clock, quint32 seed, QWidget* parent)
    : WelcomeScreen(owners, clock, QRandomGenerator(seed), parent)
{
}

WelcomeScreen::WelcomeScreen(const AppOwners& owners, Clock& clock, QRandomGenerator random, QWidget* parent)
    : QWidget(parent)
    , m_owners(owners)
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
    return m_owners.language.get();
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

    m_resized.setSingleShot(true);
    m_resized.setInterval(0);
    // The first picture fades in over the screen; later sizes replace it in place.
    connect(&m_resized, &QTimer::timeout, this, [this] { loadPicture(m_picture.isNull()); });

    // The handle belongs to the screen: the timer ends when the screen goes.
    _imageTimer = clock.every(kImagePeriod, [this] { onImageTick(); });
}

void WelcomeScreen::build()
{
    m_chip = new LanguageChip(this);
    connect(m_chip, &QAbstractButton::clicked, this, &WelcomeScreen::showLanguagePicker);

    // The logo's slot has its own size from the start, so that nothing moves when the picture
    // arrives (see loadLogo).
    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("brandLogo"));
    logo->setFixedSize(kLogoSide, kLogoSide);
    m_logo = logo;

    auto* title = styledLabel(QStringLiteral("brandTitle"), 22, QFont::Bold, QColor(Qt::white));
    title->setText(Texts::brivoDezidu().toUpper());
    auto* brandRow = new QHBoxLayout;
    brandRow->setSpacing(10);
    brandRow->addStretch();
    brandRow->addWidget(logo);
    brandRow->addWidget(title);
    brandRow->addStretch();

    m_tagline = styledLabel(QStringLiteral("welcomeTagline"), 44, QFont::Bold, QColor(Qt::white));
    m_tagline->setWordWrap(true);
    m_tagline->setMaximumWidth(760);

    m_signIn = new WelcomeButton(QStringLiteral("signInButton"), appColor, Qt::white,
                                 [this] { openRoute(this, m_owners, ScreenRoutes::loginScreen()); });
    m_signUp = new WelcomeButton(QStringLiteral("signUpButton"), Qt::white, kDarkText,
                                 [this] { openRoute(this, m_owners, ScreenRoutes::registerScreen()); });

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
    return Texts::theNo1PlatformToManageYour(getCurrentLangCode() == QLatin1String("fr") ? TextLanguage::french : TextLanguage::english);
}

void WelcomeScreen::retranslate()
{
    m_chip->setLanguage(welcomeLanguageFor(getCurrentLangCode()));
    m_tagline->setText(getTagline());
    m_signIn->setText(Texts::signIn());
    m_signUp->setText(Texts::signUp());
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
    if (_currentImageIndex != _previousImageIndex)
        loadPicture(true);
}

void WelcomeScreen::loadPicture(bool crossFade)
{
    if (size().isEmpty())
        return;
    // Only the latest request counts: a tick or a resize makes earlier ones stale.
    const quint64 request = ++m_pictureRequest;
    const int index = _currentImageIndex;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    auto* decoding = new QFutureWatcher<QImage>(this);
    connect(decoding, &QFutureWatcherBase::finished, this, [this, decoding, request, index, ratio, crossFade] {
        decoding->deleteLater();
        const QImage image = decoding->result();
        if (request != m_pictureRequest || image.isNull())
            return;
        m_fadingPicture = crossFade ? m_picture : QPixmap();
        m_picture = QPixmap::fromImage(image);
        m_picture.setDevicePixelRatio(ratio);
        m_pictureIndex = index;
        if (crossFade) {
            m_crossFade.stop();
            m_crossFade.start();
        }
        update();
    });
    // Decoded, cut to the screen and shaded on a worker thread: drawing it is one copy.
    decoding->setFuture(decodeAssetPicture({images.value(index)}, pixels,
                                           [pixels](QImage picture) { return withReadingShade(std::move(picture), pixels); }));
}

void WelcomeScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Several sizes in a row (the window being laid out and maximised) make one decoding, at
    // the last size, once the event loop is free again. The first waits for the screen's first
    // frame, so that decoding the picture does not hold that frame up.
    if (m_painted)
        m_resized.start();
}

void WelcomeScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A picture made for another size (while the new one is on its way after a resize) is
    // stretched over the screen.
    auto draw = [&](const QPixmap& picture) {
        if (!picture.isNull())
            painter.drawPixmap(rect(), picture);
    };
    if (m_crossFade.state() != QAbstractAnimation::Running || m_fadingPicture.isNull())
        painter.fillRect(rect(), kScreenColor);
    if (m_crossFade.state() == QAbstractAnimation::Running) {
        draw(m_fadingPicture);
        painter.setOpacity(m_crossFade.currentValue().toReal());
    }
    draw(m_picture);
    if (!m_painted) {
        m_painted = true;
        m_resized.start();
        QTimer::singleShot(0, this, &WelcomeScreen::loadLogo);
    }
}

void WelcomeScreen::loadLogo()
{
    // The white logo, or the coloured one when it is missing, decoded off the UI thread. It
    // starts once the first frame is on screen: Qt's first reading of a picture loads every image
    // format plug-in, which would otherwise hold that frame up.
    QLabel* logo = m_logo;
    auto* decoding = new QFutureWatcher<QImage>(logo);
    connect(decoding, &QFutureWatcherBase::finished, logo, [logo, decoding] {
        decoding->deleteLater();
        const QImage image = decoding->result();
        if (image.isNull())
            return;
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(logo->devicePixelRatioF());
        logo->setPixmap(pixmap);
    });
    const int pixels = qRound(kLogoSide * logo->devicePixelRatioF());
    decoding->setFuture(decodeAssetPicture({QStringLiteral("assets/images/tessaly_white.png"), QStringLiteral("assets/images/marchant.png")},
                                           QSize(pixels, pixels)));
}
