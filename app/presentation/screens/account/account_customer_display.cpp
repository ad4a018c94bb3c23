// The "Afficheur Client (VFD)" section of the account screen: the port of the customer pole
// display, its test and its removal.
#include "app/presentation/screens/account/account_screen.h"

#include "app/config/app_localizations.h"
#include "app/presentation/components/expansion_entry.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/custom_painters/account_icons.h"
#include "app/presentation/screens/account/settings_controls.h"
#include "app/services/display/customer_display_service.h"
#include "app/utils/unawaited.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace settings_controls;

namespace {

const QColor kRed = QColor(0xD3, 0x2F, 0x2F);

} // namespace

QCoro::Task<> AccountScreen::fillCustomerDisplaySection(QPointer<ExpansionEntry> entry)
{
    const std::optional<QString> port = co_await m_devices.display->getConfiguredName();
    if (!entry)
        co_return;
    QVBoxLayout* body = entry->body();
    if (port)
        body->addWidget(configuredBox(QStringLiteral("displayConfigured"), AppLocalizations::of().choose(QStringLiteral("Port configuré:"), QStringLiteral("Configured port:")), *port));
    QAbstractButton* chooser = actionButton(QStringLiteral("displayPortChooser"), port.value_or(AppLocalizations::of().choose(QStringLiteral("Choisir un port COM"), QStringLiteral("Choose a COM port"))),
                                        [this] { unawaited(chooseDisplayPort()); }, std::nullopt,
                                        accountIcon(AccountIcon::devices, Qt::white, 18));
    body->addWidget(chooser);
    if (!port)
        co_return;
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(actionButton(QStringLiteral("displayTest"), AppLocalizations::of().choose(QStringLiteral("Tester l'afficheur"), QStringLiteral("Test the display")),
                                    [this] { unawaited(testDisplay()); }));
    buttons->addWidget(actionButton(QStringLiteral("displayRemove"), AppLocalizations::of().choose(QStringLiteral("Supprimer la configuration"), QStringLiteral("Remove the configuration")),
                                    [this] { unawaited(removeDisplay()); }, kRed));
    body->addLayout(buttons);
}

QCoro::Task<> AccountScreen::chooseDisplayPort()
{
    QPointer<AccountScreen> self(this);
    CustomerDisplayService* display = m_devices.display;
    const QStringList ports = display->listComPorts();
    if (ports.isEmpty()) {
        snackBar(this, AppLocalizations::of().choose(QStringLiteral("Aucun port COM détecté"), QStringLiteral("No COM port found")));
        co_return;
    }
    QList<PickEntry> entries;
    for (const QString& port : ports)
        entries << PickEntry{port, QString(), port};
    const std::optional<QString> picked =
        co_await pickFromList(this, QStringLiteral("displayPortDialog"), AppLocalizations::of().choose(QStringLiteral("Sélectionner le port COM"), QStringLiteral("Select the COM port")), entries);
    if (!self || !picked)
        co_return;
    co_await display->setPort(*picked);
    if (!self)
        co_return;
    scheduleBuild();
    const bool answered = co_await display->showWelcome();
    if (!self)
        co_return;
    if (answered)
        showSuccess(AppLocalizations::of().choose(QStringLiteral("Afficheur configuré sur "), QStringLiteral("Display set up on ")) + *picked);
    else
        showFailure(AppLocalizations::of().choose(QStringLiteral("Erreur de communication avec "), QStringLiteral("Communication error with ")) + *picked);
}

QCoro::Task<> AccountScreen::testDisplay()
{
    QPointer<AccountScreen> self(this);
    const bool sent = co_await m_devices.display->sendRawText();
    if (!self)
        co_return;
    if (sent)
        showSuccess(AppLocalizations::of().choose(QStringLiteral("Test envoyé"), QStringLiteral("Test sent")));
    else
        showFailure(AppLocalizations::of().choose(QStringLiteral("Erreur de communication"), QStringLiteral("Communication error")));
}

QCoro::Task<> AccountScreen::removeDisplay()
{
    QPointer<AccountScreen> self(this);
    CustomerDisplayService* display = m_devices.display;
    co_await display->clear();
    co_await display->clearConfig();
    if (!self)
        co_return;
    scheduleBuild();
    snackBar(this, AppLocalizations::of().choose(QStringLiteral("Configuration supprimée"), QStringLiteral("Configuration removed")));
}
