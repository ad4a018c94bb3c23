/*
 * Builds a one-column form for a finance operation and sends it as a single write. The drop-downs
 * show translated text but carry French names as item data, and their change signals copy that
 * data into the selected type and category that sending reads. Sending validates the amount, has
 * the cash register's owner reload its session, builds a write order from the fields and hands it
 * to the write action, which shares the button and closes the page when done. Both coroutines can
 * outlive the page, so each tests a guarded pointer after a wait before touching members.
 */
#include "app/presentation/screens/catalogue/finance_operation_screen.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/report_requests.h"
#include "app/data/writes/finance_operation_write.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/custom_button.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/transparent_scroll_area.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/state/cash_register_session_provider.h"
#include "app/utils/app_log.h"
#include "app/utils/clock.h"
#include "app/utils/globals.h"
#include "app/utils/typed_amount.h"
#include "app/utils/unawaited.h"
#include "app/data/signed_in_session.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace {

constexpr int kFieldHeight = 44;
// Read as alpha, red, green, blue: 0xFFD32F2F is opaque, with red 211, green 47 and blue 47.
const QColor kFailureRed = QColor::fromRgba(0xFFD32F2F);
const QColor kSuccessGreen = QColor::fromRgba(0xFF388E3C);

QLabel* fieldLabel(const QString& objectName, const QString& text)
{
    return styledLabel(objectName, 14, QFont::DemiBold, std::nullopt, text);
}

// What a type or category the backend knows by its French name shows in the chosen language.
QString financeChoiceText(const QString& french)
{
    using Text = QString (*)();
    // Built once, on the first call, so it holds functions rather than strings: the text is
    // fetched at each lookup and follows the language in use at that moment. The lambdas capture
    // nothing, which lets them convert to plain function pointers.
    static const std::pair<const char*, Text> known[] = {
        {"Recette", [] { return Texts::income(); }},
        {"Dépense", [] { return Texts::expense(); }},
        {"Divers", [] { return Texts::miscellaneous(); }},
        {"Loyer", [] { return Texts::rent(); }},
        {"Salaire", [] { return Texts::salary(); }},
        {"Transport", [] { return Texts::transport(); }},
        {"Electricité", [] { return Texts::electricity(); }},
        {"Achat Matériel", [] { return Texts::equipmentPurchase(); }},
    };
    for (const auto& [name, text] : known)
        if (french == QString::fromUtf8(name))
            return text();
    return french; // a name of the backend's own, as it gives it
}

// Each entry shows its choice in the chosen language and keeps the French name the backend knows
// as its data.
QComboBox* dropDown(const QString& objectName, const QStringList& choices)
{
    auto* box = new QComboBox;
    box->setObjectName(objectName);
    // The first entry added to an empty box becomes its current one, so the box starts on the
    // front of the list, the same value the header gives the selected type and category.
    for (const QString& choice : choices)
        box->addItem(financeChoiceText(choice), choice);
    box->setMinimumHeight(kFieldHeight);
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

// The symbol in front of the amount: a banknote.
QIcon moneySymbol()
{
    return iconFromPainter(20, [](QPainter& p, const QRectF& box) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(appColor, 1.6));
        p.setBrush(Qt::NoBrush);
        // On a 20 by 20 box this leaves a note 17 wide and 10 high, with a circle of radius 2.8 at
        // its centre.
        const QRectF note = box.adjusted(1.5, 5, -1.5, -5);
        p.drawRoundedRect(note, 2, 2);
        p.drawEllipse(note.center(), 2.8, 2.8);
    });
}

} // namespace

FinanceOperationScreen::FinanceOperationScreen(const AppOwners& owners, QWidget* parent)
    : QWidget(parent)
    , m_owners(owners)
    , m_type(dropDown(QStringLiteral("financeOperationType"), _types))
    , m_category(dropDown(QStringLiteral("financeOperationCategory"), _categories))
    , _amountController(new RegisterFormField(QStringLiteral("financeOperationAmount"), &FinanceOperationScreen::checkAmount))
    , _descriptionController(new QPlainTextEdit)
    , _referenceController(new QLineEdit)
{
    setObjectName(QStringLiteral("financeOperationScreen"));
    // Connected after the boxes were filled, so the selection of the first entry is not reported
    // here; the members start from their own defaults instead. The item data is taken because the
    // shown text changes with the language.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int index) { _selectedType = m_type->itemData(index).toString(); });
    connect(m_category, &QComboBox::currentIndexChanged, this,
            [this](int index) { _selectedCategory = m_category->itemData(index).toString(); });

    _amountController->setLabel(Texts::amount());
    QLineEdit* amount = _amountController->line();
    amount->setPlaceholderText(Texts::enterTheAmount());
    amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    amount->addAction(moneySymbol(), QLineEdit::LeadingPosition);
    // Uses the same positive rules as checkAmount and _submit; changing them in one place only
    // would let the field and the sending disagree on an amount.
    _amountController->checkAsTypedWhen([](const QString& text) { return TypedAmount::cannotTake(text, TypedAmount::positive); });
    _descriptionController->setObjectName(QStringLiteral("financeOperationDescription"));
    _descriptionController->setPlaceholderText(Texts::detailsOfTheOperation());
    // With a line spacing of 17 pixels this gives 3 * 17 + 18 = 69.
    _descriptionController->setFixedHeight(_descriptionController->fontMetrics().lineSpacing() * 3 + 18);
    _referenceController->setObjectName(QStringLiteral("financeOperationReference"));
    _referenceController->setPlaceholderText(Texts::voucherOrInvoiceNumberEtc());
    _referenceController->setMinimumHeight(kFieldHeight);
    m_submit = new BusyButton(QStringLiteral("financeOperationSubmit"), [this] { unawaited(_submit()); }, 55);
    m_submit->setText(Texts::confirmTheOperation());
    // One operation at a time: held while one is being checked, the page closes once it is recorded.
    m_write = new WriteAction(this, WriteAction::AfterDone::closeForm);
    m_write->bindButton(m_submit->button());
    // The target takes no argument, so it does not depend on the type or amount entered: finance
    // operations share one.
    m_write->setTarget(FinanceOperationWrite::target());
    m_write->setDoneText(Texts::operationCompleted());
    m_write->setRefusedText(Texts::anErrorOccurred());
    // Only a success is shown in green; other kinds of message get the failure red.
    m_write->setTell([this](const QString& text, MessageKind kind) { showMessage(text, kind == MessageKind::success); });

    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("financeOperationForm"));
    form->setMaximumWidth(720);
    // The fields were created without a parent. Adding them to this layout makes the form their
    // parent, and so their owner.
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(20, 16, 20, 24);
    fields->setSpacing(8);
    fields->addWidget(fieldLabel(QStringLiteral("financeOperationTypeLabel"), Texts::typeOfOperation()));
    fields->addWidget(m_type);
    fields->addSpacing(8);
    fields->addWidget(fieldLabel(QStringLiteral("financeOperationCategoryLabel"), Texts::category()));
    fields->addWidget(m_category);
    fields->addSpacing(8);
    fields->addWidget(_amountController);
    fields->addWidget(fieldLabel(QStringLiteral("financeOperationDescriptionLabel"), Texts::descriptionOptional2()));
    fields->addWidget(_descriptionController);
    fields->addSpacing(8);
    fields->addWidget(fieldLabel(QStringLiteral("financeOperationReferenceLabel"), Texts::referenceOptional()));
    fields->addWidget(_referenceController);
    fields->addSpacing(20);
    fields->addWidget(m_submit);
    fields->addStretch(1);

    QScrollArea* scroll = centredScrollArea(QStringLiteral("financeOperationScroll"), form);

    CustomAppBarOptions bar;
    bar.title = styledLabel(QStringLiteral("financeOperationTitle"), 18, QFont::Bold, std::nullopt, Texts::financialOperation());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(customAppBar(this, bar));
    column->addWidget(scroll, 1);

    // The task begins inside this call and is left to finish on its own. The page need not wait
    // for it, since sending reloads the session itself.
    unawaited(_loadCurrentSession());
}

// Returns none when the amount is acceptable, otherwise the message to show. For example "12"
// passes, while "0" is refused by the positive rules.
std::optional<QString> FinanceOperationScreen::checkAmount(const QString& text)
{
    if (text.isEmpty())
        return Texts::requiredField();
    // The kind (income or expense) gives the direction: the amount itself is above 0.
    const TypedAmount::Reading reading = TypedAmount::read(text, TypedAmount::positive);
    // Catches text that is not empty but holds nothing to read as an amount, so it gets the
    // required-field message too.
    if (reading.fault == TypedAmount::Fault::empty)
        return Texts::requiredField();
    return reading.ok() ? std::nullopt : std::optional<QString>(reading.message());
}

QCoro::Task<> FinanceOperationScreen::_loadCurrentSession()
{
    // The page may be destroyed during the wait; the pointer then turns null and the member below
    // is left alone.
    QPointer<FinanceOperationScreen> self(this);
    if (CashRegisterSessionProvider* owner = m_owners.cashRegisterSession.get())
        co_await owner->loadSession();
    if (!self)
        co_return;
    // Set even when there is no owner or no session was found: it tells that the read has ended,
    // not that it succeeded.
    m_sessionLoaded = true;
}

// Gives none both when there is no owner and when no session is open. A caller that must tell an
// unknown session from a closed register has to ask the owner first, as _submit does with
// isUnchecked().
std::optional<CashRegisterSessionModel> FinanceOperationScreen::currentSession() const
{
    const CashRegisterSessionProvider* owner = m_owners.cashRegisterSession.get();
    if (!owner || !owner->hasOpenSession())
        return std::nullopt;
    return owner->currentSession();
}

void FinanceOperationScreen::showMessage(const QString& text, bool success)
{
    SnackBarOptions options;
    options.bgColor = success ? kSuccessGreen : kFailureRed;
    options.textColor = Qt::white;
    snackBar(this, text, options);
}

bool FinanceOperationScreen::isUnconfirmed() const
{
    const std::optional<UnsettledWrite> held = m_write->heldBy();
    // A write in flight is still waiting for its answer; one that is held but no longer in flight
    // is the unconfirmed case.
    return held && !held->inFlight;
}

QCoro::Task<> FinanceOperationScreen::_submit()
{
    // The tests stop at the first that fails, so the amount is not validated while a submission
    // runs or the write action refuses a press.
    if (_isSubmitting || !m_write->mayPress() || !_amountController->validate())
        co_return;
    QPointer<FinanceOperationScreen> self(this);
    // Set before the first wait so that a second press during the session reload finds it and
    // returns.
    _isSubmitting = true;
    m_submit->setBusy(true);
    try {
        const double amount = TypedAmount::value(_amountController->value(), TypedAmount::positive).value_or(0.0);
        const std::optional<QString> storageLocationId = signedInRecord() ? signedInRecord()->storageLocationId : std::nullopt;
        // This failure and the next throw to the catch below, which logs and shows the text; the
        // shared ending then releases the button.
        if (!signedInRecord())
            throw std::runtime_error("no signed-in session");
        if (!storageLocationId || storageLocationId->isEmpty())
            throw std::runtime_error("the signed-in session has no storage location");
        // The session as the register's owner holds it now (another screen or till may have
        // opened or closed one since the page opened); unknown, nothing is filed.
        CashRegisterSessionProvider* owner = m_owners.cashRegisterSession.get();
        if (owner)
            co_await owner->loadSession();
        if (!self)
            co_return;
        if (!owner || owner->isUnchecked()) {
            showMessage(Texts::theRegisterSessionCouldNotBe(),
                        false);
            // Leaving early skips the release at the end of the method, so the flag and the button
            // are reset here; otherwise the form would stay locked.
            _isSubmitting = false;
            m_submit->setBusy(false);
            co_return;
        }
        const std::optional<CashRegisterSessionModel> open = currentSession();
        // Having no open session is not an error: the operation is then filed without a session
        // id.
        const std::optional<QString> sessionId = open ? std::optional<QString>(open->id) : std::nullopt;
        const QString description = _descriptionController->toPlainText();
        const QString reference = _referenceController->text();
        const QString category = _selectedCategory;
        const QString type = _selectedType;
        // The operations listed just before it are read by the pipeline: one whose answer is lost
        // is looked up among those listed since.
        WriteOrder order = FinanceOperationWrite::order(type, amount, category, description, reference, sessionId, storageLocationId);
        co_await m_write->send(std::move(order));
    } catch (const std::exception& error) {
        // The exception can come out of a wait during which the page was destroyed, so this is
        // tested before a message is shown on it.
        if (!self)
            co_return;
        const QString description = QString::fromUtf8(error.what());
        qCWarning(appLog).noquote() << "Error submitting finance: " + description;
        showMessage(Texts::error() + description, false);
    }
    // A recorded operation closes the page, so it may no longer exist here.
    if (!self)
        co_return;
    _isSubmitting = false;
    m_submit->setBusy(false);
    // Reached after a send and after a caught error alike. The write action is bound to the same
    // button, so it is refreshed once the busy state has been lifted, not before.
    m_write->refresh();
}
