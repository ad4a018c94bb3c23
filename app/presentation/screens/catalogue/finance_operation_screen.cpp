#include "app/presentation/screens/catalogue/finance_operation_screen.h"

#include "app/config/app_colors.h"
#include "app/data/requests/api_requests.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/transparent_scroll_area.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/utils/app_log.h"
#include "app/utils/globals.h"
#include "app/utils/typed_amount.h"
#include "app/utils/unawaited.h"

#include <QComboBox>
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
const QColor kFailureRed = QColor::fromRgba(0xFFD32F2F);
const QColor kSuccessGreen = QColor::fromRgba(0xFF388E3C);

QLabel* fieldLabel(const QString& objectName, const QString& text)
{
    return styledLabel(objectName, 14, QFont::DemiBold, std::nullopt, text);
}

QComboBox* dropDown(const QString& objectName, const QStringList& choices)
{
    auto* box = new QComboBox;
    box->setObjectName(objectName);
    box->addItems(choices);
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
        const QRectF note = box.adjusted(1.5, 5, -1.5, -5);
        p.drawRoundedRect(note, 2, 2);
        p.drawEllipse(note.center(), 2.8, 2.8);
    });
}

} // namespace

FinanceOperationScreen::FinanceOperationScreen(QWidget* parent)
    : QWidget(parent)
    , m_type(dropDown(QStringLiteral("financeOperationType"), _types))
    , m_category(dropDown(QStringLiteral("financeOperationCategory"), _categories))
    , _amountController(new RegisterFormField(QStringLiteral("financeOperationAmount"), &FinanceOperationScreen::checkAmount))
    , _descriptionController(new QPlainTextEdit)
    , _referenceController(new QLineEdit)
{
    setObjectName(QStringLiteral("financeOperationScreen"));
    connect(m_type, &QComboBox::currentTextChanged, this, [this](const QString& type) { _selectedType = type; });
    connect(m_category, &QComboBox::currentTextChanged, this, [this](const QString& category) { _selectedCategory = category; });

    _amountController->setLabel(QStringLiteral("Montant"));
    QLineEdit* amount = _amountController->line();
    amount->setPlaceholderText(QStringLiteral("Saisir le montant"));
    amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    amount->addAction(moneySymbol(), QLineEdit::LeadingPosition);
    _descriptionController->setObjectName(QStringLiteral("financeOperationDescription"));
    _descriptionController->setPlaceholderText(QStringLiteral("Détails de l'opération"));
    _descriptionController->setFixedHeight(_descriptionController->fontMetrics().lineSpacing() * 3 + 18);
    _referenceController->setObjectName(QStringLiteral("financeOperationReference"));
    _referenceController->setPlaceholderText(QStringLiteral("N° de pièce, facture, etc."));
    _referenceController->setMinimumHeight(kFieldHeight);
    m_submit = new BusyButton(QStringLiteral("financeOperationSubmit"), [this] { unawaited(_submit()); }, 55);
    m_submit->setText(QStringLiteral("Valider l'opération"));

    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("financeOperationForm"));
    form->setMaximumWidth(720);
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(20, 16, 20, 24);
    fields->setSpacing(8);
    fields->addWidget(fieldLabel(QStringLiteral("financeOperationTypeLabel"), QStringLiteral("Type d'opération")));
    fields->addWidget(m_type);
    fields->addSpacing(8);
    fields->addWidget(fieldLabel(QStringLiteral("financeOperationCategoryLabel"), QStringLiteral("Catégorie")));
    fields->addWidget(m_category);
    fields->addSpacing(8);
    fields->addWidget(_amountController);
    fields->addWidget(fieldLabel(QStringLiteral("financeOperationDescriptionLabel"), QStringLiteral("Description (Optionnel)")));
    fields->addWidget(_descriptionController);
    fields->addSpacing(8);
    fields->addWidget(fieldLabel(QStringLiteral("financeOperationReferenceLabel"), QStringLiteral("Référence (Optionnel)")));
    fields->addWidget(_referenceController);
    fields->addSpacing(20);
    fields->addWidget(m_submit);
    fields->addStretch(1);

    QScrollArea* scroll = centredScrollArea(QStringLiteral("financeOperationScroll"), form);

    CustomAppBarOptions bar;
    bar.title = styledLabel(QStringLiteral("financeOperationTitle"), 18, QFont::Bold, std::nullopt, QStringLiteral("Opération Financière"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(customAppBar(this, bar));
    column->addWidget(scroll, 1);

    unawaited(_loadCurrentSession());
}

std::optional<QString> FinanceOperationScreen::checkAmount(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Champs requis");
    // The amount is written as typed, with "." alone as the decimal point.
    if (text.contains(QLatin1Char(',')))
        return QStringLiteral("Montant invalide");
    // The kind (income or expense) gives the direction: the amount itself is above 0.
    const TypedAmount::Reading reading = TypedAmount::read(text, TypedAmount::positive);
    if (reading.fault == TypedAmount::Fault::empty)
        return QStringLiteral("Champs requis");
    return reading.ok() ? std::nullopt : std::optional<QString>(reading.message());
}

QCoro::Task<> FinanceOperationScreen::_loadCurrentSession()
{
    QPointer<FinanceOperationScreen> self(this);
    std::optional<CashRegisterSessionModel> session = co_await ApiRequests::getCurrentCashRegisterSession();
    if (!self)
        co_return;
    _currentSession = std::move(session);
    m_sessionLoaded = true;
}

void FinanceOperationScreen::showMessage(const QString& text, bool success)
{
    SnackBarOptions options;
    options.bgColor = success ? kSuccessGreen : kFailureRed;
    options.textColor = Qt::white;
    snackBar(this, text, options);
}

QCoro::Task<> FinanceOperationScreen::_submit()
{
    if (_isSubmitting || !_amountController->validate())
        co_return;
    QPointer<FinanceOperationScreen> self(this);
    _isSubmitting = true;
    m_submit->setBusy(true);
    try {
        const double amount = TypedAmount::value(_amountController->value(), TypedAmount::positive).value_or(0.0);
        const std::optional<QString> storageLocationId = currentAuth ? currentAuth->storageLocationId : std::nullopt;
        if (!currentAuth)
            throw std::runtime_error("no signed-in session");
        if (!storageLocationId || storageLocationId->isEmpty())
            throw std::runtime_error("the signed-in session has no storage location");
        const std::optional<QString> sessionId =
            _currentSession ? std::optional<QString>(_currentSession->id) : std::nullopt;
        // Named values only inside the co_await expression (g++ 12 destroys a temporary argument twice).
        const rec::Number sent = amount;
        const QString description = _descriptionController->toPlainText();
        const QString reference = _referenceController->text();
        const std::optional<ResultModel> reply = co_await ApiRequests::addFinance(sent, _selectedCategory, description, reference,
                                                                                  sessionId, storageLocationId, _selectedType);
        if (!self)
            co_return;
        if (!reply || !reply->isSuccess) {
            // A refusal without a word of its own still says something.
            const QString refusal = reply ? reply->message.trimmed() : QString();
            showMessage(refusal.isEmpty() ? QStringLiteral("Une erreur est survenue") : refusal, false);
        } else {
            showMessage(QStringLiteral("Opération réussie"), true);
            if (Navigator* navigator = Navigator::of(this))
                navigator->popRoute(this);
        }
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        const QString description = QString::fromUtf8(error.what());
        qCWarning(appLog).noquote() << "Error submitting finance: " + description;
        showMessage(QStringLiteral("Erreur: ") + description, false);
    }
    if (!self)
        co_return;
    _isSubmitting = false;
    m_submit->setBusy(false);
}
