/*
 * Runs the look-up and the enrolment as two events sent to the merchant bloc through one
 * OwnRequest, both ending in onEnded. _positionsShown tells which stage the sheet is in, and so
 * what a press of the single button sends. _selectedPosition must be set before enrol() is called,
 * and m_closed makes onEnded ignore whatever comes after the sheet has asked to leave.
 */
#include "app/presentation/screens/auth/terminal_enrolment_sheet.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/auth_messages.h"
#include "app/presentation/screens/auth/login_screen.h"
#include "app/presentation/state/connectivity_cubit.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/own_request.h"
#include "app/utils/globals.h"
#include "app/utils/unawaited.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

TerminalEnrolmentSheet::TerminalEnrolmentSheet(const AppOwners& owners, std::function<EnrolmentDevice()> device, QWidget* parent)
    : SheetFrame(parent)
    , m_owners(owners)
    , m_bloc(owners.merchantBloc.get())
    , m_connectivity(owners.connectivity.get())
    , m_device(std::move(device))
{
    setObjectName(QStringLiteral("terminalEnrolmentSheet"));
    m_errorLine = new QLabel;
    m_errorLine->setObjectName(QStringLiteral("enrolmentError"));
    m_errorLine->setWordWrap(true);
    QPalette red = m_errorLine->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_errorLine->setPalette(red);

    m_email = new QLineEdit;
    m_email->setObjectName(QStringLiteral("merchantEmailField"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_emailError = new QLabel;
    m_emailError->setObjectName(QStringLiteral("merchantEmailError"));
    m_emailError->hide();

    m_positionList = new QComboBox;
    m_positionList->setObjectName(QStringLiteral("positionsDropdown"));
    // activated fires for the user's choices only, so showPositions can clear and refill the list
    // without changing _selectedPosition.
    connect(m_positionList, &QComboBox::activated, this, [this](int index) {
        const auto& list = m_positions ? m_positions->storageLocationBeneficiary : std::nullopt;
        if (list && index >= 0 && index < int(list->size()))
            _selectedPosition = list->at(size_t(index));
    });

    m_validate = new BusyButton(QStringLiteral("validateButton"), [this] { submit(); }, 45);

    content()->addWidget(m_errorLine);
    content()->addSpacing(20);
    content()->addWidget(m_email);
    content()->addWidget(m_emailError);
    content()->addWidget(m_positionList);
    content()->addSpacing(20);
    content()->addWidget(m_validate);

    // Created after the button it keeps busy; the calls that follow need all the widgets to exist.
    m_request = new OwnRequest(this);
    connect(m_request, &OwnRequest::runningChanged, m_validate, &BusyButton::setBusy);
    updateErrorLine({});
    showPositions();
    retranslate();
}

std::optional<QString> TerminalEnrolmentSheet::emailError(const QString& email)
{
    static const QRegularExpression merchantEmail(QStringLiteral(R"(^[\w\-.]+@([\w-]+\.)+[\w-]{2,10}$)"));
    if (email.isEmpty())
        return AuthMessages::requiredField();
    if (!merchantEmail.match(email).hasMatch())
        return AuthMessages::invalidData();
    return std::nullopt;
}

void TerminalEnrolmentSheet::retranslate()
{
    m_email->setPlaceholderText(Texts::merchantEmail());
    m_positionList->setPlaceholderText(Texts::chooseMyLocation());
    m_validate->setText(Texts::validate());
}

// Brings the widgets in line with _positionsShown, m_positions and _selectedPosition. The e-mail
// field is only hidden, because enrol() still reads its text.
void TerminalEnrolmentSheet::showPositions()
{
    m_email->setVisible(!_positionsShown);
    if (_positionsShown)
        m_emailError->hide();
    m_positionList->setVisible(_positionsShown);
    m_positionList->clear();
    int chosen = -1;
    if (m_positions && m_positions->storageLocationBeneficiary) {
        const auto& list = *m_positions->storageLocationBeneficiary;
        for (size_t i = 0; i < list.size(); ++i) {
            m_positionList->addItem(list[i].name);
            if (_selectedPosition && list[i] == *_selectedPosition)
                chosen = int(i);
        }
    }
    // Set after the filling, which may move the current index itself; -1 leaves no entry selected.
    m_positionList->setCurrentIndex(chosen);
}

// Handles both stages. Being offline is reported first, and without a connectivity object the
// sheet counts as online. In the second stage a press with no position chosen does nothing.
void TerminalEnrolmentSheet::submit()
{
    if (m_connectivity && m_connectivity->networkUnavailable()) {
        snackBar(this, AuthMessages::serverUnreachable());
        return;
    }
    if (!m_bloc || m_request->isRunning())
        return;
    if (!_positionsShown) {
        const std::optional<QString> error = emailError(m_email->text());
        // A valid address also clears the message left by an earlier attempt.
        m_emailError->setText(error.value_or(QString()));
        m_emailError->setVisible(error.has_value());
        if (error)
            return;
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
        m_request->start(m_bloc.data(), PosByEmailEvent(m_email->text()),
                         [this](const MerchantStatePtr& last) { onEnded(last); });
    } else if (_selectedPosition) {
        enrol();
    }
}

// Dereferences _selectedPosition without a check, so callers test it first. Without a device
// function, empty serial and model values are sent.
void TerminalEnrolmentSheet::enrol()
{
    const EnrolmentDevice device = m_device ? m_device() : EnrolmentDevice{};
    m_request->start(m_bloc.data(), AddPhoneEvent(*_selectedPosition, device.serial, device.modelCode, m_email->text()),
                     [this](const MerchantStatePtr& last) { onEnded(last); });
}

// Any state other than the two errors, the empty one included, clears and hides the line. An error
// that carries no text, or an empty one, shows the generic message.
void TerminalEnrolmentSheet::updateErrorLine(const MerchantStatePtr& state)
{
    std::optional<QString> message;
    if (const auto* lookUp = stateAs<PosByEmailErrorState>(state))
        message = lookUp->data && !lookUp->data->isEmpty() ? *lookUp->data : AuthMessages::genericError();
    else if (const auto* enrolment = stateAs<AddPhoneErrorState>(state))
        message = enrolment->data && !enrolment->data->message.isEmpty() ? enrolment->data->message
                                                                         : AuthMessages::genericError();
    m_errorLine->setText(message.value_or(QString()));
    m_errorLine->setVisible(message.has_value());
}

void TerminalEnrolmentSheet::onEnded(const MerchantStatePtr& state)
{
    if (m_closed)
        return;
    // Done before the branches, so a success removes the previous error.
    updateErrorLine(state);
    if (const auto* found = stateAs<PosByEmailSuccessState>(state)) {
        m_positions = found->data;
        const auto& list = m_positions->storageLocationBeneficiary;
        // A new look-up starts a new choice: an earlier merchant's position must never be sent.
        _selectedPosition.reset();
        // With one position it is chosen here and enrolled below without a press; with three,
        // nothing is chosen and the sheet waits. If that enrolment fails, the list stays with its
        // choice, and the next press sends the enrolment again rather than the look-up.
        if (list && list->size() == 1)
            _selectedPosition = list->front();
        _positionsShown = true;
        showPositions();
        if (_selectedPosition)
            enrol();
    } else if (const auto* enrolled = stateAs<AddPhoneSuccessState>(state)) {
        // Both outcomes count as success and close the sheet; only the text differs.
        snackBar(this,
                 enrolled->data ? Texts::thePhoneExistsAlready()
                                : Texts::success(),
                 messageOptions(MessageKind::success));
        m_closed = true;
        if (Navigator* navigator = Navigator::of(this))
            navigator->popRoute(this);
    } else if ((stateAs<AddPhoneErrorState>(state) || stateAs<PosByEmailErrorState>(state)) && unauthorized().value()) {
        // Only an error with the unauthorized flag set leads to the login screen; after other
        // errors the sheet stays open for another try.
        m_closed = true;
        if (Navigator* navigator = Navigator::of(this))
            unawaited(navigator->pushAndRemoveAll(new LoginScreen(m_owners)));
    }
}
