#include "app/presentation/screens/account/pos_pause_dialog.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/own_request.h"

#include <QPushButton>

namespace {

constexpr int kLoaderSize = 20;

QString question()
{
    return AppLocalizations::of().choose(
        QStringLiteral("Si vous mettez en pause le point de vente, vous n'allez plus recevoir de commandes. Voulez-vous continuer ?"),
        QStringLiteral("If you pause the point of sale, you will not get orders anymore. Do you want to continue ?"));
}

} // namespace

PosPauseDialog::PosPauseDialog(MerchantBloc& bloc, OwnRequest& posSwitch, QWidget* parent)
    : AlertDialogBox(std::nullopt, question(), parent)
    , m_bloc(&bloc)
    , m_switch(&posSwitch)
{
    setObjectName(QStringLiteral("posPauseDialog"));
    const AppLocalizations& texts = AppLocalizations::of();
    QPushButton* no = addAction(texts.choose(QStringLiteral("Non"), QStringLiteral("No")), QStringLiteral("posPauseNoButton"));
    m_yes = addAction(texts.choose(QStringLiteral("Oui"), QStringLiteral("Yes")), QStringLiteral("posPauseYesButton"));
    m_yes->setMinimumWidth(m_yes->sizeHint().width());
    m_loader = loader(appColor, kLoaderSize);
    m_loader->setParent(m_yes);
    m_loader->hide();
    connect(no, &QPushButton::clicked, this, [this] {
        m_closed = true;
        if (Navigator* navigator = Navigator::of(this))
            navigator->popRoute(this);
    });
    connect(m_yes, &QPushButton::clicked, this, [this] {
        if (m_switch)
            m_switch->start(m_bloc.data(), OnOffPosEvent());
    });
    connect(&posSwitch, &OwnRequest::runningChanged, this, [this](bool running) {
        if (!m_closed)
            setBusy(running);
    });
    connect(&posSwitch, &OwnRequest::ended, this, &PosPauseDialog::onSwitchEnded);
    setBusy(posSwitch.isRunning());
}

void PosPauseDialog::onSwitchEnded(const MerchantStatePtr& last)
{
    // Only a switch answered while the dialog is open closes it.
    if (m_closed)
        return;
    if (stateAs<OnOffPosSuccessState>(last)) {
        m_closed = true;
        if (Navigator* navigator = Navigator::of(this))
            navigator->popRoute(this);
    }
}

void PosPauseDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_yes->setEnabled(!busy);
    m_yes->setText(busy ? QString() : AppLocalizations::of().choose(QStringLiteral("Oui"), QStringLiteral("Yes")));
    m_loader->setVisible(busy);
    m_loader->move((m_yes->width() - kLoaderSize) / 2, (m_yes->height() - kLoaderSize) / 2);
}

void PosPauseDialog::resizeEvent(QResizeEvent* event)
{
    AlertDialogBox::resizeEvent(event);
    m_loader->move((m_yes->width() - kLoaderSize) / 2, (m_yes->height() - kLoaderSize) / 2);
}
