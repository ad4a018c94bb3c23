// The A4/A5 document receipt as a reader of the PDF sees it: its text in order (pdftotext), its
// pages (pdfinfo), and PNG previews under the build folder's "previews" for people to look at.
#include "app/services/printing/a4_receipt_document.h"
#include "support/pdf_tools.h"
#include "support/receipt_samples.h"

#include <gtest/gtest.h>

namespace {

const ReceiptMerchant kMerchant = sampleMerchant();

// Renders one receipt straight to PDF bytes under the fixed title "Receipt". Leaving out the
// merchant gives the sample shop; passing ReceiptMerchant{} gives a receipt without shop details,
// as the long sale below does.
QByteArray pdfOf(const ReceiptTicketData& receipt, ReceiptLanguage language, ReceiptDocumentPaper paper,
                 const ReceiptMerchant& merchant = kMerchant)
{
    return renderPdf(A4ReceiptDocument(receipt, merchant, language, paper), QStringLiteral("Receipt"));
}

} // namespace

TEST(A4ReceiptDocumentTest, TheSaleReadsInOrderOnBothPapers)
{
    // The figures agree with each other: 3 x 1 250 + 1.5 x 1 000 + 5 000 = 10 250 before tax, plus
    // 250 tax is 10 500, and 12 000 received leaves 1 500 change. The pack's name and its amounts
    // are separate entries, so the rest of a long name may stand between them.
    const QStringList inOrder = {
        QStringLiteral("Boutique Awa"), QStringLiteral("Rue 12, Lomé"), QStringLiteral("Tel : 90 00 00 01"),
        QStringLiteral("No Ticket : V-0042"), QStringLiteral("Date: 13/12/2026 20:07:33"),
        QStringLiteral("Vendeur : Fatou"), QStringLiteral("Caissier : Koffi"), QStringLiteral("Client : Moussa Diallo"),
        QStringLiteral("PRODUITS QTE PU MONTANT"), QStringLiteral("Riz parfumé 5kg 3 1 250 3 750"),
        QStringLiteral("Huile 1.5 1 000 1 500"), QStringLiteral("Pack petit-d"), QStringLiteral("1 5 000 5 000"),
        QStringLiteral("- Café moulu (x1)"), QStringLiteral("- Lait (x2)"), QStringLiteral("Total HT : 10 250"),
        QStringLiteral("Taxes : 250"), QStringLiteral("Total TTC : 10 500"), QStringLiteral("Montant Remis : 12 000"),
        QStringLiteral("Reste à Payer : 0"), QStringLiteral("Monnaie : 1 500"), QStringLiteral("MONNAIE CRÉDITÉE SUR"),
        QStringLiteral("CARTE DE FIDÉLITÉ"), QStringLiteral("Points ajoutés : 15"),
        QStringLiteral("MERCI DE VOTRE FIDÉLITÉ, À BIENTÔT !")};
    for (const auto& [paper, name] : {std::pair{ReceiptDocumentPaper::a4, "receipt-a4-sale-fr"},
                                      std::pair{ReceiptDocumentPaper::a5, "receipt-a5-sale-fr"}}) {
        const QByteArray pdf = pdfOf(sampleSale(), ReceiptLanguage::french, paper);
        pdf_tools::writePreview(pdf, QString::fromLatin1(name));
        const QString text = pdf_tools::text(pdf);
        EXPECT_EQ(pdf_tools::outOfOrder(text, inOrder), "") << name << "\n" << text.toStdString();
        EXPECT_EQ(pdf_tools::pageCount(pdf), 1) << name;
    }
}

TEST(A4ReceiptDocumentTest, MarksAndTotalsFollowTheKindOfReceipt)
{
    // A receipt that is both proforma and copy carries the proforma mark alone: PROFORMA is
    // expected and COPIE must be absent. Its single total comes from proformaTotal, and the
    // payment rows disappear.
    ReceiptTicketData proformaCopy = sampleSale();
    proformaCopy.isProforma = true;
    proformaCopy.isCopy = true;
    proformaCopy.proformaTotal = 10500;

    // For a gift that is also a copy, the copy mark wins over the gift mark. Zero taxes remove the
    // tax row, yet the total stays 10 500, which shows that totals are printed as given and not
    // recomputed. Without the card credit the plain change row remains and the notice goes.
    ReceiptTicketData giftCopy = sampleSale();
    giftCopy.isGift = true;
    giftCopy.isCopy = true;
    giftCopy.taxes = 0;
    giftCopy.notCashedIn = true;
    giftCopy.showRemainingLine = false;
    giftCopy.changeCreditedToCard = false;

    // A cashier name of blanks counts as no name, so its row is left out. Receiving exactly the
    // total, 10 500, leaves no change, which removes both the change row and the card notice.
    ReceiptTicketData blankCashier = sampleSale();
    blankCashier.cashierName = QStringLiteral("   ");
    blankCashier.amountReceived = 10500;

    const struct {
        // Serves both as the preview's file name and as the label in failure messages, so it must
        // differ from case to case.
        const char* name;
        ReceiptTicketData receipt;
        ReceiptLanguage language;
        QStringList inOrder;
        QStringList absent;
    } cases[] = {
        {"receipt-a4-proforma-copy-fr", proformaCopy, ReceiptLanguage::french,
         {"PROFORMA", "No Ticket : V-0042", "Total : 10 500", "MERCI"},
         {"COPIE", "Total HT", "Taxes", "Montant Remis", "Monnaie", "MONNAIE CRÉDITÉE"}},
        {"receipt-a4-gift-copy-en", giftCopy, ReceiptLanguage::english,
         {"COPY", "NOT CASHED IN", "Ticket no : V-0042", "Date: 12/13/2026 20:07:33", "Seller : Fatou",
          "Caissier : Koffi", "Customer : Moussa", "PRODUCTS QTY UP AMOUNT", "Total w/o VAT : 10 250",
          "Total w/ VAT : 10 500", "Montant Remis : 12 000", "Monnaie : 1 500"},
         {"GIFT", "Taxes", "Reste à Payer", "MONNAIE CRÉDITÉE"}},
        {"receipt-a4-no-change-fr", blankCashier, ReceiptLanguage::french,
         {"Vendeur : Fatou", "Client : Moussa", "Montant Remis : 10 500", "Reste à Payer : 0"},
         {"Caissier", "Monnaie", "MONNAIE CRÉDITÉE"}},
    };
    for (const auto& c : cases) {
        const QByteArray pdf = pdfOf(c.receipt, c.language, ReceiptDocumentPaper::a4);
        pdf_tools::writePreview(pdf, QString::fromLatin1(c.name));
        const QString text = pdf_tools::text(pdf);
        EXPECT_EQ(pdf_tools::outOfOrder(text, c.inOrder), "") << c.name << "\n" << text.toStdString();
        // The search is case-sensitive, so "Monnaie" does not cover "MONNAIE CRÉDITÉE" and a case
        // that forbids both must list both.
        for (const QString& missing : c.absent)
            EXPECT_FALSE(text.contains(missing)) << c.name << ": " << missing.toStdString();
    }
}

TEST(A4ReceiptDocumentTest, ALongSaleFlowsOntoFurtherSheetsWithoutHeader)
{
    ReceiptTicketData receipt = sampleSale();
    receipt.lines.clear();
    for (int i = 1; i <= 70; ++i)
        receipt.lines.push_back({QStringLiteral("Article %1").arg(i), 1, 100, {}});
    const QByteArray pdf = pdfOf(receipt, ReceiptLanguage::french, ReceiptDocumentPaper::a4, ReceiptMerchant{});
    pdf_tools::writePreview(pdf, QStringLiteral("receipt-a4-long-fr"));
    EXPECT_GE(pdf_tools::pageCount(pdf), 2);
    const QString text = pdf_tools::text(pdf);
    // The space after "Article 1 " matters: without it the entry would also match "Article 10" and
    // prove nothing about the first line.
    EXPECT_EQ(pdf_tools::outOfOrder(text, {"Vendeur : Fatou", "Article 1 ", "Article 70 ", "Total HT", "MERCI"}), "");
    // The column headings belong to the first sheet and are not repeated where the table
    // continues.
    EXPECT_EQ(text.count(QStringLiteral("PRODUITS")), 1);
    EXPECT_FALSE(text.contains(QStringLiteral("Tel :")));
}

TEST(A4ReceiptDocumentTest, RasterPagesKeepOneImagePerSheet)
{
    ReceiptTicketData receipt = sampleSale();
    for (int i = 1; i <= 70; ++i)
        receipt.lines.push_back({QStringLiteral("Article %1").arg(i), 1, 100, {}});
    const A4ReceiptDocument document(receipt, kMerchant, ReceiptLanguage::french, ReceiptDocumentPaper::a5);
    const std::vector<QImage> images = renderPageImages(document, 200);
    // These two checks are fatal because front() on an empty vector is undefined.
    ASSERT_EQ(int(images.size()), document.pageCount());
    ASSERT_GE(images.size(), 2u);
    // A sheet of 210 x 297 mm at 200 dots per inch measures 1653.5 x 2338.6, rounded to 1654 x
    // 2339. The page is therefore A4-sized even though the a5 layout was asked for.
    EXPECT_EQ(images.front().size(), QSize(1654, 2339));
    // The images go through a second document, which must keep the page count. The text is trimmed
    // before the comparison because pdftotext ends pages with form feeds, which are white space
    // and not content.
    const QByteArray pdf = renderPdf(ImagePagesDocument(images), QStringLiteral("Receipt"));
    EXPECT_EQ(pdf_tools::pageCount(pdf), document.pageCount());
    // Images carry no text.
    EXPECT_EQ(pdf_tools::text(pdf).trimmed().toStdString(), "");
    pdf_tools::writePreview(pdf, QStringLiteral("receipt-a5-raster-fr"));
}
