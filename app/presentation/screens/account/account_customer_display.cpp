// The "Afficheur Client (VFD)" section of the account screen: the port of the customer pole
// display, its test and its removal.
#include "app/presentation/screens/account/account_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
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

// Without a configured port the section holds just the chooser. With one it also shows the port in
// a box above the chooser, and the test and remove buttons below it. The entry is checked after
// the single wait, and everything after that runs without another.
QCoro::Task<> AccountScreen::fillCustomerDisplaySection(QPointer<ExpansionEntry> entry)
{
    const std::optional<QString> port = co_await m_devices.display->getConfiguredName();
    if (!entry)
        co_return;
    QVBoxLayout* body = entry->body();
    if (port)
        body->addWidget(configuredBox(QStringLiteral("displayConfigured"), Texts::configuredPort(), *port));
    // The button carries the configured port as its text, or the invitation to choose one when
    // there is none.
    QAbstractButton* chooser = actionButton(QStringLiteral("displayPortChooser"), port.value_or(Texts::chooseAComPort()),
                                        [this] { unawaited(chooseDisplayPort()); }, std::nullopt,
                                        accountIcon(AccountIcon::devices, Qt::white, 18));
    body->addWidget(chooser);
    if (!port)
        co_return;
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(actionButton(QStringLiteral("displayTest"), Texts::testTheDisplay(),
                                    [this] { unawaited(testDisplay()); }));
    buttons->addWidget(actionButton(QStringLiteral("displayRemove"), Texts::removeTheConfiguration(),
                                    [this] { unawaited(removeDisplay()); }, kRed));
    body->addLayout(buttons);
}

// Stores the picked port first and then tries the display with a welcome text. A display that does
// not answer therefore stays configured, and the user is only told of the failure.
QCoro::Task<> AccountScreen::chooseDisplayPort()
{
    QPointer<AccountScreen> self(this);
    // Copied before the first wait, so the later calls do not have to reach the service through
    // the screen.
    CustomerDisplayService* display = m_devices.display;
    const QStringList ports = display->listComPorts();
    if (ports.isEmpty()) {
        snackBar(this, Texts::noComPortFound());
        co_return;
    }
    QList<PickEntry> entries;
    for (const QString& port : ports)
        entries << PickEntry{port, QString(), port};
    const std::optional<QString> picked =
        co_await pickFromList(this, QStringLiteral("displayPortDialog"), Texts::selectTheComPort(), entries);
    // No pick leaves the stored port as it was.
    if (!self || !picked)
        co_return;
    co_await display->setPort(*picked);
    if (!self)
        co_return;
    // Requested before the welcome text is awaited, so the section need not wait for the display
    // to answer.
    scheduleBuild();
    const bool answered = co_await display->showWelcome();
    // Each wait may outlast the screen, so the pointer is tested again here although it was tested
    // after setPort().
    if (!self)
        co_return;
    if (answered)
        showSuccess(Texts::displaySetUpOn() + *picked);
    else
        showFailure(Texts::communicationErrorWith() + *picked);
}

// Sends the raw test text and reports the returned flag; the stored configuration is not touched.
QCoro::Task<> AccountScreen::testDisplay()
{
    QPointer<AccountScreen> self(this);
    const bool sent = co_await m_devices.display->sendRawText();
    if (!self)
        co_return;
    if (sent)
        showSuccess(Texts::testSent());
    else
        showFailure(Texts::communicationError());
}

QCoro::Task<> AccountScreen::removeDisplay()
{
    QPointer<AccountScreen> self(this);
    CustomerDisplayService* display = m_devices.display;
    // The order matters for any change here: clear() is awaited to its end while the configuration
    // has not yet been removed by clearConfig().
    co_await display->clear();
    co_await display->clearConfig();
    if (!self)
        co_return;
    scheduleBuild();
    snackBar(this, Texts::configurationRemoved());
}
