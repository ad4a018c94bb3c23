#pragma once

#include "app/presentation/screens/auth/sheet_frame.h"
#include "app/presentation/state/merchant_state.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class BusyButton;
class MerchantBloc;
class OwnRequest;
class QLabel;
class QLineEdit;
class QToolButton;

// The sheet that sets a new password when the backend asks for one at sign-in. Its route result
// is true when the password was changed (the new password is handed to onPasswordChanged first),
// false when the backend refused the change, and none when the sheet was dismissed.
class FirstPasswordSheet : public SheetFrame {
    Q_OBJECT
public:
    FirstPasswordSheet(MerchantBloc& bloc, QString accountId, std::function<void(const QString&)> onPasswordChanged,
                       QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    void submit();
    // The change this sheet sent has ended; last: the last state it emitted.
    void onEnded(const MerchantStatePtr& last);
    void closeWith(const QVariant& result);

    QPointer<MerchantBloc> m_bloc;
    QString m_accountId;
    std::function<void(const QString&)> m_onPasswordChanged;
    bool _obscureNewPassword = true;
    bool m_closed = false;
    // The change this sheet sent: the button is busy while it runs, whatever else the machine does.
    OwnRequest* m_request = nullptr;

    QLineEdit* m_password;
    QLabel* m_error;
    QToolButton* m_eye;
    BusyButton* m_validate;
};
