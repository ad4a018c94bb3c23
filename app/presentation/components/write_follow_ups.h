#pragma once

// What follows a write once it is done (a receipt, the balance still to pay, the cart leaving) when
// a look-up found it rather than its own answer: the background checker after the reply was lost,
// or the first look-ups after a restart. The checker keeps it in the record of unsettled writes
// (UnsettledWrites::followUps) until a screen shows it, once: it is taken out of the record as it
// is handed to the screen. A screen names the kinds it shows (a sale, a balance payment...).
//
// While the screen sends a write itself (Hold), what is found meanwhile waits: a write its sender
// found by a look-up is the sender's to show (taken), the others are shown once it is back.
//
// UI thread only.

#include "app/data/writes/unsettled_writes.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>

class WriteFollowUps : public QObject {
    Q_OBJECT
public:
    using Show = std::function<void(const UnsettledWrites::FollowUp&)>;

    // Shows the follow-ups of the kinds in `shows` (by kind name), each with its own.
    WriteFollowUps(UnsettledWrites& record, std::map<QString, Show> shows, QObject* parent = nullptr);

    // Shows what is kept and not shown yet, in the next turn of the event loop (also at a start).
    void showKept();
    // The sender showed its own write's follow-up.
    void taken(qint64 writeId);

    // Nothing is shown while one is alive; what was kept meanwhile is shown once the last one goes.
    class Hold {
    public:
        explicit Hold(WriteFollowUps& followUps);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        QPointer<WriteFollowUps> m_followUps;
    };

private:
    void showNow();

    UnsettledWrites& m_record;
    std::map<QString, Show> m_shows;
    int m_held = 0;
    bool m_scheduled = false;
};
