#include "app/presentation/screens/account/pos_switch.h"

#include "app/data/writes/pos_switch_write.h"
#include "app/data/writes/write_notices.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/write_action.h"
#include "app/utils/unawaited.h"

#include <QWidget>

PosSwitch::PosSwitch(QWidget* screen)
    : QObject(screen)
    , m_screen(screen)
    , m_write(new WriteAction(screen, WriteAction::AfterDone::keepForm))
{
    m_write->setTarget(PosSwitchWrite::target());
    connect(m_write, &WriteAction::changed, this, &PosSwitch::heldChanged);
    // A switch settled elsewhere (a look-up, the merchant's answer): told here; this screen's own
    // tells its outcome itself.
    connect(m_write, &WriteAction::settled, this, [this](const UnsettledWrite& write, WriteOutcome outcome, const rec::Json&) {
        if (write.inFlight || m_sending)
            return;
        if (m_screen)
            snackBar(m_screen, settledWriteMessage(write, outcome),
                     messageOptions(outcome == WriteOutcome::done ? MessageKind::success : MessageKind::failure));
        if (outcome == WriteOutcome::done)
            emit switched();
    });
}

bool PosSwitch::isUnverified() const
{
    return m_write->heldBy().has_value();
}

void PosSwitch::press()
{
    if (m_sending)
        return;
    unawaited(send());
}

QCoro::Task<> PosSwitch::send()
{
    QPointer<PosSwitch> self(this);
    m_sending = true;
    emit busyChanged(true);
    // While the last switch is not known a press sends nothing: it is looked up at once (past its
    // settle time the merchant says whether it was made first).
    const WriteResult result = co_await m_write->send(PosSwitchWrite::order());
    if (!self)
        co_return;
    m_sending = false;
    emit busyChanged(false);
    emit heldChanged();
    if (result.isDone())
        emit switched();
}
