/*
 * Builds the payout form, checks the amount and hands a valid request to the send callback.
 * Typing, Enter and the validate button lead to the same validateAmount, which reads the balance
 * held at that moment. Sending does not close the dialog: the OwnRequest passed in sets the busy
 * state through runningChanged and closes the dialog through ended, whatever the outcome.
 */
#include "app/presentation/screens/account/reversal_request_dialog.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/auth_messages.h"
#include "app/presentation/state/account_balance_holder.h"
#include "app/presentation/state/own_request.h"
#include "app/utils/globals.h"
#include "app/utils/num_format.h"
#include "app/utils/typed_amount.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A reversal is asked in whole francs.
constexpr TypedAmount::Rules kWholeFrancs{.negativeAllowed = false, .zeroAllowed = true, .decimalsAllowed = false, .money = true};

QWidget* bodyWidget()
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("reversalRequestBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    return body;
}

} // namespace

ReversalRequestDialog::ReversalRequestDialog(OwnRequest& payout, QStringList numbers, std::optional<QString> selected,
                                             std::function<void(const QString&)> onSelect, Send send, QWidget* parent)
    : AlertDialogBox(std::nullopt, bodyWidget(), parent)
    , m_payout(&payout)
    , m_numbers(std::move(numbers))
    , m_selected(std::move(selected))
    , m_onSelect(std::move(onSelect))
    , m_send(std::move(send))
{
    setObjectName(QStringLiteral("reversalRequestDialog"));
    // The base constructor already took the body widget, so it is found again by its object name;
    // the cast relies on bodyWidget giving it a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(findChild<QWidget*>(QStringLiteral("reversalRequestBody"))->layout());

    column->addWidget(styledLabel(QStringLiteral("reversalAmountLabel"), 13, QFont::Normal, std::nullopt,
                                  Texts::amount()));
    m_amount = new QLineEdit;
    m_amount->setObjectName(QStringLiteral("reversalAmountField"));
    m_amount->setMinimumHeight(40);
    m_amount->setInputMethodHints(Qt::ImhDigitsOnly);
    // What the field cannot take is said at once, never cut short.
    connect(m_amount, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Runs only while no error shows: a message already there stays through further typing
        // until submit checks the text again.
        if (m_error->isHidden() && TypedAmount::cannotTake(text, kWholeFrancs)) {
            m_error->setText(validateAmount(text, AccountBalanceHolder::instance().balance()).value_or(QString()));
            m_error->show();
        }
    });
    connect(m_amount, &QLineEdit::returnPressed, this, &ReversalRequestDialog::submit);
    column->addWidget(m_amount);
    m_error = styledLabel(QStringLiteral("reversalAmountError"), 12, QFont::Normal, QColor(0xD3, 0x2F, 0x2F));
    m_error->setWordWrap(true);
    // Room for three lines of text at most, so a long message cannot stretch the dialog.
    m_error->setMaximumHeight(m_error->fontMetrics().lineSpacing() * 3 + 2);
    m_error->hide();
    column->addWidget(m_error);

    // A single number needs no heading, yet it still gets its radio button below.
    if (m_numbers.size() > 1)
        column->addWidget(styledLabel(QStringLiteral("reversalNumberHeading"), 13, QFont::DemiBold, std::nullopt,
                                      Texts::chooseAReversalPhoneNo()));
    m_choices = new QButtonGroup(this);
    for (int i = 0; i < m_numbers.size(); ++i) {
        auto* choice = new QRadioButton(m_numbers.at(i));
        choice->setObjectName(QStringLiteral("reversalNumber_%1").arg(i));
        // Ids are indexes into m_numbers, which idClicked uses to find the number. With nothing
        // selected, no button starts checked and the request goes out without a number.
        choice->setChecked(m_selected == m_numbers.at(i));
        m_choices->addButton(choice, i);
        column->addWidget(choice);
    }
    // idClicked comes from the user's clicks, not from setChecked, so the preselection above does
    // not call m_onSelect.
    connect(m_choices, &QButtonGroup::idClicked, this, [this](int id) {
        m_selected = m_numbers.at(id);
        if (m_onSelect)
            m_onSelect(*m_selected);
    });

    m_validate = new BusyButton(QStringLiteral("reversalValidateButton"), [this] { submit(); }, 42);
    m_validate->setText(Texts::validate());
    column->addSpacing(6);
    column->addWidget(m_validate);

    QPushButton* close = addAction(Texts::close(),
                                   QStringLiteral("reversalCloseButton"));
    connect(close, &QPushButton::clicked, this, &ReversalRequestDialog::closeDialog);

    connect(&payout, &OwnRequest::runningChanged, this, [this](bool running) { m_validate->setBusy(running); });
    connect(&payout, &OwnRequest::ended, this, &ReversalRequestDialog::closeDialog);
    // The request may already be running when the dialog opens, and runningChanged would not tell
    // of it.
    m_validate->setBusy(payout.isRunning());
}

void ReversalRequestDialog::closeDialog()
{
    if (m_closed)
        return;
    // The close button, the back request and the end of the payout all lead here, and a payout can
    // end after the merchant has closed the dialog: the flag lets only the first pop the route.
    m_closed = true;
    if (Navigator* navigator = Navigator::of(this))
        navigator->popRoute(this);
}

// Checks in order: an empty text, then one that does not read as whole francs, then the balance.
// The first failure gives the message.
std::optional<QString> ReversalRequestDialog::validateAmount(const QString& text, const std::optional<rec::Number>& balance)
{
    const TypedAmount::Reading reading = TypedAmount::read(text, kWholeFrancs);
    if (reading.fault == TypedAmount::Fault::empty)
        return AuthMessages::requiredField();
    if (!reading.ok())
        return reading.message();
    const qint64 amount = qint64(reading.value);
    // The ceiling is the balance rounded to a whole franc, and an amount equal to it passes: with
    // 1500.4 the limit is 1500, with 1500.6 it is 1501. Without a balance the limit is 0, so any
    // positive amount is refused.
    const double ceiling = std::round(balance ? balance->toDouble() : 0.0);
    if (double(amount) > ceiling) {
        const QString rounded = NumFormat::fmtPrice(ceiling);
        return Texts::reversalAmountMustBeLowerOr()
             + rounded + QStringLiteral("\u00A0FCFA).");
    }
    return std::nullopt;
}

void ReversalRequestDialog::submit()
{
    // Enter in the amount field comes here without passing through the button, so the running
    // request is checked here too; m_payout is null once the request object is gone.
    if (m_validate->isBusy() || !m_payout || m_payout->isRunning())
        return;
    const std::optional<QString> error = validateAmount(m_amount->text(), AccountBalanceHolder::instance().balance());
    // Done on success as well, which clears and hides an earlier error.
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    if (error)
        return;
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    if (m_send)
        m_send(qint64(TypedAmount::value(m_amount->text(), kWholeFrancs).value_or(0)), m_selected);
}
