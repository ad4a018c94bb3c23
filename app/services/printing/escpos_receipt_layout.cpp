/*
 * Turns one receipt into the complete byte stream for a ticket printer. build picks the code
 * table, creates the generator and lets a ReceiptWriter add the sections from header to footer;
 * the feed, cut, beep and drawer pulse follow. The writer and the generator share one code table
 * name, so the bytes match the table selected on the printer. Fixed words mostly pass through
 * label, variable texts through value, and both give bytes that can be joined in one line.
 */
#include "app/services/printing/escpos_receipt_layout.h"

#include "app/config/app_texts.h"
#include "app/data/models/auth/result_model.h"
#include "app/services/printing/bluetooth_printer_service.h"
#include "app/services/printing/escpos_generator.h"
#include "app/services/printing/receipt_text_encoder.h"
#include "app/services/printing/windows_raw_printer_service.h"

#include <algorithm>
#include <cmath>

namespace {

using receipt_text::dateText;
using receipt_text::encodeForCodeTable;
using receipt_text::fmtAmount;
using receipt_text::quantityText;

constexpr EscPosStyles kPlain{};
constexpr EscPosStyles kCentered{EscPosAlign::center, false, 1, 1};
constexpr EscPosStyles kCenteredBold{EscPosAlign::center, true, 1, 1};
// Double width at normal height: the last two numbers are the height factor and then the width
// factor.
constexpr EscPosStyles kMark{EscPosAlign::center, true, 1, 2};
constexpr EscPosStyles kRight{EscPosAlign::right, false, 1, 1};

// Writes one receipt into a generator, section by section.
class ReceiptWriter {
public:
    ReceiptWriter(EscPosGenerator& out, QString codeTable, ReceiptLanguage language)
        : m_out(out), m_codeTable(std::move(codeTable)), m_french(language == ReceiptLanguage::french)
    {
    }

    void header(const ReceiptMerchant& merchant, const ReceiptTicketData& receipt)
    {
        if (merchant.name)
            m_out.line(value(*merchant.name), kMark);
        if (merchant.address)
            m_out.line(value(*merchant.address), kCentered);
        // A copy goes on to its marks without the blank line that other receipts get here.
        if (merchant.telephone)
            m_out.line(m_out.encodeText(QStringLiteral("Tel : ")) + value(*merchant.telephone), kCentered,
                       receipt.isCopy ? 0 : 1);
    }

    // The tests are independent, so a receipt can carry several marks, printed in this order.
    void marks(const ReceiptTicketData& receipt)
    {
        if (receipt.isProforma)
            mark(QStringLiteral("Proforma"), 1);
        if (receipt.isCopy)
            mark(Texts::copy3(textLanguage()), 2);
        if (receipt.isGift)
            mark(Texts::gift(textLanguage()), 1);
        if (receipt.notCashedIn)
            mark(Texts::notCashedIn(textLanguage()), 1);
    }

    void saleLines(const ReceiptTicketData& receipt, ReceiptLanguage language)
    {
        if (receipt.saleReference)
            labelled(Texts::ticketNo(textLanguage()) + QStringLiteral(" : "), *receipt.saleReference);
        labelled(Texts::seller(textLanguage()) + QStringLiteral(" : "), receipt.sellerName);
        // A name of nothing but spaces counts as no cashier, so no bare label is printed.
        if (receipt.cashierName && !receipt.cashierName->trimmed().isEmpty())
            labelled(QStringLiteral("Caissier : "), *receipt.cashierName);
        if (receipt.customerName)
            labelled(Texts::customer(textLanguage()) + QStringLiteral(" : "), *receipt.customerName);
        m_out.line(QStringLiteral("Date: ") + dateText(receipt.date, language), kPlain, 1);
    }

    void lineTable(const ReceiptTicketData& receipt)
    {
        const EscPosStyles boldLeft{EscPosAlign::left, true, 1, 1};
        const EscPosStyles boldRight{EscPosAlign::right, true, 1, 1};
        // The widths 5 + 1 + 3 + 3 give the 12 that row demands. The item and child rows below
        // repeat them, which keeps the columns under their headings.
        m_out.row({{label(Texts::products3(textLanguage())), 5, boldLeft},
                   {label(Texts::qty4(textLanguage())), 1, boldRight},
                   {label(Texts::up(textLanguage())), 3, boldRight},
                   {label(Texts::amount2(textLanguage())), 3, boldRight}});
        for (const ReceiptLineItem& item : receipt.lines) {
            // An item with children is a package: its name is bold and has no length limit, while
            // a plain item's name is limited to 12.
            const bool package = !item.children.empty();
            const QByteArray name = package ? value(item.name) : value(item.name, 12);
            // The start columns given to amount must follow the widths: the unit price starts at 5
            // + 1 = 6 and the line total at 6 + 3 = 9.
            m_out.row({{name, 5, {EscPosAlign::left, package, 1, 1}},
                       {label(quantityText(item.quantity)), 1, kRight},
                       {amount(item.unitPrice, 6, 3), 3, kRight},
                       {amount(item.lineTotal(), 9, 3), 3, kRight}});
            for (const ReceiptPackageChild& child : item.children) {
                // The dashes and space take 3 characters, so a limit of 9 keeps a child's name
                // within the same 12 as a plain item's.
                m_out.row({{QByteArray("-- ") + value(child.name, 9), 5, kPlain},
                           {label(quantityText(child.quantity)), 1, kRight},
                           {label(QStringLiteral("---")), 3, kRight},
                           {label(QStringLiteral("---")), 3, kRight}});
            }
        }
        m_out.rule();
    }

    void totals(const ReceiptTicketData& receipt, int wrapWidth)
    {
        // A proforma prints this one total and stops, so no tax, payment or change lines follow.
        if (receipt.isProforma) {
            total(label(QStringLiteral("Total :")), receipt.proformaTotal);
            return;
        }
        total(label(Texts::totalWOVat(textLanguage()) + QStringLiteral(" :")), receipt.subtotal);
        if (receipt.taxes > 0)
            total(label(QStringLiteral("Taxes :")), receipt.taxes);
        total(label(Texts::totalWVat(textLanguage()) + QStringLiteral(" :")), receipt.total);
        total(label(QStringLiteral("Montant Remis :")), receipt.amountReceived);
        m_out.feed();
        // The flag forces the line even when the amount is 0.
        if (receipt.remainingAmount > 0 || receipt.showRemainingLine) {
            total(value(QStringLiteral("Reste à Payer : ")), receipt.remainingAmount);
            m_out.feed();
        }
        const double change = receipt.changeAmount();
        if (change > 0) {
            total(label(QStringLiteral("Monnaie :")), change);
            // Only reached when there is change to give back, and printed only if points were
            // really added.
            if (receipt.changeCreditedToCard && receipt.loyaltyPointsAdded > 0) {
                for (const QString& line :
                     receipt_text::wrapReceiptText(QStringLiteral("MONNAIE CRÉDITÉE SUR CARTE DE FIDÉLITÉ"), wrapWidth))
                    m_out.line(value(line), kCenteredBold);
                // Halves round away from zero, so 12.5 points print as 13 and 0.4 as 0.
                const double points = std::round(receipt.loyaltyPointsAdded) + 0.0;
                m_out.row({{label(QStringLiteral("Points ajoutes :")), 8, kRight},
                           {label(QString::number(points, 'f', 0)), 4, kRight}});
            }
        }
    }

    void footer(const QString& message, int wrapWidth)
    {
        m_out.feed();
        // Cleaned before wrapping, so that line lengths are counted on the text as cleaned and not
        // on characters that have been replaced.
        const QString plain = receipt_text::stripUppercaseAccents(receipt_text::sanitizeReceiptText(message));
        for (const QString& line : receipt_text::wrapReceiptText(plain, wrapWidth))
            m_out.line(value(line), kCentered);
    }

private:
    TextLanguage textLanguage() const { return m_french ? TextLanguage::french : TextLanguage::english; }
    // A fixed label, sent as text.
    QByteArray label(const QString& text) const { return m_out.encodeText(text); }
    // A variable text, prepared for the code table.
    QByteArray value(const QString& text, std::optional<int> maxLength = std::nullopt) const
    {
        // Without a maxLength the text is passed on with no limit.
        return encodeForCodeTable(text, m_codeTable, maxLength);
    }

    // An amount for the column of `width` grid columns from `startColumn`, kept within it.
    QByteArray amount(double value, int startColumn, int width) const
    {
        // The column's capacity in characters at normal width is passed to fmtAmount, so a style
        // with a larger width factor would need its own count.
        return label(fmtAmount(value, m_out.columnCharacters(startColumn, width)));
    }

    void mark(const QString& word, int linesAfter) { m_out.line(value(word.toUpper()), kMark, linesAfter); }
    void labelled(const QString& name, const QString& text) { m_out.line(label(name) + value(text), kPlain); }
    void total(const QByteArray& name, double value)
    {
        // The amount's start column 8 is the width of the name column, and 8 + 4 fills the row.
        m_out.row({{name, 8, kRight}, {amount(value, 8, 4), 4, kRight}});
    }

    // A reference to the generator made in build, which must outlive the writer.
    EscPosGenerator& m_out;
    QString m_codeTable;
    bool m_french;
};

} // namespace

QCoro::Task<ReceiptLayoutSettings> ReceiptLayoutSettings::load()
{
    // The settings are awaited one after another, and the caller gets them only once all three are
    // in.
    ReceiptLayoutSettings settings;
    settings.codeTable = co_await WindowsRawPrinterService::getPreferredCodeTable();
    settings.paper = co_await WindowsRawPrinterService::getConfiguredPaperSize();
    settings.bottomFeedLines = co_await BluetoothPrinterService::getPreferredTicketBottomFeedLines(1);
    co_return settings;
}

ReceiptMerchant ReceiptMerchant::fromSession(const std::optional<ResultModel>& session)
{
    // Without a session the merchant stays empty, and header leaves out the line of each field
    // that is absent.
    if (!session)
        return {};
    return {session->beneficiaryName, session->address, session->telephone};
}

EscPosReceiptLayout::EscPosReceiptLayout(ReceiptLayoutSettings settings, ReceiptLanguage language,
                                         CapabilityProfile profile)
    : m_settings(std::move(settings)), m_language(language), m_profile(std::move(profile))
{
}

// " cp1252 " becomes "CP1252"; an empty or unknown name falls back to CP850.
QString EscPosReceiptLayout::receiptCodeTable(const QString& preferred)
{
    const QString name = preferred.trimmed().toUpper();
    if (name == QStringLiteral("CP437") || name == QStringLiteral("CP1252"))
        return name;
    return QStringLiteral("CP850");
}

QByteArray EscPosReceiptLayout::build(const ReceiptTicketData& receipt, const ReceiptMerchant& merchant) const
{
    const QString codeTable = receiptCodeTable(m_settings.codeTable);
    // byName can be dereferenced because receiptCodeTable returns only the three names it knows. A
    // name added there must be added to byName too.
    EscPosGenerator out(m_settings.paper, *CodeTable::byName(codeTable), m_profile.requireCodeTableNumber(codeTable));
    const int wrapWidth = out.geometry().charactersPerLine;
    ReceiptWriter writer(out, codeTable, m_language);

    // Must come before the sections, as the reset would undo any style already sent.
    out.initialize();
    writer.header(merchant, receipt);
    writer.marks(receipt);
    writer.saleLines(receipt, m_language);
    writer.lineTable(receipt);
    writer.totals(receipt, wrapWidth);
    writer.footer(receipt.footerMessage, wrapWidth);
    // A setting outside the range is brought to its nearest end, so a negative one feeds nothing.
    out.feed(std::clamp(m_settings.bottomFeedLines, 0, BluetoothPrinterService::kMaxBottomFeedLines));
    out.cut(true);
    // One beep of 2 × 50 = 100 ms.
    out.beep(1, 2);
    // The pulse is on for 51 × 2 = 102 ms and off for 48 × 2 = 96 ms.
    out.drawerPulse(EscPosDrawerPin::pin2, 51, 48);
    // bytes() gives a reference into out; returning by value keeps the data after out is gone.
    return out.bytes();
}
