#pragma once

#include "app/presentation/screens/auth/sheet_frame.h"
#include "app/presentation/state/merchant_state.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class BusyButton;
class MerchantBloc;
class OwnRequest;
class QLabel;
class QLineEdit;
class QToolButton;

// The account screen's sheet that sets a new password for the signed-in account. It has one
// field (no current password: the backend asks for none) and sends ChangePasswordEvent. An
// accepted change shows "Succès !" and closes the sheet, a refused one says so and closes it, a
// failed request says so and keeps the sheet with the typed text.
class PasswordChangeSheet : public SheetFrame {
    Q_OBJECT
public:
    explicit PasswordChangeSheet(MerchantBloc& bloc, QWidget* parent = nullptr);

    // The account whose password changes: the signed-in session's account, else the one stored
    // under "accountId" now; none when neither is known.
    static QCoro::Task<std::optional<QString>> accountIdToSend();

    bool isPasswordHidden() const { return _obscurePassword; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QCoro::Task<> submit();
    // The end of this sheet's own change: last is the last state it emitted.
    void onEnded(const MerchantStatePtr& last);
    void close();

    QPointer<MerchantBloc> m_bloc;
    OwnRequest* m_request;
    bool _obscurePassword = true;
    bool m_resolvingAccount = false;
    bool m_closed = false;

    QLabel* m_label;
    QLineEdit* m_password;
    QLabel* m_error;
    QToolButton* m_eye;
    BusyButton* m_validate;
};
