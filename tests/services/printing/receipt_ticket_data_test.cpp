/*
 * Works through the money sums, the copy flag and the equality of a receipt on plain values, with
 * no printer involved.
 */
#include "app/services/printing/receipt_ticket_data.h"

#include <gtest/gtest.h>

TEST(ReceiptTicketDataTest, ChangeCopyAndLineTotals)
{
    ReceiptTicketData receipt;
    receipt.total = 4200;
    receipt.amountReceived = 5000;
    // 1.5 x 1000 = 1500; the nested "Fil" entry adds nothing.
    receipt.lines = {{QStringLiteral("Pagne"), 1.5, 1000, {{QStringLiteral("Fil"), 2}}}};
    EXPECT_EQ(receipt.changeAmount(), 800);
    EXPECT_EQ(receipt.lines[0].lineTotal(), 1500);

    const ReceiptTicketData copy = receipt.copyWith();
    EXPECT_TRUE(copy.isCopy);
    EXPECT_FALSE(receipt.isCopy);
    EXPECT_EQ(copy.lines, receipt.lines);
    ReceiptTicketData marked = receipt;
    marked.isCopy = true;
    EXPECT_EQ(copy, marked);

    // 4000 - 4200 would be -200: the change stops at zero.
    receipt.amountReceived = 4000;
    EXPECT_EQ(receipt.changeAmount(), 0);
}
