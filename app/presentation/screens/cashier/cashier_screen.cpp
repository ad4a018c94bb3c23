/*
 * Runs the cashier desk: it keeps the list of pending sales fresh and takes, cancels, edits,
 * shares and prints single sales. Lists come through _load() and onListEnded(), where
 * m_listChanges tells whether a list predates a write of the desk. A cash-in goes from _cashIn()
 * through the bloc to onState() and onCashedIn(), or through onWriteSettled() when a later look-up
 * finds its outcome. _busy, _processingSaleId, m_cancellingSaleId and m_editingSaleId say what is
 * in hand, and the steps test them again after waiting. Coroutines hold a QPointer to the screen,
 * since it may be deleted while they are suspended.
 */
#include "app/presentation/screens/cashier/cashier_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/sale_requests.h"
#include "app/data/writes/cash_in_look_up.h"
#include "app/data/writes/pending_sale_edit_write.h"
#include "app/data/writes/sale_cancellation_write.h"
#include "app/data/writes/write_notices.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/custom_text_button.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/pull_to_refresh.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/stale_notice.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/tile_list_view.h"
#include "app/presentation/components/unsettled_write_prompts.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/cashier/cashier_sale_delegate.h"
#include "app/presentation/screens/cashier/cashier_sale_detail_sheet.h"
#include "app/presentation/screens/cashier/cashier_sale_texts.h"
#include "app/data/writes/change_credit_check.h"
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
#include "app/data/signed_in_session.h"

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

// Equal stretches above and below keep the content in the middle at any height. The caller places
// the returned page in the stack, which then owns it.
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

CashierScreen::CashierScreen(const AppOwners& owners, QWidget* parent) : CashierScreen(owners, Clock::system(), parent) {}

CashierScreen::CashierScreen(const AppOwners& owners, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_owners(owners)
    , m_clock(clock)
    , m_bloc(owners.merchantBloc.get())
{
    setObjectName(QStringLiteral("cashierScreen"));
    setAttribute(Qt::WA_StyledBackground);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(customAppBar(this, {.title = styledLabel(QStringLiteral("cashierTitle"), 18, QFont::Bold, std::nullopt,
                                                               Texts::cashIn2()),
                                          .showBackBtn = false,
                                          .isTransparent = true}));
    m_stack = new QStackedLayout;
    column->addLayout(m_stack, 1);

    m_loadingPage = centred(new WaveLoader(appColor, 40));
    m_loadingPage->setObjectName(QStringLiteral("cashierLoading"));
    m_stack->addWidget(m_loadingPage);

    auto* retryBox = new QWidget;
    auto* retryColumn = new QVBoxLayout(retryBox);
    m_loadError = styledLabel(QStringLiteral("cashierLoadError"), 15, QFont::Medium, std::nullopt,
                              Texts::loadingError());
    m_loadError->setWordWrap(true);
    m_loadError->setAlignment(Qt::AlignCenter);
    retryColumn->addWidget(m_loadError, 0, Qt::AlignHCenter);
    auto* retry = new QPushButton(Texts::retry());
    retry->setObjectName(QStringLiteral("cashierRetry"));
    retry->setCursor(Qt::PointingHandCursor);
    connect(retry, &QPushButton::clicked, this, &CashierScreen::_load);
    retryColumn->addWidget(retry, 0, Qt::AlignHCenter);
    m_retryPage = centred(retryBox);
    m_stack->addWidget(m_retryPage);

    m_listPage = new QWidget;
    auto* listColumn = new QVBoxLayout(m_listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    m_notice = new StaleNotice(QStringLiteral("cashierNotice"));
    listColumn->addWidget(m_notice);
    m_empty = styledLabel(QStringLiteral("cashierEmpty"), 15, QFont::Normal, std::nullopt, Texts::noSaleToCashIn());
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
    // Both widgets are given because updateBody() shows just one of them at a time, and pulling
    // should reload an empty desk too.
    new PullToRefresh({m_list, m_empty}, [this] { _load(); }, this);

    m_spinner = new QTimer(this);
    m_spinner->setInterval(80);
    // One step of the spinner every 80 ms. The delegate only paints, so the viewport has to be
    // told to repaint. updateCashInState() starts and stops the timer.
    connect(m_spinner, &QTimer::timeout, this, [this] {
        m_delegate->advanceSpinner();
        m_list->viewport()->update();
    });

    m_listRequest = new OwnRequest(this);
    QPointer<CashierScreen> self(this);
    // The signal lends the sale by reference, but the coroutine takes it by value, so it has its
    // own copy when it resumes after the signal has returned.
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
    // Sets up m_write before the first list is asked for, so the sales of that list can be matched
    // with the writes still recorded on them.
    followWrites();
    updateBody();

    _load();
    // A tick waits for the last list request: against a backend that does not answer, the ticks
    // do not pile requests up.
    _refreshTimer = m_clock.every(kRefreshPeriod, [self] {
        // A tick is also skipped while a payment is being entered, looked up or sent. Nothing is
        // lost by that: the next free tick reads the list.
        if (self && !self->_busy && !self->_processingSaleId && !self->m_listRequest->isRunning())
            self->_load();
    });
}

CashierScreen::~CashierScreen() = default;

// Keeps at most one list request running. A call made meanwhile only sets m_reloadWhenListEnds,
// and onListEnded() then starts one more request however many calls came in.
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
    // The count of the desk's writes at the moment of asking. onListEnded() compares it with the
    // count at the answer to see whether a write came in between.
    const quint64 startedAt = m_listChanges;
    m_listRequest->start(m_bloc, GetSalesForCashierEvent(true, 100), [self, startedAt](const MerchantStatePtr& last) {
        if (self)
            self->onListEnded(last, startedAt);
    });
}

namespace {

// Why the desk's list request gave no list: its error state says; a request that ended without
// one (its handler failed) was refused.
ReadFailure failureOf(const MerchantStatePtr& last)
{
    const auto* failed = stateAs<GetSalesForCashierErrorState>(last);
    return failed ? failed->data : ReadFailure::refused;
}

// The retry page's words: the server did not answer, or answered with an error.
QString loadErrorText(ReadFailure failure)
{
    return failure == ReadFailure::noReply
               ? Texts::loadingErrorTheServerDoesNot()
               : Texts::loadingErrorTheServerAnsweredWith();
}

} // namespace

void CashierScreen::onListEnded(const MerchantStatePtr& last, quint64 startedAt)
{
    // A list asked for before this desk's last write may still hold what the write changed (a
    // sale cashed in meanwhile, pending again): it is dropped and asked for again.
    const bool outdated = startedAt != m_listChanges;
    // If a request started at count 3 ends when m_listChanges is 4, its answer is ignored, errors
    // included. It then neither replaces the list nor marks it stale, and a new request follows
    // below.
    if (!outdated) {
        if (const auto* loaded = stateAs<GetSalesForCashierSuccessState>(last)) {
            _onSalesUpdated(loaded->data);
        } else if (!_sales) {
            // Without a list read before, the retry page, saying why.
            _loadFailed = true;
            m_loadError->setText(loadErrorText(failureOf(last)));
            updateBody();
        } else {
            // A failed refresh keeps the list shown and says it is not up to date, and why (the
            // server does not answer, or answered with an error): an empty list read before is not
            // "no sale to cash in" now. The next tick reads it again.
            m_notice->setStale(StaleNotice::causeOf(failureOf(last)), [] {
                return Texts::listOfTheLastSuccessfulRead();
            });
            updateBody();
        }
    }
    // Runs after the answer has been handled. By now a new _load() can start its own request, and
    // it clears the flag itself.
    if (outdated || m_reloadWhenListEnds)
        _load();
}

// To be called after a write that changes the list. The count goes up before _load(): a request
// already running becomes outdated, while one started here takes the new count and is accepted.
void CashierScreen::listChanged()
{
    ++m_listChanges;
    _load();
}

// White text goes with a background given by the caller; without one the snack bar keeps its own
// colours. The signal passes on the same text.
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

// Chooses the page from _sales and _loadFailed. _sales without a value means no list was ever
// read, which differs from an empty list: once a list has been read, its page stays up even when
// later refreshes fail.
void CashierScreen::updateBody()
{
    if (!_sales) {
        m_stack->setCurrentWidget(_loadFailed ? m_retryPage : m_loadingPage);
        return;
    }
    m_stack->setCurrentWidget(m_listPage);
    // An empty list may be announced as "no sale" only while it is fresh; once it is stale, the
    // text says the sales could not be read.
    m_empty->setText(m_notice->isStale()
                         ? Texts::theSalesToCashInCould()
                         : Texts::noSaleToCashIn());
    m_empty->setVisible(_sales->empty());
    m_list->setVisible(!_sales->empty());
}

// Hands the delegate its copy of the cash-in state, so it has to be called after each change of
// _busy, _processingSaleId or _sales, or the cards go on showing the old state. It also runs when
// m_write reports a change.
void CashierScreen::updateCashInState()
{
    m_delegate->setCashInState(_busy, _processingSaleId);
    QHash<QString, QDateTime> beingChecked;
    if (_sales) {
        for (const CashierSaleItem& sale : *_sales) {
            if (sale.saleId == _processingSaleId)
                continue; // its spinner says it
            // Maps each sale with an unsettled write to the time by which that write should be
            // settled, for the delegate to show on the card.
            if (const std::optional<UnsettledWrite> write = unsettledOn(sale.saleId))
                beingChecked.insert(sale.saleId, m_write->follower()->settleDeadline(*write));
        }
    }
    m_delegate->setBeingChecked(std::move(beingChecked));
    if (_processingSaleId)
        m_spinner->start();
    else
        m_spinner->stop();
    m_list->viewport()->update();
}

// Receives the states the bloc emits and acts on the two ends of a cash-in. m_cashInRunning is
// cleared first in both, because onWriteSettled() stays silent on the sale being cashed in while
// it is set.
void CashierScreen::onState(const MerchantStatePtr& state)
{
    if (const auto* cashed = stateAs<CashInSaleSuccessState>(state)) {
        m_cashInRunning = false;
        unawaited(onCashedIn(cashed->data));
    } else if (const auto* refused = stateAs<CashInSaleErrorState>(state)) {
        m_cashInRunning = false;
        // Still recorded: no answer told, and the look-ups made at once could not tell either. The
        // background checker follows it; onWriteSettled tells what it became (its change credit
        // and receipt follow then).
        const bool stillChecked = _processingSaleId && unsettledOn(*_processingSaleId);
        // The change credit is dropped with a refused cash-in, but kept while the write is still
        // being checked: if the payment turns out to have landed, onCashedIn() needs it. The test
        // above has to come before the reset below, which clears the id it reads.
        if (_processingSaleId && !stillChecked)
            m_pendingCredits.remove(*_processingSaleId);
        _processingSaleId.reset();
        updateCashInState();
        tell(refused->data.value_or(Texts::cashInFailed()));
        if (stillChecked)
            listChanged();
    }
}

// Takes over a list that was read successfully. New sales are found by comparing ids with the list
// held before: with A and B known, an answer of B and C announces C, while A just disappears. The
// first list is never announced, as all its sales would count as new.
void CashierScreen::_onSalesUpdated(std::vector<CashierSaleItem> incoming)
{
    QSet<QString> known;
    if (_sales)
        for (const CashierSaleItem& sale : *_sales)
            known.insert(sale.saleId);
    const bool hasNew = std::any_of(incoming.begin(), incoming.end(), [&](const CashierSaleItem& sale) { return !known.contains(sale.saleId); });
    const bool wasFirstLoad = _isFirstLoad;
    // Copied here and moved into the model below: the screen needs its own list for the next
    // comparison and for updateCashInState(), which therefore comes after this line.
    _sales = incoming;
    _loadFailed = false;
    m_notice->setFresh();
    _isFirstLoad = false;
    m_model->setRecords(std::move(incoming));
    updateCashInState();
    updateBody();
    if (hasNew && !wasFirstLoad) {
        CustomAudioHandler::instance().play();
        tell(Texts::newSaleToCashIn());
    }
}

// Finishes a cash-in the backend has confirmed, in a fixed order: the change credit, then the
// receipt, then the release of the sale and the message. Until the release the sale counts as
// being processed, so no other cash-in can start while its receipt is being printed.
QCoro::Task<> CashierScreen::onCashedIn(CashInSaleResult result)
{
    QPointer<CashierScreen> self(this);
    ++m_listChanges; // the backend has the cash-in: a list asked for before it is outdated
    // An answer without an id is taken to be about the sale in hand. When there is none either,
    // the credit and the receipt are skipped.
    const std::optional<QString> saleId = result.saleId ? result.saleId : _processingSaleId;
    std::optional<CashierChangeCredit> credit;
    // take() removes the credit as it reads it, so a second run for the same sale finds none to
    // send.
    if (saleId && m_pendingCredits.contains(*saleId))
        credit = m_pendingCredits.take(*saleId);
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
        // The paid and remaining amounts of the answer count only when it carries a total. With a
        // total of 0 they are left unset, and the receipt uses those of the sale as read again.
        if (result.totalAmount.toDouble() > 0) {
            request.paidOverride = result.paidAmount.toDouble();
            request.remainingOverride = result.remainingAmount.toDouble();
        }
        co_await _printFullReceipt(std::move(request));
    }
    if (!self)
        co_return;
    // A cash-in found later by a look-up leaves another one under way alone.
    if (!saleId || _processingSaleId == saleId)
        _processingSaleId.reset();
    updateCashInState();
    tell(Texts::saleCashedIn());
    _load();
}

// Puts the customer's change on a loyalty card and tells the cashier what to do with the cash.
// Three ends are told apart: credited, perhaps credited (check the balance first) and not
// credited. The cash-in itself is already done and is not affected by any of them.
QCoro::Task<> CashierScreen::creditChange(CashierChangeCredit credit)
{
    QPointer<CashierScreen> self(this);
    // Through the pipeline: the card's balance read just before the credit tells, should its reply
    // be lost, whether it landed; until it does, no other credit goes to that card.
    const QString kind = QString::fromLatin1(ChangeCreditWrite::kind);
    WriteOrder order = ChangeCreditWrite::order(credit.cardReference, credit.amount);
    const WriteResult result = co_await m_write->send(std::move(order));
    if (!self)
        co_return;
    if (result.isDone()) {
        // The backend's own message is preferred; if the record is not an object, or the message
        // is missing or blank, a general text takes its place.
        QString message = result.record.is_object() ? QString::fromStdString(result.record.value("message", std::string())) : QString();
        if (message.trimmed().isEmpty())
            message = Texts::doneSuccessfully();
        tell(message, kSuccessGreen);
        co_return;
    }
    if (result.outcome == WriteResult::Outcome::unknown || result.outcome == WriteResult::Outcome::held) {
        // It may have landed: the cash is handed back only once the card says it did not.
        tell(writeResultText(result, kind, QString()) + QLatin1Char('\n')
                 + Texts::checkTheCardSBalanceBefore(),
             kFailureRed);
        co_return;
    }
    tell(writeResultText(result, kind, QString()) + QLatin1Char('\n')
             + Texts::theChangeWasNotCreditedTo(),
         kFailureRed);
}

namespace {

QString cashInCheckingText()
{
    return Texts::noAnswerFromTheServerChecking2();
}

// The record's notice of the write, red: said each time something is not sent because of it.
QString noticeOf(const UnsettledWrite& write)
{
    return unsettledWriteNotice(write);
}

} // namespace

// The write still recorded on a sale, if there is one. Before followWrites() has created m_write,
// no sale counts as held.
std::optional<UnsettledWrite> CashierScreen::unsettledOn(const QString& saleId) const
{
    return m_write ? m_write->heldOn(salePaymentTarget(saleId)) : std::nullopt;
}

void CashierScreen::followWrites()
{
    // What the desk's own writes became is told by their own ends; only what holds a press back is
    // told by the action.
    m_write = new WriteAction(this, WriteAction::AfterDone::keepForm);
    // Only targets that start with "sale:" are followed, the form of the key that unsettledOn()
    // asks for through salePaymentTarget().
    m_write->followTargets([](const QString& target) { return target.startsWith(QStringLiteral("sale:")); });
    m_write->tellResults(false);
    // Failures are shown in red; messages of other kinds keep the snack bar's own colours.
    m_write->setTell([this](const QString& text, MessageKind kind) {
        tell(text, kind == MessageKind::failure ? std::optional<QColor>(kFailureRed) : std::nullopt);
    });
    connect(m_write, &WriteAction::changed, this, &CashierScreen::updateCashInState);
    connect(m_write, &WriteAction::settled, this, &CashierScreen::onWriteSettled);
}

// Tells the outcome of a write that was settled after its own request had ended. Cancellations and
// edits only need a message and a new list; a cash-in found done goes through onCashedIn(), and
// one known not to be done lets go of its sale and its change credit.
void CashierScreen::onWriteSettled(const UnsettledWrite& write, WriteOutcome outcome, const rec::Json& record)
{
    // A request's own outcome is told through the request states (a look-up made at once
    // included); only what a later look-up or the cashier settled is told here.
    if (write.inFlight)
        return;
    if (write.kind == QLatin1String(SaleCancellationWrite::kind) || write.kind == QLatin1String(PendingSaleEditWrite::kind)) {
        // This desk's own cancellation, or the editor open over it, tells its outcome itself.
        const auto own = [&write](const std::optional<QString>& saleId) { return saleId && write.target == salePaymentTarget(*saleId); };
        if (own(m_cancellingSaleId) || own(m_editingSaleId))
            return;
        // Found cancelled or edited, or known not to be: the list read again shows the sale as it is.
        tell(settledWriteMessage(write, outcome), outcome == WriteOutcome::done ? std::optional<QColor>() : std::optional<QColor>(kFailureRed));
        listChanged();
        return;
    }
    if (write.kind != QLatin1String(CashInWrite::kind))
        return;
    // The sale is read from what was recorded when the payment was sent, because the write may
    // concern another sale than the one in hand.
    const QString saleId = CashInSent::fromIdentity(write.identity).payment.saleId;
    // The request for this sale is still running, so onState() will tell its end. Acting here as
    // well would print and announce it twice.
    if (m_cashInRunning && _processingSaleId == saleId)
        return;
    if (outcome == WriteOutcome::done) {
        // Found late, it prints its receipt as after an answer.
        unawaited(onCashedIn(CashInWrite::resultOf(saleId, record, true)));
        return;
    }
    // The payment was not taken, so no change is due. Were the credit kept, a later cash-in of the
    // same sale without change could send it.
    m_pendingCredits.remove(saleId);
    if (_processingSaleId == saleId)
        _processingSaleId.reset();
    updateCashInState();
    tell(settledWriteMessage(write, outcome), kFailureRed);
    listChanged();
}

// Looks up what became of a write recorded on the sale; notDone also stands for "nothing
// recorded". The checking message is left out while the write's own request is still in flight.
QCoro::Task<WriteOutcome> CashierScreen::checkEarlierPayment(QString saleId)
{
    const std::optional<UnsettledWrite> write = unsettledOn(saleId);
    if (!write)
        co_return WriteOutcome::notDone;
    if (!write->inFlight)
        tell(cashInCheckingText());
    co_return co_await m_write->lookUpHeld(salePaymentTarget(saleId));
}

QCoro::Task<bool> CashierScreen::mayPayTowards(QString saleId)
{
    // Looked up at once; past its settle time, when the look-up still cannot tell, the cashier has
    // checked the sale and says whether the earlier payment was made.
    co_return co_await m_write->checkHeld(salePaymentTarget(saleId));
}

// Takes one sale from the press to the sending of its payment. _busy holds the desk while an
// earlier payment is looked up, the sale is read and the dialog is open; send() then passes the
// hold to _processingSaleId, which lasts until the outcome is known. Each early way out has to
// release _busy, or the desk would accept no further cash-in.
QCoro::Task<> CashierScreen::_cashIn(CashierSaleItem sale, std::optional<SaleHistoryModel> preloaded)
{
    if (_busy || _processingSaleId || cancelHolds(sale.saleId))
        co_return;
    QPointer<CashierScreen> self(this);
    _busy = true;
    updateCashInState();
    try {
        // An earlier payment whose outcome is unknown comes first: taking another one before it is
        // settled could charge the customer twice.
        if (unsettledOn(sale.saleId)) {
            const bool mayGoOn = co_await mayPayTowards(sale.saleId);
            if (!self)
                co_return;
            if (!mayGoOn) {
                _busy = false;
                updateCashInState();
                co_return;
            }
        }
        // The sheet passes on the details it has already loaded; from a card, or when the sheet
        // had none yet, the sale is read here.
        std::optional<SaleHistoryModel> details = preloaded;
        if (!details)
            details = co_await SaleRequests::getSaleById(sale.saleId);
        if (!self)
            co_return;
        // A sale partly paid asks only for the rest: with a total of 10000 and 4000 remaining, due
        // is 4000. If the sale could not be read, the card's total is taken as fully due.
        const double total = details ? saleAsDouble(details->totalAmount) : sale.totalAmount.toDouble();
        const double due = details ? saleAsDouble(details->remainingAmount) : total;
        // Sent only while nothing else is recorded on the sale (the dialog may have stayed open
        // while another screen paid towards it).
        const auto send = [&](CashInSaleEvent::Payment payment) {
            // From here to the end of send() nothing is awaited, so no other press can slip in
            // between giving up _busy and setting _processingSaleId.
            _busy = false;
            if (const std::optional<UnsettledWrite> earlier = unsettledOn(sale.saleId)) {
                // This payment is not sent, so its change must not be credited when the earlier
                // one is found done.
                m_pendingCredits.remove(sale.saleId);
                updateCashInState();
                tell(noticeOf(*earlier), kFailureRed);
                return;
            }
            _processingSaleId = sale.saleId;
            updateCashInState();
            if (m_bloc) {
                m_cashInRunning = true;
                // The write pipeline's sender goes along with the event, so the payment is sent
                // through it and unsettledOn() can find it while its outcome is open.
                m_bloc->add(CashInSaleEvent(sale.saleId, std::move(payment), details, m_write->sender()));
            }
        };
        // With nothing left to pay, the cash-in goes out with an empty payment and no dialog is
        // shown.
        if (due <= 0) {
            send({});
            co_return;
        }
        std::optional<CustomerModel> customer;
        std::vector<SoldProductModel> lines;
        if (details) {
            customer = details->customer;
            lines = details->salesProducts;
        }
        const std::optional<CashierPaymentResult> paid =
            co_await showCashierPaymentDialog(this, m_owners, customer, lines, sale.saleReference, total, due);
        if (!self)
            co_return;
        // The dialog ended without a payment: nothing was sent, so the desk is simply released.
        if (!paid) {
            _busy = false;
            updateCashInState();
            co_return;
        }
        // Stored before sending but credited only in onCashedIn(), so a payment that is refused
        // never leaves change on the card.
        if (paid->changeCredit)
            m_pendingCredits.insert(sale.saleId, *paid->changeCredit);
        CashInSaleEvent::Payment payment;
        payment.amount = paid->amount;
        payment.method = paid->method;
        payment.transactionTypeCode = paid->transactionTypeCode;
        payment.paymentReference = paid->paymentReference;
        payment.isGift = paid->isGift;
        payment.loyaltyCardReference = paid->loyaltyCardReference;
        send(std::move(payment));
    } catch (...) {
        // A failed read or dialog must not leave the desk held. The exception goes on to the
        // caller after the release.
        if (self) {
            _busy = false;
            updateCashInState();
        }
        throw;
    }
}

// Asks for confirmation and returns the value the pressed button hands to popRoute(). An empty
// answer converts to false, so only the "yes" button confirms.
QCoro::Task<bool> CashierScreen::confirmCancel(const CashierSaleItem& sale)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return false;
    auto* box = new AlertDialogBox(Texts::cancelTheSale2(),
                                   Texts::thePendingSaleWillBeCanceled()
                                       .arg(sale.saleReference.value_or(QString())));
    box->setObjectName(QStringLiteral("cashierCancelDialog"));
    QPointer<AlertDialogBox> dialog(box);
    const auto answer = [&](const QString& text, const QString& name, bool value) {
        QPushButton* button = box->addAction(text, name);
        // The handler runs long after answer() has returned, so it captures its values by copy;
        // the QPointer covers a dialog that is already gone.
        connect(button, &QPushButton::clicked, box, [dialog, navigator, value] {
            if (dialog)
                navigator->popRoute(dialog, value);
        });
    };
    answer(Texts::no(), QStringLiteral("cashierCancelNo"), false);
    answer(Texts::yesCancel(), QStringLiteral("cashierCancelYes"), true);
    const QVariant chosen = co_await navigator->showModal(box, RouteKind::dialog);
    co_return chosen.toBool();
}

bool CashierScreen::cancelHolds(const QString& saleId)
{
    return m_cancellingSaleId == saleId;
}

// Tells whether a pending sale may be cancelled or edited now. A cash-in under way refuses at
// once, and an unsettled write is looked up first. Since that can take time, callers must test
// their own conditions again afterwards.
QCoro::Task<bool> CashierScreen::mayChangeSale(QString saleId)
{
    if (_processingSaleId == saleId) {
        tell(Texts::cashInUnderWayWaitFor());
        co_return false;
    }
    if (!unsettledOn(saleId))
        co_return true;
    // No cash-in starts while the look-up runs.
    QPointer<CashierScreen> self(this);
    // The hold is taken only if nobody has it, and released only if it was taken here. Otherwise
    // the end of this look-up would release the desk under a cash-in whose dialog is still open.
    const bool holdsCashIns = !_busy;
    if (holdsCashIns) {
        _busy = true;
        updateCashInState();
    }
    const WriteOutcome earlier = co_await checkEarlierPayment(saleId);
    if (!self)
        co_return false;
    if (holdsCashIns) {
        _busy = false;
        updateCashInState();
    }
    // Both are needed: the look-up must say the earlier write was not done, and no other write may
    // have been recorded on the sale meanwhile.
    co_return earlier == WriteOutcome::notDone && !unsettledOn(saleId);
}

// Cancels a pending sale after two checks, one before the question, so that it is not asked in
// vain, and one after it. Only one cancellation runs at a time, for whichever sale, and the guards
// are repeated after each wait because another press may have got through.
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
    // Set before sending: cancelHolds() then keeps this sale from being cashed in or edited, and
    // onWriteSettled() leaves the outcome to be told here.
    m_cancellingSaleId = saleId;
    WriteOrder order = SaleCancellationWrite::pendingOrder(saleId);
    const WriteResult result = co_await m_write->send(std::move(order));
    if (!self)
        co_return;
    m_cancellingSaleId.reset();
    if (result.isDone()) {
        tell(Texts::saleCanceled());
        listChanged();
        co_return;
    }
    const WriteResultMessage message = writeResultMessage(result, QString::fromLatin1(SaleCancellationWrite::kind), QString());
    tell(message.text, kFailureRed);
    // Being checked: the record holds the sale, neither cancelled again nor cashed in meanwhile.
    if (result.outcome == WriteResult::Outcome::unknown)
        listChanged();
}

// Opens the editor on a pending sale. It needs the full details, so when they were not passed in
// and cannot be read it ends without opening anything.
QCoro::Task<> CashierScreen::_editPending(CashierSaleItem sale, std::optional<SaleHistoryModel> details)
{
    if (cancelHolds(sale.saleId))
        co_return;
    QPointer<CashierScreen> self(this);
    if (!details)
        details = co_await SaleRequests::getSaleById(sale.saleId);
    if (!self || !details)
        co_return;
    // Checked once the details are in: a cash-in may have started while they were read.
    const bool mayEdit = co_await mayChangeSale(sale.saleId);
    if (!self || !mayEdit || cancelHolds(sale.saleId))
        co_return;
    // While this is set, onWriteSettled() stays silent on writes to the sale, as the editor tells
    // its own outcome. It is reset once open() has completed.
    m_editingSaleId = sale.saleId;
    co_await EditPendingSaleScreen::open(this, *details, m_clock);
    if (self)
        m_editingSaleId.reset();
    // Saved, being checked or not: the list read again shows the sale as the backend holds it.
    if (self)
        listChanged();
}

void CashierScreen::_share(const CashierSaleItem& sale)
{
    platform::ShareSheet::current().share({.files = {}, .mimeType = QStringLiteral("text/plain"), .subject = {}, .text = _shareText(sale)});
    tell(Texts::textCopied());
}

// Wires the sheet's buttons to the desk. Each action holds its own copy of the sale and a QPointer
// to the screen, since a press may come long after the list was replaced.
QCoro::Task<> CashierScreen::_openDetails(CashierSaleItem sale)
{
    QPointer<CashierScreen> self(this);
    CashierSaleDetailSheet::Actions actions;
    // The actions that need the desk run after the sheet has gone.
    const auto later = [self](std::function<void(CashierScreen&)> step) {
        // A zero timer runs the step from the event loop, after the sheet's click handler and its
        // close() have returned. The screen is tested at that moment, not when the button is
        // pressed.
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
    // Printing and sharing leave the sheet open, so they run at once instead of through later().
    actions.onPrint = [self, sale] {
        if (!self)
            return;
        ReceiptRequest request;
        request.saleId = sale.saleId;
        request.saleReference = sale.saleReference;
        request.sellerName = sale.sellerName;
        request.cashierName = sale.cashierName;
        // The receipt carries the cash-in time when there is one, else the date of the sale.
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
    // The leading :: picks the free function of the same name; without it the method would call
    // itself without end.
    QString footer = co_await ::_getReceiptFooterMessage();
    co_return footer;
}

// Builds a receipt and prints it, after a cash-in or as a copy. What the request states wins over
// the sale as read again, and defaults fill the rest, so a receipt can still be printed when the
// sale cannot be found.
QCoro::Task<> CashierScreen::_printFullReceipt(ReceiptRequest request)
{
    QPointer<CashierScreen> self(this);
    try {
        const std::optional<SaleHistoryModel> details = co_await SaleRequests::getSaleById(request.saleId);
        ReceiptTicketData data;
        if (details)
            for (const SoldProductModel& line : details->salesProducts)
                data.lines.push_back(ReceiptLineItem{line.productName, saleAsDouble(line.quantity), saleAsDouble(line.sellingprice), {}});
        double linesTotal = 0;
        for (const ReceiptLineItem& line : data.lines)
            linesTotal += line.lineTotal();
        // Without the sale there are no lines either, so the total falls to 0.
        const double total = details ? saleAsDouble(details->totalAmount) : linesTotal;
        const QString footer = co_await _getReceiptFooterMessage();
        if (!self)
            co_return;
        // The first value available wins: the amount from the cash-in's answer, then that of the
        // sale as read, then 0.
        const double remaining = request.remainingOverride ? *request.remainingOverride
                                 : details                 ? saleAsDouble(details->remainingAmount)
                                                           : 0.0;
        if (request.saleReference)
            data.saleReference = request.saleReference;
        else if (details)
            data.saleReference = details->reference;
        data.date = request.date ? *request.date : currentLocalDateTime();
        // The name on the request comes first, then the first name of the signed-in user, then the
        // login.
        if (request.cashierName)
            data.cashierName = request.cashierName;
        else if (signedInRecord())
            data.cashierName = signedInRecord()->firstName ? signedInRecord()->firstName : signedInRecord()->login;
        data.sellerName = request.sellerName.value_or(QStringLiteral("-"));
        if (details && details->customer)
            data.customerName = customerName(*details->customer);
        data.isGift = details && details->isGift;
        data.isCopy = request.isCopy;
        data.notCashedIn = request.notCashedIn;
        data.subtotal = linesTotal;
        data.total = total;
        // Taxes are what the total adds to the lines: a total of 11800 over lines of 10000 gives
        // 1800. A total below the lines, say 9500, gives 0 and not a negative tax.
        data.taxes = std::max(0.0, total - linesTotal);
        // Follows the same order as the remaining amount; when neither source has a figure, the
        // total counts as received in full.
        data.amountReceived = request.paidOverride ? *request.paidOverride : details ? saleAsDouble(details->totalPaid) : total;
        data.remainingAmount = remaining;
        data.showRemainingLine = remaining > 0;
        data.footerMessage = footer;
        const DoublePrintProvider* doublePrintHolder = m_owners.doublePrint.get();
        const bool doublePrint = doublePrintHolder && doublePrintHolder->doubleImpression();
        std::function<void()> onNotConfigured = [self] {
            if (self)
                self->tell(Texts::noPrinterIsSetUpSet());
        };
        co_await ReceiptPrintService::instance().printReceipt(QPointer<QWidget>(this), std::move(data), doublePrint,
                                                              std::move(onNotConfigured));
    } catch (const std::exception& error) {
        // A failed print ends here in a message and is not passed on, so onCashedIn() still goes
        // on to release the sale and read the list again. Only exceptions derived from
        // std::exception are caught.
        qCWarning(appLog).noquote() << "CashierScreen print error: " + QString::fromUtf8(error.what());
        if (self)
            tell(Texts::printingTheReceiptFailed());
    }
}
