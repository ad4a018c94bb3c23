/*
 * Shows a centred message above a retry button and keeps the cause of the failure, so that the
 * words can be rebuilt at any time. setFailure and a language change both end in retranslate, the
 * one place that writes the label. A click goes to retry, which may put up a notice and then calls
 * the handler given at construction.
 */
#include "app/presentation/components/custom_error_widget.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/state/connectivity_cubit.h"

#include <QEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

CustomErrorWidget::CustomErrorWidget(OwnerRef<ConnectivityCubit> connectivity, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent)
    , m_connectivity(std::move(connectivity))
    , m_onRetry(std::move(onRetry))
    , m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("customErrorWidget"));
    m_message->setObjectName(QStringLiteral("errorMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    QFont font = m_message->font();
    font.setPixelSize(18);
    font.setBold(true);
    m_message->setFont(font);

    auto* retryButton = new QToolButton(this);
    retryButton->setObjectName(QStringLiteral("retryButton"));
    retryButton->setAutoRaise(true);
    retryButton->setCursor(Qt::PointingHandCursor);
    retryButton->setIcon(paintedIcon(PaintedIcon::refresh, appColor, 30));
    retryButton->setIconSize(QSize(30, 30));
    connect(retryButton, &QToolButton::clicked, this, &CustomErrorWidget::retry);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(15);
    // This stretch and the one after the button share the spare height, which keeps the two
    // centred vertically.
    layout->addStretch();
    layout->addWidget(m_message);
    layout->addWidget(retryButton, 0, Qt::AlignHCenter);
    layout->addStretch();
    // Gives the label its first text; m_failure is still none here, so it gets the general words.
    retranslate();
}

void CustomErrorWidget::retry()
{
    // The connectivity state as it is now, without following it.
    const ConnectivityCubit* connectivity = m_connectivity.get();
    // Without a connectivity owner the notice is skipped and the retry still goes ahead.
    if (connectivity && connectivity->networkUnavailable())
        snackBar(this, Texts::weCouldnTAccessTheServer());
    if (m_onRetry)
        m_onRetry();
}

// Stores the cause, not the text, so that a later language change can word the same failure again.
void CustomErrorWidget::setFailure(ReadFailure failure)
{
    m_failure = failure;
    retranslate();
}

QString CustomErrorWidget::message() const
{
    return m_message->text();
}

void CustomErrorWidget::retranslate()
{
    // There is no default case, so compilers that check enum switches can point out a newly added
    // ReadFailure value. Until it has its own case, such a value gets the general words below.
    switch (m_failure) {
    case ReadFailure::noReply:
        m_message->setText(Texts::theServerDoesNotAnswerPlease());
        return;
    case ReadFailure::refused:
        m_message->setText(Texts::theServerAnsweredWithAnError());
        return;
    case ReadFailure::none:
        break;
    }
    m_message->setText(Texts::somethingWentWrongPleaseTryAgain());
}

void CustomErrorWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}
