#include "app/data/unsettled_write_checker.h"

#include "app/data/requests/order_action_look_up.h"
#include "app/presentation/screens/account/payout_attempt.h"
#include "app/presentation/screens/register/session_amount_sheet.h"

// The look-up of each kind of write that moves money or goods, by what the write's identity
// holds (see unsettled_writes.h). A kind that sends writes registers its look-up here.
void registerUnsettledWriteLookUps(UnsettledWriteChecker& checker)
{
    // Payouts, order actions and the register's writes.
    checker.setLookUp(UnsettledKind::payout, &lookUpRecordedPayout);
    checker.setLookUp(UnsettledKind::orderAction, &lookUpRecordedOrderAction);
    checker.setLookUp(UnsettledKind::registerOpen, &RegisterWrites::lookUpOpening);
    checker.setLookUp(UnsettledKind::registerClose, &RegisterWrites::lookUpClosing);
    checker.setLookUp(UnsettledKind::registerDeposit, &RegisterWrites::lookUpMovement);
    checker.setLookUp(UnsettledKind::registerWithdrawal, &RegisterWrites::lookUpMovement);
}
