#include "app/presentation/screens/account/pos_switch.h"

#include "app/data/writes/pos_switch_write.h"
#include "app/data/writes/unsettled_write_checker.h"
#include "app/data/writes/write_notices.h"
#include "app/data/writes/write_pipeline.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/unsettled_write_prompts.h"
#include "app/utils/unawaited.h"

#include <QWidget>

PosSwitch::PosSwitch(QWidget* screen)
    : QObject(screen)
    , m_screen(screen)
{
    follow();
}

bool PosSwitch::isUnverified() const
{
    return unsettledWriteOn(PosSwitchWrite::target()).has_value();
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
    const auto finish = [self] {
        if (!self)
            return false;
        self->m_sending = false;
        emit self->busyChanged(false);
        return bool(self->m_screen);
    };
    if (const std::optional<UnsettledWrite> earlier = unsettledWriteOn(PosSwitchWrite::target())) {
        // Whether the last switch switched is not known: a press would undo it. Past its settle
        // time the merchant says whether it was made; else the state is looked up at once.
        const bool released = co_await releaseUndecidedEarlierWrite(m_screen, *earlier);
        if (!self)
            co_return;
        if (!released) {
            if (finish())
                snackBar(m_screen, unsettledWriteNotice(*earlier), messageOptions(MessageKind::failure));
            if (!earlier->inFlight)
                unawaited([](qint64 id) -> QCoro::Task<> { co_await UnsettledWriteChecker::instance().checkNow(id); }(earlier->id));
            co_return;
        }
    }
    const WriteResult result = co_await WritePipeline::instance().send(PosSwitchWrite::order());
    if (!finish())
        co_return;
    emit heldChanged();
    if (result.isDone()) {
        emit switched();
        co_return;
    }
    // Refused (the backend's words), nothing sent, or being checked (the switch stays held).
    const WriteResultMessage message = writeResultMessage(result, QString::fromLatin1(UnsettledKind::posSwitch), QString());
    snackBar(m_screen, message.text, messageOptions(message.kind == MessageKind::standard ? MessageKind::failure : message.kind));
}

void PosSwitch::follow()
{
    UnsettledWrites* record = UnsettledWrites::opened();
    if (!record)
        return;
    connect(record, &UnsettledWrites::changed, this, [this](const QString& target) {
        if (target == PosSwitchWrite::target())
            emit heldChanged();
    });
    connect(record, &UnsettledWrites::settled, this, [this](const UnsettledWrite& write, WriteOutcome outcome, const rec::Json&) {
        if (write.inFlight || write.kind != QLatin1String(UnsettledKind::posSwitch) || m_sending)
            return; // this screen's own switch tells its outcome itself
        if (m_screen)
            snackBar(m_screen, settledWriteMessage(write, outcome),
                     messageOptions(outcome == WriteOutcome::done ? MessageKind::success : MessageKind::failure));
        emit heldChanged();
        if (outcome == WriteOutcome::done)
            emit switched();
    });
}
