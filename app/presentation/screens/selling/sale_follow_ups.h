#pragma once

// What follows a sale or a balance payment of the selling screen once it is done (the receipt,
// the balance question, the cart leaving) when a look-up found it rather than its own answer:
// the background checker after the reply was lost, or the first look-ups after a restart. The
// checker keeps it in the record of unsettled writes (UnsettledWrites::followUps) until it is
// shown here, once: it is taken out of the record as it is handed to the screen.
//
// While the screen sends a write itself (hold()), what is found meanwhile waits: a write its
// sender found by a look-up is the sender's to show (taken()), the others are shown once it is
// back.
//
// UI thread only.

#include "app/data/writes/unsettled_writes.h"

#include <QObject>
#include <QPointer>

#include <functional>

class SaleFollowUps : public QObject {
    Q_OBJECT
public:
    using Show = std::function<void(const UnsettledWrites::FollowUp&)>;

    // sale: a cart's sale found done; payment: a balance payment found done.
    SaleFollowUps(UnsettledWrites& record, Show sale, Show payment, QObject* parent = nullptr);

    // Shows what is kept and not shown yet, in the next turn of the event loop (also at a start).
    void showKept();
    // The sender showed its own write's follow-up.
    void taken(qint64 writeId);

    // Nothing is shown while one is alive; what was kept meanwhile is shown once the last one goes.
    class Hold {
    public:
        explicit Hold(SaleFollowUps& followUps);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        QPointer<SaleFollowUps> m_followUps;
    };

private:
    void showNow();

    UnsettledWrites& m_record;
    Show m_sale;
    Show m_payment;
    int m_held = 0;
    bool m_scheduled = false;
};
