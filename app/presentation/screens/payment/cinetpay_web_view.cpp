/*
 * Shows the customer the address of a card checkout and opens it in the system browser on request.
 * The constructor builds the widgets without their wording, and retranslate() fills it in, then
 * and at each language change. The page learns nothing of the payment's outcome: it only launches
 * the address and reports a launch that failed.
 */
#include "app/presentation/screens/payment/cinetpay_web_view.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/escape_action.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/utils/launchers.h"
#include "app/utils/log_channels.h"
#include "app/utils/unawaited.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

namespace {

} // namespace

CinetpayWebView::CinetpayWebView(QString paymentUrl, QWidget* parent)
    : QWidget(parent)
    , m_paymentUrl(std::move(paymentUrl))
    , m_title(styledLabel(QStringLiteral("cardCheckoutTitle"), 18, QFont::Bold))
    , m_notice(styledLabel(QStringLiteral("cardCheckoutNotice"), 15, QFont::Normal))
    , m_address(styledLabel(QStringLiteral("cardCheckoutAddress"), 13, QFont::Normal))
    , m_open(new BusyButton(QStringLiteral("openCardCheckoutButton"), [this] { openCheckout(); }, 50))
{
    setObjectName(QStringLiteral("cinetpayWebView"));
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignCenter);
    m_address->setWordWrap(true);
    m_address->setAlignment(Qt::AlignCenter);
    // The address can be selected and copied, which leaves a way to the checkout when the browser
    // does not open.
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_address->setText(m_paymentUrl);

    auto* body = new QWidget;
    body->setMaximumWidth(640);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 32, 24, 24);
    column->setSpacing(16);
    column->addWidget(m_notice);
    column->addWidget(m_address);
    column->addSpacing(8);
    column->addWidget(m_open);
    column->addStretch(1);
    auto* centring = new QHBoxLayout;
    centring->addWidget(body);

    CustomAppBarOptions bar;
    bar.title = m_title;
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(customAppBar(this, bar));
    page->addLayout(centring, 1);
    // Escape leaves the page as its back arrow does; the checkout stays open in the browser.
    new EscapeAction(this, [this] {
        if (Navigator* navigator = Navigator::of(this); navigator && navigator->canPop())
            navigator->popRoute(this);
    });
    // Comes last because it writes to the labels and the button; without it they would stay blank
    // until a language change.
    retranslate();
}

void CinetpayWebView::retranslate()
{
    m_title->setText(Texts::bankCardPayment());
    m_notice->setText(Texts::theCardHasNotBeenCharged());
    m_open->setText(Texts::openThePaymentPage());
}

void CinetpayWebView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

// Starts the launch and returns at once; a failure comes back as an exception, which is logged and
// shown in a snack bar.
void CinetpayWebView::openCheckout()
{
    QPointer<CinetpayWebView> self(this);
    // The page and the address are parameters, not captures: the coroutine keeps its own copies,
    // while the lambda object is gone once it first suspends. The guarded pointer turns null if
    // the page closes meanwhile, and then only the log line is written.
    unawaited([](QPointer<CinetpayWebView> page, QString address) -> QCoro::Task<> {
        try {
            co_await openUrl(address);
        } catch (const std::exception& error) {
            developerLog(QStringLiteral("Card checkout: %1").arg(QString::fromUtf8(error.what())));
            if (page)
                snackBar(page.data(), Texts::couldNotOpenThePaymentPage());
        }
    }(self, m_paymentUrl));
}
