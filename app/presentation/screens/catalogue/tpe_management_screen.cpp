/*
 * Draws the terminal users as a list of painted cards, filters them by role and sends the
 * activation switch of each. m_tpes holds the records as read; when a read ends, listRead passes
 * them through _filteredTpes into the model, and the delegate paints each row from the model's
 * record. A click on a painted switch goes from editorEvent through switchPressed to _toggleTpe,
 * which sends the order with m_write and reads the list again once it is done. The page never
 * flips a record itself: the position drawn comes from the last read, or is the checking look
 * while m_write holds that terminal.
 */
#include "app/presentation/screens/catalogue/tpe_management_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/customer_requests.h"
#include "app/data/writes/terminal_switch_write.h"
#include "app/data/writes/write_notices.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/kept_list_page.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/pull_to_refresh.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/stale_notice.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/tile_list_view.h"
#include "app/presentation/components/tile_painting.h"
#include "app/presentation/screens/history/history_texts.h"
#include "app/presentation/screens/catalogue/catalogue_messages.h"
#include "app/utils/clock.h"
#include "app/utils/globals.h"
#include "app/data/permissions.h"
#include "app/utils/unawaited.h"
#include "app/data/signed_in_session.h"
#include "app/presentation/components/title_parts.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kActive = QColor::fromRgba(0xFF2E7D32);
QString tpeUnassignedText()
{
    return Texts::unassigned();
}
// Half of the gap goes above the card and half below: a row of 84 holds a card of 76, and two
// neighbouring cards stand 8 apart.
constexpr int kGap = 8;
constexpr int kSide = 16;
constexpr int kSwitchWidth = 44;
constexpr int kSwitchHeight = 24;

QString tpeText(const TpeModel& tpe)
{
    return joinedParts({TpeCardDelegate::title(tpe), tpe.role.value_or(QString())}, QStringLiteral(", "));
}

// Sizes follow the box except the short line at the bottom, which is in fixed pixels. The 20 by 20
// box used by paint gives a card 18 wide and 12 high, with its stripe 4.2 below the top edge.
void paintCardSymbol(QPainter& p, const QRectF& box, const QColor& color)
{
    p.setPen(QPen(color, 2));
    p.setBrush(Qt::NoBrush);
    const QRectF card = box.adjusted(1, box.height() * 0.2, -1, -box.height() * 0.2);
    p.drawRoundedRect(card, 3, 3);
    p.drawLine(QPointF(card.left(), card.top() + card.height() * 0.35), QPointF(card.right(), card.top() + card.height() * 0.35));
    p.drawLine(QPointF(card.left() + 4, card.bottom() - 4), QPointF(card.left() + 10, card.bottom() - 4));
}

void paintSwitch(QPainter& p, const QRect& box, bool on, const QColor& offTrack)
{
    const QRectF track(box);
    p.setPen(Qt::NoPen);
    p.setBrush(on ? kActive : offTrack);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob keeps a margin of 3 on each side. In a track of 44 by 24 it is 18 across and starts
    // 3 from the left when off, 23 from the left when on.
    const qreal knob = track.height() - 6;
    const qreal x = on ? track.right() - 3 - knob : track.left() + 3;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
}

// A switch whose position is being checked: its track neither on nor off, three dots in it.
void paintCheckingSwitch(QPainter& p, const QRect& box, const QColor& track, const QColor& dots)
{
    const QRectF area(box);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(area, area.height() / 2, area.height() / 2);
    p.setBrush(dots);
    // For a height of 24, dot is 4: each dot has a radius of 3, and the centres lie 10 to the left
    // of the middle, on it, and 10 to the right.
    const qreal dot = area.height() / 6;
    for (int i = -1; i <= 1; ++i)
        p.drawEllipse(QPointF(area.center().x() + i * dot * 2.5, area.center().y()), dot / 2 + 1, dot / 2 + 1);
}

} // namespace

TpeListModel::TpeListModel(QObject* parent) : RecordListModel<TpeModel>(&tpeText, parent) {}

QString TpeCardDelegate::title(const TpeModel& tpe)
{
    // The joining space is added even when one name is missing, and trimmed() then removes it: no
    // first name and "abc" give " abc", then "abc".
    const QString name = (tpe.firstName.value_or(QString()) + QLatin1Char(' ') + tpe.lastname.value_or(QString())).trimmed();
    return name.isEmpty() ? tpeUnassignedText() : name;
}

QString TpeCardDelegate::subtitle(const TpeModel& tpe)
{
    if (!tpe.email && !tpe.phone)
        return tpeUnassignedText();
    // Reached when at least one of the two is present, so a dash stands for one side only: a phone
    // of 123 without an e-mail gives "- - 123".
    return tpe.email.value_or(QStringLiteral("-")) + QStringLiteral(" - ") + tpe.phone.value_or(QStringLiteral("-"));
}

// Shared by paint and editorEvent, so the switch is clicked where it is drawn; move it here and
// not in one of them. For a row at 0,0 of 360 by 84 the card runs from x 16 to 343 with its centre
// at y 41, and the switch is 44 by 24 at 285,29.
QRect TpeCardDelegate::switchRect(const QRect& row)
{
    const QRect card = row.adjusted(kSide, kGap / 2, -kSide, -kGap / 2);
    return QRect(card.right() - 14 - kSwitchWidth, card.center().y() - kSwitchHeight / 2, kSwitchWidth, kSwitchHeight);
}

QSize TpeCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(TilePainting::rowWidth(option), kHeight);
}

void TpeCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TpeModel* tpe = TpeListModel::recordAt(index);
    // Leaves before save(), so that save() and restore() stay paired.
    if (!tpe)
        return;
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The view is transparent: its own palette has a clear window colour, the page's has not.
    const QPalette palette = option.widget ? option.widget->window()->palette() : option.palette;
    const QColor text = palette.color(QPalette::WindowText);
    const QRect card = option.rect.adjusted(kSide, kGap / 2, -kSide, -kGap / 2);
    // A window colour with a lightness under 128 counts as a dark theme: the card is then a
    // lighter shade of that colour instead of white.
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    TilePainting::shadowedCard(p, card, dark ? palette.color(QPalette::Window).lighter(125) : QColor(Qt::white), 12);

    const QColor state = tpe->isActive ? kActive : QColor(Qt::gray);
    const QRect circle(card.left() + 14, card.center().y() - 20, 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(TilePainting::withOpacity(state, 0.2));
    p.drawEllipse(circle);
    paintCardSymbol(p, QRectF(circle).adjusted(10, 10, -10, -10), state);

    const QRect toggle = switchRect(option.rect);
    // Checking wins over isActive, because the record may no longer match what the backend holds.
    // The callback is tested first: calling an empty std::function throws.
    if (isChecking && isChecking(*tpe))
        paintCheckingSwitch(p, toggle, TilePainting::withOpacity(text, 0.25), TilePainting::withOpacity(text, 0.75));
    else
        paintSwitch(p, toggle, tpe->isActive, TilePainting::withOpacity(text, 0.25));
    const QFont roleFont = TilePainting::font(option.font, 12);
    const QString role = tpe->role.value_or(QString());
    // The role is measured before the name because it takes its room first, from the switch
    // leftwards. It gets its text width plus 6, at most 140, and is cut with an ellipsis beyond
    // that.
    const int roleWidth = std::min(QFontMetrics(roleFont).horizontalAdvance(role) + 6, 140);
    const QRect roleBox(toggle.left() - 10 - roleWidth, card.top(), roleWidth, card.height());
    p.setFont(roleFont);
    p.setPen(TilePainting::withOpacity(text, 0.75));
    p.drawText(roleBox, Qt::AlignRight | Qt::AlignVCenter, QFontMetrics(roleFont).elidedText(role, Qt::ElideRight, roleWidth));

    const int left = circle.right() + 14;
    // The name and contact get what is left between circle and role. In a row 360 wide with a role
    // box of 56, the box starts at 219 and the text at 83, which leaves 124. The lower bound of 0
    // keeps a very narrow row from giving a negative width.
    const int width = std::max(0, roleBox.left() - 12 - left);
    const QFont titleFont = TilePainting::font(option.font, 15, QFont::DemiBold);
    const QFont subtitleFont = TilePainting::font(option.font, 13);
    p.setFont(titleFont);
    p.setPen(text);
    // The two lines sit around the card's centre without touching: the title takes 20 pixels from
    // 21 above it, the subtitle 18 pixels from 2 below it.
    p.drawText(QRect(left, card.center().y() - 21, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(titleFont).elidedText(title(*tpe), Qt::ElideRight, width));
    p.setFont(subtitleFont);
    p.setPen(TilePainting::withOpacity(text, 0.6));
    p.drawText(QRect(left, card.center().y() + 2, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(subtitleFont).elidedText(subtitle(*tpe), Qt::ElideRight, width));
    p.restore();
}

bool TpeCardDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const TpeModel* tpe = TpeListModel::recordAt(index);
    // The area that reacts is 6 larger on each side than the switch drawn, 56 by 36 in all. A
    // release elsewhere on the card, or of another button, returns false and is left to the view.
    if (!tpe || mouse->button() != Qt::LeftButton || !switchRect(option.rect).adjusted(-6, -6, 6, 6).contains(mouse->position().toPoint()))
        return false;
    // Copied before the signal, so that the slots work on a record that stays valid even if the
    // model's records are replaced while they run.
    const TpeModel pressed = *tpe;
    emit switchPressed(pressed);
    return true;
}

TpeManagementScreen::TpeManagementScreen(const AppOwners& owners, QWidget* parent)
    : QWidget(parent)
    , m_tpes([] { return CustomerRequests::readAllTpe(); })
    , m_filter(new QComboBox)
    , m_list(tileListView(QStringLiteral("tpeList")))
    , m_model(new TpeListModel(this))
    , m_delegate(new TpeCardDelegate(this))
{
    setObjectName(QStringLiteral("tpeManagementScreen"));
    m_filter->setObjectName(QStringLiteral("tpeRoleFilter"));
    m_filter->setCursor(Qt::PointingHandCursor);
    m_filter->setMinimumHeight(44);
    // Each entry shows its role in the chosen language and keeps the role's own name as its data.
    m_filter->addItem(Texts::all(), QStringLiteral("Tous"));
    m_filter->addItem(Texts::cashier(), QStringLiteral("Caissier"));
    m_filter->addItem(Texts::manager(), QStringLiteral("Manager"));
    m_filter->addItem(Texts::admin(), QStringLiteral("Admin"));
    // Looked at once, while the page is built: a later change of the cashier mode does not add or
    // remove this entry.
    if (signedInRecord() && signedInRecord()->isCashierMode.value_or(false))
        m_filter->addItem(Texts::seller(), QStringLiteral("Vendeur"));
    // Connected after the entries are added, because the first entry put in an empty combo box
    // becomes current and emits this signal. m_roleFilter already starts with that entry's data. A
    // change of role filters the records already held and reads nothing.
    connect(m_filter, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_roleFilter = m_filter->itemData(index).toString();
        m_model->setRecords(_filteredTpes());
    });

    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // The right as the session holds it when the switch is pressed (a refresh may change it).
    connect(m_delegate, &TpeCardDelegate::switchPressed, this, [this](const TpeModel& tpe) {
        if (can(QStringLiteral("MOB.Tpe.Dezidu")))
            unawaited(_toggleTpe(tpe));
    });
    new PullToRefresh({m_list}, [this] { m_tpes.reload(); }, this);

    m_body = new KeptListPage(QStringLiteral("tpe"), m_list, owners.connectivity, [this] { m_tpes.reload(); },
                              {[] { return Texts::noPosTerminalIsLinkedTo(); },
                               [] { return Texts::theListOfTerminalsCouldNot(); }});
    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 12, 0, 0);
    auto* filterRow = new QVBoxLayout;
    filterRow->setContentsMargins(16, 0, 16, 4);
    filterRow->addWidget(styledLabel(QStringLiteral("tpeRoleFilterLabel"), 13, QFont::Medium, std::nullopt, Texts::filterByRole()));
    filterRow->addWidget(m_filter);
    contentColumn->addLayout(filterRow);
    contentColumn->addWidget(m_body, 1);
    // The two signals have separate jobs: changed only brings the page around the list up to date,
    // while readEnded is what replaces the rows.
    connect(&m_tpes, &KeptListState::changed, this, &TpeManagementScreen::showState);
    connect(&m_tpes, &KeptListState::readEnded, this, &TpeManagementScreen::listRead);

    CustomAppBarOptions bar;
    bar.title = styledLabel(QStringLiteral("tpeTitle"), 18, QFont::Bold, std::nullopt, Texts::posTerminals());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(customAppBar(this, bar));
    column->addWidget(content, 1);
    // Creates m_write, which is null until then and which the isChecking callback below relies on.
    followSwitches();
    m_delegate->isChecking = [this](const TpeModel& tpe) { return m_write->heldOn(TerminalSwitchWrite::target(tpe.id)).has_value(); };
    showState();
    // Started last, when the signals are connected and the delegate is ready for the first rows.
    m_tpes.reload();
}

// Returns a copy, in list order. Case is ignored, so "CAISSIER" passes the filter "Caissier"; a
// record without a role passes only under "Tous".
std::vector<TpeModel> TpeManagementScreen::_filteredTpes() const
{
    if (m_roleFilter == QStringLiteral("Tous"))
        return m_tpes.items();
    std::vector<TpeModel> kept;
    const QString wanted = m_roleFilter.toLower();
    for (const TpeModel& tpe : m_tpes.items())
        if (tpe.role.value_or(QString()).toLower() == wanted)
            kept.push_back(tpe);
    return kept;
}

// Emptiness is judged on all the records held, not on the filtered ones: a role that nobody has
// does not make the account count as empty.
void TpeManagementScreen::showState()
{
    // An empty list says the account has no terminal only when the backend said so.
    m_body->showList(m_tpes, m_tpes.items().empty());
}

void TpeManagementScreen::listRead(bool gave)
{
    if (!gave)
        return;
    // The rows are replaced before the page state is shown, so that the list does not appear with
    // the rows of the previous read.
    m_model->setRecords(_filteredTpes());
    showState();
}

// Only waits for the read and passes on whether it succeeded. The rows are set by listRead, which
// m_tpes triggers through readEnded.
QCoro::Task<bool> TpeManagementScreen::_loadTpes()
{
    const bool read = co_await m_tpes.reloaded();
    co_return read;
}

// Takes the record by value: the coroutine suspends during the send, and a reference to the
// caller's record could be dangling when it resumes.
QCoro::Task<> TpeManagementScreen::_toggleTpe(TpeModel tpe)
{
    // The page may be destroyed while the request runs, so no member may be used after the send
    // until this pointer has been tested.
    QPointer<TpeManagementScreen> self(this);
    // Ids are kept per terminal: a second press on the same switch is dropped, while another
    // terminal's switch is not blocked here.
    if (m_toggling.contains(tpe.id))
        co_return;
    // Whether the last switch switched is not known: a press would undo it. Past its settle time the
    // merchant says whether it was recorded; else it is looked up at once and nothing is sent.
    m_toggling.insert(tpe.id);
    m_list->viewport()->update();
    const WriteResult result = co_await m_write->send(TerminalSwitchWrite::order(tpe.id));
    if (!self)
        co_return;
    // Taken out only after the send has ended: while the id is in the set, the settled handler
    // leaves that terminal to this coroutine.
    m_toggling.remove(tpe.id);
    m_list->viewport()->update();
    // The order carries no target position, so the new one is known only by reading the list
    // again.
    if (result.isDone())
        co_await _loadTpes();
}

void TpeManagementScreen::followSwitches()
{
    m_write = new WriteAction(this, WriteAction::AfterDone::keepForm);
    // Matches the targets of all terminals by their prefix instead of naming one, so a single
    // WriteAction serves the whole list.
    m_write->followTargets([](const QString& target) { return target.startsWith(QStringLiteral("terminal:")); });
    m_write->setDoneText(Texts::statusUpdated());
    connect(m_write, &WriteAction::changed, this, [this] { m_list->viewport()->update(); });
    connect(m_write, &WriteAction::settled, this, [this](const UnsettledWrite& write, WriteOutcome outcome, const rec::Json&) {
        const QString id = QString::fromStdString(write.identity.value("id", std::string()));
        if (write.inFlight || m_toggling.contains(id))
            return; // this page's own switch tells its outcome itself
        snackBar(this, settledWriteMessage(write, outcome),
                 messageOptions(outcome == WriteOutcome::done ? MessageKind::success : MessageKind::failure));
        // Read again whatever the outcome, since the cards may still show the position from before
        // the switch.
        unawaited(_loadTpes());
    });
}
