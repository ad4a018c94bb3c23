#include "app/main/root_view.h"

#include "app/config/app_localizations.h"
#include "app/config/app_themes.h"
#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/active_theme.h"
#include "app/presentation/components/enter_activation.h"
#include "app/presentation/components/focus_ring.h"
#include "app/presentation/components/text_input.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/navigation/screen_routes.h"
#include "app/presentation/screens/auth/welcome_screen.h"
#include "app/presentation/state/app_color_cubit.h"
#include "app/presentation/state/language_cubit.h"
#include "app/presentation/state/theme_mode_cubit.h"
#include "app/services/scanner/wedge_scan_router.h"
#include "app/utils/app_log.h"
#include "app/utils/globals.h"
#include "app/utils/locale_format.h"
#include "app/utils/unawaited.h"
#include "platform/system_theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Runs one deferred service, logging its failure under its own name.
QCoro::Task<> runGuarded(std::function<QCoro::Task<>()> service, QString failureLine)
{
    if (!service)
        co_return;
    try {
        co_await service();
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << failureLine + QString::fromUtf8(error.what());
    } catch (...) {
        qCWarning(appLog).noquote() << failureLine + QStringLiteral("unknown error");
    }
}

} // namespace

RootView::RootView(RootRegistry* registry, AppServices services, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_services(std::move(services))
    , m_navigator(new Navigator(this))
{
    setObjectName(QStringLiteral("myApp"));
    m_registry->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);

    // The colour, theme and language holders exist from the first frame: the shell reads them.
    auto& color = m_registry->get<AppColorCubit>();
    auto& theme = m_registry->get<ThemeModeCubit>();
    auto& language = m_registry->get<LanguageCubit>();
    connect(&color, &AppColorCubit::stateChanged, this, &RootView::build);
    connect(&theme, &ThemeModeCubit::stateChanged, this, &RootView::build);
    connect(&language, &LanguageCubit::stateChanged, this, &RootView::build);

    initState();
    build();
    m_navigator->push(firstScreen());
    qApp->installEventFilter(this);
    // After this root's own filter, so that it sees a scan's Enter before a focused button does.
    new WedgeScanRouter(this);
    new KeyboardFocusRing(this);
}

RootView::~RootView()
{
    qApp->removeEventFilter(this);
    // Screens go before the holders they read.
    delete m_navigator;
    delete m_registry;
}

void RootView::initState()
{
    if (isFirstLaunch)
        unawaited(LocalStorage(StorageKeys::isFirstLaunch).setData(false));
}

void RootView::build()
{
    applyTheme();
    applyLanguage();
}

void RootView::applyTheme()
{
    const QColor color = m_registry->get<AppColorCubit>().state();
    const ThemeState& state = m_registry->get<ThemeModeCubit>().state();
    ThemeMode mode = ThemeMode::system;
    if (const auto* chosen = std::get_if<SwitchThemeMode>(&state))
        mode = chosen->themeMode;
    const bool night = mode == ThemeMode::dark
                    || (mode == ThemeMode::system && platform::systemUsesDarkTheme().value_or(false));
    if (m_appliedColor == color.rgba() && m_appliedNight == night)
        return;
    m_appliedColor = color.rgba();
    m_appliedNight = night;
    const AppTheme theme = night ? AppThemes::night(color) : AppThemes::day(color);
    setActiveTheme(theme);
    theme.apply(*static_cast<QApplication*>(QCoreApplication::instance()));
}

void RootView::applyLanguage()
{
    const auto* chosen = std::get_if<SwitchLanguage>(&m_registry->get<LanguageCubit>().state());
    if (!chosen || chosen->languageCode == AppLocalizations::of().languageCode())
        return;
    AppLocalizations::setActiveLanguage(chosen->languageCode);
    // Every view below retranslates itself on this event.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(this, &change);
}

QWidget* RootView::firstScreen() const
{
    if (isAuth && ScreenRoutes::homeDecider())
        return ScreenRoutes::homeDecider()();
    return new WelcomeScreen;
}

void RootView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_firstFrameSeen)
        return;
    m_firstFrameSeen = true;
    // After the frame being drawn now has reached the screen.
    QTimer::singleShot(0, this, &RootView::initDeferredServices);
}

void RootView::initDeferredServices()
{
    // What ICU keeps for good (about 5 MB of its tables and formats): made now, before a session
    // opens, rather than on the way to the first frame.
    LocaleFormat::prepare();
    unawaited(runGuarded(m_services.initializeNotificationService, QStringLiteral("NotificationService init error: ")));
    unawaited(runGuarded(m_services.startAudioService, QStringLiteral("AudioService init error: ")));
}

bool RootView::eventFilter(QObject* watched, QEvent* event)
{
    // The back requests of a desktop: the mouse's back button and Alt+Left.
    auto* target = qobject_cast<QWidget*>(watched);
    const bool inside = target && (target == this || isAncestorOf(target));
    if (inside && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::BackButton) {
        m_navigator->maybePop();
        return true;
    }
    if (inside && activateOnEnter(watched, event))
        return true;
    if (inside && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Back || (key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier)) {
            m_navigator->maybePop();
            return true;
        }
    }
    // A tap that no control takes ends text input.
    if (event->type() == QEvent::MouseButtonPress) {
        QWidget* focused = QApplication::focusWidget();
        if (target && isAncestorOf(target) && isTextInput(focused) && isAncestorOf(focused)
            && !(target->focusPolicy() & Qt::ClickFocus))
            focused->clearFocus();
    }
    return QWidget::eventFilter(watched, event);
}
