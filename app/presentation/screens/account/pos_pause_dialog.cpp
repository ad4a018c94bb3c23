/*
 * Builds the yes/no question and keeps its yes button in step with the shared PosSwitch. Yes only
 * presses the switch; busyChanged then drives the button and its loader, and switched pops the
 * dialog. Both ways of closing set m_closed, after which later signals from the switch are
 * ignored.
 */
#include "app/presentation/screens/account/pos_pause_dialog.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/account/pos_switch.h"

#include <QPushButton>

namespace {

constexpr int kLoaderSize = 20;

QString question()
{
    return Texts::ifYouPauseThePointOf();
}

} // namespace

PosPauseDialog::PosPauseDialog(PosSwitch& posSwitch, QWidget* parent)
    : AlertDialogBox(std::nullopt, question(), parent)
    , m_switch(&posSwitch)
{
    setObjectName(QStringLiteral("posPauseDialog"));
    QPushButton* no = addAction(Texts::no(), QStringLiteral("posPauseNoButton"));
    m_yes = addAction(Texts::yes(), QStringLiteral("posPauseYesButton"));
    // setBusy empties the text while the loader shows; this minimum keeps the button from
    // shrinking then.
    m_yes->setMinimumWidth(m_yes->sizeHint().width());
    m_loader = loader(appColor, kLoaderSize);
    m_loader->setParent(m_yes);
    m_loader->hide();
    connect(no, &QPushButton::clicked, this, [this] {
        // Set before the pop, so a switch that settles afterwards does not pop the route a second
        // time.
        m_closed = true;
        if (Navigator* navigator = Navigator::of(this))
            navigator->popRoute(this);
    });
    connect(m_yes, &QPushButton::clicked, this, [this] {
        if (m_switch)
            m_switch->press(); // the dialog asks only while the point of sale is active
    });
    connect(&posSwitch, &PosSwitch::busyChanged, this, [this](bool busy) {
        if (!m_closed)
            setBusy(busy);
    });
    connect(&posSwitch, &PosSwitch::switched, this, &PosPauseDialog::onSwitched);
    // A switch may already be running when the dialog opens, and no busyChanged would announce it.
    setBusy(posSwitch.isBusy());
}

void PosPauseDialog::onSwitched()
{
    // Only a switch settled while the dialog is open closes it.
    if (m_closed)
        return;
    m_closed = true;
    if (Navigator* navigator = Navigator::of(this))
        navigator->popRoute(this);
}

void PosPauseDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_yes->setEnabled(!busy);
    m_yes->setText(busy ? QString() : Texts::yes());
    m_loader->setVisible(busy);
    m_loader->move((m_yes->width() - kLoaderSize) / 2, (m_yes->height() - kLoaderSize) / 2);
}

void PosPauseDialog::resizeEvent(QResizeEvent* event)
{
    AlertDialogBox::resizeEvent(event);
    // No layout places the loader, so it is centred by hand: in a button 100 wide, x is (100 - 20)
    // / 2 = 40.
    m_loader->move((m_yes->width() - kLoaderSize) / 2, (m_yes->height() - kLoaderSize) / 2);
}
