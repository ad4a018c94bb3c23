/*
 * Settles every open look-alike question in a record of writes as done, then lets the event loop
 * run what those decisions queued.
 */
#include "support/look_alike_answers.h"

#include "app/data/writes/unsettled_writes.h"

#include <QCoreApplication>

bool answerLookAlikesWithTheDefault(UnsettledWrites& record)
{
    bool answered = false;
    for (const UnsettledWrite& write : record.all()) {
        if (!write.lookAlike)
            continue;
        record.decide(write.id, WriteOutcome::done);
        answered = true;
    }
    // With nothing decided, the event queue is left untouched.
    if (answered)
        QCoreApplication::processEvents();
    return answered;
}

bool answerLookAlikesWithTheDefault()
{
    return answerLookAlikesWithTheDefault(UnsettledWrites::instance());
}
