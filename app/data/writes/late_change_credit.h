#pragma once

// The change a customer chose to have credited to their loyalty card is credited once their sale
// is recorded. A sale whose reply was lost keeps that change in its identity in the record of
// unsettled writes; when a look-up of the background checker finds the sale later (the selling
// screen closed meanwhile, or the program restarted), the change is credited here, once, through
// the record (kind "changeCredit"), and the merchant is told what became of it: credited, not
// credited (hand it back or credit it again), or still being checked.
//
// The sale's look-up is made here too: a sale found with change to credit has its card's balance
// read before the sale leaves the record, and the credit is entered in the same step as the sale
// settles. A program stopped while the card is read keeps the sale in the record, found again at
// the next start; one stopped while the credit is on its way keeps the credit, checked on the
// card.
//
// One per checker, made with its look-ups (registerUnsettledWriteLookUps); the main screen shows
// what it tells.

#include "app/config/app_themes.h"
#include "app/data/writes/unsettled_writes.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class Clock;
class UnsettledWriteChecker;

class LateChangeCredit : public QObject {
    Q_OBJECT
public:
    LateChangeCredit(UnsettledWrites& record, Clock& clock, QObject* parent = nullptr);

    // Looks the sale up for the checker (registered as the look-up of kind "sale") and credits the
    // change of every sale the checker's look-ups find recorded.
    void follow(UnsettledWriteChecker& checker);
    // The look-up of a recorded sale; a sale found with change to credit has its card's balance
    // read before it is answered.
    QCoro::Task<WriteLookUp<rec::Json>> lookUpSale(UnsettledWrite sale);
    // Credits the change the recorded sale holds, if any.
    QCoro::Task<> credit(UnsettledWrite sale);

signals:
    void told(const QString& text, MessageKind kind);

private:
    UnsettledWrites& m_record;
    Clock& m_clock;
    // The card balance read by the look-up of each sale found, until its credit is entered.
    QHash<qint64, std::optional<double>> m_balancesBefore;
};
