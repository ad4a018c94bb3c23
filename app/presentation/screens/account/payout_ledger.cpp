#include "app/presentation/screens/account/payout_ledger.h"

#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/own_request.h"

PayoutLedger& PayoutLedger::of(MerchantBloc& bloc)
{
    if (auto* made = bloc.findChild<PayoutLedger*>(QString(), Qt::FindDirectChildrenOnly))
        return *made;
    return *new PayoutLedger(bloc);
}

PayoutLedger::PayoutLedger(MerchantBloc& bloc) : QObject(&bloc), m_request(new OwnRequest(this))
{
    // Before any screen hears of the end: an accepted payout is settled.
    connect(m_request, &OwnRequest::ended, this, [this](const MerchantStatePtr& last) {
        if (stateAs<RequestReversalSuccessState>(last))
            m_unsettled.reset();
    });
}
