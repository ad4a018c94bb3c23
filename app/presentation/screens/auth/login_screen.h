#pragma once

#include "app/presentation/navigation/navigator.h"
#include "app/presentation/state/merchant_state.h"
#include "app/data/signed_in_session.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class BusyButton;
class ConnectivityCubit;
class MerchantBloc;
class OwnRequest;
class QAction;
class QLabel;
class RegisterFormField;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace platform {
class DeviceIdentifier;
}

// Signs a terminal user in: online through the request state machine, automatically at start
// from the stored credential pair once the device serial is known, or offline from the stored
// pair and session within the offline window. On success the screen stores the session and
// replaces itself with the start router. It also resolves the country at first use, offers the
// terminal enrolment and, where the service is deployed, the sign-up, and asks for a new
// password when the backend requires one.
class LoginScreen : public QWidget, public BackGuard {
    Q_OBJECT
public:
    struct Inputs {
        std::optional<QString> username;
        std::optional<QString> firstName;
        std::optional<QString> message; // shown in a dialog once the screen is up
    };

    explicit LoginScreen(Inputs inputs = {}, QWidget* parent = nullptr);
    // With the device identifier of the caller's choice (tests); the system's otherwise.
    LoginScreen(Inputs inputs, platform::DeviceIdentifier& identifier, QWidget* parent = nullptr);
    ~LoginScreen() override;

    void onBackRequested() override;

    // Opened over the merchant's pages because the backend refused the session in force
    // (ScreenRoutes::sessionRenewalScreen), before it is shown: a sign-in of that session's user
    // goes back to those pages, any other replaces them all.
    void renewSession();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The next page after a sign-in: the start router (through its route).
    static QWidget* makeHomeDecider();
    void build();
    void retranslate();
    void initState();
    void updateFromState(const MerchantStatePtr& state);
    void onMerchantState(const MerchantStatePtr& state);
    // The sign-in this screen sent has ended; last: the last state it emitted.
    void onSignInEnded(const MerchantStatePtr& last);
    void updateBusy();
    void onConnectivity();
    bool isOffline() const;
    bool validateForm();
    void showMessage(const QString& text);
    void showMessageDialog(const QString& message);

    QCoro::Task<> _ensureCountryCode();
    QCoro::Task<> _getDeviceInfo();
    QCoro::Task<> _loadSerial();
    QCoro::Task<> _getSavedData();
    QCoro::Task<> _getCredentials();
    QCoro::Task<> _startChain();
    QCoro::Task<> _loadSettings();
    void _tryAutoLogin();
    QCoro::Task<> _login(bool isInit = false);
    QCoro::Task<bool> _tryOfflineLogin();
    QCoro::Task<> _onLoginSuccess(ResultModel record);
    QCoro::Task<> _onLoginError(std::optional<ResultModel> record);
    QCoro::Task<> _goToNextPage();
    QCoro::Task<> _checkSignUp();
    void _hidePwd();
    QCoro::Task<std::optional<bool>> _showUpdatePassword(QString accountId);
    void _showBenificiaryPOS();
    void replaceWithHomeDecider();
    // After a sign-in that became signedInRecord(): back to the pages of the renewed session when it
    // is its user's, else to the start router.
    void leaveSignedIn();

    Inputs m_inputs;
    // The session the backend refused, when this screen renews it (kept in memory on a 401).
    bool m_renewsSession = false;
    std::optional<ResultModel> m_renewedSession;
    platform::DeviceIdentifier& m_identifier;
    QPointer<MerchantBloc> m_bloc;
    QPointer<ConnectivityCubit> m_connectivity;
    bool m_started = false;
    bool m_leaving = false;           // replaced by the start router: later states are not ours
    bool m_offlineWindowClosed = false; // the last offline attempt found the window expired
    QTimer m_longPress;
    // The sign-in and the balance load after it that this screen sent: the button is busy while one
    // runs, whatever else the machine does, and a press or Enter meanwhile sends nothing.
    OwnRequest* m_signInRequest = nullptr;
    OwnRequest* m_balanceRequest = nullptr;

    // Screen state.
    std::optional<QVariantMap> _deviceInfo;
    QString _buildNo;
    QString _versionLabel;
    std::optional<QString> _firstName;
    bool _obscurePassword = true;
    bool _autoLoginPending = false;
    bool _checkingSignUp = false;

    // Views.
    QLabel* m_title = nullptr;
    QLabel* m_heading = nullptr;
    QLineEdit* _usernameController = nullptr;
    QLineEdit* _passwordController = nullptr;
    RegisterFormField* m_usernameField = nullptr;
    RegisterFormField* m_passwordField = nullptr;
    QAction* m_lock = nullptr;
    QToolButton* m_eye = nullptr;
    BusyButton* m_signIn = nullptr;
    QLabel* m_or = nullptr;
    QPushButton* m_configure = nullptr;
    QWidget* m_signUpArea = nullptr;
    QWidget* m_signUpProgress = nullptr;
    QLabel* m_signUpQuestion = nullptr;
    QPushButton* m_signUp = nullptr;
    QLabel* m_version = nullptr;
};
