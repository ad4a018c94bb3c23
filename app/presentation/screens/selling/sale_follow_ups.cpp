#include "app/presentation/screens/selling/sale_follow_ups.h"

#include "app/data/writes/sale_payment_look_up.h"
#include "app/utils/app_log.h"

#include <exception>

SaleFollowUps::SaleFollowUps(UnsettledWrites& record, Show sale, Show payment, QObject* parent)
    : QObject(parent), m_record(record), m_sale(std::move(sale)), m_payment(std::move(payment))
{
    connect(&m_record, &UnsettledWrites::followUpKept, this, [this] { showKept(); });
    showKept();
}

void SaleFollowUps::showKept()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    // Never inside the look-up that keeps it: the write is still leaving the record then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_scheduled = false;
            showNow();
        },
        Qt::QueuedConnection);
}

void SaleFollowUps::taken(qint64 writeId)
{
    try {
        m_record.followedUp(writeId);
    } catch (const std::exception& error) {
        qCWarning(appLog) << "A follow-up shown could not be taken out of the record:" << error.what();
    }
}

void SaleFollowUps::showNow()
{
    if (m_held > 0)
        return;
    for (const UnsettledWrites::FollowUp& followUp : m_record.followUps()) {
        const bool sale = followUp.kind == QLatin1String(UnsettledKind::sale);
        const bool payment = followUp.kind == QLatin1String(UnsettledKind::salePayment);
        if (!sale && !payment)
            continue; // another screen's
        // Taken out before it is shown: once, even should the showing fail half-way.
        try {
            m_record.followedUp(followUp.id);
        } catch (const std::exception& error) {
            qCWarning(appLog) << "A follow-up could not be taken out of the record; it is not shown:" << error.what();
            continue;
        }
        if (sale && m_sale)
            m_sale(followUp);
        else if (payment && m_payment && SalePaymentSent::fromIdentity(followUp.identity).followUp)
            m_payment(followUp); // a payment from the sale's page has nothing to follow here
    }
}

SaleFollowUps::Hold::Hold(SaleFollowUps& followUps) : m_followUps(&followUps)
{
    ++followUps.m_held;
}

SaleFollowUps::Hold::~Hold()
{
    if (!m_followUps)
        return;
    if (--m_followUps->m_held == 0)
        m_followUps->showKept();
}
