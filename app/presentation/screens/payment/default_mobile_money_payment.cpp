/*
 * Collects what a direct mobile money payment needs: an operator, a phone number and, for
 * operators that ask for it, a one-time code. openMobileMoneyPayment() pushes the page and waits;
 * pay() checks the fields, and _sendRequest() closes the page with a DirectPaymentModel as its
 * result, so nothing is sent from here. The chosen operator is held as an index shared by the
 * operator list and the tile strip, and it decides whether the code block shows. The pick and the
 * typed number are also reported to LastDirectPayment as they change, before any payment is
 * confirmed.
 */
#include "app/presentation/screens/payment/default_mobile_money_payment.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/host_country.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/custom_text_button.h"
#include "app/presentation/components/network_image.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/state/country_list.h"
#include "app/presentation/state/last_direct_payment.h"
#include "app/utils/globals.h"
#include "app/utils/launchers.h"
#include "app/utils/locale_format.h"
#include "app/utils/num_format.h"
#include "app/utils/time_uuid.h"
#include "app/utils/unawaited.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cmath>

// Lets the payment travel inside the QVariant that the navigator carries from _sendRequest() to
// openMobileMoneyPayment().
Q_DECLARE_METATYPE(DirectPaymentModel)

namespace {

constexpr int kFormMaxWidth = 700;
constexpr int kTileMinWidth = 96;
constexpr int kTileMaxWidth = 150;
constexpr int kTilePicture = 52;
constexpr int kTileNameLines = 2;
constexpr int kTileNamePixels = 12;
constexpr int kTileGap = 15;
constexpr int kDefaultPhoneLength = 8;
const QColor kOrange = QColor::fromRgb(0xFF, 0x98, 0x00);
// Each strip item keeps the operator's name as its display text, its picture address under the
// first of these roles and whether it is outlined under the second.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kOutlinedRole = Qt::UserRole + 2;

// Measuring and painting both take the name's font from here, so the room reserved for a name
// matches what is drawn.
QFont tileNameFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(kTileNamePixels);
    font.setWeight(QFont::DemiBold);
    return font;
}

int tileNameHeight(const QFont& base)
{
    return QFontMetrics(tileNameFont(base)).lineSpacing() * kTileNameLines;
}

// The sum follows paint() from top to bottom: 6 pixels above the picture (2 of tile inset and 4 of
// padding), the picture, a gap of 4, two lines of name and 6 below. With a line spacing of 15 that
// is 6 + 52 + 4 + 30 + 6 = 98. A change to the offsets in paint() has to be made here too.
int tileHeight(const QFont& base)
{
    return 6 + kTilePicture + 4 + tileNameHeight(base) + 6;
}

// An operator without a picture of its own: its initials on a disc of a colour of its own, so
// that two such operators never look alike.
void paintOperatorMonogram(QPainter& painter, const QRectF& box, const QString& name, const QFont& base)
{
    static const QColor palette[] = {QColor(0x1E, 0x88, 0xE5), QColor(0x43, 0xA0, 0x47), QColor(0xE5, 0x39, 0x35),
                                     QColor(0x8E, 0x24, 0xAA), QColor(0xFB, 0x8C, 0x00), QColor(0x00, 0x89, 0x7B),
                                     QColor(0x6D, 0x4C, 0x41), QColor(0x39, 0x49, 0xAB)};
    // Takes the first letter of at most two words: "Blue Sky Money" gives "BS", a single word
    // gives one letter, and a blank name ends up as "?".
    QString initials;
    for (const QString& word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        initials += word.at(0).toUpper();
        if (initials.size() == 2)
            break;
    }
    // The colour comes from the name without its case and outer spaces, so an operator keeps its
    // colour wherever it stands in the strip.
    const QColor fill = palette[qHash(name.trimmed().toLower()) % (sizeof(palette) / sizeof(palette[0]))];
    const qreal side = std::min(box.width(), box.height());
    const QRectF disc(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    QFont font = base;
    font.setPixelSize(int(side * 0.4));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(disc, Qt::AlignCenter, initials.isEmpty() ? QStringLiteral("?") : initials);
}

// One operator tile: its picture (or, without one, its monogram) above its whole name on up to
// two lines, outlined in orange when it is the one in force. A tile is as wide as its name asks,
// within bounds, so that operators whose pictures look alike stay apart.
class OperatorTileDelegate : public QStyledItemDelegate {
public:
    OperatorTileDelegate(QListView* view) : QStyledItemDelegate(view), m_rows(new NetworkImageRows(view)) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // With the 16 pixels of padding included, a name up to 96 wide keeps the least width. A
        // wider one asks for half its width plus 24: 200 gives 124, while 116 gives 82 and is
        // raised to 96. The result stops at 150, so 316, which asks for 182, is cut to 150.
        const QFontMetrics metrics(tileNameFont(option.font));
        const int nameWidth = metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 16;
        // A long name takes two lines before the tile grows past its least width.
        const int wanted = nameWidth > kTileMinWidth ? std::max(kTileMinWidth, nameWidth / kTileNameLines + 24) : kTileMinWidth;
        return {std::min(kTileMaxWidth, wanted), tileHeight(option.font)};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(option.rect).adjusted(2, 2, -2, -2);
        QPainterPath rounded;
        rounded.addRoundedRect(box, 8, 8);
        painter->fillPath(rounded, option.palette.color(QPalette::Base));
        const QString name = index.data(Qt::DisplayRole).toString();
        const QString address = index.data(kImageRole).toString();
        const qreal dpr = painter->device()->devicePixelRatioF();
        const QRectF pictureBox(box.center().x() - kTilePicture / 2.0, box.top() + 4, kTilePicture, kTilePicture);
        // The picture is asked for in device pixels so that it stays sharp on scaled screens: 52
        // at a ratio of 1.5 is 78. The same size has to go to picture(), gaveFallback() and
        // note(), since all three are asked about one address at one size.
        const QSize pixels = (pictureBox.size() * dpr).toSize();
        const std::optional<QPixmap> picture =
            address.trimmed().isEmpty() ? std::nullopt : NetworkImageLoader::instance().picture(address, pixels);
        if (picture && !NetworkImageLoader::instance().gaveFallback(address, pixels)) {
            QPainterPath pictureShape;
            pictureShape.addRoundedRect(pictureBox, 6, 6);
            painter->setClipPath(pictureShape);
            painter->drawPixmap(pictureBox, *picture, QRectF(picture->rect()));
            painter->setClipping(false);
        } else {
            // The monogram stands in for three cases: no address, a picture that is not there yet,
            // and one for which the loader gave its fallback. Only the second is noted with its
            // row, as the other two have nothing left to wait for.
            if (!address.trimmed().isEmpty() && !picture)
                m_rows->note(address, pixels, index.row());
            paintOperatorMonogram(*painter, pictureBox.adjusted(4, 4, -4, -4), name, option.font);
        }
        const QFont nameFont = tileNameFont(option.font);
        const QFontMetrics metrics(nameFont);
        const QRectF nameBox(box.left() + 4, pictureBox.bottom() + 4, box.width() - 8, tileNameHeight(option.font));
        painter->setFont(nameFont);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(nameBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, twoLines(name, metrics, int(nameBox.width())));
        // Drawn after the picture and the name so that the outline lies on top of them; the brush
        // is cleared first, or drawing the path could fill over the tile.
        const bool outlined = index.data(kOutlinedRole).toBool();
        painter->setPen(QPen(outlined ? kOrange : option.palette.color(QPalette::Mid), outlined ? 3 : 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(rounded);
        painter->restore();
    }

private:
    // The name as it fits on two lines of width: whole when it does, else its second line cut.
    static QString twoLines(const QString& name, const QFontMetrics& metrics, int width)
    {
        // The height of 10000 is only there to leave the wrapping unbounded, so that the measured
        // height tells how many lines the whole name would take.
        const QRect whole = metrics.boundingRect(QRect(0, 0, width, 10000), Qt::AlignHCenter | Qt::TextWordWrap, name);
        if (whole.height() <= metrics.lineSpacing() * kTileNameLines)
            return name;
        QString first;
        const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        qsizetype used = 0;
        for (; used < words.size(); ++used) {
            const QString next = first.isEmpty() ? words[used] : first + QLatin1Char(' ') + words[used];
            // The first word is taken even when it is too wide, otherwise the first line would
            // stay empty; it is then shortened with an ellipsis below. The word that does not fit
            // is not counted in used, so it opens the second line.
            if (metrics.horizontalAdvance(next) > width && !first.isEmpty())
                break;
            first = next;
        }
        const QString rest = QStringList(words.mid(used)).join(QLatin1Char(' '));
        return metrics.elidedText(first, Qt::ElideRight, width) + QLatin1Char('\n')
               + metrics.elidedText(rest, Qt::ElideRight, width);
    }

    NetworkImageRows* m_rows;
};

} // namespace

// The amount is rounded to a whole number, so 1499.6 becomes 1500, and an infinite or undefined
// amount becomes 0. The order of the steps matters: the country has to be known before the phone
// field and its prefix are built, and the index before the strip, which outlines the chosen tile.
DefaultMobileMoneyPayment::DefaultMobileMoneyPayment(std::vector<OperatorModel> operators, double amount, QWidget* parent)
    : QWidget(parent)
    , m_operators(std::move(operators))
    , m_amount(std::isfinite(amount) ? std::llround(amount) : 0)
{
    setObjectName(QStringLiteral("defaultMobileMoneyPayment"));
    _rechargeCountryCode();
    // Takes up the operator picked earlier if it is among those offered now. Without a match
    // nothing is chosen, and pay() asks for an operator.
    if (const std::optional<OperatorModel>& inForce = LastDirectPayment::instance().pickedOperator()) {
        for (size_t i = 0; i < m_operators.size(); ++i) {
            if (m_operators[i] == *inForce) {
                m_index = int(i);
                break;
            }
        }
    }

    auto* form = new QWidget;
    form->setMaximumWidth(kFormMaxWidth);
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(20, 16, 20, 16);
    fields->setSpacing(14);
    fields->addWidget(_paymentMethodView());

    // The bounds are read at each check, not when the field is made. Without a usable country both
    // are 8, so just eight digits pass.
    m_phone = new RegisterFormField(QStringLiteral("mobileMoneyPhone"), [this](const QString& text) -> std::optional<QString> {
        const qsizetype length = text.size();
        if (length == 0 || length < minPhoneLength() || length > maxPhoneLength())
            return Texts::betweenAndCharacters().arg(minPhoneLength()).arg(maxPhoneLength());
        return std::nullopt;
    });
    m_phone->setLabel(Texts::phoneNumber());
    QLineEdit* phoneLine = m_phone->line();
    // Keeps everything but digits out of the field, typed or pasted, so the length checks count
    // digits only.
    phoneLine->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), phoneLine));
    phoneLine->setInputMethodHints(Qt::ImhDigitsOnly);
    phoneLine->setMaxLength(maxPhoneLength());
    connect(phoneLine, &QLineEdit::textChanged, this, &DefaultMobileMoneyPayment::onPhoneEdited);
    // The prefix: the country's flag, its dial code and a thin divider.
    auto* prefix = new QWidget(phoneLine);
    prefix->setObjectName(QStringLiteral("mobileMoneyPhonePrefix"));
    auto* prefixRow = new QHBoxLayout(prefix);
    prefixRow->setContentsMargins(0, 0, 0, 0);
    prefixRow->setSpacing(6);
    if (m_country && m_country->flag && !m_country->flag->isEmpty()) {
        auto* flag = new NetworkImageView(*m_country->flag, 2);
        flag->setObjectName(QStringLiteral("mobileMoneyFlag"));
        flag->setFixedSize(27, 18);
        prefixRow->addWidget(flag);
    }
    auto* dialCode = new QLabel(m_country ? m_country->dial_code : QString());
    dialCode->setObjectName(QStringLiteral("mobileMoneyDialCode"));
    prefixRow->addWidget(dialCode);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(22);
    prefixRow->addWidget(divider);
    // The prefix is a child of the line but in no layout, so eventFilter() places it whenever the
    // line is resized. The text margin keeps the typed digits clear of it: the prefix starts at 8
    // and the text 10 past the prefix's own width.
    phoneLine->installEventFilter(this);
    phoneLine->setTextMargins(prefix->sizeHint().width() + 10, 0, 0, 0);
    fields->addWidget(m_phone);

    m_otpBlock = new QWidget;
    auto* otpColumn = new QVBoxLayout(m_otpBlock);
    otpColumn->setContentsMargins(0, 0, 0, 0);
    otpColumn->setSpacing(10);
    m_instructions = styledLabel(QStringLiteral("mobileMoneyInstructions"), 14, QFont::Normal);
    m_instructions->setWordWrap(true);
    m_instructions->setCursor(Qt::PointingHandCursor);
    m_instructions->installEventFilter(this);
    otpColumn->addWidget(m_instructions);
    m_otp = new RegisterFormField(QStringLiteral("mobileMoneyOtp"), [this](const QString& text) -> std::optional<QString> {
        // Refuses an empty code or one shorter than the operator's length; a longer one cannot be
        // entered, because refreshOtpBlock() limits the field to that length.
        const OperatorModel* chosen = selectedOperator();
        if (text.isEmpty() || (chosen && text.size() < chosen->otpLength))
            return Texts::requiredData();
        return std::nullopt;
    });
    m_otp->setLabel(Texts::enterTheOtp());
    QLineEdit* otpLine = m_otp->line();
    otpLine->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), otpLine));
    otpLine->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(otpLine, &QLineEdit::textChanged, this, [this](const QString& text) {
        const OperatorModel* chosen = selectedOperator();
        if (chosen && text.size() == chosen->otpLength)
            m_otp->line()->clearFocus();
    });
    otpColumn->addWidget(m_otp);
    fields->addWidget(m_otpBlock);

    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(styledLabel(QStringLiteral("mobileMoneyAmountLabel"), 15, QFont::Normal, std::nullopt, Texts::amount()));
    amountRow->addStretch();
    amountRow->addWidget(styledLabel(QStringLiteral("mobileMoneyAmount"), 16, QFont::Bold, std::nullopt,
                                     NumFormat::money(m_amount)));
    fields->addLayout(amountRow);
    auto* payButton = new CustomTextButton({.width = 260, .onPressed = [this] { pay(); }, .text = Texts::pay()});
    payButton->setObjectName(QStringLiteral("mobileMoneyPay"));
    fields->addWidget(payButton, 0, Qt::AlignHCenter);
    fields->addStretch();

    auto* centred = new QWidget;
    auto* centring = new QHBoxLayout(centred);
    centring->setContentsMargins(0, 0, 0, 0);
    // The stretches of 1, 20 and 1 give the form nearly the whole width of a narrow window; once
    // it reaches its maximum of 700, the rest is shared by the two sides and it stays centred.
    centring->addStretch(1);
    centring->addWidget(form, 20);
    centring->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidget(centred);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    centred->setAutoFillBackground(false);

    CustomAppBarOptions bar;
    bar.title = styledLabel(QStringLiteral("mobileMoneyTitle"), 18, QFont::Bold, std::nullopt,
                            Texts::mobileMoneyPayment());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The bar keeps the margin of the other pages' bars: its back arrow stays whole inside the
    // window, at the smallest size too.
    QWidget* appBar = customAppBar(this, bar);
    appBar->layout()->setContentsMargins(16, 0, 16, 0);
    column->addWidget(appBar);
    column->addWidget(scroll, 1);
    // Comes last because it needs the code block, the instructions and the code field, and an
    // operator taken up above may already require them.
    refreshOtpBlock();
}

// Compares the codes without regard to case and takes the first match. When no country matches,
// m_country stays empty: the number then has no dial code and its length falls back to the
// default.
void DefaultMobileMoneyPayment::_rechargeCountryCode()
{
    const QString code = HostCountry::code().toLower();
    for (const CountryModel& country : CountryList::instance().countries()) {
        if (country.code.toLower() == code) {
            m_country = country;
            return;
        }
    }
}

QWidget* DefaultMobileMoneyPayment::_paymentMethodView()
{
    auto* strip = new QWidget;
    auto* column = new QVBoxLayout(strip);
    column->setContentsMargins(0, 0, 0, 0);
    // An invitation, not a fault: in the text's own colour (nothing was chosen wrong yet).
    column->addWidget(styledLabel(QStringLiteral("mobileMoneyOperatorsHeading"), 15, QFont::DemiBold, std::nullopt,
                                  Texts::selectTheCarrier()));
    // One row is added per operator, in the order of m_operators, even for one without a name.
    // Rows and indexes are therefore interchangeable, which selectOperator() relies on; sorting or
    // filtering this model would pick the wrong operator.
    m_stripModel = new QStandardItemModel(this);
    for (const OperatorModel& op : m_operators) {
        auto* item = new QStandardItem(op.name.value_or(QString()));
        item->setData(op.img.value_or(QString()), kImageRole);
        item->setToolTip(op.name.value_or(QString()));
        item->setEditable(false);
        m_stripModel->appendRow(item);
    }
    m_strip = new QListView;
    m_strip->setObjectName(QStringLiteral("mobileMoneyOperators"));
    m_strip->setModel(m_stripModel);
    m_strip->setItemDelegate(new OperatorTileDelegate(m_strip));
    m_strip->setFlow(QListView::LeftToRight);
    m_strip->setWrapping(false);
    m_strip->setSpacing(kTileGap / 2);
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setFixedHeight(tileHeight(m_strip->font()) + kTileGap + 4);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view's own selection is off because the choice is held in m_index and shown through the
    // outline role.
    m_strip->setSelectionMode(QAbstractItemView::NoSelection);
    m_strip->viewport()->setAutoFillBackground(false);
    m_strip->setVisible(!m_operators.empty());
    connect(m_strip, &QListView::clicked, this, [this](const QModelIndex& index) { selectOperator(index.row()); });
    column->addWidget(m_strip);
    // As tall as its heading and tiles, never more: a stretch here would give back room when the
    // code block below appears, and move the phone field under the pointer.
    strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (m_index)
        m_stripModel->item(*m_index)->setData(true, kOutlinedRole);
    return strip;
}

// Moves the outline and the index together, then reports the pick and refreshes the code block.
// The old outline is cleared before the new one is set, so a click on the tile already chosen
// leaves it outlined.
void DefaultMobileMoneyPayment::selectOperator(int index)
{
    if (index < 0 || index >= int(m_operators.size()))
        return;
    if (m_index)
        m_stripModel->item(*m_index)->setData(false, kOutlinedRole);
    m_index = index;
    m_stripModel->item(index)->setData(true, kOutlinedRole);
    LastDirectPayment::instance().picked(m_operators[size_t(index)]);
    refreshOtpBlock();
}

// Null while nothing is chosen. The pointer leads into m_operators, so it should not be kept
// across a change to that list.
const OperatorModel* DefaultMobileMoneyPayment::selectedOperator() const
{
    return m_index ? &m_operators[size_t(*m_index)] : nullptr;
}

int DefaultMobileMoneyPayment::maxPhoneLength() const
{
    return m_country && m_country->dial_max_length > 0 ? int(m_country->dial_max_length) : kDefaultPhoneLength;
}

int DefaultMobileMoneyPayment::minPhoneLength() const
{
    if (!m_country || m_country->dial_max_length <= 0)
        return kDefaultPhoneLength;
    // The least length is brought between 1 and the greatest: with a maximum of 10, a minimum of 0
    // becomes 1 and a minimum of 12 becomes 10. The check above ensures the upper bound is at
    // least 1, as std::clamp requires.
    return int(std::clamp<qint64>(m_country->dial_min_length, 1, m_country->dial_max_length));
}

// Reports the number with its dial code at each edit, complete or not, and leaves the field once
// it is full.
void DefaultMobileMoneyPayment::onPhoneEdited(const QString& text)
{
    LastDirectPayment::instance().typed((m_country ? m_country->dial_code : QString()) + text);
    if (text.size() == maxPhoneLength())
        m_phone->line()->clearFocus();
}

// Brings the code block in line with the chosen operator, so it has to run after each change of
// m_index. The instructions show only if a code is required and they are not blank.
void DefaultMobileMoneyPayment::refreshOtpBlock()
{
    const OperatorModel* chosen = selectedOperator();
    const bool otp = chosen && chosen->otpRequired;
    m_otpBlock->setVisible(otp);
    const QString instructions = chosen ? chosen->instructions.value_or(QString()) : QString();
    m_instructions->setVisible(otp && !instructions.trimmed().isEmpty());
    QString shown = instructions;
    // The placeholder in the operator's text gives way to the rounded amount in plain digits, so
    // "*123*MONTANT#" reads "*123*1500#" for 1500.
    shown.replace(QStringLiteral("MONTANT"), QString::number(m_amount));
    m_instructions->setText(shown);
    // 32767 is QLineEdit's own default limit, used when the operator gives no length. Lowering the
    // limit cuts a code that is already longer.
    m_otp->line()->setMaxLength(chosen && chosen->otpLength > 0 ? int(chosen->otpLength) : 32767);
}

// Returns the text from the first star to the nearest hash after it, both included: "Dial
// *123*MONTANT# now" gives "*123*MONTANT#". Without such a stretch there is none.
std::optional<QString> DefaultMobileMoneyPayment::_getInstruction(const QString& instructions)
{
    static const QRegularExpression ussd(QStringLiteral("\\*(.*?)#"));
    const QRegularExpressionMatch match = ussd.match(instructions);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0);
}

std::optional<QString> DefaultMobileMoneyPayment::ussdToDial() const
{
    const OperatorModel* chosen = selectedOperator();
    if (!chosen || !chosen->instructions)
        return std::nullopt;
    std::optional<QString> code = _getInstruction(*chosen->instructions);
    if (!code)
        return std::nullopt;
    code->replace(QStringLiteral("MONTANT"), QString::number(m_amount));
    return code;
}

bool DefaultMobileMoneyPayment::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the instructions dials the code found in them; with no code in the text, nothing
    // happens.
    if (watched == m_instructions && event->type() == QEvent::MouseButtonRelease) {
        if (const std::optional<QString> code = ussdToDial()) {
            // The number is passed as a parameter so that the coroutine owns it after the lambda
            // object is gone. A failed call is only logged.
            unawaited([](QString number) -> QCoro::Task<> {
                try {
                    co_await makingPhoneCall(number);
                } catch (const std::exception& error) {
                    qWarning().noquote() << error.what();
                }
            }(*code));
        }
    } else if (m_phone && watched == m_phone->line() && event->type() == QEvent::Resize) {
        if (auto* prefix = m_phone->line()->findChild<QWidget*>(QStringLiteral("mobileMoneyPhonePrefix"))) {
            const QSize size = prefix->sizeHint();
            // Centres the prefix on the line's height: a prefix 22 high in a line of 48 is placed
            // at 13.
            prefix->setGeometry(8, (m_phone->line()->height() - size.height()) / 2, size.width(), size.height());
        }
    }
    // The events are only observed here and go on to the label and the line as usual.
    return QWidget::eventFilter(watched, event);
}

void DefaultMobileMoneyPayment::_showSelectPaymentMethodDialog()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    auto* box = new AlertDialogBox(Texts::information(), Texts::selectTheCarrier());
    box->setObjectName(QStringLiteral("mobileMoneySelectOperatorDialog"));
    QPushButton* ok = box->addAction(QStringLiteral("OK"), QStringLiteral("mobileMoneySelectOperatorOk"));
    QPointer<AlertDialogBox> dialog(box);
    // The guarded pointer covers a dialog that was already destroyed when the click is handled.
    connect(ok, &QPushButton::clicked, box, [dialog, navigator] {
        if (dialog)
            navigator->popRoute(dialog);
    });
    ModalOptions options;
    options.barrierDismissible = false;
    unawaited([](Navigator* nav, QWidget* content, ModalOptions opts) -> QCoro::Task<> {
        co_await nav->showModal(content, RouteKind::dialog, opts);
    }(navigator, box, options));
}

void DefaultMobileMoneyPayment::pay()
{
    if (!selectedOperator()) {
        _showSelectPaymentMethodDialog();
        return;
    }
    bool valid = m_phone->validate();
    // validate() stands before && so that the code is checked even when the phone number has
    // failed, and both fields can show their errors at once. isVisibleTo() asks whether the block
    // itself is hidden within the page, whatever the state of the window.
    if (m_otpBlock->isVisibleTo(this))
        valid = m_otp->validate() && valid;
    if (valid)
        _sendRequest();
}

// Needs a chosen operator, since the pointer is dereferenced unchecked; pay() makes sure of it.
void DefaultMobileMoneyPayment::_sendRequest()
{
    const OperatorModel& chosen = *selectedOperator();
    DirectPaymentModel payment;
    // Each confirmed form gets a fresh reference.
    payment.reference = newTimeUuid();
    payment.serviceProviderId = chosen.serviceProviderId;
    payment.operatorName = chosen.name;
    payment.transactionPhoneNumber = (m_country ? m_country->dial_code : QString()) + m_phone->value();
    payment.paidMode = PaidMode::cardOrMobileMoney;
    // The code is filled in only for an operator that requires one, so text left in the hidden
    // field from an earlier choice does not go along.
    if (chosen.otpRequired)
        payment.codeOtp = m_otp->value();
    if (Navigator* navigator = Navigator::of(this))
        navigator->popRoute(this, QVariant::fromValue(payment));
}

// Answers the payment the user confirmed, or none when context has no navigator or the page closed
// without a result.
QCoro::Task<std::optional<DirectPaymentModel>> openMobileMoneyPayment(QWidget* context, std::vector<OperatorModel> operators,
                                                                      double amount)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    const QVariant result = co_await navigator->push(new DefaultMobileMoneyPayment(std::move(operators), amount));
    // A page left by going back yields a value that holds no payment, which is told apart here
    // from a confirmed one.
    if (!result.canConvert<DirectPaymentModel>())
        co_return std::nullopt;
    co_return result.value<DirectPaymentModel>();
}
