/*
 * Lays out a sale as a list of lines that a handheld terminal renders itself. build() creates a
 * fresh writer, calls its sections in paper order, and returns the lines they appended; the order
 * of the calls is therefore the order on the ticket. Line width and device family are fixed when
 * the writer is constructed and steer font sizes, text widths and spacing. Sale lines and totals
 * are rows of weighted columns, while most other content is plain text separated by feeds.
 * config() supplies the drawer setting that goes with the lines.
 */
#include "app/services/printing/landi_receipt_layout.h"

#include "app/config/app_texts.h"
#include "app/services/printing/receipt_text_encoder.h"

#include <cmath>

namespace {

using receipt_text::fmtAmount;
using receipt_text::quantityText;

// The sizes of the text and rows, as the terminal's printing software takes them.
constexpr int kMerchantSize = 30;
constexpr int kHeaderSize = 24;
constexpr int kMarkSize = 25;
constexpr int kFooterSize = 26;

LandiLineText text(const QString& content, int size, LineTextAlign align = LineTextAlign::left, bool bold = false)
{
    return LandiLineText::textOf(content, size, align, bold);
}

LandiLineText lineBreak(int count = 1)
{
    return LandiLineText::feedOf(count);
}

// A row carries its texts in textColumn and leaves content unset; the alignment of the line itself
// stays at left because each column has its own.
LandiLineText row(TextColumn columns, int size, bool bold = false)
{
    LandiLineText line = LandiLineText::of(LineTextType::text);
    line.fontsize = size;
    line.isBold = bold;
    line.textColumn = std::move(columns);
    return line;
}

// Padded with spaces on the right and cut to exactly `width` characters.
QString fitted(const QString& text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '), true);
}

// Writes one receipt's lines, section by section.
class LineWriter {
public:
    // Up to 48 characters per line the rows use sizes 22 and 20, and on wider paper 24 and 22.
    // Rows of package contents are thus two sizes smaller than the rows around them.
    LineWriter(const LandiReceiptSettings& settings, ReceiptLanguage language)
        : m_columns(settings.columns), m_zcs(settings.device == DeviceType::zcs), m_language(language)
    {
        m_rowSize = m_columns <= 48 ? 22 : 24;
        m_packageSize = m_columns <= 48 ? 20 : 22;
    }

    // The result, in printing order; every section appends to it through add().
    std::vector<LandiLineText> lines;

    // Name, address and telephone are each skipped when absent, along with the feed that belongs
    // to them. A copy gets no blank line at the end, so its mark follows the header directly.
    void header(const ReceiptMerchant& merchant, const ReceiptTicketData& receipt)
    {
        if (merchant.name) {
            add(text(*merchant.name, kMerchantSize, LineTextAlign::center, true));
            breakUnlessZcs();
        }
        if (merchant.address) {
            add(text(*merchant.address, kHeaderSize, LineTextAlign::center));
            breakUnlessZcs();
        }
        if (merchant.telephone)
            add(text(QStringLiteral("Tel : ") + *merchant.telephone, kHeaderSize, LineTextAlign::center));
        if (!receipt.isCopy)
            add(text(QStringLiteral(" "), kHeaderSize));
    }

    // The marks are independent of one another: a gift receipt that is also a copy prints both,
    // copy first. The copy mark is followed by two feeds, the others by one.
    void marks(const ReceiptTicketData& receipt)
    {
        if (receipt.isProforma)
            mark(QStringLiteral("PROFORMA"), 1);
        if (receipt.isCopy)
            mark(Texts::copy2(textLanguage()), 2);
        if (receipt.isGift)
            mark(Texts::gift2(textLanguage()), 1);
        if (receipt.notCashedIn)
            mark(Texts::notCashedIn(textLanguage()), 1);
    }

    void saleLines(const ReceiptTicketData& receipt)
    {
        if (receipt.saleReference)
            add(text(Texts::ticketNo(textLanguage()) + QStringLiteral(" : ") + *receipt.saleReference, kHeaderSize));
        // This feed is added even when there is no ticket number, so the seller line stays apart
        // from the header.
        breakUnlessZcs();
        add(text(Texts::seller(textLanguage()) + QStringLiteral(" : ") + receipt.sellerName, kHeaderSize));
        breakUnlessZcs();
        // A cashier name made of spaces counts as absent; otherwise the name prints as stored,
        // untrimmed.
        if (receipt.cashierName && !receipt.cashierName->trimmed().isEmpty()) {
            add(text(QStringLiteral("Caissier : ") + *receipt.cashierName, kHeaderSize));
            breakUnlessZcs();
        }
        if (receipt.customerName) {
            add(text(Texts::customer(textLanguage()) + QStringLiteral(" : ") + *receipt.customerName, kHeaderSize));
            breakUnlessZcs();
        }
        add(text(QStringLiteral("Date: ") + receipt_text::dateText(receipt.date, m_language), kHeaderSize));
        add(text(QStringLiteral(" "), kHeaderSize));
    }

    void lineTable(const ReceiptTicketData& receipt)
    {
        add(row(tableColumns({Texts::products3(textLanguage()), Texts::qty4(textLanguage()), Texts::up(textLanguage()), Texts::amount2(textLanguage())}),
                m_rowSize, true));
        // Widths are in characters and round down: with 48 columns a name gets 14, a package name
        // 24 and an amount 13.
        const int nameWidth = m_columns * 3 / 10;
        const int packageNameWidth = m_columns / 2;
        for (const ReceiptLineItem& item : receipt.lines) {
            // An item with children is a package: it prints its own price and total, and its
            // contents follow as rows of their own.
            const bool package = !item.children.empty();
            // Cleaning comes before fitting, so that the padding and the cut are measured on the
            // text that is printed.
            const QString name = fitted(receipt_text::sanitizeReceiptText(item.name), package ? packageNameWidth : nameWidth);
            // The two amount columns weigh 2 of the table's 7.
            const int amountWidth = m_columns * 2 / 7;
            add(row(tableColumns({name, quantityText(item.quantity), fmtAmount(item.unitPrice, amountWidth),
                                  fmtAmount(item.lineTotal(), amountWidth)}),
                    m_rowSize));
            for (const ReceiptPackageChild& child : item.children) {
                // The dash and two spaces count towards the width, which leaves 11 of 14
                // characters for the child's name on a 48-column line.
                const QString childName =
                    fitted(QStringLiteral("-  ") + receipt_text::sanitizeReceiptText(child.name), nameWidth);
                // Contents show dashes in place of amounts because the package's row already
                // carries the price.
                add(row(tableColumns({childName, quantityText(child.quantity), QStringLiteral("---"), QStringLiteral("---")}),
                        m_packageSize));
            }
        }
        add(LandiLineText::of(LineTextType::drawLine));
    }

    // A proforma ends after its single total, which comes from proformaTotal rather than total.
    // For a sale, the subtotal, the total and the amount received print even when they are zero,
    // while taxes appear only above zero.
    void totals(const ReceiptTicketData& receipt)
    {
        if (receipt.isProforma) {
            total(QStringLiteral("Total :"), receipt.proformaTotal);
            return;
        }
        total(Texts::totalWOVat(textLanguage()) + QStringLiteral(" :"), receipt.subtotal);
        if (receipt.taxes > 0)
            total(QStringLiteral("Taxes :"), receipt.taxes);
        total(Texts::totalWVat(textLanguage()) + QStringLiteral(" :"), receipt.total);
        total(QStringLiteral("Montant Remis :"), receipt.amountReceived);
        add(text(QStringLiteral(" "), m_rowSize, LineTextAlign::center));
        // showRemainingLine forces this line even when nothing is left to pay, in which case it
        // shows a zero amount.
        if (receipt.remainingAmount > 0 || receipt.showRemainingLine) {
            total(QStringLiteral("Reste à Payer :"), receipt.remainingAmount, true);
            add(lineBreak());
        }
        // Change and added points belong together: without change to give back, the points line is
        // not printed even if points were added.
        const double change = receipt.changeAmount();
        if (change > 0) {
            total(QStringLiteral("Monnaie :"), change);
            // Points print as a whole number, so 12.5 appears as 13.
            if (receipt.changeCreditedToCard && receipt.loyaltyPointsAdded > 0)
                totalRow(QStringLiteral("Points ajoutés :"), QString::number(std::round(receipt.loyaltyPointsAdded) + 0.0, 'f', 0), false);
        }
    }

    void footer(const ReceiptTicketData& receipt)
    {
        // Comes before the proforma check, so a proforma still gets this feed on terminals other
        // than ZCS.
        breakUnlessZcs();
        if (receipt.isProforma)
            return;
        add(lineBreak(m_zcs ? 1 : 2));
        add(text(receipt.footerMessage, kFooterSize, LineTextAlign::center));
    }

    // The stored setting wins, even when it is 0. Unset, the feed is 2 lines on ZCS, 5 on Landi
    // and 10 on any other device.
    void bottomFeed(const LandiReceiptSettings& settings)
    {
        int fallback = 10;
        if (m_zcs)
            fallback = 2;
        else if (settings.device == DeviceType::landi)
            fallback = 5;
        add(lineBreak(settings.bottomFeedLines.value_or(fallback)));
    }

    void topSeparator()
    {
        add(LandiLineText::of(LineTextType::drawLine));
        add(lineBreak(2));
    }

private:
    TextLanguage textLanguage() const { return m_language == ReceiptLanguage::french ? TextLanguage::french : TextLanguage::english; }
    void add(LandiLineText line) { lines.push_back(std::move(line)); }
    void breakUnlessZcs()
    {
        if (!m_zcs)
            add(lineBreak());
    }
    void mark(const QString& word, int breaks)
    {
        add(text(word.toUpper(), kMarkSize, LineTextAlign::center, true));
        add(lineBreak(breaks));
    }
    // Weights, alignments and texts must have the same length, so callers pass exactly four texts:
    // name, quantity, unit price and amount.
    static TextColumn tableColumns(QStringList texts)
    {
        return {{2, 1, 2, 2}, {LineTextAlign::left, LineTextAlign::right, LineTextAlign::right, LineTextAlign::right},
                std::move(texts)};
    }
    // The amount column weighs 2 of the row's 5 (6 with its leading gap).
    void total(const QString& label, double amount, bool bold = false)
    {
        // With 48 columns the amount may take 19 characters on ZCS and 16 elsewhere. These
        // divisors must follow the weights in totalRow().
        totalRow(label, fmtAmount(amount, m_columns * 2 / (m_zcs ? 5 : 6)), bold);
    }
    void totalRow(const QString& label, const QString& value, bool bold)
    {
        // On ZCS the leading gap has weight 0 instead of being dropped, which keeps three columns
        // in all three lists.
        add(row({{m_zcs ? 0 : 1, 3, 2}, {LineTextAlign::left, LineTextAlign::left, LineTextAlign::right},
                 {QString(), label, value}},
                m_rowSize, bold));
    }

    int m_columns;
    bool m_zcs;
    ReceiptLanguage m_language;
    int m_rowSize;
    int m_packageSize;
};

} // namespace

int LandiReceiptSettings::columnsForWidth(std::optional<int> widthDots)
{
    // Rounds to the nearest character: 384 dots give 48 columns, and 380 dots (47.5) give 48 as
    // well.
    return widthDots ? int(std::lround(*widthDots / 8.0)) : 48;
}

LandiReceiptLayout::LandiReceiptLayout(LandiReceiptSettings settings, ReceiptLanguage language)
    : m_settings(settings), m_language(language)
{
}

std::vector<LandiLineText> LandiReceiptLayout::build(const ReceiptTicketData& receipt, const ReceiptMerchant& merchant,
                                                     bool extraTopSeparator) const
{
    LineWriter writer(m_settings, m_language);
    // Has to be written before the header, since lines can only be appended.
    if (extraTopSeparator)
        writer.topSeparator();
    writer.header(merchant, receipt);
    writer.marks(receipt);
    writer.saleLines(receipt);
    writer.lineTable(receipt);
    writer.totals(receipt);
    writer.footer(receipt);
    writer.bottomFeed(m_settings);
    return writer.lines;
}

rec::Json LandiReceiptLayout::config(const ReceiptTicketData& receipt)
{
    rec::Json config = rec::Json::object();
    // A proforma leaves the key out altogether rather than setting it to false.
    if (!receipt.isProforma)
        config["openDrawer"] = true;
    return config;
}
