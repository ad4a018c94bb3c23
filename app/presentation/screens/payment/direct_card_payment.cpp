/*
 * Takes the card holder's details, opens a hosted checkout for the amount, then either sends the
 * ticket sale or closes with the payment record. Sell runs validate() and then _request(), which
 * waits for the checkout's reply, keeps the record and the page address, shows the result and
 * passes control to _sendRequest(). A ticket sale comes back through onSaleEnded(), which decides
 * whether the page stays, closes or gives way to the checkout. Two flags steer this: m_loading
 * blocks a second attempt, and m_saleRunning reopens the way back while a sale is pending. The
 * page can be destroyed during a wait, so code that resumes checks a QPointer before touching
 * members.
 */
#include "app/presentation/screens/payment/direct_card_payment.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/escape_action.h"
#include "app/presentation/components/full_screen_loader.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/transparent_scroll_area.h"
#include "app/presentation/navigation/route_result.h"
#include "app/presentation/screens/auth/auth_messages.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/auth/register_form_rules.h"
#include "app/presentation/screens/payment/cinetpay_web_view.h"
#include "app/presentation/state/country_list.h"
#include "app/presentation/state/last_direct_payment.h"
#include "app/utils/globals.h"
#include "app/utils/time_uuid.h"
#include "app/utils/unawaited.h"
#include "app/utils/locale_format.h"
#include "app/utils/num_format.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Text made up of spaces alone counts as missing, since it is trimmed first; no value means the
// field passes.
std::optional<QString> required(const QString& text)
{
    return text.trimmed().isEmpty() ? std::optional<QString>(AuthMessages::requiredField()) : std::nullopt;
}

// Phone numbers are this long where the country list gives no length.
constexpr qint64 kDefaultPhoneLength = 8;

} // namespace

// The phone rule captures this and asks phoneLength() on every check, so it follows the country
// picked at that moment instead of the one at construction.
DirectCardPayment::DirectCardPayment(double amount, CardPaymentContext context, TicketSaleSender sendSale, QWidget* parent)
    : QWidget(parent)
    , m_amount(amount)
    , m_context(context)
    , m_sendSale(std::move(sendSale))
    , m_title(styledLabel(QStringLiteral("cardPaymentTitle"), 18, QFont::Bold))
    , m_name(new RegisterFormField(QStringLiteral("cardHolderName"), required))
    , m_firstName(new RegisterFormField(QStringLiteral("cardHolderFirstName"), required))
    , m_address(new RegisterFormField(QStringLiteral("cardHolderAddress"), required))
    , m_city(new RegisterFormField(QStringLiteral("cardHolderCity"), required))
    , m_email(new RegisterFormField(QStringLiteral("cardHolderEmail"), RegisterFormRules::email))
    , m_country(new QComboBox)
    , m_phone(new RegisterFormField(QStringLiteral("cardHolderPhone"),
                                    [this](const QString& text) -> std::optional<QString> {
                                        if (text.size() != phoneLength())
                                            return AuthMessages::invalidData();
                                        return std::nullopt;
                                    }))
    , m_zipCode(new RegisterFormField(QStringLiteral("cardHolderZipCode"), [](const QString&) { return std::optional<QString>(); }))
    , m_amountLabel(styledLabel(QStringLiteral("cardPaymentAmountLabel"), 15, QFont::DemiBold))
    , m_amountValue(styledLabel(QStringLiteral("cardPaymentAmount"), 15, QFont::Bold))
{
    setObjectName(QStringLiteral("directCardPayment"));

    m_email->line()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // In a field of its own, so that it lines up with the phone field beside it.
    auto* countryField = new RegisterFormField(QStringLiteral("cardHolderCountry"),
                                               [](const QString&) { return std::optional<QString>(); }, m_country);
    countryField->setLabel(QStringLiteral(" "));
    m_country->setCursor(Qt::PointingHandCursor);
    // Rows are added in the order of the country list, so a combo row is also an index into that
    // list. phoneLength() relies on this; sorting or filtering the combo would give the wrong
    // length.
    const CountryList& countries = CountryList::instance();
    for (const CountryModel& country : countries.countries())
        m_country->addItem(country.dial_code + QStringLiteral("  ") + country.name);
    // The current country is the one shown and the one whose length the phone must have.
    if (countries.selectedIndex() >= 0 && countries.selectedIndex() < int(countries.countries().size()))
        m_country->setCurrentIndex(countries.selectedIndex());
    QLineEdit* phone = m_phone->line();
    phone->setInputMethodHints(Qt::ImhDigitsOnly);
    phone->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), phone));
    // Set by hand here because the country handler is connected below, after the combo has been
    // filled, and so has not run for the initial country.
    phone->setMaxLength(int(phoneLength()));
    // A new country can mean a new length. QLineEdit cuts text beyond a smaller maximum: ten
    // digits typed before a change to a length of eight lose the last two.
    connect(m_country, &QComboBox::currentIndexChanged, this, [this] {
        m_phone->line()->setMaxLength(int(phoneLength()));
        m_phone->revalidate();
    });
    // The number goes to the shared last payment at every change, complete or not. Once it has the
    // full length, the field gives up the focus.
    connect(phone, &QLineEdit::textChanged, this, [this](const QString& digits) {
        LastDirectPayment::instance().typed(digits);
        if (digits.size() == phoneLength())
            m_phone->line()->clearFocus();
    });
    m_zipCode->line()->setText(QStringLiteral("228"));
    // The loading test comes first, so a press during a running attempt neither checks the form
    // nor starts another checkout. _request() sets the flag before its first wait, which leaves no
    // gap between two presses.
    m_sell = new BusyButton(QStringLiteral("cardPaymentSellButton"), [this] {
        if (!m_loading && validate())
            unawaited(_request());
    }, 50);

    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("cardPaymentForm"));
    form->setMaximumWidth(720);
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(20, 16, 20, 24);
    fields->setSpacing(4);
    for (RegisterFormField* field : {m_name, m_firstName, m_address, m_city, m_email})
        fields->addWidget(field);
    auto* phoneRow = new QHBoxLayout;
    phoneRow->setSpacing(10);
    phoneRow->addWidget(countryField);
    phoneRow->addWidget(m_phone, 1);
    fields->addLayout(phoneRow);
    fields->addWidget(m_zipCode);
    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(m_amountLabel);
    amountRow->addStretch(1);
    amountRow->addWidget(m_amountValue);
    fields->addSpacing(8);
    fields->addLayout(amountRow);
    fields->addSpacing(16);
    fields->addWidget(m_sell);
    fields->addStretch(1);

    QScrollArea* scroll = centredScrollArea(QStringLiteral("cardPaymentScroll"), form);

    CustomAppBarOptions bar;
    bar.title = m_title;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(customAppBar(this, bar));
    column->addWidget(scroll, 1);

    // Child of the page but in no layout, so it can lie over the form instead of taking a place in
    // the column.
    m_loader = new FullScreenLoader(this);
    m_loader->hide();
    // Escape is a back request: it waits for the checkout, never for the ticket sale.
    new EscapeAction(this, [this] { onBackRequested(); });
    // Comes after the widgets are built, because it writes to all the labels and to m_sell, which
    // has no value before its creation above.
    retranslate();
}

DirectCardPayment::~DirectCardPayment() = default;

// Without a navigator no page is created and the answer is none. The sender is taken by value and
// moved into the page, which may use it long after the caller's own copy has gone.
QCoro::Task<std::optional<DirectPaymentModel>> DirectCardPayment::open(QWidget* context, double amount, CardPaymentContext pageContext,
                                                                       TicketSaleSender sendSale)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    const QVariant result = co_await navigator->push(new DirectCardPayment(amount, pageContext, std::move(sendSale)));
    co_return routeValue<DirectPaymentModel>(result);
}

// Runs at construction and again at each language change. It sets labels and the formatted amount
// and leaves typed values alone. The star marks required fields; the email and the zip code go
// without it, and validate() does not check the zip code at all.
void DirectCardPayment::retranslate()
{
    m_title->setText(Texts::bankCardPayment());
    const QString star = QStringLiteral(" *");
    m_name->setLabel(Texts::name() + star);
    m_firstName->setLabel(Texts::firstname() + star);
    m_address->setLabel(Texts::address() + star);
    m_city->setLabel(Texts::city() + star);
    m_email->setLabel(Texts::email());
    m_phone->setLabel(Texts::phoneNumber() + star);
    m_zipCode->setLabel(Texts::zipCode());
    m_amountLabel->setText(Texts::amount());
    m_amountValue->setText(NumFormat::money(m_amount));
    m_sell->setText(Texts::sell());
}

void DirectCardPayment::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

int DirectCardPayment::chosenCountry() const
{
    return m_country->count() == 0 ? -1 : m_country->currentIndex();
}

qint64 DirectCardPayment::phoneLength() const
{
    const int index = chosenCountry();
    // The combo was filled once, while the list is read afresh here, so the index is checked
    // against its present size. No country, an index past the end, or a length of zero or less all
    // fall back to the default of 8.
    const std::vector<CountryModel>& countries = CountryList::instance().countries();
    if (index < 0 || index >= int(countries.size()) || countries[size_t(index)].dial_max_length <= 0)
        return kDefaultPhoneLength;
    return countries[size_t(index)].dial_max_length;
}

bool DirectCardPayment::validate()
{
    bool valid = true;
    // The field's own check stands on the left of the && so that it runs even after an earlier
    // failure. Swapped round, the first bad field would stop the others from being checked.
    for (RegisterFormField* field : {m_name, m_firstName, m_address, m_city, m_email, m_phone})
        valid = field->validate() && valid;
    return valid;
}

// Keeps the flag, the button and the loader in step. The loader is raised each time so that it
// lies above its sibling widgets.
void DirectCardPayment::setLoading(bool loading)
{
    m_loading = loading;
    m_sell->setBusy(loading);
    m_loader->setVisible(loading);
    if (loading)
        m_loader->raise();
}

void DirectCardPayment::onBackRequested()
{
    // The checkout holds the page until it answers; a ticket sale waiting for its answer does not.
    if (m_loading && !m_saleRunning)
        return;
    // Closes without a value, so open() yields no record. If a sale is still running, its late
    // answer finds the page gone and is dropped by the guard in _sendRequest().
    if (Navigator* navigator = Navigator::of(this))
        navigator->popRoute(this);
}

QCoro::Task<> DirectCardPayment::_request()
{
    QPointer<DirectCardPayment> self(this);
    setLoading(true);
    // Made anew for each attempt, before the checkout is asked for. The same reference goes to the
    // shared last payment and into the record below, so both name the same attempt.
    const QString reference = newTimeUuid();
    LastDirectPayment::instance().paidWith(reference);
    RechargeModel recharge;
    // Whole units, halves away from zero, written without an exponent: 1250.5 becomes "1251" and a
    // million "1000000".
    recharge.amount = QString::number(std::round(m_amount), 'f', 0);
    recharge.customerName = m_name->value().trimmed();
    recharge.customerSurname = m_firstName->value().trimmed();
    recharge.customerCity = m_city->value().trimmed();
    recharge.customerEmail = m_email->value().trimmed();
    recharge.customerAddress = m_address->value().trimmed();
    recharge.customerZipCode = m_zipCode->value();
    // Read before the wait, so the record carries the number this attempt was made with.
    const QString phone = m_phone->value();
    const PaymentService::Checkout checkout = co_await PaymentService::addPaymentCard(std::move(recharge));
    // The page may have gone meanwhile (a return to the sign-in clears the navigator): nothing
    // of this attempt is kept then.
    if (!self)
        co_return;
    const PaymentResponseModel& reply = checkout.reply;
    // A reply that does not state success counts as a failure.
    const bool success = reply.success.value_or(false);
    if (success) {
        // The address and the record are set together, because onSaleEnded() opens this address
        // for the sale paid with that record. A failed attempt changes neither.
        m_checkoutUrl = checkout.paymentUrl;
        DirectPaymentModel payment;
        payment.reference = reference;
        payment.serviceProviderId = 1;
        payment.operatorName = QStringLiteral("CARTE BANCAIRE");
        payment.transactionPhoneNumber = phone;
        payment.paidMode = PaidMode::cardOrMobileMoney;
        payment.statusCode = reply.statusCode ? rec::json(*reply.statusCode) : rec::Json();
        m_cardPayment = payment;
    }
    // The loader goes before the dialog opens, so the page is no longer marked busy while the
    // seller reads the result.
    setLoading(false);
    co_await showResult(success);
    // The page may have gone while the dialog was open. After a failure the attempt ends here,
    // with the form still filled in for another press of Sell.
    if (!self || !success)
        co_return;
    _sendRequest();
}

QCoro::Task<> DirectCardPayment::showResult(bool success)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QString title = success ? Texts::accountTopUpInProgress() : Texts::error2();
    const QString text = success ? Texts::weWillRedirectYouToCinetpay()
                                 : Texts::errorWhileProcessing();
    auto* box = new AlertDialogBox(title, text);
    box->setObjectName(success ? QStringLiteral("cardCheckoutOpenedDialog") : QStringLiteral("cardPaymentFailedDialog"));
    QPushButton* ok = box->addAction(QStringLiteral("OK"), QStringLiteral("cardPaymentResultOk"));
    // Captures the navigator and the box but not the page, and is bound to the box, so it does not
    // depend on the page still being there.
    QObject::connect(ok, &QPushButton::clicked, box, [navigator, box] { navigator->popRoute(box); });
    ModalOptions options;
    // A click outside the box does not close it, so the redirection notice has to be acknowledged
    // before _request() goes on.
    options.barrierDismissible = false;
    co_await navigator->showModal(box, RouteKind::dialog, options);
}

void DirectCardPayment::_sendRequest()
{
    if (!m_cardPayment)
        return;
    if (m_context == CardPaymentContext::ticket) {
        // Without a sender there is nothing to send with, and a sale already under way must not be
        // sent twice.
        if (!m_sendSale || m_saleRunning)
            return;
        // Both flags are set before the sender is called, since it may report back at once when
        // nothing is sent. Set afterwards, they would undo the reset in onSaleEnded() and leave
        // the page busy for good.
        m_saleRunning = true;
        setLoading(true);
        QPointer<DirectCardPayment> self(this);
        m_sendSale(*m_cardPayment, [self](const MerchantStatePtr& last) {
            if (self)
                self->onSaleEnded(last);
        });
        return;
    }
    // Outside the ticket context the record becomes the route's result, which open() hands to its
    // caller.
    if (Navigator* navigator = Navigator::of(this))
        navigator->popRoute(this, QVariant::fromValue(*m_cardPayment));
}

// A recorded sale replaces the page with the checkout. With no state (nothing was sent) or a
// refusal marked notDone, the page stays and Sell can be pressed again. Any other last state
// closes the page.
void DirectCardPayment::onSaleEnded(const MerchantStatePtr& last)
{
    m_saleRunning = false;
    setLoading(false);
    Navigator* navigator = Navigator::of(this);
    const auto* refused = stateAs<SellTicketErrorState>(last);
    if (stateAs<SellTicketSuccessState>(last)) {
        if (navigator)
            unawaited(navigator->pushReplacement(new CinetpayWebView(m_checkoutUrl)));
    } else if (last && !(refused && refused->data.outcome == WriteOutcome::notDone)) {
        // Sent without an answer that tells: the backend may hold the sale. It is not offered
        // again from here; the selling screen below looks it up and says what became of it.
        if (navigator)
            navigator->popRoute(this);
    }
}
