/*
 * Chooses between the module chooser and an error page by whether the signed-in record carries a
 * beneficiary id. The constructor builds the loader and the error page in one stack and runs
 * startCheck(), which notes the outcome in m_handOverPending; the first paint then queues
 * afterFirstFrame(), which acts on it. retry() repeats the check without waiting for a paint, and
 * _returnToLogin() clears the session and starts the navigation over. The flags left and
 * m_handOverPending keep a check from handing over twice.
 */
#include "app/presentation/screens/auth/home_decider.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/local_storage.h"
#include "app/data/signed_in_session.h"
#include "app/data/storage_keys.h"
#include "app/presentation/components/filled_button.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/custom_painters/shell_icons.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/navigation/screen_routes.h"
#include "app/presentation/screens/shell/menu_choice.h"
#include "app/presentation/state/session_memory.h"
#include "app/presentation/state/session_rights.h"
#include "app/utils/app_log.h"
#include "app/utils/globals.h"
#include "app/data/offline_data_manager.h"
#include "app/utils/unawaited.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// fromRgba reads the value as 0xAARRGGBB, so the leading FF makes the colour opaque.
const QColor kErrorIconColor = QColor::fromRgba(0xFFEF9A9A);
const QColor kRetryColor = QColor::fromRgba(0xFF2196F3);
constexpr int kErrorIconSide = 84;

// Used for the log: a missing record and a record without an id both give the text "null".
QString beneficiaryIdText()
{
    return signedInRecord() && signedInRecord()->beneficiaryId ? *signedInRecord()->beneficiaryId : QStringLiteral("null");
}

} // namespace

HomeDecider::HomeDecider(const AppOwners& owners, QWidget* parent)
    : QWidget(parent)
    , m_owners(owners)
    , m_pages(new QStackedWidget)
    , m_message(new QLabel)
{
    setObjectName(QStringLiteral("homeDecider"));

    auto* loading = new QWidget;
    loading->setObjectName(QStringLiteral("homeDeciderLoading"));
    auto* loadingLayout = new QGridLayout(loading);
    loadingLayout->addWidget(loader(appColor), 0, 0, Qt::AlignCenter);

    auto* error = new QWidget;
    error->setObjectName(QStringLiteral("homeDeciderError"));
    auto* icon = new QLabel;
    icon->setPixmap(shellIcon(ShellIcon::error, kErrorIconColor, kErrorIconSide).pixmap(kErrorIconSide, kErrorIconSide));
    QLabel* title = styledLabel(QStringLiteral("homeDeciderErrorTitle"), 22, QFont::Bold, std::nullopt,
                                Texts::connectionError());
    m_message->setObjectName(QStringLiteral("homeDeciderErrorMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    QPalette grey = m_message->palette();
    grey.setColor(QPalette::WindowText, QColor(Qt::gray));
    m_message->setPalette(grey);
    QPushButton* retryButton = filledButton(QStringLiteral("retryButton"), Texts::retry(),
                                            paintedIcon(PaintedIcon::refresh, Qt::white, 18), kRetryColor);
    QPushButton* reconnectButton =
        filledButton(QStringLiteral("reconnectButton"), Texts::signInAgain(),
                     shellIcon(ShellIcon::login, Qt::white, 18), appColor);
    connect(retryButton, &QPushButton::clicked, this, &HomeDecider::retry);
    connect(reconnectButton, &QPushButton::clicked, this, &HomeDecider::_returnToLogin);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch();
    buttons->addWidget(retryButton);
    buttons->addWidget(reconnectButton);
    buttons->addStretch();
    auto* column = new QVBoxLayout(error);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch();
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(m_message);
    column->addSpacing(24);
    column->addLayout(buttons);
    column->addStretch();

    // build() picks the page by index, so the loader has to stay at 0 and the error page at 1.
    m_pages->addWidget(loading);
    m_pages->addWidget(error);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    qCInfo(appLog).noquote() << QStringLiteral("HomeDecider initState: authData=") + (signedInRecord() ? QStringLiteral("true") : QStringLiteral("false"))
                                    + QStringLiteral(", beneficiaryId=") + beneficiaryIdText();
    // errorShown is still false here whatever the check finds, so build() starts on the loader and
    // an error appears after the first frame.
    startCheck();
    build();
}

bool HomeDecider::hasSession()
{
    // Any id counts, the empty one included.
    return signedInRecord() && signedInRecord()->beneficiaryId.has_value();
}

void HomeDecider::startCheck()
{
    // The hand-over (or the error page) waits for the first frame.
    if (hasSession()) {
        // The refresh is not waited for, so the hand-over can come before it has ended.
        unawaited(SessionRights::refresh());
        m_handOverPending = true;
        return;
    }
    // m_handOverPending stays false, which sends afterFirstFrame() to showError().
    qCWarning(appLog).noquote() << QStringLiteral("HomeDecider: Missing authData or beneficiaryId!");
}

void HomeDecider::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_firstFrameSeen)
        return;
    // Paint events come again with later redraws; the flag lets the first one alone queue the next
    // step. Replacing the route inside a paint event would take this widget away while it is being
    // drawn.
    m_firstFrameSeen = true;
    // After the frame being drawn now has reached the screen.
    QTimer::singleShot(0, this, &HomeDecider::afterFirstFrame);
}

void HomeDecider::afterFirstFrame()
{
    if (m_handOverPending)
        handOver();
    else
        showError();
}

void HomeDecider::handOver()
{
    // Two calls of retry() before the event loop turns queue two hand-overs: the first to run
    // clears the pending flag, and the second returns here.
    if (left || !m_handOverPending)
        return;
    m_handOverPending = false;
    left = true;
    // The chooser takes the router's place: the router does not stay beneath it.
    if (Navigator* navigator = Navigator::of(this))
        navigator->pushReplacement(new MenuChoice(m_owners));
}

void HomeDecider::showError()
{
    if (left)
        return;
    errorShown = true;
    m_errorMessage = Texts::authenticationErrorPleaseSignInAgain();
    build();
}

// Reads the session afresh, so it gets further than the last check if a record with an id has been
// set since. left is reset as well, because handOver() and showError() both return at once while
// it is set.
void HomeDecider::retry()
{
    errorShown = false;
    m_errorMessage.clear();
    left = false;
    if (hasSession()) {
        build();
        m_handOverPending = true;
        unawaited(SessionRights::refresh());
        QTimer::singleShot(0, this, &HomeDecider::handOver);
        return;
    }
    showError();
}

// Copies errorShown and m_errorMessage to the widgets. Neither field updates the page by itself,
// so a change to them has to be followed by this call.
void HomeDecider::build()
{
    if (hasSession())
        qCInfo(appLog).noquote() << QStringLiteral("HomeDecider: beneficiaryId=") + *signedInRecord()->beneficiaryId;
    else
        qCInfo(appLog).noquote() << QStringLiteral("HomeDecider: authData or beneficiaryId is null!");
    m_message->setText(m_errorMessage);
    m_pages->setCurrentIndex(errorShown ? 1 : 0);
}

// Clears the stored pair, the stored record and the offline timestamp, then the session in memory,
// and changes the route last. The stored pair has to go too, because LoginScreen signs in by
// itself when it finds one.
void HomeDecider::_returnToLogin()
{
    // The removals are not waited for: the sign-in screen shows at once.
    unawaited(LocalStorage(StorageKeys::credentials).removeData());
    unawaited(LocalStorage(StorageKeys::authData).removeData());
    unawaited(OfflineDataManager().clearOfflineLoginTimestamp());
    SignedInSession::instance().replace(std::nullopt);
    releaseSessionMemory();
    // With this flag set, LoginScreen::_login() treats a start with stored credentials as an
    // automatic sign-in even if a record is present.
    unauthorized().setValue(true);
    if (Navigator* navigator = Navigator::of(this))
        navigator->pushAndRemoveAll(ScreenRoutes::signInScreen(m_owners));
}
