#include "app/data/unsettled_write_checker.h"

// The look-up of each kind of write that moves money or goods, by what the write's identity
// holds (see unsettled_writes.h). A kind that sends writes registers its look-up here.
void registerUnsettledWriteLookUps(UnsettledWriteChecker& checker)
{
    (void)checker;
}
