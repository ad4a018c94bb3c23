#include "app/presentation/screens/selling/change_credit_dialog.h"

#include "app/config/app_localizations.h"
#include "app/data/requests/api_requests.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_notices.h"
#include "app/presentation/components/spacers.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/data/writes/change_credit_check.h"
#include "app/presentation/screens/selling/customer_picker.h"
#include "app/presentation/screens/selling/sell_products_screen_state.h"
#include "app/utils/globals.h"
#include "app/utils/text_helpers.h"
#include "app/utils/time_limit.h"
#include "app/utils/typed_amount.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString choose(const char* french, const char* english)
{
    return AppLocalizations::of().choose(QString::fromUtf8(french), QString::fromUtf8(english));
}

// A number written as a decimal one: 500 -> "500.0", 12.5 -> "12.5".
QString decimalText(double value)
{
    QString text = trimZero(value);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

// How long the credit may take once the sale is recorded; the sale's end waits for it.
constexpr std::chrono::milliseconds kCreditTimeLimit{20000};

} // namespace

ChangeCreditDialog::ChangeCreditDialog(SellProductsScreenState& state, double change,
                                       std::function<void(const CustomerModel&)> onCustomerChosen, QWidget* parent)
    : AlertDialogBox(choose("Rendu Monnaie", "Change"), namedWidget(QStringLiteral("changeCreditBody")), parent)
    , m_state(state)
    , m_amount(new QLineEdit(decimalText(change)))
{
    setObjectName(QStringLiteral("changeCreditDialog"));
    // The screen's state goes with the screen: the dialog leaves with it.
    connect(&state, &QObject::destroyed, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->popRoute(this);
    });
    setMinimumWidth(380);
    auto* body = findChild<QWidget*>(QStringLiteral("changeCreditBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (!state._selectedCustomer) {
        m_picker = new CustomerPicker;
        m_picker->setObjectName(QStringLiteral("changeCreditCustomer"));
        connect(m_picker, &CustomerPicker::customerChosen, this, [this, onCustomerChosen](const CustomerModel& customer) {
            m_picker->setCustomer(customer);
            if (onCustomerChosen)
                onCustomerChosen(customer);
        });
        column->addWidget(m_picker);
    }
    column->addWidget(styledLabel(QStringLiteral("changeCreditAmountLabel"), 13, QFont::DemiBold, std::nullopt,
                                  choose("Montant de la monnaie", "Change amount")));
    m_amount->setObjectName(QStringLiteral("changeCreditAmount"));
    m_amount->setReadOnly(true);
    m_amount->setMinimumHeight(40);
    column->addWidget(m_amount);

    QPushButton* cancel = addAction(QStringLiteral("Annuler"), QStringLiteral("changeCreditCancel"));
    QPushButton* validateButton = addAction(QStringLiteral("Valider"), QStringLiteral("changeCreditValidate"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->popRoute(this);
    });
    connect(validateButton, &QPushButton::clicked, this, &ChangeCreditDialog::validate);
}

void ChangeCreditDialog::validate()
{
    const double amount = TypedAmount::value(m_amount->text()).value_or(0.0);
    if (!m_state._selectedCustomer || !m_state._customerLoyaltyCard || amount <= 0)
        return;
    m_state._pendingChangeCredit = SellProductsScreenState::PendingChangeCredit{*m_state._customerLoyaltyCard, amount};
    if (Navigator* navigator = Navigator::of(this))
        navigator->popRoute(this, true);
}

QCoro::Task<bool> ChangeCreditDialog::ask(QWidget* context, SellProductsScreenState& state, double change,
                                          std::function<void(const CustomerModel&)> onCustomerChosen)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return false;
    auto* dialog = new ChangeCreditDialog(state, change, std::move(onCustomerChosen));
    const QVariant answer = co_await navigator->showModal(dialog, RouteKind::dialog);
    co_return answer.toBool();
}

QCoro::Task<> SellProductsScreenState::_creditPendingChange()
{
    if (!_pendingChangeCredit)
        co_return;
    const PendingChangeCredit credit = *_pendingChangeCredit;
    _pendingChangeCredit.reset();
    QPointer<SellProductsScreenState> self(this);
    // The card's balance before the credit: what tells, if its reply is lost, whether it landed.
    const std::optional<double> balanceBefore = co_await ChangeCreditCheck::cardBalance(credit.cardReference, m_clock);
    if (!self)
        co_return;
    // One credit to a card at a time while one is unsettled: its balance is what tells.
    UnsettledWrites* record = nullptr;
    std::optional<qint64> entry;
    try {
        record = &UnsettledWrites::instance();
        entry = record->enter(UnsettledKind::changeCredit, ChangeCreditCheck::target(credit.cardReference),
                              ChangeCreditCheck::identity(credit.cardReference, credit.amount, balanceBefore));
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("The change credit is not entered in the record of unsettled writes: %1")
                                    .arg(QString::fromUtf8(error.what()));
    }
    if (!entry) {
        // Not sent: the change goes back in cash.
        const std::optional<UnsettledWrite> earlier = record ? record->on(ChangeCreditCheck::target(credit.cardReference)) : std::nullopt;
        tell((earlier ? unsettledWriteNotice(*earlier) + QLatin1Char('\n') : QString())
                 + choose("La monnaie n'a pas été créditée sur la carte : rendez-la en espèces.",
                          "The change was not credited to the card: hand it back in cash."),
             MessageKind::failure);
        co_return;
    }
    QCoro::Task<std::optional<rec::Json>> request = ApiRequests::getChange(credit.cardReference, credit.amount);
    const std::optional<std::optional<rec::Json>> raced = co_await withTimeLimit(std::move(request), kCreditTimeLimit, m_clock);
    std::optional<rec::Json> reply;
    if (raced)
        reply = *raced;
    QString message;
    bool success = false;
    if (reply && reply->is_object()) {
        if (const auto found = reply->find("message"); found != reply->end() && found->is_string())
            message = rec::fromStd(found->get<std::string>()).trimmed();
        if (const auto found = reply->find("isSuccess"); found != reply->end() && found->is_boolean())
            success = found->get<bool>();
    }
    if (reply)
        record->settle(*entry, success ? WriteOutcome::done : WriteOutcome::notDone);
    else
        record->markUnknown(*entry);
    if (!self)
        co_return;
    if (!reply) {
        // No answer is not a refusal: the card may have been credited, now or later. Its balance
        // tells; until it does, the credit stays unsettled in the record.
        tell(choose("Pas de réponse du serveur : vérification du crédit de la carte…",
                    "No answer from the server: checking the card's credit…"),
             MessageKind::standard);
        const QString card = credit.cardReference;
        const double amount = credit.amount;
        Clock& clock = m_clock;
        auto check = [card, amount, balanceBefore, &clock] {
            return ChangeCreditCheck::lookUp(card, amount, balanceBefore, clock);
        };
        auto alive = [self] { return !self.isNull(); };
        const WriteLookUp<double> landed = co_await lookUpWrite<double>(check, WriteLookUpPauses::standard(), m_clock, alive);
        const WriteOutcome outcome =
            record->judge(*entry, landed.outcome, landed.record ? rec::Json(*landed.record) : rec::Json());
        if (!self)
            co_return;
        if (outcome == WriteOutcome::unknown) {
            tell(choose("Le crédit de la monnaie n'a pas pu être vérifié : il a peut-être été fait. Vérifiez le solde "
                        "de la carte avant de rendre la monnaie en espèces.",
                        "The change credit could not be checked: it may have been made. Check the card's balance "
                        "before handing the change back in cash."),
                 MessageKind::failure);
            co_return;
        }
        success = outcome == WriteOutcome::done;
    }
    if (success) {
        const qint64 pointValue = currentAuth ? currentAuth->loyaltyPointValue.value_or(0) : 0;
        const int points = pointValue != 0 ? int(credit.amount / double(pointValue)) : 0;
        setState([this, points] {
            _changeCreditedToCard = true;
            _loyaltyPointsAdded = points;
        });
        tell(message.isEmpty() ? AppLocalizations::of().choose(QStringLiteral("Effectue avec succes"), QStringLiteral("Done successfully")) : message, MessageKind::success);
        co_return;
    }
    if (message.isEmpty())
        message = choose("Une erreur est survenue. Veuillez réessayer s'il vous plaît.", "Something went wrong. Please try again.");
    tell(message + QLatin1Char('\n')
             + choose("La monnaie n'a pas été créditée sur la carte : rendez-la en espèces.",
                      "The change was not credited to the card: hand it back in cash."),
         MessageKind::failure);
}


