/*
 * Offers to put the change of a sale on the customer's loyalty card instead of paying it out.
 * ask() shows the dialog and waits, while validate() only leaves a pending credit on the sale in
 * progress and closes. Later _creditPendingChange() takes that credit, sends it through the write
 * pipeline and tells the seller whether the change is on the card, is uncertain, or goes back in
 * cash. The two halves meet only in the sale in progress.
 */
#include "app/presentation/screens/selling/change_credit_dialog.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_notices.h"
#include "app/data/writes/write_pipeline.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/components/spacers.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/data/writes/change_credit_check.h"
#include "app/presentation/screens/selling/customer_picker.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/utils/globals.h"
#include "app/utils/text_helpers.h"
#include "app/utils/typed_amount.h"
#include "app/utils/num_format.h"
#include "app/data/signed_in_session.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

} // namespace

ChangeCreditDialog::ChangeCreditDialog(SellProductsScreenState& state, double change,
                                       std::function<void(const CustomerModel&)> onCustomerChosen, QWidget* parent)
    : AlertDialogBox(Texts::change2(), namedWidget(QStringLiteral("changeCreditBody")), parent)
    , m_state(state)
    , m_change(change)
    , m_amount(new QLineEdit(NumFormat::money(change)))
{
    setObjectName(QStringLiteral("changeCreditDialog"));
    // The screen's state goes with the screen: the dialog leaves with it.
    connect(&state, &QObject::destroyed, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->popRoute(this);
    });
    setMinimumWidth(380);
    // The body was created inside the base constructor call, so it is found again by its object
    // name; the two names must stay equal.
    auto* body = findChild<QWidget*>(QStringLiteral("changeCreditBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Tested once, at opening. When the sale already has a customer, m_picker stays null, and so
    // does what customerPicker() returns.
    if (!state.saleInProgress().customer()) {
        m_picker = new CustomerPicker;
        m_picker->setObjectName(QStringLiteral("changeCreditCustomer"));
        connect(m_picker, &CustomerPicker::customerChosen, this, [this, onCustomerChosen](const CustomerModel& customer) {
            // The picker only shows the choice. validate() looks at the customer on the sale in
            // progress, so the choice has to reach the sale through onCustomerChosen.
            m_picker->setCustomer(customer);
            if (onCustomerChosen)
                onCustomerChosen(customer);
        });
        column->addWidget(m_picker);
    }
    column->addWidget(styledLabel(QStringLiteral("changeCreditAmountLabel"), 13, QFont::DemiBold, std::nullopt,
                                  Texts::changeAmount()));
    m_amount->setObjectName(QStringLiteral("changeCreditAmount"));
    m_amount->setReadOnly(true);
    m_amount->setMinimumHeight(40);
    column->addWidget(m_amount);

    QPushButton* cancel = addAction(QStringLiteral("Annuler"), QStringLiteral("changeCreditCancel"));
    QPushButton* validateButton = addAction(QStringLiteral("Valider"), QStringLiteral("changeCreditValidate"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Closed without a value, which ask() reads as false.
        if (Navigator* navigator = Navigator::of(this))
            navigator->popRoute(this);
    });
    connect(validateButton, &QPushButton::clicked, this, &ChangeCreditDialog::validate);
}

void ChangeCreditDialog::validate()
{
    // Written as !(m_change > 0) so that a NaN is turned away too, which m_change <= 0 would let
    // through. The dialog then stays open, with nothing recorded.
    if (!m_state.saleInProgress().customer() || !m_state.saleInProgress().customerLoyaltyCard() || !(m_change > 0))
        return;
    m_state.saleInProgress().setPendingChangeCredit(SellProductsScreenState::PendingChangeCredit{*m_state.saleInProgress().customerLoyaltyCard(), m_change});
    // The credit is recorded before the route closes, so it is in place when ask() resumes with
    // true.
    if (Navigator* navigator = Navigator::of(this))
        navigator->popRoute(this, true);
}

QCoro::Task<bool> ChangeCreditDialog::ask(QWidget* context, SellProductsScreenState& state, double change,
                                          std::function<void(const CustomerModel&)> onCustomerChosen)
{
    Navigator* navigator = Navigator::of(context);
    // Without a navigator no dialog is shown, and the caller gets the same false as for a
    // cancelled one.
    if (!navigator)
        co_return false;
    auto* dialog = new ChangeCreditDialog(state, change, std::move(onCustomerChosen));
    const QVariant answer = co_await navigator->showModal(dialog, RouteKind::dialog);
    co_return answer.toBool();
}

QCoro::Task<> SellProductsScreenState::_creditPendingChange()
{
    const std::optional<PendingChangeCredit> pending = m_saleInProgress.takePendingChangeCredit();
    if (!pending)
        co_return;
    const PendingChangeCredit credit = *pending;
    QPointer<SellProductsScreenState> self(this);
    // Through the pipeline: the card's balance read just before the credit tells, should its reply
    // be lost, whether it landed; until it does, no other credit goes to that card.
    const QString kind = QString::fromLatin1(ChangeCreditWrite::kind);
    WriteOrder order = ChangeCreditWrite::order(credit.cardReference, credit.amount);
    const WriteResult result = co_await saleWrite().send(std::move(order));
    // The screen can be destroyed during the wait. The guarded pointer is then null, and no member
    // may be touched any more.
    if (!self)
        co_return;
    if (result.isDone()) {
        // Whole points only: 1250 credited at 100 per point gives 12, the fraction being dropped.
        // Without a session record, or with a point value of 0, the count is 0 and the division is
        // skipped.
        const qint64 pointValue = signedInRecord() ? signedInRecord()->loyaltyPointValue.value_or(0) : 0;
        const int points = pointValue != 0 ? int(credit.amount / double(pointValue)) : 0;
        setState([this, points] {
            m_saleInProgress.changeCredited(points);
        });
        QString message;
        if (result.record.is_object())
            message = rec::anyTextOr(rec::at(result.record, "message")).trimmed();
        // The reply's own message comes first; a missing or blank one gives way to the general
        // text.
        tell(message.isEmpty() ? Texts::doneSuccessfully() : message, MessageKind::success);
        co_return;
    }
    // These outcomes must be caught before the cash message below: paying out a change that did
    // land on the card would give it to the customer twice.
    if (result.outcome == WriteResult::Outcome::unknown || result.outcome == WriteResult::Outcome::held) {
        // It may have landed, now or later: the cash goes back only once the card says it did not.
        tell(writeResultText(result, kind, QString()) + QLatin1Char('\n')
                 + Texts::checkTheCardSBalanceBefore2(),
             MessageKind::failure);
        co_return;
    }
    // Refused (the backend's words), nothing sent, or not done: the change goes back in cash.
    tell(writeResultText(result, kind, QString()) + QLatin1Char('\n')
             + Texts::theChangeWasNotCreditedTo(),
         MessageKind::failure);
}
