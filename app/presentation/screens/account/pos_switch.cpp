#include "app/presentation/screens/account/pos_switch.h"

#include "app/presentation/state/merchant_bloc.h"
#include "app/presentation/state/own_request.h"

PosSwitch::PosSwitch(MerchantBloc* bloc, QObject* parent)
    : QObject(parent)
    , m_bloc(bloc)
    , m_switch(new OwnRequest(this))
    , m_check(new OwnRequest(this))
{
    for (OwnRequest* request : {m_switch, m_check})
        connect(request, &OwnRequest::runningChanged, this, [this] { emit busyChanged(isBusy()); });
}

bool PosSwitch::isBusy() const
{
    return m_switch->isRunning() || m_check->isRunning();
}

void PosSwitch::press(bool activeNow)
{
    if (isBusy() || !m_bloc)
        return;
    if (m_unverified) {
        check(m_activeBefore);
        return;
    }
    m_switch->start(m_bloc, OnOffPosEvent(), [this, activeNow](const MerchantStatePtr& last) {
        if (stateAs<OnOffPosSuccessState>(last)) {
            emit switched();
            return;
        }
        m_unverified = true;
        m_activeBefore = activeNow;
        check(activeNow);
    });
}

void PosSwitch::check(bool activeBefore)
{
    m_check->start(m_bloc, IsActivePosEvent(), [this, activeBefore](const MerchantStatePtr& last) {
        const auto* read = stateAs<IsActivePosSuccessState>(last);
        if (!read) {
            emit unverifiedNow();
            return;
        }
        m_unverified = false;
        if (read->data != activeBefore)
            emit switched();
        else
            emit notSwitched();
    });
}
