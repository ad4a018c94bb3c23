/*
 * Lets a seller count the opening cash by denomination and submits the count with its total and
 * notes. Buttons and typed text both end in setCount(), which limits the count, stores it and
 * calls redraw() to bring the total and the rows up to date. validate() turns the stored counts
 * into a Count, and submitCount() passes it to the function given at construction. The counts, the
 * rows and kDenominations share one index, so their order must stay the same.
 */
#include "app/presentation/screens/register/cash_count_sheet.h"

#include "app/config/app_texts.h"
#include "app/presentation/screens/register/session_amount_sheet.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/data/writes/register_writes.h"
#include "app/presentation/components/asset_image.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/custom_button.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/navigation/navigator.h"
#include "app/utils/amount_rounding.h"
#include "app/utils/locale_format.h"
#include "app/utils/num_format.h"
#include "app/utils/typed_amount.h"
#include "app/utils/unawaited.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kPictureWidth = 64;
constexpr int kPictureHeight = 38;
constexpr qreal kPictureRadius = 6;
// A count is a whole number of notes or coins.
constexpr TypedAmount::Rules kCountRules = TypedAmount::count;

// The money symbol shown where a picture cannot be loaded: a banknote with its round mark.
QPixmap moneyIcon(qreal ratio)
{
    // The pixmap is sized in device pixels, while the ratio set on it lets the drawing below use
    // logical units. At a ratio of 2 it holds 128 × 76 pixels, yet the note is still drawn 34 × 20
    // in the middle of 64 × 38: from 15 across and 9 down.
    QPixmap pixmap(QSize(kPictureWidth, kPictureHeight) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF note(kPictureWidth / 2.0 - 17, 9, 34, 20);
    p.setPen(QPen(QColor(0x2E, 0x7D, 0x32), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(note, 3, 3);
    p.drawEllipse(note.center(), 5, 5);
    return pixmap;
}

// The picture cut to fill 64 × 38 with rounded corners (on the decoding thread).
QImage cropped(QImage image, qreal ratio)
{
    // A picture that could not be read passes through as null, which the row takes as the sign to
    // keep its money symbol.
    if (image.isNull())
        return image;
    // Works in device pixels throughout, which is why the corner radius is multiplied by the ratio
    // as well.
    const QSize target = QSize(kPictureWidth, kPictureHeight) * ratio;
    // Scaled until both sides cover the target, then cut from the middle. At ratio 1, a 100 × 100
    // picture becomes 64 × 64 and loses 13 rows at the top and 13 at the bottom.
    image = image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    image = image.copy((image.width() - target.width()) / 2, (image.height() - target.height()) / 2, target.width(),
                       target.height());
    // A format with alpha, so that the corners outside the clip stay transparent even when the
    // source has no transparency. QImage rather than QPixmap, since this runs off the GUI thread.
    QImage rounded(target, QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter p(&rounded);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(target)), kPictureRadius * ratio, kPictureRadius * ratio);
    p.setClipPath(clip);
    p.drawImage(0, 0, image);
    return rounded;
}

QPushButton* stepButton(const QString& objectName, const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    // The radius of 17 in the style below is half of this side, which makes the button round;
    // change the two together.
    button->setFixedSize(34, 34);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 17px; color: %1; font-size: 18px;"
                                         " font-weight: 700; background: transparent; padding: 0; }"
                                         "QPushButton:disabled { border-color: rgba(127,127,127,90); color: rgba(127,127,127,110); }")
                              .arg(appColor.name()));
    return button;
}

} // namespace

CashCountSheet::CashCountSheet(Submit submit, QWidget* parent) : SheetFrame(parent), m_submit(std::move(submit))
{
    setObjectName(QStringLiteral("cashCountSheet"));
    QLabel* title = styledLabel(QStringLiteral("cashCountTitle"), 18, QFont::Bold, std::nullopt,
                                Texts::openCashRegisterSession());
    title->setAlignment(Qt::AlignCenter);
    QLabel* hint = styledLabel(QStringLiteral("cashCountHint"), 13, QFont::Normal, QColor(Qt::gray),
                               Texts::enterTheNumberOfBillsAnd());
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);

    auto* totalBox = new QWidget;
    totalBox->setObjectName(QStringLiteral("cashCountTotalBox"));
    totalBox->setAttribute(Qt::WA_StyledBackground);
    totalBox->setStyleSheet(QStringLiteral("#cashCountTotalBox { background: rgba(220,93,42,20); border-radius: 12px; }"));
    auto* totalColumn = new QVBoxLayout(totalBox);
    totalColumn->setContentsMargins(12, 10, 12, 10);
    QLabel* totalLabel = styledLabel(QStringLiteral("cashCountTotalLabel"), 13, QFont::Normal, std::nullopt,
                                     Texts::cashFundTotal());
    m_total = styledLabel(QStringLiteral("cashCountTotal"), 26, QFont::Bold, appColor);
    totalColumn->addWidget(totalLabel, 0, Qt::AlignHCenter);
    totalColumn->addWidget(m_total, 0, Qt::AlignHCenter);

    auto* rows = new QWidget;
    auto* rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 6, 0);
    rowsColumn->setSpacing(0);
    // The rows must be made in index order: makeRow() appends to m_rows, and its handlers later
    // look their row up by the index passed here.
    for (size_t i = 0; i < kDenominations.size(); ++i) {
        if (i > 0) {
            auto* rule = new QFrame;
            rule->setFrameShape(QFrame::HLine);
            rule->setStyleSheet(QStringLiteral("color: rgba(127,127,127,60);"));
            rowsColumn->addWidget(rule);
        }
        rowsColumn->addWidget(makeRow(i));
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("cashCountRows"));
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    rows->setAutoFillBackground(false);

    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("cashCountNotes"));
    m_notes->setPlaceholderText(Texts::notesOptional());
    // Two lines of text in the current font, plus 18 pixels for the margins and the frame.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 2 + 18);

    m_validate = new BusyButton(QStringLiteral("cashCountValidate"), [this] { validate(); }, 48);
    m_validate->setText(Texts::validate());
    // The opening: told by whoever opened the sheet; the sheet closes once it is done.
    m_write = new WriteAction(this, WriteAction::AfterDone::closeForm);
    m_write->setTell([](const QString&, MessageKind) {});
    // The condition reads m_submitting, so whoever changes that flag has to have the button
    // refreshed, as submitCount() does at its end.
    m_write->bindButton(m_validate->button(), [this] { return !m_submitting; });
    m_write->setTarget(RegisterWrites::registerTarget());

    QVBoxLayout* column = content();
    column->setSpacing(10);
    column->addWidget(title);
    column->addWidget(hint);
    column->addWidget(totalBox);
    column->addWidget(scroll, 1);
    column->addWidget(m_notes);
    column->addWidget(m_validate);
    // Needs the total label and the rows, so it comes last. It fills in the total, hides the sums
    // of rows without a count and disables their minus buttons.
    redraw();
}

// The first threshold reached from the top wins, so the order of the tests matters: 2500 would get
// the 2000 picture, and anything below 500 gets the coins.
QString CashCountSheet::denomImage(qint64 value)
{
    const QString folder = QStringLiteral("assets/images/illustrations/");
    if (value >= 10000)
        return folder + QStringLiteral("10k.jpg");
    if (value >= 5000)
        return folder + QStringLiteral("5k.jpg");
    if (value >= 2000)
        return folder + QStringLiteral("2k.jpg");
    if (value >= 1000)
        return folder + QStringLiteral("1k.jpg");
    if (value >= 500)
        return folder + QStringLiteral("5c.jpg");
    return folder + QStringLiteral("coins.png");
}

QString CashCountSheet::moneyText(qint64 value)
{
    return NumFormat::money(double(value));
}

// Builds one denomination's line and appends its parts to m_rows. The widgets' object names carry
// the value, as in cashCount_500Input for 500.
QWidget* CashCountSheet::makeRow(size_t index)
{
    const qint64 value = kDenominations[index];
    const QString name = QStringLiteral("cashCount_%1").arg(value);
    auto* row = new QWidget;
    row->setObjectName(name);

    auto* picture = new QLabel;
    picture->setObjectName(name + QStringLiteral("Picture"));
    picture->setFixedSize(kPictureWidth, kPictureHeight);
    const qreal ratio = devicePixelRatioF();
    // Shown at once, and kept if the decoding below yields nothing.
    picture->setPixmap(moneyIcon(ratio));
    // The watcher is a child of the picture label and the handler is bound to that label, so a
    // sheet closed during decoding takes both with it.
    auto* decoding = new QFutureWatcher<QImage>(picture);
    connect(decoding, &QFutureWatcherBase::finished, picture, [picture, decoding, ratio] {
        const QImage image = decoding->result();
        if (image.isNull())
            return;
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(ratio);
        picture->setPixmap(pixmap);
    });
    // Set after the handler is connected, so that a picture that is ready very quickly is not
    // missed. The ratio is captured by value because the cropping runs on another thread.
    decoding->setFuture(decodeAssetPicture({denomImage(value)}, QSize(kPictureWidth, kPictureHeight) * ratio,
                                           [ratio](QImage image) { return cropped(std::move(image), ratio); }));

    QLabel* valueLabel = styledLabel(name + QStringLiteral("Value"), 15, QFont::DemiBold, std::nullopt, moneyText(value));
    Row parts;
    parts.sum = styledLabel(name + QStringLiteral("Sum"), 12, QFont::Normal, QColor(Qt::gray));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(valueLabel);
    texts->addWidget(parts.sum);

    parts.minus = stepButton(name + QStringLiteral("Minus"), QStringLiteral("−"));
    // Not kept in the row, since it is not disabled at the limit: setCount() holds the count back
    // instead.
    QPushButton* plus = stepButton(name + QStringLiteral("Plus"), QStringLiteral("+"));
    parts.input = new QLineEdit(QStringLiteral("0"));
    parts.input->setObjectName(name + QStringLiteral("Input"));
    parts.input->setFixedSize(46, 34);
    parts.input->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid rgba(127,127,127,110); border-radius: 8px;"
                                              " padding: 0 2px; background: transparent; }"));
    parts.input->setAlignment(Qt::AlignCenter);
    parts.input->setInputMethodHints(Qt::ImhDigitsOnly);
    QFont bold = parts.input->font();
    bold.setBold(true);
    parts.input->setFont(bold);
    // The handlers capture the index and not a reference to the row, because m_rows can move its
    // elements while later rows are being added.
    connect(parts.minus, &QPushButton::clicked, this, [this, index] { setCount(index, m_counts[index] - 1, true); });
    connect(plus, &QPushButton::clicked, this, [this, index] { setCount(index, m_counts[index] + 1, true); });
    // textEdited fires for the user's typing but not for setText(), so the text written back by
    // setCount() does not come round again as input.
    connect(parts.input, &QLineEdit::textEdited, this, [this, index](const QString& text) {
        // A count that does not read counts 0 and says why under its denomination; the opening
        // waits until it reads.
        const TypedAmount::Reading typed = TypedAmount::read(text, kCountRules);
        // An empty field is no fault: it counts 0 without a message. The refusal is stored before
        // setCount() is called, because that call redraws the row and may clear the refusal.
        m_rows[index].refusal = typed.ok() || typed.fault == TypedAmount::Fault::empty ? QString() : typed.message();
        setCount(index, typed.ok() ? qint64(typed.value) : 0, false);
    });
    m_rows.push_back(parts);

    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 8);
    line->setSpacing(10);
    line->addWidget(picture);
    line->addLayout(texts, 1);
    line->addWidget(parts.minus);
    line->addWidget(parts.input);
    line->addWidget(plus);
    return row;
}

// The largest count this row can hold without taking the total past kLargestAmount, given the
// other rows. Were that limit 100000 with 35000 in the other rows, a 10000 note would have room
// for 6, as the division drops the remainder. The floor of 0 keeps the range valid for the clamp
// in setCount().
qint64 CashCountSheet::room(size_t index) const
{
    const qint64 others = total() - kDenominations[index] * m_counts[index];
    return std::max<qint64>(0, (qint64(kLargestAmount) - others) / kDenominations[index]);
}

void CashCountSheet::setCount(size_t index, qint64 count, bool writeInput)
{
    // Limited before it is multiplied by the denomination, so a huge typed number cannot overflow
    // the total. With room for 6, typing 9 stores 6, and the field is rewritten to match. A minus
    // press at 0 stays at 0.
    m_counts[index] = std::clamp<qint64>(count, 0, room(index));
    // A typed count is shown as typed unless it was more than the total can take.
    if (writeInput || m_counts[index] < count) {
        m_rows[index].input->setText(QString::number(m_counts[index]));
        m_rows[index].refusal.clear();
    }
    redraw();
}

// Summed afresh from the counts on each call, so there is no stored total that could fall out of
// step.
qint64 CashCountSheet::total() const
{
    qint64 sum = 0;
    for (size_t i = 0; i < kDenominations.size(); ++i)
        sum += kDenominations[i] * m_counts[i];
    return sum;
}

void CashCountSheet::redraw()
{
    m_total->setText(moneyText(total()));
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const qint64 count = m_counts[i];
        // A refusal takes the place of the row's sum, in red, and shows even though the count is
        // 0. Otherwise the sum appears from a count of 1: three of 5000 show "= " and the text for
        // 15000.
        const bool refused = !m_rows[i].refusal.isEmpty();
        m_rows[i].sum->setVisible(count > 0 || refused);
        m_rows[i].sum->setText(refused ? m_rows[i].refusal : QStringLiteral("= ") + moneyText(kDenominations[i] * count));
        QPalette palette = m_rows[i].sum->palette();
        palette.setColor(QPalette::WindowText, refused ? QColor(0xD3, 0x2F, 0x2F) : QColor(Qt::gray));
        m_rows[i].sum->setPalette(palette);
        m_rows[i].minus->setEnabled(count >= 1);
    }
}

void CashCountSheet::validate()
{
    if (m_submitting || !m_write->mayPress())
        return;
    // Comes before the test for zero, because a refused row counts 0. Without this the sheet could
    // submit less than the seller typed, or ask for a count that was in fact entered.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].refusal.isEmpty()) {
            snackBar(this, moneyText(kDenominations[i]) + QStringLiteral(" : ") + m_rows[i].refusal);
            return;
        }
    }
    if (total() == 0) {
        snackBar(this, Texts::pleaseEnterAtLeastOneDenomination());
        return;
    }
    if (!isSaneAmount(double(total()))) {
        snackBar(this, Texts::cashFundTooLarge());
        return;
    }
    Count count;
    for (size_t i = 0; i < kDenominations.size(); ++i) {
        // Denominations with no count are left out. Two of 10000 and three of 500 give two entries
        // and a total of 21500.
        if (m_counts[i] > 0)
            count.denominations.push_back(rec::Json{{"denomination", kDenominations[i]}, {"count", m_counts[i]}});
    }
    const QString notes = m_notes->toPlainText().trimmed();
    // Notes that are blank after trimming leave the field unset instead of sending an empty text.
    if (!notes.isEmpty())
        count.notes = notes;
    count.total = total();
    unawaited(submitCount(std::move(count)));
}

QCoro::Task<> CashCountSheet::submitCount(Count count)
{
    // The sheet may close while the opening is being sent, so the members are touched after the
    // wait only if it still exists.
    QPointer<CashCountSheet> self(this);
    // Set before the wait, so that another press meanwhile stops at the first test in validate().
    m_submitting = true;
    m_validate->setBusy(true);
    co_await m_submit(std::move(count), m_write->sender());
    if (!self)
        co_return;
    m_submitting = false;
    m_validate->setBusy(false);
    // Must follow the clearing of m_submitting, since the button's condition reads that flag.
    m_write->refresh();
}

bool CashCountSheet::isSubmitting() const
{
    return m_submitting || m_write->isSending();
}

// True while a write is still held but no longer on its way, so its outcome is not settled. It is
// false when none is held.
bool CashCountSheet::isUnconfirmed() const
{
    const std::optional<UnsettledWrite> held = m_write->heldBy();
    return held && !held->inFlight;
}
