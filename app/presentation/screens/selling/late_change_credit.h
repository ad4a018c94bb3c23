#pragma once

// The change a customer chose to have credited to their loyalty card is credited once their sale
// is recorded. A sale whose reply was lost keeps that change in its identity in the record of
// unsettled writes; when a look-up of the background checker finds the sale later (the selling
// screen closed meanwhile, or the program restarted), the change is credited here, once, through
// the record (kind "changeCredit"), and the merchant is told what became of it: credited, not
// credited (hand it back or credit it again), or still being checked.
//
// One per checker, made with its look-ups (registerUnsettledWriteLookUps); the main screen shows
// what it tells.

#include "app/config/app_themes.h"
#include "app/data/unsettled_writes.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

class Clock;
class UnsettledWriteChecker;

class LateChangeCredit : public QObject {
    Q_OBJECT
public:
    LateChangeCredit(UnsettledWrites& record, Clock& clock, QObject* parent = nullptr);

    // Credits the change of every sale the checker's look-ups find recorded.
    void follow(UnsettledWriteChecker& checker);
    // Credits the change the recorded sale holds, if any.
    QCoro::Task<> credit(UnsettledWrite sale);

signals:
    void told(const QString& text, MessageKind kind);

private:
    UnsettledWrites& m_record;
    Clock& m_clock;
};
