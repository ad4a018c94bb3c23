/*
 * Builds a sale's receipt top to bottom as an ordered list of line records for a terminal to
 * print. Small helpers make one kind of record each (text, feed, row of columns), and the main
 * function appends them in print order: header, product table, totals, footer, bottom feed. The
 * layout's column count sets the font, the name padding and the widths amounts must fit, while its
 * zcs flag drops spacing records. Nothing is kept between calls, so the same input gives the same
 * list.
 */
#include "app/presentation/screens/sale_details/sale_terminal_receipt.h"

#include "app/config/app_texts.h"
#include "app/services/printing/receipt_text_encoder.h"
#include "app/utils/amount_rounding.h"
#include "app/utils/locale_format.h"

#include <cmath>

namespace {

LandiLineText textLine(const QString& content, LineTextAlign align, int fontsize, bool bold = false)
{
    return LandiLineText::textOf(content, fontsize, align, bold);
}

// A feed record moves the paper by that many lines and carries no text.
LandiLineText spacing(int lines = 1)
{
    return LandiLineText::feedOf(lines);
}

// The three lists run in parallel: entry i of texts is laid out with weight i and alignment i, so
// they must have the same length.
LandiLineText columns(QStringList texts, std::vector<int> weights, std::vector<LineTextAlign> aligns, int fontsize,
                      bool bold = false)
{
    LandiLineText line = textLine(QString(), LineTextAlign::left, fontsize, bold);
    // textLine() filled in an empty content. Clearing it leaves the row with its columns as its
    // one source of text.
    line.content.reset();
    line.textColumn = TextColumn{std::move(weights), std::move(aligns), std::move(texts)};
    return line;
}

// An amount for a column of `width` characters: to the nearest whole franc, grouped with
// plain spaces when that fits.
QString rounded(double amount, int width)
{
    return receipt_text::fmtAmount(amount, width);
}

// The same raised to the next whole franc.
QString roundedUp(double amount, int width)
{
    return receipt_text::fmtAmount(roundedUpAmount(amount), width);
}

} // namespace

int saleTerminalReceiptDefaultFeed(const std::optional<QString>& model)
{
    // Without a model the answer is 3. The name is uppercased first, so "m20" inside a longer name
    // also gives 5.
    return model && model->toUpper().contains(QStringLiteral("M20")) ? 5 : 3;
}

std::vector<LandiLineText> saleTerminalReceiptLines(const SaleReprintInput& in, const SaleTerminalReceiptLayout& layout)
{
    const TextLanguage textLanguage = in.french ? TextLanguage::french : TextLanguage::english;
    const bool z = layout.zcs;
    // 48 columns still take the smaller font 22; 26 starts at 49.
    const int columnFont = layout.columns > 48 ? 26 : 22;
    std::vector<LandiLineText> out;
    // Adds a line followed by a one-line feed, or the line alone on a ZCS terminal. Rows that must
    // stay tight on every terminal go straight to out.push_back instead.
    const auto spaced = [&](LandiLineText line) {
        out.push_back(std::move(line));
        if (!z)
            out.push_back(spacing());
    };

    if (!in.merchantName.isEmpty())
        spaced(textLine(in.merchantName, LineTextAlign::center, 30, true));
    if (!in.address.isEmpty())
        spaced(textLine(in.address, LineTextAlign::center, 26));
    if (!in.telephone.isEmpty())
        out.push_back(textLine(QStringLiteral("Tel : ") + in.telephone, LineTextAlign::center, 26));
    if (!in.isCopy)
        out.push_back(textLine(QStringLiteral(" "), LineTextAlign::left, 26));
    if (in.isGift) {
        out.push_back(textLine(Texts::gift(textLanguage).toUpper(), LineTextAlign::center, 25, true));
        out.push_back(spacing());
    }
    // A copy swaps the blank line under the header for this title, and loses the footer further
    // down.
    if (in.isCopy) {
        out.push_back(textLine(QStringLiteral("COPIE"), LineTextAlign::center, 30, true));
        out.push_back(spacing(2));
    }
    if (!in.reference.isEmpty())
        out.push_back(textLine(Texts::ticketNo(textLanguage) + QStringLiteral(" : ") + in.reference, LineTextAlign::left, 26));
    if (!z)
        out.push_back(spacing());
    spaced(textLine(Texts::seller(textLanguage) + QStringLiteral(" : ") + in.sellerName, LineTextAlign::left, 26));
    if (in.customerName)
        spaced(textLine(Texts::customer(textLanguage) + QStringLiteral(" : ") + *in.customerName, LineTextAlign::left, 26));
    const QString language = in.french ? QStringLiteral("fr") : QStringLiteral("en");
    out.push_back(textLine(QStringLiteral("Date: ") + LocaleFormat::dateTime(in.date, QStringLiteral("yMd"), QStringLiteral("Hms"), language),
                           LineTextAlign::left, 26));
    out.push_back(textLine(QStringLiteral(" "), LineTextAlign::left, 26));

    // The weights share the paper width in sevenths. The heading and the product rows use the same
    // lists, which keeps their columns aligned.
    const std::vector<int> productWeights{2, 1, 2, 2};
    const std::vector<LineTextAlign> productAligns{LineTextAlign::left, LineTextAlign::right, LineTextAlign::right, LineTextAlign::right};
    out.push_back(columns({Texts::products3(textLanguage), Texts::qty4(textLanguage), Texts::up(textLanguage), Texts::amount2(textLanguage)},
                          productWeights, productAligns, columnFont, true));
    // Names are cut or padded to exactly this many characters: at 48 columns, 0.3 * 48 = 14.4
    // gives 14.
    const int nameWidth = static_cast<int>(0.3 * layout.columns);
    // Integer division rounds down, so 48 columns leave 96 / 7 = 13 characters for an amount.
    const int amountWidth = layout.columns * 2 / 7; // 2 of the table's 7
    for (const SaleProduct& line : in.lines) {
        const double quantity = line.quantity.toDouble();
        const double unit = reprintUnitPrice(line);
        // The unit price and the line amount are raised separately, the second from the unrounded
        // unit. With 3 at 333.4 the row shows 334 and 1001, not 3 * 334 = 1002.
        out.push_back(columns({line.name.left(nameWidth).leftJustified(nameWidth, QLatin1Char(' ')), receipt_text::quantityText(quantity),
                               roundedUp(unit, amountWidth), roundedUp(quantity * unit, amountWidth)},
                              productWeights, productAligns, columnFont));
    }
    out.push_back(LandiLineText::of(LineTextType::drawLine));

    // Weight of the empty column that indents the totals. It is 0 on ZCS terminals, where labels
    // start at the left edge.
    const int first = z ? 0 : 1;
    const std::vector<LineTextAlign> totalAligns{LineTextAlign::left, LineTextAlign::left, LineTextAlign::right};
    const auto total = [&](const QString& label, double amount, int labelWeight, bool up = false) {
        // A wider label leaves less room for the amount: at 48 columns with the indent, label
        // weight 2 gives 96 / 5 = 19 characters and weight 3 gives 96 / 6 = 16.
        const int width = layout.columns * 2 / (first + labelWeight + 2); // 2 of the row's weights
        out.push_back(columns({QString(), label, up ? roundedUp(amount, width) : rounded(amount, width)},
                              {first, labelWeight, 2}, totalAligns, columnFont));
    };
    total(Texts::totalWOVat(textLanguage) + QStringLiteral(" :"), in.subTotal, 2);
    if (in.tax > 0)
        total(QStringLiteral("Taxes :"), in.tax, 2);
    total(Texts::totalWVat(textLanguage) + QStringLiteral(" :"), in.subTotal + in.tax, 2);
    total(QStringLiteral("Montant Remis :"), in.paid, 3);
    // The one total that is raised rather than rounded to the nearest: 0.2 still owed prints as 1,
    // so a balance never shows as settled while a fraction remains.
    total(QStringLiteral("Reste à Payer : "), in.remaining, 3, true);
    out.push_back(spacing(z ? 1 : 2));

    // The text is trimmed just for this test; the footer prints as it was given.
    const bool footer = !in.isCopy && !in.footer.trimmed().isEmpty();
    if (footer && !z)
        out.push_back(spacing(2));
    if (footer)
        out.push_back(textLine(in.footer, LineTextAlign::center, columnFont));
    // Comes last whether or not there is a footer, so the printed text clears the printer's edge.
    out.push_back(spacing(in.bottomFeedLines));
    return out;
}
