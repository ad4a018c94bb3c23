/*
 * Routes an added event to the handler registered for its exact class and delivers the emitted
 * states one at a time. The constructor fills the table from class to handler; add() looks the
 * class up through start(), which launches runHandler() as a coroutine. That coroutine counts the
 * request while it runs and closes its emitter at the end. Emitted states pass through publish(),
 * whose queue keeps their order when listeners emit in turn. An add() with a callback also wraps
 * the task in reportEnd().
 */
#include "app/presentation/state/merchant_bloc.h"

#include "app/utils/unawaited.h"

#include <exception>
#include <stdexcept>
#include <typeinfo>

void MerchantBloc::Emitter::operator()(MerchantStatePtr state) const
{
    // A dropped state does not become last() either, so last() holds only what was handed to
    // publish().
    if (*m_finished || !m_bloc)
        return;
    *m_last = state;
    m_bloc->publish(std::move(state));
}

MerchantBloc::MerchantBloc(QObject* parent) : Cubit(std::make_shared<const UserInitialState>(), parent)
{
    // An event class without a line here makes add() throw, so a new event needs its registration
    // as well as its handler.
    on<AddPhoneEvent>(&MerchantBloc::createPhoneEvent);
    on<LoginEvent>(&MerchantBloc::loginEvent);
    on<AccountBalanceEvent>(&MerchantBloc::accountBalanceEvent);
    on<ChangePasswordEvent>(&MerchantBloc::changePwdEvent);
    on<PosByEmailEvent>(&MerchantBloc::posByEmailEvent);
    on<GetDeployedCountriesEvent>(&MerchantBloc::getDeployedCountriesEvent);
    on<AcceptOrderEvent>(&MerchantBloc::acceptOrderEvent);
    on<RejectOrderEvent>(&MerchantBloc::rejectOrderEvent);
    on<SetReadyOrderEvent>(&MerchantBloc::readyOrderEvent);
    on<SetDeliveredOrderEvent>(&MerchantBloc::deliveredOrderEvent);
    on<NewOrdersEvent>(&MerchantBloc::newOrdersEvent);
    on<ReservedOrdersEvent>(&MerchantBloc::getReservedOrdersEvent);
    on<InProgressOrdersEvent>(&MerchantBloc::inProgressOrdersEvent);
    on<ReadyOrdersEvent>(&MerchantBloc::readyOrdersEvent);
    on<TreatedOrdersEvent>(&MerchantBloc::treatedOrdersEvent);
    on<AllProductsEvent>(&MerchantBloc::allProductsEvent);
    on<AllSupplementEvent>(&MerchantBloc::allSupplementEvent);
    on<RequestReversalEvent>(&MerchantBloc::requestsReversalEvent);
    on<PendingReversalEvent>(&MerchantBloc::pendingReversalsEvent);
    on<FinishedReversalsEvent>(&MerchantBloc::finishedReversalsEvent);
    on<IsActivePosEvent>(&MerchantBloc::getActivePOSEvent);
    on<OnOffProductEvent>(&MerchantBloc::setOnOffProductEvent);
    on<OnOffSupplementEvent>(&MerchantBloc::setOnOffSupplementEvent);
    on<VerifyTicketEvent>(&MerchantBloc::verifyEventTicketEvent);
    on<SellTicketEvent>(&MerchantBloc::sellTicketEvent);
    on<GetEventsEvent>(&MerchantBloc::getEventsEvent);
    on<GetEventTicketsEvent>(&MerchantBloc::getEventsTicketsEvent);
    on<GetTicketsSalesEvent>(&MerchantBloc::getTicketSalesEvent);
    on<GetTicketsSaleDetailsEvent>(&MerchantBloc::getTicketSalesDetailsEvent);
    on<GetScannedTicketsEvent>(&MerchantBloc::getScannedTicketsEvent);
    on<GetStatisticsTicketsByEventEvent>(&MerchantBloc::getStatisticsTicketsByEventEvent);
    on<GetCustomersEvent>(&MerchantBloc::getCustomersEvent);
    on<GetSalesForCashierEvent>(&MerchantBloc::getSalesForCashierEvent);
    on<CashInSaleEvent>(&MerchantBloc::cashInSaleEvent);
}

MerchantBloc::~MerchantBloc() = default;

template <typename Event>
void MerchantBloc::on(Handler<Event> handler)
{
    // emplace keeps the first entry, so registering a class twice would leave the second handler
    // unused.
    m_handlers.emplace(std::type_index(typeid(Event)),
                       [this, handler](std::shared_ptr<const MerchantEvent> event, Emitter emitter) {
                           return runHandler<Event>(this, handler, std::move(event), std::move(emitter));
                       });
}

// A free-standing coroutine with every value in its own frame: the event stays alive while the
// handler awaits, and the emitter is closed once the handler is done.
template <typename Event>
QCoro::Task<> MerchantBloc::runHandler(MerchantBloc* bloc, Handler<Event> handler,
                                       std::shared_ptr<const MerchantEvent> event, Emitter emitter)
{
    // The cast holds because start() picked this launcher by the event's dynamic class, the same
    // key that on() stored.
    const Event& typed = static_cast<const Event&>(*event);
    // Counts the request until this frame ends, by return or by exception. It holds the counter
    // itself, so the decrement works even when the machine is gone by then.
    struct Running {
        std::shared_ptr<quint64> count;
        explicit Running(std::shared_ptr<quint64> counter) : count(std::move(counter)) { ++*count; }
        ~Running() { --*count; }
    } running(bloc->m_runningOfEvent.counter<Event>());
    try {
        co_await (bloc->*handler)(typed, emitter);
    } catch (...) {
        emitter.finish();
        throw; // to the application's error hook; the request's last state stays its loading state
    }
    emitter.finish();
}

QCoro::Task<> MerchantBloc::start(std::shared_ptr<const MerchantEvent> event, Emitter emitter)
{
    // This is a plain function, not a coroutine: both throws reach the caller of add() directly,
    // before any handler runs, and whenEnded is then not called.
    if (!event)
        throw std::invalid_argument("MerchantBloc::add: no event");
    const MerchantEvent& added = *event;
    const auto found = m_handlers.find(std::type_index(typeid(added)));
    if (found == m_handlers.end())
        throw std::logic_error(std::string("MerchantBloc: no handler for ") + typeid(added).name());
    return found->second(std::move(event), std::move(emitter));
}

void MerchantBloc::add(std::shared_ptr<const MerchantEvent> event)
{
    unawaited(start(std::move(event), Emitter(this)));
}

void MerchantBloc::add(std::shared_ptr<const MerchantEvent> event, QObject* context, RequestEnded whenEnded)
{
    // Copies of an emitter share their flag and last state, so reportEnd() sees through its copy
    // what the handler emitted through another.
    const Emitter emitter(this);
    QCoro::Task<> handler = start(std::move(event), emitter);
    unawaited(reportEnd(std::move(handler), emitter, QPointer<QObject>(context), std::move(whenEnded)));
}

QCoro::Task<> MerchantBloc::reportEnd(QCoro::Task<> handler, Emitter emitter, QPointer<QObject> context,
                                      RequestEnded whenEnded)
{
    // The failure is held back so that the callback runs first and the exception still goes on
    // afterwards.
    std::exception_ptr failure;
    try {
        co_await std::move(handler);
    } catch (...) {
        failure = std::current_exception();
    }
    // A null context also suppresses the callback. The state passed is a null pointer when the
    // request emitted nothing.
    if (context && whenEnded)
        whenEnded(emitter.last());
    if (failure)
        std::rethrow_exception(failure);
}

void MerchantBloc::publish(MerchantStatePtr state)
{
    // If a listener receiving A causes B to be emitted, the nested call only queues B and returns;
    // the outer loop hands out B after A has reached every listener.
    m_undelivered.push_back(std::move(state));
    if (m_delivering)
        return; // delivered by the loop below once every listener has had the current one
    m_delivering = true;
    // A listener may destroy the machine, so members are touched after a delivery only while this
    // pointer is still set.
    const QPointer<MerchantBloc> alive(this);
    try {
        while (alive && !m_undelivered.empty()) {
            // Taken off the queue before delivery: if a listener throws, this state is not
            // delivered again, and those behind it wait for the next publish().
            MerchantStatePtr next = std::move(m_undelivered.front());
            m_undelivered.pop_front();
            emitState(next);
            if (alive)
                emit stateEmitted(next);
        }
    } catch (...) {
        if (alive)
            m_delivering = false; // a failing listener must not stop every later delivery
        throw;
    }
    if (alive)
        m_delivering = false;
}
