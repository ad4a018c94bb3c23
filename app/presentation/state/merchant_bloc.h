#pragma once

#include "app/presentation/state/cubit.h"
#include "app/presentation/state/merchant_event.h"
#include "app/presentation/state/merchant_state.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <concepts>
#include <deque>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

// The application's one request state machine. A screen adds an event; the event's handler
// emits the kind's loading state, awaits one backend operation and emits the kind's success or
// error state. Handlers run concurrently on the UI thread: a handler starts as soon as its event
// is added, nothing is queued, merged or cancelled, and the states of different requests
// interleave in the order in which the backend answers.
//
// Listeners connect to stateEmitted and receive every state, in order of emission, even when a
// listener adds an event (and so emits) while a state is being delivered: such states wait until
// every listener has had the one before. state() is the state being delivered or, between
// deliveries, the last state emitted (UserInitialState before the first).
//
//   connect(&bloc, &MerchantBloc::stateEmitted, this, [this](const MerchantStatePtr& s) {
//       if (const auto* failed = stateAs<LoginErrorState>(s)) ...
//   });
//   bloc.add(LoginEvent(login, password, serial));
//
// A screen that must know when its own request ends (a busy button, a poll that waits for its
// last request) passes what to run then: it runs once the handler has finished, whatever it
// ended with, with the last state that request emitted, and not when context is gone.
//
//   bloc.add(AcceptOrderEvent(id), this, [this](const MerchantStatePtr& last) { ... });
class MerchantBloc : public Cubit<MerchantStatePtr> {
    Q_OBJECT
public:
    // The means a handler emits with. Emissions after the handler has finished, or after the
    // machine is gone, are dropped.
    class Emitter {
    public:
        void operator()(MerchantStatePtr state) const;

    private:
        friend class MerchantBloc;
        explicit Emitter(MerchantBloc* bloc)
            : m_bloc(bloc), m_finished(std::make_shared<bool>(false)), m_last(std::make_shared<MerchantStatePtr>())
        {
        }
        void finish() const { *m_finished = true; }
        const MerchantStatePtr& last() const { return *m_last; }
        QPointer<MerchantBloc> m_bloc;
        std::shared_ptr<bool> m_finished;
        std::shared_ptr<MerchantStatePtr> m_last; // the last state this request emitted
    };

    using RequestEnded = std::function<void(const MerchantStatePtr& last)>;

    explicit MerchantBloc(QObject* parent = nullptr);
    ~MerchantBloc() override;

    // Starts the handler of the event's class. Throws std::logic_error for a class without one.
    void add(std::shared_ptr<const MerchantEvent> event);
    template <std::derived_from<MerchantEvent> Event>
    void add(Event event)
    {
        add(std::static_pointer_cast<const MerchantEvent>(std::make_shared<const Event>(std::move(event))));
    }

    // As add(), and whenEnded runs once this request's handler has finished (see above).
    void add(std::shared_ptr<const MerchantEvent> event, QObject* context, RequestEnded whenEnded);
    template <std::derived_from<MerchantEvent> Event>
    void add(Event event, QObject* context, RequestEnded whenEnded)
    {
        add(std::static_pointer_cast<const MerchantEvent>(std::make_shared<const Event>(std::move(event))), context,
            std::move(whenEnded));
    }

    // As add(), unless a request of the event's class is under way: its states reach every
    // listener, so a screen that opens while it runs takes them instead of sending the same read
    // again. True when the event was added.
    template <std::derived_from<MerchantEvent> Event>
    bool addUnlessRunning(Event event)
    {
        if (*m_runningOfEvent.counter<Event>() > 0)
            return false;
        add(std::move(event));
        return true;
    }

    // Lets go of the state delivered last when it is of the class State (a long list whose last
    // screen has gone, that state() would otherwise hold until the next state): state() is the
    // initial state again; nothing is emitted.
    template <typename State>
    void forgetLast()
    {
        if (!m_delivering && stateAs<State>(state()))
            replaceQuietly(std::make_shared<const UserInitialState>());
    }

signals:
    void stateEmitted(const MerchantStatePtr& state);

private:
    template <typename Event>
    using Handler = QCoro::Task<> (MerchantBloc::*)(const Event&, Emitter);
    using Launcher = std::function<QCoro::Task<>(std::shared_ptr<const MerchantEvent>, Emitter)>;

    template <typename Event>
    void on(Handler<Event> handler);
    template <typename Event>
    static QCoro::Task<> runHandler(MerchantBloc* bloc, Handler<Event> handler,
                                    std::shared_ptr<const MerchantEvent> event, Emitter emitter);
    void publish(MerchantStatePtr state);
    QCoro::Task<> start(std::shared_ptr<const MerchantEvent> event, Emitter emitter);
    static QCoro::Task<> reportEnd(QCoro::Task<> handler, Emitter emitter, QPointer<QObject> context,
                                   RequestEnded whenEnded);

    // One counter per request kind, shared with the handlers (which may outlive the machine).
    class CountersOfKind {
    public:
        template <typename Kind>
        std::shared_ptr<quint64> counter()
        {
            std::shared_ptr<quint64>& slot = m_counters[std::type_index(typeid(Kind))];
            if (!slot)
                slot = std::make_shared<quint64>(0);
            return slot;
        }

    private:
        std::unordered_map<std::type_index, std::shared_ptr<quint64>> m_counters;
    };

    // Requests of a kind whose states do not say what they are about, shown by a screen that
    // shows the latest one asked for: only the latest request of the kind emits its result, a
    // slower reply to one asked for before is dropped.
    class LatestOfKind {
    public:
        template <typename Kind>
        std::function<bool()> take()
        {
            std::shared_ptr<quint64> counter = m_asked.counter<Kind>();
            const quint64 mine = ++*counter;
            return [counter, mine] { return *counter == mine; };
        }

    private:
        CountersOfKind m_asked;
    };

    // How many requests of a kind have ended, for a read of what they change (a sale switch and
    // the catalogue list) to tell whether one ended while it ran.
    using EndsOfKind = CountersOfKind;

    // One handler per event kind, registered in this order.
    QCoro::Task<> createPhoneEvent(const AddPhoneEvent& event, Emitter emitter);
    QCoro::Task<> loginEvent(const LoginEvent& event, Emitter emitter);
    QCoro::Task<> accountBalanceEvent(const AccountBalanceEvent& event, Emitter emitter);
    QCoro::Task<> changePwdEvent(const ChangePasswordEvent& event, Emitter emitter);
    QCoro::Task<> posByEmailEvent(const PosByEmailEvent& event, Emitter emitter);
    QCoro::Task<> getDeployedCountriesEvent(const GetDeployedCountriesEvent& event, Emitter emitter);
    QCoro::Task<> acceptOrderEvent(const AcceptOrderEvent& event, Emitter emitter);
    QCoro::Task<> rejectOrderEvent(const RejectOrderEvent& event, Emitter emitter);
    QCoro::Task<> readyOrderEvent(const SetReadyOrderEvent& event, Emitter emitter);
    QCoro::Task<> deliveredOrderEvent(const SetDeliveredOrderEvent& event, Emitter emitter);
    QCoro::Task<> newOrdersEvent(const NewOrdersEvent& event, Emitter emitter);
    QCoro::Task<> getReservedOrdersEvent(const ReservedOrdersEvent& event, Emitter emitter);
    QCoro::Task<> inProgressOrdersEvent(const InProgressOrdersEvent& event, Emitter emitter);
    QCoro::Task<> readyOrdersEvent(const ReadyOrdersEvent& event, Emitter emitter);
    QCoro::Task<> treatedOrdersEvent(const TreatedOrdersEvent& event, Emitter emitter);
    QCoro::Task<> allProductsEvent(const AllProductsEvent& event, Emitter emitter);
    QCoro::Task<> allSupplementEvent(const AllSupplementEvent& event, Emitter emitter);
    QCoro::Task<> requestsReversalEvent(const RequestReversalEvent& event, Emitter emitter);
    QCoro::Task<> pendingReversalsEvent(const PendingReversalEvent& event, Emitter emitter);
    QCoro::Task<> finishedReversalsEvent(const FinishedReversalsEvent& event, Emitter emitter);
    QCoro::Task<> getActivePOSEvent(const IsActivePosEvent& event, Emitter emitter);
    QCoro::Task<> setOnOffProductEvent(const OnOffProductEvent& event, Emitter emitter);
    QCoro::Task<> setOnOffSupplementEvent(const OnOffSupplementEvent& event, Emitter emitter);
    QCoro::Task<> verifyEventTicketEvent(const VerifyTicketEvent& event, Emitter emitter);
    QCoro::Task<> sellTicketEvent(const SellTicketEvent& event, Emitter emitter);
    QCoro::Task<> getEventsEvent(const GetEventsEvent& event, Emitter emitter);
    QCoro::Task<> getEventsTicketsEvent(const GetEventTicketsEvent& event, Emitter emitter);
    QCoro::Task<> getTicketSalesEvent(const GetTicketsSalesEvent& event, Emitter emitter);
    QCoro::Task<> getTicketSalesDetailsEvent(const GetTicketsSaleDetailsEvent& event, Emitter emitter);
    QCoro::Task<> getScannedTicketsEvent(const GetScannedTicketsEvent& event, Emitter emitter);
    QCoro::Task<> getStatisticsTicketsByEventEvent(const GetStatisticsTicketsByEventEvent& event, Emitter emitter);
    QCoro::Task<> getCustomersEvent(const GetCustomersEvent& event, Emitter emitter);
    QCoro::Task<> getSalesForCashierEvent(const GetSalesForCashierEvent& event, Emitter emitter);
    QCoro::Task<> cashInSaleEvent(const CashInSaleEvent& event, Emitter emitter);

    std::unordered_map<std::type_index, Launcher> m_handlers;
    std::deque<MerchantStatePtr> m_undelivered;
    bool m_delivering = false;
    LatestOfKind m_latestOfKind;
    EndsOfKind m_endsOfKind;
    CountersOfKind m_runningOfEvent; // handlers under way, by event class
};
