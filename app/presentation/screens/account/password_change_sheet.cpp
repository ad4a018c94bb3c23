/*
 * Asks for a new password and sends it as a change for the signed-in account. Submitting checks
 * the field, resolves the account id and then starts the sheet's own request, whose final state
 * decides the message shown and whether the sheet closes. One flag covers the wait for the account
 * id, before the request counts as running, and another marks the sheet as closed so that late
 * results are ignored.
 */
#include "app/presentation/screens/account/password_change_sheet.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/local_storage.h"
#include "app/data/storage_keys.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/custom_painters/account_icons.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/auth_messages.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/own_request.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"
#include "app/data/signed_in_session.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kSuccessGreen = QColor::fromRgba(0xFF4CAF50);
constexpr int kEyeSize = 20;

} // namespace

PasswordChangeSheet::PasswordChangeSheet(MerchantBloc& bloc, QWidget* parent)
    : SheetFrame(parent)
    , m_bloc(&bloc)
    , m_request(new OwnRequest(this))
{
    setObjectName(QStringLiteral("passwordChangeSheet"));
    m_label = styledLabel(QStringLiteral("newPasswordLabel"), 13, QFont::Normal);
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("newPasswordField"));
    m_password->setEchoMode(QLineEdit::Password);
    QFont font = m_password->font();
    font.setPixelSize(14);
    m_password->setFont(font);
    m_password->setMinimumHeight(40);
    // Enter and the button lead to the same submit(), which itself turns away a second call while
    // the first is under way.
    connect(m_password, &QLineEdit::returnPressed, this, [this] { unawaited(submit()); });
    m_eye = new QToolButton;
    m_eye->setObjectName(QStringLiteral("newPasswordVisibilityButton"));
    m_eye->setAutoRaise(true);
    m_eye->setCursor(Qt::PointingHandCursor);
    m_eye->setIconSize(QSize(kEyeSize, kEyeSize));
    // Only the display changes; the typed text stays. The retranslate() call is needed to swap the
    // eye icon to the new state.
    connect(m_eye, &QToolButton::clicked, this, [this] {
        _obscurePassword = !_obscurePassword;
        m_password->setEchoMode(_obscurePassword ? QLineEdit::Password : QLineEdit::Normal);
        retranslate();
    });
    auto* row = new QHBoxLayout;
    row->addWidget(m_password, 1);
    row->addWidget(m_eye);
    m_error = styledLabel(QStringLiteral("newPasswordError"), 12, QFont::Normal, QColor(0xD3, 0x2F, 0x2F));
    m_error->hide();
    m_validate = new BusyButton(QStringLiteral("validateButton"), [this] { unawaited(submit()); }, 45);

    content()->addWidget(m_label);
    content()->addSpacing(6);
    content()->addLayout(row);
    content()->addWidget(m_error);
    content()->addSpacing(7);
    content()->addWidget(m_validate);

    // "Valider" is busy while this sheet's own change runs, whatever other requests emit.
    connect(m_request, &OwnRequest::runningChanged, m_validate, &BusyButton::setBusy);
    // Comes last because it writes to the label, the button and the eye, which must all exist by
    // then.
    retranslate();
}

// Looks for the account id in the session first and in local storage second. An empty id counts as
// missing in both places, and a stored value that is not a string is ignored, so the result is
// either a non-empty id or nothing.
QCoro::Task<std::optional<QString>> PasswordChangeSheet::accountIdToSend()
{
    // A copy: a coroutine's co_return of a named QString moves from it, which would empty the
    // session's own account id after the first change.
    if (signedInRecord() && !signedInRecord()->beneficiaryAccountId.value_or(QString()).isEmpty())
        co_return QString(*signedInRecord()->beneficiaryAccountId);
    const QVariant stored = co_await LocalStorage(StorageKeys::accountId).getData();
    if (stored.typeId() == QMetaType::QString && !stored.toString().isEmpty())
        co_return stored.toString();
    co_return std::nullopt;
}

void PasswordChangeSheet::showEvent(QShowEvent* event)
{
    SheetFrame::showEvent(event);
    // The zero delay puts the focus call after the current show handling, once the event loop runs
    // again. With the field as context object, the call is dropped if the field is deleted first.
    QTimer::singleShot(0, m_password, qOverload<>(&QWidget::setFocus));
}

void PasswordChangeSheet::changeEvent(QEvent* event)
{
    SheetFrame::changeEvent(event);
    // The eye is drawn in the text colour: it follows the theme, as the texts follow the language.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange)
        retranslate();
}

// Sets everything that depends on language, theme or visibility, so it can be called again at any
// time. The icon is made for one colour and must be recreated when the palette changes.
void PasswordChangeSheet::retranslate()
{
    m_label->setText(Texts::newPassword());
    m_validate->setText(Texts::validate());
    const QColor iconColor = palette().color(QPalette::WindowText);
    m_eye->setIcon(accountIcon(_obscurePassword ? AccountIcon::visibilityOff : AccountIcon::visibility, iconColor, kEyeSize));
}

QCoro::Task<> PasswordChangeSheet::submit()
{
    // Two phases need guarding: the flag covers the account lookup, isRunning() the request
    // itself. With isRunning() alone, a second Enter during the lookup would start a second
    // submission.
    if (m_request->isRunning() || m_resolvingAccount)
        co_return;
    // Only an empty field is refused. The text is not trimmed, so a password made of spaces passes
    // this check. A valid entry also clears the error left by an earlier attempt.
    const bool empty = m_password->text().isEmpty();
    m_error->setText(empty ? AuthMessages::requiredField() : QString());
    m_error->setVisible(empty);
    if (empty || !m_bloc)
        co_return;
    if (QWidget* focused = focusWidget())
        focused->clearFocus();

    QPointer<PasswordChangeSheet> self(this);
    m_resolvingAccount = true;
    const std::optional<QString> accountId = co_await accountIdToSend();
    // self must be tested first, since m_closed and m_bloc are members of a sheet that may have
    // been deleted during the wait.
    if (!self || m_closed || !m_bloc)
        co_return;
    m_resolvingAccount = false;
    if (!accountId) {
        // No account to aim the change at: nothing leaves the device.
        snackBar(this, AuthMessages::genericError());
        co_return;
    }
    m_request->start(m_bloc.data(), ChangePasswordEvent(*accountId, m_password->text()),
                     [this](const MerchantStatePtr& last) { onEnded(last); });
}

void PasswordChangeSheet::onEnded(const MerchantStatePtr& last)
{
    if (m_closed)
        return;
    if (const auto* answered = stateAs<ChangePasswordSuccessState>(last)) {
        // The backend can answer without making the change. That case gets its own message, but
        // the sheet closes as it does after a success, whereas the failure branch below leaves it
        // open for another try.
        if (answered->data)
            snackBar(this, Texts::success(),
                     {.bgColor = kSuccessGreen, .textColor = Qt::white});
        else
            snackBar(this, Texts::youCanTUpdatePasswordAnymore());
        close();
    } else {
        // Refused by the backend, or ended before any answer.
        snackBar(this, AuthMessages::genericError());
    }
}

void PasswordChangeSheet::close()
{
    // Set before the route is popped, so a pending lookup or answer that resumes while the sheet
    // object still exists stops early. Without a navigator, the flag is all that changes.
    m_closed = true;
    if (Navigator* navigator = Navigator::of(this))
        navigator->popRoute(this);
}
