/*
 * Holds what the tab's creation sheets have in common: one create button, one write, text lines
 * bound to the form and helpers for combo boxes. Typed values live in the tab's state, not in the
 * sheet, which refers to the tab through a weak pointer. A press goes through the button to
 * create(), which a subclass supplies, and runWrite raises the tab's busy flag around the sending.
 * That flag comes back to the button through busyChanged, so a change made elsewhere on the tab
 * holds this button too.
 */
#include "app/presentation/screens/catalogue/create_item_sheet.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/custom_button.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/screens/auth/auth_messages.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/catalogue/create_item_screen.h"
#include "app/presentation/screens/catalogue/catalogue_messages.h"
#include "app/services/scanner/barcode_scanner_presence_service.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

// The tab must exist at construction, since its state is read and its signal connected here; only
// later uses test m_tab.
CreateItemSheet::CreateItemSheet(CreateItemScreen* tab, const QString& objectName, const QString& title, QWidget* parent)
    : TitledSheet(objectName, title, parent)
    , m_tab(tab)
{
    m_create = new BusyButton(objectName + QStringLiteral("Create"), [this] {
        if (m_tab && !m_tab->state()._isLoading)
            create();
    }, 48);
    m_create->setText(Texts::create());
    m_create->setMinimumWidth(300);
    // busyChanged tells changes only, so a sheet opened while the tab is already busy has to take
    // the current value itself.
    m_create->setBusy(tab->state()._isLoading);
    connect(tab, &CreateItemScreen::busyChanged, m_create, &BusyButton::setBusy);
    m_write = new WriteAction(this, WriteAction::AfterDone::closeForm);
    m_write->bindButton(m_create->button(), [this] { return readyToCreate(); });
    // A sheet closed while its write runs has the outcome told on the tab beneath.
    m_write->setTellAfterGone([tab = QPointer<CreateItemScreen>(tab)](const QString& text, MessageKind kind) {
        // Uses its own weak pointer to the tab, because the sheet and its m_tab are gone when this
        // runs.
        if (tab)
            snackBar(tab, text, messageOptions(kind));
    });
    m_write->setDoneText([this](const WriteResult& result) {
        // A reply message that is blank once trimmed counts as none and gives way to the general
        // success text.
        const QString own = m_replyMessageOnSuccess && result.record.is_object() ? QString::fromStdString(result.record.value("message", std::string()))
                                                                                   : QString();
        return own.trimmed().isEmpty() ? CatalogueMessages::success() : own;
    });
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

// Blank text gets the "required" message first; " ab " trims to two characters and gets the "at
// least 3" one.
std::optional<QString> CreateItemSheet::atLeastThree(const QString& text)
{
    if (const std::optional<QString> missing = required(text))
        return missing;
    if (text.trimmed().size() < 3)
        return Texts::atLeast3();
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
    // Filled before the connection below, so that showing the stored value does not write it back.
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
    // Emptying and filling a box changes its current index; blocked signals keep those passing
    // states from being taken for choices.
    const QSignalBlocker quiet(box);
    box->clear();
    if (noneText)
        box->addItem(*noneText, QVariant());
    for (const auto& [text, value] : entries)
        box->addItem(text, value);
    const int at = selected ? box->findData(*selected) : -1;
    // With a none entry followed by A and B, "B" gives index 2 and an unknown value gives 0;
    // without the none entry an unknown value gives -1, nothing chosen.
    box->setCurrentIndex(at >= 0 ? at : noneText ? 0 : -1);
}

std::optional<QString> CreateItemSheet::chosen(const QComboBox* box)
{
    const QVariant value = box->currentData();
    if (box->currentIndex() < 0 || !value.isValid())
        return std::nullopt;
    return value.toString();
}

// Listens to both ways a creation can be confirmed: the write's own answer (finished) and a later
// look-up (settled).
void CreateItemSheet::whenCreated(std::function<void()> created)
{
    connect(m_write, &WriteAction::finished, this, [created](const WriteResult& result) {
        if (result.isDone())
            created();
    });
    connect(m_write, &WriteAction::settled, this, [created](const UnsettledWrite&, WriteOutcome outcome, const rec::Json&) {
        if (outcome == WriteOutcome::done)
            created();
    });
}

QCoro::Task<WriteResult> CreateItemSheet::runWrite(WriteOrder order)
{
    QPointer<CreateItemSheet> self(this);
    QPointer<CreateItemScreen> tab = m_tab;
    // Without a tab nothing is sent, and the caller gets a default result.
    if (!tab)
        co_return WriteResult{};
    tab->setBusy(true);
    const WriteResult result = co_await m_write->send(std::move(order));
    // The local pointer is tested, not m_tab, as the sheet may have been destroyed during the wait
    // while the tab still needs its flag lowered.
    if (tab)
        tab->setBusy(false);
    co_return result;
}
