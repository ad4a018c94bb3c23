/*
 * Draws a sold ticket as a list row and as a picture to share, and runs its QR code dialog. The
 * delegate takes the record from the list model and hands it to the static paint, which fills the
 * row from the right: the pill, the amount, then the texts in the width that remains. In the
 * dialog, print closes the route with true and the caller's function runs afterwards, while share
 * starts a separate coroutine that saves the picture, closes the dialog and then passes the file
 * and text on.
 */
#include "app/presentation/components/bought_ticket_tile.h"

#include "app/presentation/components/share_notice.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/custom_text_button.h"
#include "app/presentation/components/network_image.h"
#include "app/presentation/components/ticket_invitation.h"
#include "app/presentation/components/tile_painting.h"
#include "app/presentation/custom_painters/account_icons.h"
#include "app/presentation/navigation/navigator.h"
#include "app/utils/app_log.h"
#include "app/utils/event_dates.h"
#include "app/utils/locale_format.h"
#include "app/utils/num_format.h"
#include "app/utils/qr_code.h"
#include "app/utils/unawaited.h"
#include "app/presentation/components/title_parts.h"
#include "platform/share_sheet.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>

#include <cmath>

namespace {

// The texts in the language given (not necessarily the one in force).
struct LanguageTexts {
    QString language;
    // Any language code other than "fr" gives the English texts.
    TextLanguage textLanguage() const { return language == QLatin1String("fr") ? TextLanguage::french : TextLanguage::english; }
};

const QColor kBrand = QColor::fromRgba(0xFFDC5D2A);
constexpr int kThumb = 67;

QString showLabel(const QString& language)
{
    const LanguageTexts texts{language};
    return Texts::show(texts.textLanguage());
}

// The ticket's QR code, dots in the icon colour at 90 %, on its own light paper: in the dark
// theme, whose icon colour is light, the modules are drawn black (QrCode::paint).
class TicketQrView : public QWidget {
public:
    // The reference is encoded once, when the view is made. If that fails, m_code stays empty and
    // paintEvent draws nothing.
    explicit TicketQrView(const QString& reference) : m_code(QrCode::encode(reference))
    {
        setObjectName(QStringLiteral("ticketQrView"));
        setFixedSize(250, 250);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_code)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Read from the palette at each paint, so the dots follow a change of theme while the
        // dialog is open.
        const QColor dots = TilePainting::withOpacity(palette().color(QPalette::WindowText), 0.9);
        m_code->paint(painter, QRectF(rect()), QrStyle{.dotColor = dots, .eyeColor = dots});
    }

private:
    std::optional<QrCode> m_code;
};

QToolButton* outlinedButton(const QString& objectName, AccountIcon icon, const QString& tooltip)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(48, 40);
    button->setIconSize(QSize(22, 22));
    button->setIcon(accountIcon(icon, kBrand, 22));
    button->setToolTip(tooltip);
    button->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 10px; background: transparent; }")
                              .arg(kBrand.name()));
    return button;
}

QLabel* centred(const QString& objectName, const QString& text, int pixelSize, QFont::Weight weight)
{
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

// The arguments are copies because the coroutine outlives the click that started it. The box is a
// QPointer since the dialog can be closed while the picture is still being saved.
QCoro::Task<> shareTicket(QPointer<AlertDialogBox> box, TicketOrderDetailItemModel ticket, QColor canvas, QString language)
{
    try {
        // The drawing function holds its own ticket and canvas colour, so it needs nothing from
        // the dialog when it runs.
        std::function<std::vector<QImage>()> draw = [ticket, canvas] {
            return std::vector<QImage>{BoughtTicketTile::sharePicture(ticket, canvas)};
        };
        const QStringList files = co_await saveSharePictures(std::move(draw));
        // Told over what the dialog covered, once it is closed.
        QPointer<QWidget> context = box ? box->parentWidget() : nullptr;
        // If the dialog has gone in the meantime, context is null and the sharing still goes ahead
        // with the files already saved.
        if (box)
            if (Navigator* navigator = Navigator::of(box)) {
                // Set before popRoute, which takes the dialog away: from here on the navigator
                // stands in for it as the widget to tell the user over.
                context = navigator;
                navigator->popRoute(box);
            }
        shareAndTell(context, {files, QStringLiteral("image/png"), {}, BoughtTicketTile::shareText(ticket, language)});
    } catch (const std::exception& error) {
        qCWarning(appLog).noquote() << QStringLiteral("Error sharing the ticket: ") + QString::fromUtf8(error.what());
    }
}

} // namespace

QString BoughtTicketTile::amountText(const TicketOrderDetailItemModel& ticket)
{
    // An amount that does not read as a number becomes 0, so it falls back to sellingprice just as
    // a real 0 does. With ticketAmount "0", sellingprice "2500" and quantity "2" the text is "2500
    // XOF (× 2)".
    const double amount = ticket.ticketAmount.toDouble() > 0 ? ticket.ticketAmount.toDouble() : ticket.sellingprice.toDouble();
    return NumFormat::money(amount) + QStringLiteral(" (× ") + QString::number(std::llround(ticket.quantity.toDouble()))
           + QLatin1Char(')');
}

QString BoughtTicketTile::soldOnText(const TicketOrderDetailItemModel& ticket, const QString& language)
{
    const LanguageTexts texts{language};
    return Texts::soldOn(texts.textLanguage()) + QStringLiteral(": ")
           + withAside(eventDateText(ticket.date, QStringLiteral("yMMMEd"), language), ticket.status);
}

QRect BoughtTicketTile::showButtonRect(const QRect& row, const QFont& font, const QString& language)
{
    // These insets must stay the same as those in paint, or the rectangle returned no longer
    // matches the pill drawn. A row of 87 (kHeight + kSpacing) loses 2 at the top and 7 at the
    // bottom, which leaves a card 78 high.
    const QRect card = row.adjusted(4, 2, -4, -kSpacing - 2);
    // The label's width plus 24 of padding, but at least 60: a label of 30 gives 54 and so 60, one
    // of 50 gives 74.
    const int width = std::max(60, QFontMetrics(TilePainting::font(font, 13, QFont::DemiBold)).horizontalAdvance(showLabel(language)) + 24);
    return QRect(card.right() - 10 - width, card.center().y() - 15, width, 30);
}

void BoughtTicketTile::paint(QPainter& painter, const QRect& rect, const TicketOrderDetailItemModel& ticket, bool interactive,
                             const QPalette& palette, const QFont& font)
{
    // The view uses the same painter for its other rows, so the font, pen and render hint set here
    // are undone by the restore at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect card = rect.adjusted(4, 2, -4, -kSpacing - 2);
    TilePainting::shadowedCard(painter, card, palette.color(QPalette::Window), 10);
    const QRect thumb(card.left() + 8, card.center().y() - kThumb / 2, kThumb, kThumb);
    TilePainting::thumbnail(painter, thumb, ticket.eventImage);

    const QString language = AppLocalizations::of().languageCode();
    // The right edge of the space still free. It starts 10 inside the card and, in the interactive
    // form, moves to 10 left of the pill; a pill 60 wide therefore shifts the amount and the texts
    // by 70.
    int right = card.right() - 10;
    if (interactive) {
        const QRect button = showButtonRect(rect, font, language);
        QPainterPath pill;
        pill.addRoundedRect(QRectF(button), 15, 15);
        painter.fillPath(pill, kBrand);
        painter.setPen(Qt::white);
        painter.setFont(TilePainting::font(font, 13, QFont::DemiBold));
        painter.drawText(button, Qt::AlignCenter, showLabel(language));
        right = button.left() - 10;
    }
    const QFont amountFont = TilePainting::font(font, 13, QFont::Bold);
    const QString amount = amountText(ticket);
    // Measured with the font it is drawn in, plus 4 of slack, because the texts on the left get
    // only what this leaves.
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount) + 4;
    painter.setFont(amountFont);
    painter.setPen(kBrand);
    painter.drawText(QRect(right - amountWidth, card.top(), amountWidth, card.height()), Qt::AlignRight | Qt::AlignVCenter, amount);

    const int left = thumb.right() + 10;
    // What lies between the thumbnail and the amount, with a gap of 10 on each side. In a plain
    // row with a card 400 wide and an amountWidth of 110 that is 389 - 110 - 10 - 84 = 185. The
    // floor of 40 keeps the width positive for the eliding and the rectangles below when the row
    // is narrow.
    const int width = std::max(40, right - amountWidth - 10 - left);
    const QColor text = palette.color(QPalette::WindowText);
    const QFont nameFont = TilePainting::font(font, 15, QFont::DemiBold);
    const QFont smallFont = TilePainting::font(font, 13);
    // The plain form has a third line, the event name, so it starts higher: its lines run from 8
    // to 72 of the card's 78, while the two lines of the interactive form run from 16 to 58.
    const int top = interactive ? card.top() + 16 : card.top() + 8;
    painter.setPen(text);
    painter.setFont(nameFont);
    painter.drawText(QRect(left, top, width, 22), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(nameFont).elidedText(ticket.name, Qt::ElideRight, width));
    painter.setFont(smallFont);
    painter.drawText(QRect(left, top + 24, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(smallFont).elidedText(soldOnText(ticket, language), Qt::ElideRight, width));
    if (!interactive) {
        const QFont eventFont = TilePainting::font(font, 15);
        painter.setFont(eventFont);
        painter.drawText(QRect(left, top + 44, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(eventFont).elidedText(ticket.eventName, Qt::ElideRight, width));
    }
    painter.restore();
}

QImage BoughtTicketTile::sharePicture(const TicketOrderDetailItemModel& ticket, const QColor& canvas)
{
    QImage picture(264, 264, QImage::Format_ARGB32_Premultiplied);
    picture.fill(canvas);
    // A reference that cannot be encoded gives a picture of plain canvas, not a null image. The
    // painter lives inside this block, so it has finished with the picture before that is
    // returned.
    if (const std::optional<QrCode> code = QrCode::encode(ticket.reference)) {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        code->paint(painter, QRectF(picture.rect()), QrStyle{.dotColor = kShareDots, .eyeColor = kShareDots, .padding = 7});
    }
    return picture;
}

QString BoughtTicketTile::shareText(const TicketOrderDetailItemModel& ticket, const QString& language)
{
    return QLatin1Char('*') + ticket.name + QStringLiteral("*\n\n") + ticketInvitationLead(language) + ticketMapLink(ticket);
}

// The function given to the base class makes one line of text from a record, such as "VIP, 5000
// XOF (× 2)".
BoughtTicketListModel::BoughtTicketListModel(QObject* parent)
    : RecordListModel<TicketOrderDetailItemModel>(
          [](const TicketOrderDetailItemModel& ticket) { return ticket.name + QStringLiteral(", ") + BoughtTicketTile::amountText(ticket); },
          parent)
{
}

BoughtTicketDelegate::BoughtTicketDelegate(QAbstractItemView* view, bool interactive) : QStyledItemDelegate(view), m_interactive(interactive)
{
    // A thumbnail may arrive after its row was painted, so each picture the loader reports
    // repaints the visible rows. With the view as context object, the connection ends when the
    // view is destroyed.
    connect(&NetworkImageLoader::instance(), &NetworkImageLoader::ready, view, [view] { view->viewport()->update(); });
}

void BoughtTicketDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Without a record at the index the row is left blank.
    if (const TicketOrderDetailItemModel* ticket = BoughtTicketListModel::recordAt(index))
        BoughtTicketTile::paint(*painter, option.rect, *ticket, m_interactive, option.palette, option.font);
}

QSize BoughtTicketDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The gap under a card is part of the row's height, and paint leaves it empty.
    return QSize(TilePainting::rowWidth(option), BoughtTicketTile::kHeight + BoughtTicketTile::kSpacing);
}

// The ticket is taken by value because the coroutine is suspended for as long as the dialog is
// open, and the caller's record may change or go meanwhile. For the same reason context is used
// only before the first suspension.
QCoro::Task<> showBoughtTicketQrDialog(QWidget* context, TicketOrderDetailItemModel ticket, std::function<void()> printOne)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return;
    const QString language = AppLocalizations::of().languageCode();
    auto* body = new QWidget;
    body->setMinimumWidth(360);
    auto* column = new QVBoxLayout(body);
    column->setSpacing(8);
    column->addWidget(new TicketQrView(ticket.reference), 0, Qt::AlignHCenter);
    column->addWidget(centred(QStringLiteral("qrDialogName"), ticket.name, 26, QFont::Bold));
    column->addWidget(centred(QStringLiteral("qrDialogSoldOn"),
                              Texts::soldOn() + QStringLiteral(" : ")
                                  + eventDateText(ticket.date, QStringLiteral("yMMMEd"), language, QStringLiteral("jms")),
                              14, QFont::Normal));
    QString eventDate = eventDateText(ticket.eventDateStart, QStringLiteral("yMMMEd"), language);
    // An event that starts and ends on the same day shows one date; otherwise the end follows a
    // dash, in the pattern without the weekday.
    if (!sameEventDay(ticket.eventDateStart, ticket.eventDateEnd))
        eventDate += QStringLiteral(" - ") + eventDateText(ticket.eventDateEnd, QStringLiteral("yMMMd"), language);
    column->addWidget(centred(QStringLiteral("qrDialogEventDate"),
                              Texts::eventDate() + QStringLiteral(" : ") + eventDate,
                              14, QFont::Normal));

    // The controls go into the body rather than through addAction, because they are icon buttons
    // and a custom button. The box therefore sets no default or Escape mark of its own.
    auto* box = new AlertDialogBox(std::nullopt, body);
    box->setObjectName(QStringLiteral("boughtTicketQrDialog"));
    auto* row = new QHBoxLayout;
    QToolButton* print = outlinedButton(QStringLiteral("qrDialogPrintButton"), AccountIcon::print, Texts::print());
    // The plain box pointer is enough in this handler: the button becomes a descendant of the box
    // and is destroyed with it.
    auto* close = new CustomTextButton({.width = 130, .onPressed = [navigator, box] { navigator->popRoute(box); },
                                        .text = Texts::close()});
    close->setObjectName(QStringLiteral("qrDialogCloseButton"));
    QToolButton* share = outlinedButton(QStringLiteral("qrDialogShareButton"), AccountIcon::share, Texts::share());
    row->addStretch(1);
    row->addWidget(print);
    row->addWidget(close);
    row->addWidget(share);
    row->addStretch(1);
    column->addLayout(row);
    const QColor canvas = box->palette().color(QPalette::Window);
    // Only print closes the route with a value; close and share pop it without one, which is how
    // the await below tells them apart.
    QObject::connect(print, &QToolButton::clicked, box, [navigator, box] { navigator->popRoute(box, true); });
    // A click handler cannot await, so the coroutine is started and left to finish by itself.
    QObject::connect(share, &QToolButton::clicked, box, [box, ticket, canvas, language] {
        unawaited(shareTicket(QPointer<AlertDialogBox>(box), ticket, canvas, language));
    });
    const QVariant printed = co_await navigator->showModal(box, RouteKind::dialog);
    // Checked because calling an empty std::function throws. The call comes after the await, so
    // printing starts once the dialog's route has ended.
    if (printed.toBool() && printOne)
        printOne();
}
