#include "app/presentation/screens/cashier/cashier_screen.h"

#include "app/config/app_localizations.h"
#include "app/data/requests/api_requests.h"
#include "app/data/requests/pending_sale_cancellation.h"
#include "app/main/root_registry.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/custom_text_button.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/pull_to_refresh.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/tile_list_view.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/cashier/cashier_sale_delegate.h"
#include "app/presentation/screens/cashier/cashier_sale_detail_sheet.h"
#include "app/presentation/screens/cashier/cashier_sale_texts.h"
#include "app/presentation/screens/selling/change_credit_check.h"
#include "app/presentation/screens/cashier/edit_pending_sale_screen.h"
#include "app/presentation/screens/selling/receipt_ticket_builder.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/merchant_event.h"
#include "app/presentation/state/own_request.h"
#include "app/services/audio/custom_audio_handler.h"
#include "app/services/printing/receipt_print_service.h"
#include "app/config/app_colors.h"
#include "app/utils/app_log.h"
#include "app/utils/clock.h"
#include "app/presentation/state/double_print_provider.h"
#include "app/utils/globals.h"
#include "app/utils/now_source.h"
#include "app/utils/unawaited.h"
#include "platform/share_sheet.h"

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

using namespace CashierSaleTexts;

namespace {

const QColor kSuccessGreen = QColor::fromRgba(0xFF2E7D32);
const QColor kFailureRed = QColor::fromRgba(0xFFD32F2F);

QWidget* centred(QWidget* content)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addStretch();
    column->addWidget(content, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}

} // namespace

CashierScreen::CashierScreen(QWidget* parent) : CashierScreen(Clock::system(), parent) {}

CashierScreen::CashierScreen(Clock& clock, QWidget* parent) : QWidget(parent), m_clock(clock)
{
    setObjectName(QStringLiteral("cashierScreen"));
    setAttribute(Qt::WA_StyledBackground);
    if (RootRegistry* registry = RootRegistry::of(this); registry && registry->isRegistered(RootHolder::merchantBloc))
        m_bloc = &registry->get<MerchantBloc>();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(customAppBar(this, {.title = styledLabel(QStringLiteral("cashierTitle"), 18, QFont::Bold, std::nullopt,
                                                               AppLocalizations::of().choose(QStringLiteral("Encaissement"), QStringLiteral("Cash-in"))),
                                          .showBackBtn = false,
                                          .isTransparent = true}));
    m_stack = new QStackedLayout;
    column->addLayout(m_stack, 1);

    m_loadingPage = centred(new WaveLoader(appColor, 40));
    m_loadingPage->setObjectName(QStringLiteral("cashierLoading"));
    m_stack->addWidget(m_loadingPage);

    auto* retryBox = new QWidget;
    auto* retryColumn = new QVBoxLayout(retryBox);
    retryColumn->addWidget(styledLabel(QStringLiteral("cashierLoadError"), 15, QFont::Medium, std::nullopt,
                                       AppLocalizations::of().choose(QStringLiteral("Erreur de chargement."), QStringLiteral("Loading error."))),
                           0, Qt::AlignHCenter);
    auto* retry = new QPushButton(AppLocalizations::of().choose(QStringLiteral("Réessayer"), QStringLiteral("Retry")));
    retry->setObjectName(QStringLiteral("cashierRetry"));
    retry->setCursor(Qt::PointingHandCursor);
    connect(retry, &QPushButton::clicked, this, &CashierScreen::_load);
    retryColumn->addWidget(retry, 0, Qt::AlignHCenter);
    m_retryPage = centred(retryBox);
    m_stack->addWidget(m_retryPage);

    m_listPage = new QWidget;
    auto* listColumn = new QVBoxLayout(m_listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    m_empty = styledLabel(QStringLiteral("cashierEmpty"), 15, QFont::Normal, std::nullopt, AppLocalizations::of().choose(QStringLiteral("Aucune vente à encaisser."), QStringLiteral("No sale to cash in.")));
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_empty->setContentsMargins(0, 200, 0, 0);
    listColumn->addWidget(m_empty, 1);
    m_list = tileListView(QStringLiteral("cashierSaleList"));
    m_model = new CashierSaleListModel(m_list);
    m_delegate = new CashierSaleDelegate(m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setUniformItemSizes(false);
    listColumn->addWidget(m_list, 1);
    m_stack->addWidget(m_listPage);
    new PullToRefresh({m_list, m_empty}, [this] { _load(); }, this);

    m_spinner = new QTimer(this);
    m_spinner->setInterval(80);
    connect(m_spinner, &QTimer::timeout, this, [this] {
        m_delegate->advanceSpinner();
        m_list->viewport()->update();
    });

    m_listRequest = new OwnRequest(this);
    QPointer<CashierScreen> self(this);
    connect(m_delegate, &CashierSaleDelegate::cashInPressed, this, [self](const CashierSaleItem& sale) {
        if (self)
            unawaited(self->_cashIn(sale));
    });
    connect(m_delegate, &CashierSaleDelegate::detailsPressed, this, [self](const CashierSaleItem& sale) {
        if (self)
            unawaited(self->_openDetails(sale));
    });
    if (m_bloc)
        connect(m_bloc, &MerchantBloc::stateEmitted, this, &CashierScreen::onState);
    updateBody();

    _load();
    // A tick waits for the last list request: against a backend that does not answer, the ticks
    // do not pile requests up.
    _refreshTimer = m_clock.every(kRefreshPeriod, [self] {
        if (self && !self->_busy && !self->_processingSaleId && !self->m_listRequest->isRunning())
            self->_load();
    });
}

CashierScreen::~CashierScreen() = default;

void CashierScreen::_load()
{
    if (!m_bloc)
        return;
    if (m_listRequest->isRunning()) {
        m_reloadWhenListEnds = true;
        return;
    }
    m_reloadWhenListEnds = false;
    QPointer<CashierScreen> self(this);
    const quint64 startedAt = m_listChanges;
    m_listRequest->start(m_bloc, GetSalesForCashierEvent(true, 100), [self, startedAt](const MerchantStatePtr& last) {
        if (self)
            self->onListEnded(last, startedAt);
    });
}

void CashierScreen::onListEnded(const MerchantStatePtr& last, quint64 startedAt)
{
    // A list asked for before this desk's last write may still hold what the write changed (a
    // sale cashed in meanwhile, pending again): it is dropped and asked for again.
    const bool outdated = startedAt != m_listChanges;
    if (!outdated) {
        if (const auto* loaded = stateAs<GetSalesForCashierSuccessState>(last)) {
            // Read after every cancellation left unconfirmed: the list tells which are pending.
            m_unconfirmedCancels.clear();
            _onSalesUpdated(loaded->data);
        } else if (!_sales) {
            // A failed refresh keeps the list shown; without one, the retry page.
            _loadFailed = true;
            updateBody();
        }
    }
    if (outdated || m_reloadWhenListEnds)
        _load();
}

void CashierScreen::listChanged()
{
    ++m_listChanges;
    _load();
}

void CashierScreen::tell(const QString& text, std::optional<QColor> background)
{
    SnackBarOptions options;
    options.duration = kMessageDuration;
    options.bgColor = background;
    if (background)
        options.textColor = QColor(Qt::white);
    snackBar(this, text, options);
    emit messageShown(text);
}

void CashierScreen::updateBody()
{
    if (!_sales) {
        m_stack->setCurrentWidget(_loadFailed ? m_retryPage : m_loadingPage);
        return;
    }
    m_stack->setCurrentWidget(m_listPage);
    m_empty->setVisible(_sales->empty());
    m_list->setVisible(!_sales->empty());
}

void CashierScreen::updateCashInState()
{
    m_delegate->setCashInState(_busy, _processingSaleId);
    if (_processingSaleId)
        m_spinner->start();
    else
        m_spinner->stop();
    m_list->viewport()->update();
}

void CashierScreen::onState(const MerchantStatePtr& state)
{
    if (const auto* cashed = stateAs<CashInSaleSuccessState>(state)) {
        unawaited(onCashedIn(cashed->data));
    } else if (const auto* refused = stateAs<CashInSaleErrorState>(state)) {
        if (!refused->data && _processingSaleId) {
            // No answer is not a refusal: the backend may have recorded the cash-in.
            unawaited(checkUnansweredCashIn(*_processingSaleId, m_processingDue));
            return;
        }
        _processingSaleId.reset();
        m_pendingCredit.reset();
        updateCashInState();
        tell(refused->data.value_or(AppLocalizations::of().choose(QStringLiteral("Encaissement échoué."), QStringLiteral("Cash-in failed."))));
    }
}

void CashierScreen::_onSalesUpdated(std::vector<CashierSaleItem> incoming)
{
    QSet<QString> known;
    if (_sales)
        for (const CashierSaleItem& sale : *_sales)
            known.insert(sale.saleId);
    const bool hasNew = std::any_of(incoming.begin(), incoming.end(), [&](const CashierSaleItem& sale) { return !known.contains(sale.saleId); });
    const bool wasFirstLoad = _isFirstLoad;
    _sales = incoming;
    _loadFailed = false;
    _isFirstLoad = false;
    m_model->setRecords(std::move(incoming));
    updateBody();
    if (hasNew && !wasFirstLoad) {
        CustomAudioHandler::instance().play();
        tell(AppLocalizations::of().choose(QStringLiteral("Nouvelle vente à encaisser."), QStringLiteral("New sale to cash in.")));
    }
}

QCoro::Task<> CashierScreen::onCashedIn(CashInSaleResult result)
{
    QPointer<CashierScreen> self(this);
    ++m_listChanges; // the backend has the cash-in: a list asked for before it is outdated
    const std::optional<QString> saleId = result.saleId ? result.saleId : _processingSaleId;
    std::optional<CashierChangeCredit> credit;
    if (m_pendingCredit && saleId && m_pendingCredit->first == *saleId)
        credit = m_pendingCredit->second;
    m_pendingCredit.reset();
    if (credit) {
        co_await creditChange(*credit);
        if (!self)
            co_return;
    }
    if (saleId) {
        ReceiptRequest request;
        request.saleId = *saleId;
        request.saleReference = result.saleReference;
        request.sellerName = result.sellerName;
        request.cashierName = result.cashierName;
        request.date = result.cashedInDate;
        if (result.totalAmount.toDouble() > 0) {
            request.paidOverride = result.paidAmount.toDouble();
            request.remainingOverride = result.remainingAmount.toDouble();
        }
        co_await _printFullReceipt(std::move(request));
    }
    if (!self)
        co_return;
    _processingSaleId.reset();
    updateCashInState();
    tell(AppLocalizations::of().choose(QStringLiteral("Vente encaissée."), QStringLiteral("Sale cashed in.")));
    _load();
}

QCoro::Task<> CashierScreen::creditChange(CashierChangeCredit credit)
{
    QPointer<CashierScreen> self(this);
    // The card's balance before the credit: what tells, if its reply is lost, whether it landed.
    const std::optional<double> balanceBefore = co_await ChangeCreditCheck::cardBalance(credit.cardReference, m_clock);
    if (!self)
        co_return;
    const std::optional<rec::Json> reply = co_await ApiRequests::getChange(credit.cardReference, credit.amount);
    if (!self)
        co_return;
    bool ok = reply && reply->is_object() && reply->value("isSuccess", rec::Json()).is_boolean()
              && reply->value("isSuccess", false);
    if (!reply) {
        // No answer is not a refusal: the card's balance tells whether the change landed.
        tell(AppLocalizations::of().choose(QStringLiteral("Pas de réponse du serveur : vérification du crédit de la carte…"), QStringLiteral("No answer from the server: checking the card's credit…")));
        const WriteLookUp<double> landed =
            co_await ChangeCreditCheck::lookUp(credit.cardReference, credit.amount, balanceBefore, m_clock);
        if (!self)
            co_return;
        if (landed.outcome == WriteOutcome::unknown) {
            tell(AppLocalizations::of().choose(
                     QStringLiteral("Le crédit de la monnaie n'a pas pu être vérifié : il a peut-être été fait. Vérifiez le "
                                    "solde de la carte avant de rendre la monnaie en espèces."),
                     QStringLiteral("The change credit could not be checked: it may have been made. Check the card's "
                                    "balance before giving the change in cash.")),
                 kFailureRed);
            co_return;
        }
        ok = landed.outcome == WriteOutcome::done;
    }
    QString message;
    if (reply && reply->is_object() && reply->contains("message") && (*reply)["message"].is_string())
        message = QString::fromStdString((*reply)["message"].get<std::string>());
    if (message.isEmpty())
        message = ok ? AppLocalizations::of().choose(QStringLiteral("Effectue avec succes"), QStringLiteral("Done successfully"))
                     : AppLocalizations::of().choose(QStringLiteral("Une erreur est survenue. Veuillez réessayer s'il vous plaît."),
                                                     QStringLiteral("Something went wrong. Please try again."));
    tell(message, ok ? kSuccessGreen : kFailureRed);
}

namespace {

QString cashInCheckingText()
{
    return AppLocalizations::of().choose(QStringLiteral("Pas de réponse du serveur : vérification de l'encaissement…"),
                                         QStringLiteral("No answer from the server: checking the cash-in…"));
}

QString cashInUnknownText()
{
    return AppLocalizations::of().choose(QStringLiteral("L'encaissement n'a pas pu être vérifié : il a peut-être été enregistré. "
                                                        "Vérifiez la vente avant d'encaisser à nouveau."),
                                         QStringLiteral("The cash-in could not be checked: it may have been recorded. "
                                                        "Check the sale before cashing it in again."));
}

QString cashInAlreadyDoneText()
{
    return AppLocalizations::of().choose(QStringLiteral("Cette vente a déjà été encaissée."),
                                         QStringLiteral("This sale has already been cashed in."));
}

// Whether the backend holds the cash-in of a sale that owed `dueBefore`: done once the sale is
// marked cashed in or owes less; not done while it still awaits cash-in with the same amount due.
// Without what was due before (the sale's details were not read at the press), only a sale
// marked cashed in tells: its amounts alone tell nothing.
QCoro::Task<WriteLookUp<SaleHistoryModel>> cashInLookUp(QString saleId, std::optional<double> dueBefore)
{
    WriteLookUp<SaleHistoryModel> held = co_await ApiRequests::lookUpSaleById(saleId);
    if (!held.record)
        co_return WriteLookUp<SaleHistoryModel>::noAnswer(); // unanswered, or the sale is gone
    const SaleHistoryModel& sale = *held.record;
    if (sale.isCashedIn == true)
        co_return held;
    if (!dueBefore)
        co_return WriteLookUp<SaleHistoryModel>::noAnswer();
    if (saleAsDouble(sale.remainingAmount) < *dueBefore - 0.005)
        co_return held;
    if (sale.isCashedIn == false)
        co_return WriteLookUp<SaleHistoryModel>::absent();
    co_return WriteLookUp<SaleHistoryModel>::noAnswer();
}

} // namespace

QCoro::Task<> CashierScreen::checkUnansweredCashIn(QString saleId, std::optional<double> dueBefore)
{
    QPointer<CashierScreen> self(this);
    tell(cashInCheckingText());
    auto lookUp = [saleId, dueBefore] { return cashInLookUp(saleId, dueBefore); };
    auto alive = [self] { return !self.isNull(); };
    const WriteLookUp<SaleHistoryModel> found =
        co_await lookUpWrite<SaleHistoryModel>(lookUp, WriteLookUpPauses::standard(), m_clock, alive);
    if (!self)
        co_return;
    if (found.outcome == WriteOutcome::done) {
        const SaleHistoryModel& sale = *found.record;
        CashInSaleResult result;
        result.isSuccess = true;
        result.saleId = saleId;
        result.saleReference = sale.reference;
        result.sellerName = sale.sellerName;
        result.totalAmount = sale.totalAmount;
        result.paidAmount = sale.totalPaid;
        result.remainingAmount = sale.remainingAmount;
        co_await onCashedIn(result);
        co_return;
    }
    _processingSaleId.reset();
    m_pendingCredit.reset();
    updateCashInState();
    if (found.outcome == WriteOutcome::notDone) {
        m_unconfirmedCashIns.remove(saleId);
        tell(AppLocalizations::of().choose(QStringLiteral("Encaissement échoué."), QStringLiteral("Cash-in failed.")));
        co_return;
    }
    m_unconfirmedCashIns.insert(saleId, dueBefore);
    tell(cashInUnknownText());
    listChanged();
}

QCoro::Task<bool> CashierScreen::mayCashInAgain(QString saleId)
{
    QPointer<CashierScreen> self(this);
    const std::optional<double> dueBefore = m_unconfirmedCashIns.value(saleId);
    tell(cashInCheckingText());
    const WriteLookUp<SaleHistoryModel> found = co_await cashInLookUp(saleId, dueBefore);
    if (!self)
        co_return false;
    if (found.outcome == WriteOutcome::notDone) {
        m_unconfirmedCashIns.remove(saleId);
        co_return true;
    }
    if (found.outcome == WriteOutcome::done) {
        m_unconfirmedCashIns.remove(saleId);
        tell(cashInAlreadyDoneText());
        listChanged();
    } else {
        tell(cashInUnknownText());
    }
    co_return false;
}

QCoro::Task<> CashierScreen::_cashIn(CashierSaleItem sale, std::optional<SaleHistoryModel> preloaded)
{
    if (_busy || _processingSaleId || cancelHolds(sale.saleId))
        co_return;
    QPointer<CashierScreen> self(this);
    _busy = true;
    updateCashInState();
    try {
        std::optional<SaleHistoryModel> details = preloaded;
        if (!details)
            details = co_await ApiRequests::getSaleById(sale.saleId);
        if (!self)
            co_return;
        const double total = details ? saleAsDouble(details->totalAmount) : sale.totalAmount.toDouble();
        const double due = details ? saleAsDouble(details->remainingAmount) : total;
        if (m_unconfirmedCashIns.contains(sale.saleId)) {
            const bool mayGoOn = co_await mayCashInAgain(sale.saleId);
            if (!self)
                co_return;
            if (!mayGoOn) {
                _busy = false;
                updateCashInState();
                co_return;
            }
        }
        m_processingDue = details ? std::optional<double>(due) : std::nullopt;
        if (due <= 0) {
            _processingSaleId = sale.saleId;
            _busy = false;
            updateCashInState();
            if (m_bloc)
                m_bloc->add(CashInSaleEvent(sale.saleId));
            co_return;
        }
        std::optional<CustomerModel> customer;
        std::vector<SoldProductModel> lines;
        if (details) {
            customer = details->customer;
            lines = details->salesProducts;
        }
        const std::optional<CashierPaymentResult> paid =
            co_await showCashierPaymentDialog(this, customer, lines, sale.saleReference, total, due);
        if (!self)
            co_return;
        if (!paid) {
            _busy = false;
            updateCashInState();
            co_return;
        }
        _processingSaleId = sale.saleId;
        if (paid->changeCredit)
            m_pendingCredit = std::pair{sale.saleId, *paid->changeCredit};
        _busy = false;
        updateCashInState();
        CashInSaleEvent::Payment payment;
        payment.amount = paid->amount;
        payment.method = paid->method;
        payment.transactionTypeCode = paid->transactionTypeCode;
        payment.paymentReference = paid->paymentReference;
        payment.isGift = paid->isGift;
        payment.loyaltyCardReference = paid->loyaltyCardReference;
        if (m_bloc)
            m_bloc->add(CashInSaleEvent(sale.saleId, std::move(payment)));
    } catch (...) {
        if (self) {
            _busy = false;
            updateCashInState();
        }
        throw;
    }
}

QCoro::Task<bool> CashierScreen::confirmCancel(const CashierSaleItem& sale)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return false;
    auto* box = new AlertDialogBox(AppLocalizations::of().choose(QStringLiteral("Annuler la vente ?"), QStringLiteral("Cancel the sale?")),
                                   AppLocalizations::of()
                                       .choose(QStringLiteral("La vente %1 en attente sera annulée. Cette action est irréversible."),
                                               QStringLiteral("The pending sale %1 will be canceled. This cannot be undone."))
                                       .arg(sale.saleReference.value_or(QString())));
    box->setObjectName(QStringLiteral("cashierCancelDialog"));
    QPointer<AlertDialogBox> dialog(box);
    const auto answer = [&](const QString& text, const QString& name, bool value) {
        QPushButton* button = box->addAction(text, name);
        connect(button, &QPushButton::clicked, box, [dialog, navigator, value] {
            if (dialog)
                navigator->popRoute(dialog, value);
        });
    };
    answer(AppLocalizations::of().choose(QStringLiteral("Non"), QStringLiteral("No")), QStringLiteral("cashierCancelNo"), false);
    answer(AppLocalizations::of().choose(QStringLiteral("Oui, annuler"), QStringLiteral("Yes, cancel")), QStringLiteral("cashierCancelYes"), true);
    const QVariant chosen = co_await navigator->showModal(box, RouteKind::dialog);
    co_return chosen.toBool();
}

namespace {

QString cancelFailedText()
{
    return AppLocalizations::of().choose(QStringLiteral("Échec de l'annulation."), QStringLiteral("Cancellation failed."));
}

QString cancelUnknownText()
{
    return AppLocalizations::of().choose(QStringLiteral("Annulation non confirmée : vérifiez la vente avant de recommencer."),
                                         QStringLiteral("Cancellation not confirmed: check the sale before trying again."));
}

} // namespace

bool CashierScreen::cancelHolds(const QString& saleId)
{
    if (m_cancellingSaleId == saleId)
        return true;
    if (!m_unconfirmedCancels.contains(saleId))
        return false;
    tell(cancelUnknownText(), kFailureRed);
    return true;
}

QCoro::Task<bool> CashierScreen::mayChangeSale(QString saleId)
{
    if (_processingSaleId == saleId) {
        tell(AppLocalizations::of().choose(QStringLiteral("Encaissement en cours : attendez sa fin."),
                                           QStringLiteral("Cash-in under way: wait for it to end.")));
        co_return false;
    }
    if (!m_unconfirmedCashIns.contains(saleId))
        co_return true;
    // No cash-in starts while the look-up runs.
    QPointer<CashierScreen> self(this);
    const bool holdsCashIns = !_busy;
    if (holdsCashIns) {
        _busy = true;
        updateCashInState();
    }
    const bool mayGoOn = co_await mayCashInAgain(saleId);
    if (!self)
        co_return false;
    if (holdsCashIns) {
        _busy = false;
        updateCashInState();
    }
    co_return mayGoOn;
}

QCoro::Task<> CashierScreen::_cancelPending(CashierSaleItem sale)
{
    if (sale.isCashedIn || m_cancellingSaleId || cancelHolds(sale.saleId))
        co_return;
    QPointer<CashierScreen> self(this);
    const bool mayCancel = co_await mayChangeSale(sale.saleId);
    if (!self || !mayCancel)
        co_return;
    const bool confirmed = co_await confirmCancel(sale);
    if (!self || !confirmed || m_cancellingSaleId || cancelHolds(sale.saleId))
        co_return;
    // A cash-in may have started while the question was asked.
    const bool stillMayCancel = co_await mayChangeSale(sale.saleId);
    if (!self || !stillMayCancel || m_cancellingSaleId || cancelHolds(sale.saleId))
        co_return;
    const QString saleId = sale.saleId;
    m_cancellingSaleId = saleId;
    auto alive = [self] { return !self.isNull(); };
    const WriteOutcome outcome = co_await cancelPendingSaleOrLookItUp(saleId, m_clock, alive);
    if (!self)
        co_return;
    m_cancellingSaleId.reset();
    switch (outcome) {
    case WriteOutcome::done:
        tell(AppLocalizations::of().choose(QStringLiteral("Vente annulée."), QStringLiteral("Sale canceled.")));
        listChanged();
        break;
    case WriteOutcome::notDone:
        tell(cancelFailedText());
        break;
    case WriteOutcome::unknown:
        // Neither cancelled again nor cashed in until the list has been read anew.
        m_unconfirmedCancels.insert(saleId);
        tell(cancelUnknownText(), kFailureRed);
        listChanged();
        break;
    }
}

QCoro::Task<> CashierScreen::_editPending(CashierSaleItem sale, std::optional<SaleHistoryModel> details)
{
    if (cancelHolds(sale.saleId))
        co_return;
    QPointer<CashierScreen> self(this);
    if (!details)
        details = co_await ApiRequests::getSaleById(sale.saleId);
    if (!self || !details)
        co_return;
    // Checked once the details are in: a cash-in may have started while they were read.
    const bool mayEdit = co_await mayChangeSale(sale.saleId);
    if (!self || !mayEdit || cancelHolds(sale.saleId))
        co_return;
    const std::optional<SaleHistoryModel> updated = co_await EditPendingSaleScreen::open(this, *details, m_clock);
    if (self && updated)
        listChanged();
}

void CashierScreen::_share(const CashierSaleItem& sale)
{
    platform::ShareSheet::current().share({.files = {}, .mimeType = QStringLiteral("text/plain"), .subject = {}, .text = _shareText(sale)});
    tell(AppLocalizations::of().choose(QStringLiteral("Texte copié."), QStringLiteral("Text copied.")));
}

QCoro::Task<> CashierScreen::_openDetails(CashierSaleItem sale)
{
    QPointer<CashierScreen> self(this);
    CashierSaleDetailSheet::Actions actions;
    // The actions that need the desk run after the sheet has gone.
    const auto later = [self](std::function<void(CashierScreen&)> step) {
        QTimer::singleShot(0, [self, step] {
            if (self)
                step(*self);
        });
    };
    actions.onCashIn = [later, sale](std::optional<SaleHistoryModel> details) {
        later([sale, details](CashierScreen& desk) { unawaited(desk._cashIn(sale, details)); });
    };
    actions.onCancel = [later, sale] { later([sale](CashierScreen& desk) { unawaited(desk._cancelPending(sale)); }); };
    actions.onEdit = [later, sale](std::optional<SaleHistoryModel> details) {
        later([sale, details](CashierScreen& desk) { unawaited(desk._editPending(sale, details)); });
    };
    actions.onPrint = [self, sale] {
        if (!self)
            return;
        ReceiptRequest request;
        request.saleId = sale.saleId;
        request.saleReference = sale.saleReference;
        request.sellerName = sale.sellerName;
        request.cashierName = sale.cashierName;
        request.date = sale.cashedInDate ? sale.cashedInDate : sale.date;
        request.isCopy = true;
        request.notCashedIn = !sale.isCashedIn;
        unawaited(self->_printFullReceipt(std::move(request)));
    };
    actions.onShare = [self, sale] {
        if (self)
            self->_share(sale);
    };
    co_await CashierSaleDetailSheet::open(this, sale, std::move(actions));
}

QCoro::Task<QString> CashierScreen::_getReceiptFooterMessage()
{
    QString footer = co_await ::_getReceiptFooterMessage();
    co_return footer;
}

QCoro::Task<> CashierScreen::_printFullReceipt(ReceiptRequest request)
{
    QPointer<CashierScreen> self(this);
    try {
        const std::optional<SaleHistoryModel> details = co_await ApiRequests::getSaleById(request.saleId);
        ReceiptTicketData data;
        if (details)
            for (const SoldProductModel& line : details->salesProducts)
                data.lines.push_back(ReceiptLineItem{line.productName, saleAsDouble(line.quantity), saleAsDouble(line.sellingprice), {}});
        double linesTotal = 0;
        for (const ReceiptLineItem& line : data.lines)
            linesTotal += line.lineTotal();
        const double total = details ? saleAsDouble(details->totalAmount) : linesTotal;
        const QString footer = co_await _getReceiptFooterMessage();
        if (!self)
            co_return;
        const double remaining = request.remainingOverride ? *request.remainingOverride
                                 : details                 ? saleAsDouble(details->remainingAmount)
                                                           : 0.0;
        if (request.saleReference)
            data.saleReference = request.saleReference;
        else if (details)
            data.saleReference = details->reference;
        data.date = request.date ? *request.date : currentLocalDateTime();
        if (request.cashierName)
            data.cashierName = request.cashierName;
        else if (currentAuth)
            data.cashierName = currentAuth->firstName ? currentAuth->firstName : currentAuth->login;
        data.sellerName = request.sellerName.value_or(QStringLiteral("-"));
        if (details && details->customer)
            data.customerName = customerName(*details->customer);
        data.isGift = details && details->isGift;
        data.isCopy = request.isCopy;
        data.notCashedIn = request.notCashedIn;
        data.subtotal = linesTotal;
        data.total = total;
        data.taxes = std::max(0.0, total - linesTotal);
        data.amountReceived = request.paidOverride ? *request.paidOverride : details ? saleAsDouble(details->totalPaid) : total;
        data.remainingAmount = remaining;
        data.showRemainingLine = remaining > 0;
        data.footerMessage = footer;
        bool doublePrint = false;
        if (RootRegistry* registry = RootRegistry::of(this); registry && registry->isRegistered(RootHolder::doublePrintProvider))
            doublePrint = registry->get<DoublePrintProvider>().doubleImpression();
        std::function<void()> onNotConfigured = [self] {
            if (self)
                self->tell(AppLocalizations::of().choose(QStringLiteral("Aucune imprimante configurée. Configurez-en une depuis les paramètres d'impression."), QStringLiteral("No printer is set up. Set one up in the printing settings.")));
        };
        co_await ReceiptPrintService::instance().printReceipt(QPointer<QWidget>(this), std::move(data), doublePrint,
                                                              std::move(onNotConfigured));
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << "CashierScreen print error: " + QString::fromUtf8(error.what());
        if (self)
            tell(AppLocalizations::of().choose(QStringLiteral("Impression du ticket échouée."), QStringLiteral("Printing the receipt failed.")));
    }
}
