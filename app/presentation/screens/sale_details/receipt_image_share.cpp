/*
 * Turns a sale into a receipt picture and shares it as a PNG. _shareReceipt() first awaits the
 * taxes, then gathers the input from the sale and the signed-in record, and passes it to
 * shareReceiptPicture(). That function builds a view that is never shown on screen, renders it at
 * double size and keeps only the image, so the widget is gone before files are saved. Within the
 * view, the sale's lines go to a table that paints its own cells and treats row -1 as the header.
 */
#include "app/presentation/screens/sale_details/receipt_image_share.h"

#include "app/config/app_texts.h"
#include "app/presentation/components/share_notice.h"
#include "app/presentation/components/ticket_invitation.h"
#include "app/presentation/screens/sale_details/sale_details_amounts.h"
#include "app/presentation/screens/sale_details/sale_details_screen.h"
#include "app/presentation/screens/sale_details/sale_details_startup.h"
#include "app/presentation/screens/sale_details/sale_reprint_stream.h"
#include "app/presentation/screens/history/sale_amounts.h"
#include "app/config/app_localizations.h"
#include "app/utils/app_log.h"
#include "app/utils/date_helpers.h"
#include "app/utils/globals.h"
#include "app/utils/locale_format.h"
#include "app/utils/num_format.h"
#include "app/utils/text_helpers.h"
#include "app/utils/unawaited.h"
#include "platform/share_sheet.h"
#include "app/data/signed_in_session.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <stdexcept>


namespace {

constexpr int kCellPadding = 4;
const QColor kBorder = QColor::fromRgba(0xFF9E9E9E);

// A font of `size` logical units (pixels of the picture at scale 1).
QFont fontOf(qreal size, int weight)
{
    QFont font;
    // Pixel sizes are whole numbers, so 11.5 becomes 12 and 15.5 becomes 16. The table's header
    // (12) and rows (11.5) therefore share one size and differ in weight only. Pixels instead of
    // points keep the picture independent of the screen's density.
    font.setPixelSize(qRound(size));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// A black text of the picture, named objectName; centred when asked.
QLabel* pictureText(const QString& objectName, const QString& text, qreal points, int weight, Qt::Alignment alignment)
{
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setFont(fontOf(points, weight));
    label->setAlignment(alignment | Qt::AlignVCenter);
    // Only centred texts wrap; left and right ones stay on one line. Wrapping makes a label's
    // height depend on its width, which layoutNow() takes into account.
    label->setWordWrap(alignment == Qt::AlignHCenter);
    label->setStyleSheet(QStringLiteral("color: #000000; background: transparent;"));
    return label;
}

// An amount of the picture, as on a printed receipt: raised to the next whole franc, grouped,
// no currency.
QString figure(double amount)
{
    return NumFormat::fmtPrice(amount, NumFormat::Rounding::up);
}

} // namespace

ReceiptLinesTable::ReceiptLinesTable(QStringList header, std::vector<QStringList> rows, QWidget* parent)
    : QWidget(parent)
    , m_header(std::move(header))
    , m_rows(std::move(rows))
{
    setObjectName(QStringLiteral("receiptPictureTable"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Computed from the rows already moved into the member, so it cannot come earlier. The layout
    // may stretch the table's width but not its height.
    setFixedHeight(sizeHint().height());
}

QFont ReceiptLinesTable::rowFont(int row) const
{
    return row < 0 ? fontOf(12, QFont::DemiBold) : fontOf(11.5, QFont::Normal);
}

int ReceiptLinesTable::rowHeight(int row) const
{
    // Padding counts above and below the text: a font 15 high gives a row of 15 + 2 * 4 = 23.
    return QFontMetrics(rowFont(row)).height() + 2 * kCellPadding;
}

QSize ReceiptLinesTable::sizeHint() const
{
    // A rectangle's outline is drawn one pixel past its height. Between rows that pixel falls on
    // the next row's top line; the extra 1 leaves room for it under the last row.
    int height = rowHeight(-1) + 1;
    for (int row = 0; row < rowCount(); ++row)
        height += rowHeight(row);
    return {ReceiptPictureView::kWidth, height};
}

QRect ReceiptLinesTable::cell(int row, int column) const
{
    // Column edges in percent of the width, so the columns take 50, 10, 20 and 20. At a width of
    // 300 the second one runs from 150 to 179. Each right edge is the next left edge less one, so
    // rounding leaves no gap between columns.
    static constexpr int kShares[] = {0, 50, 60, 80, 100};
    const int left = width() * kShares[column] / 100;
    const int right = width() * kShares[column + 1] / 100 - 1;
    int top = 0;
    // Starts at the header; for row -1 itself nothing is added and the top is 0.
    for (int r = -1; r < row; ++r)
        top += rowHeight(r);
    return QRect(QPoint(left, top), QPoint(right, top + rowHeight(row) - 1));
}

QString ReceiptLinesTable::shownText(int row, int column) const
{
    const QString& text = row < 0 ? m_header.value(column) : m_rows[size_t(row)].value(column);
    // Leaves out the same padding that paintEvent() takes off the cell, so the shortened text fits
    // where it is drawn. A column missing from a row reads as empty text.
    const int room = cell(row, column).width() - 2 * kCellPadding;
    return QFontMetrics(rowFont(row)).elidedText(text, Qt::ElideRight, std::max(room, 0));
}

void ReceiptLinesTable::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int row = -1; row < rowCount(); ++row) {
        painter.setFont(rowFont(row));
        for (int column = 0; column < 4; ++column) {
            const QRect box = cell(row, column);
            // One pen serves both outline and text, so its colour is switched twice in each cell.
            painter.setPen(kBorder);
            painter.drawRect(box);
            painter.setPen(Qt::black);
            painter.drawText(box.adjusted(kCellPadding, 0, -kCellPadding, 0), Qt::AlignCenter, shownText(row, column));
        }
    }
}

ReceiptPictureView::ReceiptPictureView(const ReceiptPictureInput& in, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("receiptPictureView"));
    // Lets the widget be laid out and rendered without a window appearing.
    setAttribute(Qt::WA_DontShowOnScreen);
    setAutoFillBackground(true);
    QPalette colours = palette();
    // White and black are set outright so that the picture does not follow the application's
    // theme.
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setFixedWidth(kWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 5, 10, 5);
    column->setSpacing(7);
    const auto centred = [&](const char* name, const QString& text, qreal points, int weight) {
        column->addWidget(pictureText(QString::fromLatin1(name), text, points, weight, Qt::AlignHCenter));
    };
    const TextLanguage textLanguage = in.french ? TextLanguage::french : TextLanguage::english;
    const auto left = [&](const char* name, const QString& text) {
        column->addWidget(pictureText(QString::fromLatin1(name), text, 11.5, QFont::Normal, Qt::AlignLeft));
    };
    // Optional entries that are empty get no label at all, so they leave no blank line in the
    // picture.
    if (!in.merchantName.isEmpty())
        centred("receiptPictureMerchant", in.merchantName, 17, QFont::ExtraBold);
    if (!in.address.isEmpty())
        centred("receiptPictureAddress", in.address, 11.5, QFont::Normal);
    if (!in.telephone.isEmpty())
        centred("receiptPictureTelephone", QStringLiteral("Tel : ") + in.telephone, 11.5, QFont::Normal);
    column->addSpacing(3);
    if (in.notCashedIn)
        centred("receiptPictureNotCashedIn", Texts::notCashedIn(textLanguage), 15.5, QFont::ExtraBold);
    if (in.isGift)
        centred("receiptPictureGift", Texts::gift(textLanguage).toUpper(), 15.5, QFont::DemiBold);
    if (!in.reference.isEmpty())
        left("receiptPictureReference", Texts::ticketNo(textLanguage) + QStringLiteral(" : ") + in.reference);
    if (!in.login.isEmpty())
        left("receiptPictureSeller", Texts::seller(textLanguage) + QStringLiteral(" : ") + in.login);
    // The date's language is passed explicitly to agree with the labels, which also follow the
    // input's flag.
    const QString language = in.french ? QStringLiteral("fr") : QStringLiteral("en");
    left("receiptPictureDate", QStringLiteral("Date: ") + LocaleFormat::dateTime(in.date, QStringLiteral("yMd"), QStringLiteral("Hms"), language));

    std::vector<QStringList> rows;
    for (const SaleProduct& line : in.lines) {
        const double quantity = line.quantity.toDouble();
        const double unit = reprintUnitPrice(line);
        // The line amount comes from the unrounded unit price, not from the figure shown beside
        // it. With 3 at 333.4 the unit shows as 334, while the amount is 1000.2, shown as 1001 and
        // not 1002.
        rows.push_back({line.name, trimZero(quantity), figure(unit), figure(quantity * unit)});
    }
    m_table = new ReceiptLinesTable({Texts::designation(textLanguage), Texts::qty4(textLanguage), Texts::up(textLanguage),
                                     Texts::amount2(textLanguage)},
                                    std::move(rows));
    column->addWidget(m_table);

    auto* totals = new QGridLayout;
    totals->setContentsMargins(0, 0, 0, 0);
    // Column 0 stays empty and takes the larger share, which pushes the labels and amounts to the
    // right.
    totals->setColumnStretch(0, 2);
    totals->setColumnStretch(1, 1);
    totals->setColumnStretch(2, 1);
    const std::tuple<const char*, QString, double> amounts[] = {
        {"receiptPictureTotal", QStringLiteral("Total : "), in.total},
        {"receiptPicturePaid", Texts::paid(textLanguage) + QStringLiteral(" : "), in.paid},
        {"receiptPictureRemaining", Texts::remainingToPay(textLanguage) + QStringLiteral(" : "), in.remaining},
    };
    int row = 0;
    for (const auto& [name, label, amount] : amounts) {
        const QString objectName = QString::fromLatin1(name);
        totals->addWidget(pictureText(objectName + QStringLiteral("Label"), label, 11.5, QFont::Normal, Qt::AlignLeft), row, 1);
        totals->addWidget(pictureText(objectName, figure(amount), 11.5, QFont::Normal, Qt::AlignRight), row, 2);
        ++row;
    }
    column->addLayout(totals);
    if (!in.closingMessage.isEmpty())
        centred("receiptPictureMessage", in.closingMessage, 12.5, QFont::Normal);
    layoutNow();
}

void ReceiptPictureView::layoutNow()
{
    // With wrapped labels the height is only known for a given width, so it is asked for at
    // kWidth; the plain size hint serves when no item depends on width.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(kWidth) : layout()->totalSizeHint().height();
    resize(kWidth, height);
    // A widget that is not shown gets no layout pass by itself. Dropping the cached sizes and
    // activating at once places the children before anything is rendered.
    layout()->invalidate();
    layout()->activate();
}

QStringList ReceiptPictureView::texts() const
{
    QStringList shown;
    // Children come in the order they joined the view, which is the picture's order from top to
    // bottom. The table is no label, so its cells are read through shownText(), shortened exactly
    // as painted.
    for (const QObject* item : children()) {
        if (const auto* label = qobject_cast<const QLabel*>(item))
            shown << label->text();
        if (item == m_table) {
            for (int row = -1; row < m_table->rowCount(); ++row)
                for (int column = 0; column < 4; ++column)
                    shown << m_table->shownText(row, column);
        }
    }
    return shown;
}

QImage ReceiptPictureView::render2x()
{
    layoutNow();
    // Twice the pixels with a ratio of 2: a view of 300 x 500 fills an image of 600 x 1000.
    // Without the ratio the view would cover only the upper left quarter.
    QImage image(size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    render(&image);
    return image;
}

QCoro::Task<QString> shareReceiptPicture(ReceiptPictureInput in, QPointer<QWidget> context)
{
    QImage picture;
    {
        // The inner scope destroys the view before the await below; otherwise the coroutine's
        // frame would keep the widget alive until the files are saved.
        ReceiptPictureView view(in);
        picture = view.render2x();
    }
    // Hands over the finished image, so whenever it is called it needs no widget. Copying a QImage
    // shares its pixels.
    std::function<std::vector<QImage>()> draw = [picture] { return std::vector<QImage>{picture}; };
    const QStringList files = co_await saveSharePictures(std::move(draw));
    shareAndTell(context, {files, QStringLiteral("image/png"), QStringLiteral("Ticket de caisse"), {}});
    // With no file saved this is an empty string.
    co_return files.value(0);
}

// ---- SaleDetailsScreen: the receipt as a picture ----------------------------------------------

std::optional<ReceiptPictureInput> SaleDetailsScreen::receiptPictureInput() const
{
    const SaleHistoryModel& sale = transaction();
    const std::optional<QDateTime> date = readDateTimeAsWritten(sale.date.trimmed());
    // Comes before the fields are filled, as they dereference both the signed-in record and the
    // date.
    if (!signedInRecord() || !date)
        return std::nullopt;
    ReceiptPictureInput in;
    in.french = AppLocalizations::of().isFrench();
    in.merchantName = signedInRecord()->beneficiaryName.value_or(QString()).trimmed();
    in.address = signedInRecord()->address.value_or(QString()).trimmed();
    in.telephone = signedInRecord()->telephone.value_or(QString()).trimmed();
    in.login = signedInRecord()->login.value_or(QString()).trimmed();
    in.closingMessage = signedInRecord()->beneficiaryMessage.value_or(QString()).trimmed();
    in.notCashedIn = sale.isCashedIn == false;
    in.isGift = sale.isGift;
    // The ticket's reference stands in only when the sale has none of its own; with both empty the
    // view leaves the line out.
    in.reference = sale.reference.isEmpty() ? sale.referenceTicket : sale.reference;
    in.date = *date;
    in.lines = m_startup->_effectiveSaleProductsForReceipt();
    const SaleDetailsAmounts::Inputs amounts = amountInputs();
    // Total and remainder are resolved from the same inputs, while the paid amount is read
    // straight from the sale.
    in.total = SaleDetailsAmounts::_resolvedTotalAmount(amounts);
    in.paid = saleAsDouble(sale.totalPaid);
    in.remaining = SaleDetailsAmounts::_resolvedRemainingAmount(amounts);
    return in;
}

void SaleDetailsScreen::_shareReceipt()
{
    // The pointer is a parameter, not a capture: parameters are copied into the coroutine's frame,
    // while captures die with the temporary lambda at the end of this statement, before the
    // coroutine has finished.
    unawaited([](QPointer<SaleDetailsScreen> self) -> QCoro::Task<> {
        try {
            co_await self->m_startup->_hydrateTaxesIfMissing();
            // The screen may have been destroyed during the await. The exception goes to the
            // handler below, so this case ends in the log like other failures.
            if (!self)
                throw std::runtime_error("the screen was closed");
            // Without a session or a readable date there is no receipt to show.
            std::optional<ReceiptPictureInput> in = self->receiptPictureInput();
            if (!in)
                co_return;
            const QString file = co_await shareReceiptPicture(std::move(*in), self.data());
            qCInfo(appLog).noquote() << "Receipt picture shared: " + file;
        } catch (const std::exception& error) {
            // Nobody awaits this task, so its errors are logged here instead of being passed on.
            qCWarning(appLog).noquote() << "Error sharing tickets: " + QString::fromUtf8(error.what());
        }
    }(QPointer<SaleDetailsScreen>(this)));
}
