/*
 * Builds the bytes of a receipt printed from a stored sale, as a marked copy or as a full receipt
 * with a footer. The small functions before it settle the code table, the footer and the unit
 * price; saleReprintBytes() then writes everything in paper order through ReprintWriter. It calls
 * only the price function itself, and takes the code table and footer from its input as they are.
 * The table's name and number must agree, since one prepares the texts and the other selects the
 * table in the printer.
 */
#include "app/presentation/screens/sale_details/sale_reprint_stream.h"

#include "app/config/app_texts.h"
#include "app/presentation/screens/sale_details/sale_details_amounts.h"
#include "app/services/printing/code_table.h"
#include "app/services/printing/escpos_generator.h"
#include "app/services/printing/receipt_text_encoder.h"
#include "app/utils/amount_rounding.h"
#include "app/utils/locale_format.h"

using namespace receipt_text;

namespace {

const QString kCp850 = QStringLiteral("CP850");

// Writes the texts of one receipt in its code table.
class ReprintWriter {
public:
    // Keeps references to the generator and the input, so both must live as long as the writer.
    ReprintWriter(EscPosGenerator& out, const SaleReprintInput& in)
        : m_out(out)
        , m_in(in)
    {
    }

    TextLanguage textLanguage() const { return m_in.french ? TextLanguage::french : TextLanguage::english; }
    // A variable text made printable: sanitised, and remapped for code page 850.
    QString printable(const QString& text) const
    {
        const QString clean = sanitizeReceiptText(text);
        // The name is compared exactly, so it must be in the form reprintCodeTable() returns.
        // Without the remapping an é would go out as its Latin-1 byte 0xE9, which code page 850
        // prints as Ú; its own byte there is 0x82.
        return m_in.codeTable == kCp850 ? remapToCP850(clean) : clean;
    }
    void line(const QString& text, const EscPosStyles& styles, int linesAfter) { m_out.line(text, styles, linesAfter); }
    EscPosColumn column(const QByteArray& bytes, int width, EscPosAlign align, bool bold = false) const
    {
        return EscPosColumn{bytes, width, EscPosStyles{.align = align, .bold = bold}};
    }
    // Encodes without sanitising or remapping, so it suits plain labels and figures; variable
    // texts need printable() or encodeForCodeTable() first.
    QByteArray text(const QString& plain) const { return m_out.encodeText(plain); }
    // An amount raised to the next whole franc for the column of `width` grid columns from
    // `startColumn`: grouped with plain spaces when that fits.
    QByteArray amount(double value, int startColumn, int width) const
    {
        return text(fmtAmount(roundedUpAmount(value), m_out.columnCharacters(startColumn, width)));
    }
    void total(const QByteArray& label, double value)
    {
        // The label takes 8 of the 12 grid columns, which is why the amount is measured from
        // column 8 over 4.
        m_out.row({column(label, 8, EscPosAlign::right), column(amount(value, 8, 4), 4, EscPosAlign::right)});
    }

private:
    EscPosGenerator& m_out;
    const SaleReprintInput& m_in;
};

} // namespace

// Case and outer spaces do not matter: " cp437 " gives "CP437". Any other name, also an empty one,
// falls back to CP850.
QString reprintCodeTable(const QString& stored)
{
    const QString name = stored.trimmed().toUpper();
    if (name == QLatin1String("CP437") || name == QLatin1String("CP1252"))
        return name;
    return kCp850;
}

// An absent setting and one made only of spaces both give the default sentence.
QString reprintFooter(const std::optional<QString>& setting)
{
    const QString footer = setting.value_or(QString()).trimmed();
    return footer.isEmpty() ? QStringLiteral("MERCI DE VOTRE FIDELITE, A BIENTOT !") : footer;
}

// The promotion counts only when it is positive and below the normal price, or when there is no
// normal price: 80 against 100 gives 80, 120 against 100 gives 100, and 80 against 0 gives 80.
// With neither price positive the result is 0.
double reprintUnitPrice(const SaleProduct& line)
{
    const double promo = line.promoPrice.value_or(0.0);
    if (promo > 0 && (line.productAmount <= 0 || promo < line.productAmount))
        return promo;
    return line.productAmount > 0 ? line.productAmount : 0.0;
}

QByteArray saleReprintBytes(const SaleReprintInput& in)
{
    // Texts arrive prepared for the table (remapped for CP850): the generator writes them as
    // Latin-1 bytes and selects the table by its number.
    EscPosGenerator out(in.paper, CodeTable::latin1(), in.codeTableNumber);
    ReprintWriter w(out, in);
    out.initialize();

    const EscPosStyles centred{.align = EscPosAlign::center};
    const EscPosStyles left{};
    if (!in.merchantName.trimmed().isEmpty())
        w.line(w.printable(in.merchantName), {.align = EscPosAlign::center, .bold = true, .height = 1, .width = 2}, 0);
    if (!in.address.trimmed().isEmpty())
        w.line(w.printable(in.address), centred, 0);
    // On a copy the blank line is left out here.
    if (!in.telephone.trimmed().isEmpty())
        w.line(QStringLiteral("Tel : ") + w.printable(in.telephone), centred, in.isCopy ? 0 : 1);
    if (in.isGift)
        w.line(Texts::gift(w.textLanguage()).toUpper(), {.align = EscPosAlign::center, .bold = true, .height = 1, .width = 2}, 1);
    if (in.isCopy)
        w.line(QStringLiteral("COPIE"), {.align = EscPosAlign::center, .bold = true, .height = 2, .width = 2}, 2);
    if (!in.reference.isEmpty())
        w.line(Texts::ticketNo(w.textLanguage()) + QStringLiteral(" : ") + w.printable(in.reference), left, 0);
    if (!in.sellerName.trimmed().isEmpty())
        w.line(Texts::seller(w.textLanguage()) + QStringLiteral(" : ") + w.printable(in.sellerName.trimmed()), left, 0);
    // Printed whenever a name is set, even an empty one, unlike the seller, who needs a name that
    // is not blank.
    if (in.customerName)
        w.line(Texts::customer(w.textLanguage()) + QStringLiteral(" : ") + w.printable(*in.customerName), left, 0);
    const QString language = in.french ? QStringLiteral("fr") : QStringLiteral("en");
    w.line(QStringLiteral("Date: ") + LocaleFormat::dateTime(in.date, QStringLiteral("yMd"), QStringLiteral("Hms"), language), left, 1);

    // The widths 5 + 1 + 3 + 3 fill the grid, which puts the unit price at column 6 and the amount
    // at column 9, the start columns used in the rows below.
    out.row({w.column(w.text(Texts::products(w.textLanguage()).toUpper()), 5, EscPosAlign::left, true),
             w.column(w.text(Texts::qty5(w.textLanguage()).toUpper()), 1, EscPosAlign::right, true),
             w.column(w.text(Texts::up(w.textLanguage()).toUpper()), 3, EscPosAlign::right, true),
             w.column(w.text(Texts::amount(w.textLanguage()).toUpper()), 3, EscPosAlign::right, true)});
    for (const SaleProduct& line : in.lines) {
        const double quantity = line.quantity.toDouble();
        const double unit = reprintUnitPrice(line);
        // The name is cut to 12 and encoded for the table in one step, so it must not go through
        // printable() as well, or it would be remapped twice.
        out.row({w.column(encodeForCodeTable(line.name, in.codeTable, 12), 5, EscPosAlign::left),
                 w.column(w.text(quantityText(quantity)), 1, EscPosAlign::right),
                 w.column(w.amount(unit, 6, 3), 3, EscPosAlign::right),
                 w.column(w.amount(quantity * unit, 9, 3), 3, EscPosAlign::right)});
    }
    out.rule();

    // The total includes the tax as given, even when the tax is not positive and its row is left
    // out.
    const double total = in.subTotal + in.tax;
    w.total(w.text(Texts::totalWOVat(w.textLanguage()) + QStringLiteral(" :")), in.subTotal);
    if (in.tax > 0)
        w.total(w.text(QStringLiteral("Taxes :")), in.tax);
    w.total(w.text(Texts::totalWVat(w.textLanguage()) + QStringLiteral(" :")), total);
    w.total(w.text(QStringLiteral("Montant Remis :")), in.paid);
    double remaining = 0;
    // A positive remainder from the input wins over the calculation. Otherwise it is worked out: a
    // total of 1000 with 600 paid leaves 400, and 1200 paid leaves 0.
    if (in.remaining > 0)
        remaining = in.remaining;
    else if (in.paid < total)
        remaining = total - in.paid;
    // This label has an accent, so it is encoded for the table: in code page 850 the à is 0x85,
    // not the Latin-1 0xE0 that w.text() would write.
    w.total(encodeForCodeTable(QStringLiteral("Reste à Payer : "), in.codeTable), remaining);
    out.feed(1);
    // Change appears only when more than the total was paid: 1200 for 1000 prints 200.
    if (in.paid > total)
        w.total(w.text(QStringLiteral("Monnaie :")), in.paid - total);

    if (!in.isCopy) {
        // The footer is cleaned and its accents stripped before it is wrapped, so the line lengths
        // are counted on the text that will be printed. A copy gets no footer.
        const QString footer = stripUppercaseAccents(sanitizeReceiptText(in.footer));
        out.feed(1);
        for (const QString& part : wrapReceiptText(footer, out.geometry().charactersPerLine)) {
            const QString clean = sanitizeReceiptText(part);
            // Each piece is encoded after wrapping, because the wrapping works on characters and
            // the generator takes the finished bytes.
            const QByteArray bytes = in.codeTable == kCp850 ? encodeCP850(clean) : w.text(clean);
            out.line(bytes, centred, 0);
        }
    }
    out.feed(in.bottomFeedLines);
    out.cut(true);
    return out.bytes();
}
