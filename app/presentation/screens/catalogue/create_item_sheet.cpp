#include "app/presentation/screens/catalogue/create_item_sheet.h"

#include "app/config/app_localizations.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/data/writes/write_notices.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/screens/auth/auth_messages.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/catalogue/create_item_screen.h"
#include "app/presentation/screens/catalogue/catalogue_messages.h"
#include "app/services/scanner/barcode_scanner_presence_service.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

CreateItemSheet::CreateItemSheet(CreateItemScreen* tab, const QString& objectName, const QString& title, QWidget* parent)
    : TitledSheet(objectName, title, parent)
    , m_tab(tab)
{
    m_create = new BusyButton(objectName + QStringLiteral("Create"), [this] {
        if (m_tab && !m_tab->state()._isLoading)
            create();
    }, 48);
    m_create->setText(AppLocalizations::of().choose(QStringLiteral("Créer"), QStringLiteral("Create")));
    m_create->setMinimumWidth(300);
    m_create->setBusy(tab->state()._isLoading);
    connect(tab, &CreateItemScreen::busyChanged, m_create, &BusyButton::setBusy);
    // The scanner's keyboard mode changes how text fields ask for a keyboard: draw again.
    connect(&BarcodeScannerPresenceService::instance(), &BarcodeScannerPresenceService::changed, this,
            qOverload<>(&QWidget::update));
}

std::optional<QString> CreateItemSheet::required(const QString& text)
{
    if (text.trimmed().isEmpty())
        return AuthMessages::requiredField();
    return std::nullopt;
}

std::optional<QString> CreateItemSheet::atLeastThree(const QString& text)
{
    if (const std::optional<QString> missing = required(text))
        return missing;
    if (text.trimmed().size() < 3)
        return AppLocalizations::of().choose(QStringLiteral("Au moins 3"), QStringLiteral("At least 3"));
    return std::nullopt;
}

CreateItemForm& CreateItemSheet::form()
{
    return m_tab->state().form;
}

RegisterFormField* CreateItemSheet::boundLine(const QString& objectName, const QString& label, QString CreateItemForm::*field,
                                              Validator validator)
{
    auto* line = new RegisterFormField(objectName, validator ? std::move(validator) : [](const QString&) {
        return std::optional<QString>();
    });
    line->setLabel(label);
    line->line()->setText(form().*field);
    connect(line->line(), &QLineEdit::textChanged, this, [this, field](const QString& text) {
        if (m_tab)
            m_tab->state().form.*field = text;
    });
    return line;
}

void CreateItemSheet::addCreateButton()
{
    content()->addStretch(1);
    // Under the fields, in sight however long they are.
    setFooter(m_create);
}

void CreateItemSheet::refill(QComboBox* box, const std::vector<std::pair<QString, QString>>& entries,
                             const std::optional<QString>& selected, const std::optional<QString>& noneText)
{
    const QSignalBlocker quiet(box);
    box->clear();
    if (noneText)
        box->addItem(*noneText, QVariant());
    for (const auto& [text, value] : entries)
        box->addItem(text, value);
    const int at = selected ? box->findData(*selected) : -1;
    box->setCurrentIndex(at >= 0 ? at : noneText ? 0 : -1);
}

std::optional<QString> CreateItemSheet::chosen(const QComboBox* box)
{
    const QVariant value = box->currentData();
    if (box->currentIndex() < 0 || !value.isValid())
        return std::nullopt;
    return value.toString();
}

void CreateItemSheet::closeOnceCreated(std::function<QString()> target, std::function<void()> created)
{
    UnsettledWrites* record = UnsettledWrites::opened();
    if (!record)
        return;
    connect(record, &UnsettledWrites::settled, this,
            [this, target = std::move(target), created = std::move(created)](const UnsettledWrite& write, WriteOutcome outcome, const rec::Json&) {
                if (m_pressing || !m_tab || outcome != WriteOutcome::done || write.target != target())
                    return;
                if (created)
                    created();
                CatalogueMessages::showSuccess(this, settledWriteMessage(write, WriteOutcome::done));
                close();
            });
}

QCoro::Task<> CreateItemSheet::runCreation(Request request, const char* successKey, bool replyMessageOnSuccess)
{
    QPointer<CreateItemSheet> self(this);
    QPointer<CreateItemScreen> tab = m_tab;
    if (!tab)
        co_return;
    tab->setBusy(true);
    const std::optional<rec::Json> reply = co_await request();
    if (tab)
        tab->setBusy(false);
    // A sheet closed while its request ran still has its outcome told, on the tab beneath.
    QWidget* where = self ? static_cast<QWidget*>(self.data()) : static_cast<QWidget*>(tab.data());
    if (!where)
        co_return;
    if (CatalogueMessages::replyIsTrue(reply, "unconfirmed")) {
        // Neither done nor refused: said as such, never as a failure to try again.
        snackBar(where, CatalogueMessages::replyText(reply));
        co_return;
    }
    if (!CatalogueMessages::replyIsTrue(reply, successKey)) {
        CatalogueMessages::showFailure(where, CatalogueMessages::replyMessage(reply));
        co_return;
    }
    const QString own = replyMessageOnSuccess ? CatalogueMessages::replyText(reply) : QString();
    CatalogueMessages::showSuccess(where, own.trimmed().isEmpty() ? CatalogueMessages::success() : own);
    if (self)
        close();
}
