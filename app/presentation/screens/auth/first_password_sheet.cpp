/*
 * Collects one new password and sends it as a ChangePasswordEvent through OwnRequest, whose end
 * callback decides what becomes of the sheet. submit() checks the field and starts the request,
 * onEnded() reads the last state, and closeWith() marks the sheet closed before it pops the route.
 * An answer of either kind closes the sheet, while a failure leaves it open for another try.
 */
#include "app/presentation/screens/auth/first_password_sheet.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/auth_messages.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/own_request.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

FirstPasswordSheet::FirstPasswordSheet(MerchantBloc& bloc, QString accountId,
                                       std::function<void(const QString&)> onPasswordChanged, QWidget* parent)
    : SheetFrame(parent), m_bloc(&bloc), m_accountId(std::move(accountId)),
      m_onPasswordChanged(std::move(onPasswordChanged))
{
    setObjectName(QStringLiteral("firstPasswordSheet"));
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("newPasswordField"));
    m_password->setEchoMode(QLineEdit::Password);
    m_eye = new QToolButton;
    m_eye->setObjectName(QStringLiteral("newPasswordVisibilityButton"));
    // The flag is flipped first, because the echo mode and the sign that retranslate() puts on the
    // button are both read from it.
    connect(m_eye, &QToolButton::clicked, this, [this] {
        _obscureNewPassword = !_obscureNewPassword;
        m_password->setEchoMode(_obscureNewPassword ? QLineEdit::Password : QLineEdit::Normal);
        retranslate();
    });
    auto* row = new QHBoxLayout;
    row->addWidget(m_password, 1);
    row->addWidget(m_eye);
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("newPasswordError"));
    m_error->hide();
    m_validate = new BusyButton(QStringLiteral("validateButton"), [this] { submit(); }, 45);

    content()->addLayout(row);
    content()->addWidget(m_error);
    content()->addSpacing(7);
    content()->addWidget(m_validate);

    m_request = new OwnRequest(this);
    connect(m_request, &OwnRequest::runningChanged, m_validate, &BusyButton::setBusy);
    retranslate();
}

void FirstPasswordSheet::showEvent(QShowEvent* event)
{
    SheetFrame::showEvent(event);
    // The focus waits for the next turn of the event loop, after the show event. With the field as
    // context, the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, m_password, qOverload<>(&QWidget::setFocus));
}

void FirstPasswordSheet::retranslate()
{
    m_password->setPlaceholderText(Texts::newPassword());
    m_validate->setText(Texts::validate());
    m_eye->setText(_obscureNewPassword ? QStringLiteral("👁") : QStringLiteral("🙈"));
}

void FirstPasswordSheet::submit()
{
    if (m_request->isRunning())
        return;
    // Just the empty text is refused: nothing is trimmed, so a password of spaces is sent as
    // typed.
    const bool empty = m_password->text().isEmpty();
    m_error->setText(empty ? AuthMessages::requiredField() : QString());
    m_error->setVisible(empty);
    if (empty || !m_bloc)
        return;
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    m_request->start(m_bloc.data(), ChangePasswordEvent(m_accountId, m_password->text()),
                     [this](const MerchantStatePtr& last) { onEnded(last); });
}

void FirstPasswordSheet::onEnded(const MerchantStatePtr& state)
{
    // An end that arrives after closeWith() must not show a message or pop the route again.
    if (m_closed)
        return;
    if (const auto* answered = stateAs<ChangePasswordSuccessState>(state)) {
        if (answered->data) {
            snackBar(this,
                     Texts::passwordUpdatedNowTrySigningIn(),
                     messageOptions(MessageKind::success));
            // Handed over before the pop: LoginScreen puts it in its password field and signs in
            // with it once the route's result is true.
            if (m_onPasswordChanged)
                m_onPasswordChanged(m_password->text());
            closeWith(true);
        } else {
            snackBar(this, Texts::youCanTUpdatePasswordAnymore());
            closeWith(false);
        }
    } else {
        // Any other last state counts as a failure, and the typed password stays in the field.
        snackBar(this, AuthMessages::genericError());
    }
}

void FirstPasswordSheet::closeWith(const QVariant& result)
{
    m_closed = true;
    if (Navigator* navigator = Navigator::of(this))
        navigator->popRoute(this, result);
}
