/*
 * Paints compact tiles for product and service packages and opens a dialog of their lines on a
 * tap. The base class draws the tile and receives the mouse; the two subclasses supply the texts
 * and the loading. A tap goes through runTap, which loads the lines if _contents is empty and then
 * has the tile build its rows for showLinesDialog. Loading resumes after waits during which the
 * tile may have been destroyed, so the coroutines hold a QPointer to it and test it before
 * touching members again.
 */
#include "app/presentation/components/pos_package_mini_tile.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/theme_brightness.h"
#include "app/presentation/components/tile_painting.h"
#include "app/presentation/navigation/navigator.h"
#include "app/utils/text_helpers.h"
#include "app/utils/time_limit.h"
#include "app/utils/unawaited.h"
#include "app/utils/num_format.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

using namespace TilePainting;

namespace {

constexpr int kHeight = 96;

// A table of a package's lines: name, then a "x" or consumption chip text, then the price.
QTableView* linesTable(const std::vector<QStringList>& rows)
{
    auto* model = new QStandardItemModel(int(rows.size()), 3);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < 3; ++c) {
            // value(c) gives an empty text when a row has fewer than three entries, where indexing
            // would run out of bounds.
            auto* item = new QStandardItem(rows[size_t(r)].value(c));
            item->setEditable(false);
            if (c > 0)
                item->setTextAlignment(Qt::AlignCenter);
            model->setItem(r, c, item);
        }
    auto* table = new QTableView;
    table->setObjectName(QStringLiteral("packageLines"));
    table->setModel(model);
    // A view does not own its model; with the table as its parent the model is deleted along with
    // it.
    model->setParent(table);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    // The name takes the width left over by the other two columns, which are as wide as their
    // texts.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setShowGrid(false);
    // The height does not follow the number of lines, so a long package scrolls inside the table
    // and the dialog keeps its size.
    table->setFixedHeight(260);
    table->setMinimumWidth(380);
    table->setStyleSheet(QStringLiteral("QTableView { border: none; background: transparent; }"
                                        "QTableView::item { border-bottom: 1px solid rgba(128, 128, 128, 50); padding: 6px; }"));
    return table;
}

// The dialog of a package: the price chip and the count, the lines, "Fermer" and "Ajouter au
// panier", which runs add and closes.
void showLinesDialog(QWidget* context, const QString& title, const QString& price, const QString& count,
                     const std::vector<QStringList>& rows, std::function<void(int)> onRowTap, std::function<void()> add)
{
    // Checked before any widget is built, since without a navigator nothing would show or own
    // them.
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        return;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* chips = new QHBoxLayout;
    auto* priceChip = new QLabel(price);
    priceChip->setObjectName(QStringLiteral("packagePriceChip"));
    priceChip->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #DC5D2A; border-radius: 10px; padding: 4px 10px;"
                                            " color: #DC5D2A; font-weight: bold; }"));
    chips->addWidget(priceChip);
    // The service package passes no count, and then neither the gap nor the label is added.
    if (!count.isEmpty()) {
        chips->addSpacing(10);
        chips->addWidget(new QLabel(count));
    }
    chips->addStretch(1);
    column->addLayout(chips);
    QTableView* table = linesTable(rows);
    // The table is not sorted, so the clicked row is also the position in rows.
    if (onRowTap)
        QObject::connect(table, &QTableView::clicked, table, [onRowTap](const QModelIndex& index) { onRowTap(index.row()); });
    column->addWidget(table);
    auto* box = new AlertDialogBox(title, body);
    box->setObjectName(QStringLiteral("packageDialog"));
    QPushButton* close = box->addAction(Texts::close(), QStringLiteral("packageDialogClose"));
    QPushButton* addButton = box->addAction(Texts::addToCart(), QStringLiteral("packageDialogAdd"));
    QObject::connect(close, &QPushButton::clicked, box, [navigator, box] { navigator->popRoute(box); });
    // The package is added before the dialog closes; with no add callback the button just closes
    // it.
    QObject::connect(addButton, &QPushButton::clicked, box, [navigator, box, add] {
        if (add)
            add();
        navigator->popRoute(box);
    });
    // Returns while the dialog is still open; the buttons do their work through their own
    // handlers, so no result is awaited.
    unawaited(navigator->showModal(box, RouteKind::dialog));
}

// The backend's record within the tiles' time limit; none on no answer, an error or the limit.
template <typename T>
QCoro::Task<std::optional<T>> fetchWithinLimit(QCoro::Task<std::optional<T>> request, Clock& clock)
{
    // The outer optional is empty when the limit passes, the inner one when the request gave no
    // record. Both cases and a thrown error end as none, so callers have one failure to handle.
    try {
        std::optional<std::optional<T>> answer = co_await withTimeLimit(std::move(request), PackageMiniTileBase::kLoadLimit, clock);
        if (answer && *answer)
            co_return std::move(**answer);
    } catch (...) {
    }
    co_return std::nullopt;
}

// A tap on a tile: loads the lines when they are absent, then opens the dialog with what was
// loaded, or with the lines loaded before; nothing when no line is known.
template <typename Details, typename Tile>
QCoro::Task<> runTap(Tile* tile, QCoro::Task<std::optional<Details>> (Tile::*load)(), void (Tile::*show)(const Details&))
{
    // The tile can be destroyed while the load is waiting, so it is tested through this pointer
    // before it is used again.
    QPointer<Tile> self(tile);
    std::optional<Details> loaded;
    // When the lines are already known, loaded stays empty and the dialog is built from
    // detailsFromContents further down.
    if (!tile->contents())
        loaded = co_await (tile->*load)();
    if (!self)
        co_return;
    // On a second tap of a package with three lines, loaded is empty but contents is not, so the
    // dialog opens. After a failed first load both are empty and the tap ends here; a package with
    // no lines ends here too.
    const bool noneLoaded = !tile->contents() || tile->contents()->empty();
    if (noneLoaded && (!loaded || loaded->contents.empty()))
        co_return;
    (tile->*show)(loaded ? *loaded : tile->detailsFromContents());
}

// Works for both kinds of line, as each has a sellingPrice; an empty list gives 0.
template <typename Line>
double sumOfPrices(const std::vector<Line>& lines)
{
    double sum = 0;
    for (const Line& line : lines)
        sum += line.sellingPrice;
    return sum;
}

} // namespace

// ---- base -------------------------------------------------------------------------------------

PackageMiniTileBase::PackageMiniTileBase(QString label, bool servicePackage, double width, Clock& clock, QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_service(servicePackage), m_clock(clock)
{
    // The fraction of the width is dropped, so 180.7 gives a tile 180 wide.
    setFixedSize(int(width), kHeight);
    setCursor(Qt::PointingHandCursor);
    setToolTip(m_label);
    // Made once and kept hidden as a child of the tile; paintEvent decides when it shows and
    // where.
    auto* wave = loader(kAccent, 14);
    wave->setParent(this);
    wave->hide();
    m_loader = wave;
}

QString PackageMiniTileBase::priceOf(double sum)
{
    return NumFormat::money(sum);
}

void PackageMiniTileBase::setLoading(bool loading)
{
    // Only records the state and asks for a repaint: the loader appears or goes in paintEvent,
    // which reads _loading.
    _loading = loading;
    update();
}

// The icon is fixed at the left and the plus square at the right; the label, with the price and
// count under it, takes the room between. In a tile 260 wide the text starts at x 73 and is 125
// wide.
void PackageMiniTileBase::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool night = isNightTheme(this);
    const QRect card = rect().adjusted(2, 2, -2, -2);
    // The thin outline sets the white card off in the light theme; in the night theme the card has
    // the palette's base colour and no outline.
    p.setPen(night ? Qt::NoPen : QPen(QColor(0, 0, 0, 24), 1));
    p.setBrush(night ? palette().color(QPalette::Base) : QColor(Qt::white));
    p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);

    const QRect icon(card.left() + 10, card.center().y() - 26, 52, 52);
    box(&p, icon, kAccent, 12);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QRectF glyph = QRectF(icon).adjusted(15, 15, -15, -15);
    if (m_service) {
        p.drawEllipse(glyph.adjusted(4, 0, -4, 0));
        p.drawLine(QPointF(glyph.center().x(), glyph.top()), QPointF(glyph.center().x(), glyph.bottom()));
    } else {
        p.drawRect(glyph.adjusted(0, 5, 0, 0));
        p.drawLine(QPointF(glyph.left(), glyph.top() + 5), QPointF(glyph.left() + 4, glyph.top()));
        p.drawLine(QPointF(glyph.right(), glyph.top() + 5), QPointF(glyph.right() - 4, glyph.top()));
    }

    // QRect::right() is the last column inside the rectangle, hence the + 1: the square's last
    // column falls exactly 10 px left of the card's.
    const QRect add(card.right() - 10 - 42 + 1, card.center().y() - 21, 42, 42);
    box(&p, add, kAccent, 12);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(add.center() + QPointF(-7, 0), add.center() + QPointF(7, 0));
    p.drawLine(add.center() + QPointF(0, -7), add.center() + QPointF(0, 7));

    const QColor text = palette().color(QPalette::Text);
    const int left = icon.right() + 10;
    const int width = add.left() - 8 - left;
    // With a null painter this call only measures. The label's height, at most two lines, is
    // needed to centre the block before anything is drawn, so the font and width must match those
    // of the drawing call below.
    const int labelHeight = wrappedText(nullptr, QRect(left, 0, width, 0), m_label, TilePainting::font(this->font(), 13, QFont::Bold), text, 2);
    // The 20 is the 2 px gap plus the 18 px price row: a label 34 high makes a block of 54, which
    // starts 27 above the centre.
    const int top = card.center().y() - (labelHeight + 20) / 2;
    wrappedText(&p, QRect(left, top, width, 0), m_label, TilePainting::font(this->font(), 13, QFont::Bold), text, 2);
    const int rowY = top + labelHeight + 2;
    int x = left;
    // While loading, the loader takes the place of the price, and the count moves along to follow
    // whichever is shown.
    m_loader->setVisible(_loading);
    if (_loading) {
        m_loader->setGeometry(x, rowY + 2, 14, 14);
        x += 14;
    } else {
        const QFont priceFont = TilePainting::font(this->font(), 13, QFont::Bold);
        p.setFont(priceFont);
        p.setPen(kAccent);
        p.drawText(QRect(x, rowY, width, 18), Qt::AlignLeft | Qt::AlignVCenter, priceText());
        // Moves past the price as measured in its own font, so the count starts 8 px after it
        // whatever the amount's length.
        x += QFontMetrics(priceFont).horizontalAdvance(priceText());
    }
    p.setFont(TilePainting::font(this->font(), 12));
    p.setPen(QColor::fromRgba(0xFF9E9E9E));
    // A long price can use up the room; the lower bound keeps the rectangle's width from going
    // negative.
    p.drawText(QRect(x + 8, rowY, std::max(0, left + width - x - 8), 18), Qt::AlignLeft | Qt::AlignVCenter, countText());
}

void PackageMiniTileBase::mouseReleaseEvent(QMouseEvent* event)
{
    // Counts as a tap only when released inside the tile, and is ignored during a load, so a
    // second tap cannot start another. The plus square is merely painted: pressing it does the
    // same as pressing elsewhere on the tile.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !_loading)
        unawaited(tap());
}

// ---- product package --------------------------------------------------------------------------

PosPackageMiniTile::PosPackageMiniTile(PackageSummary summary, OnProductTap onProductTap, OnAddToCart onAddToCart, double width,
                                       Clock& clock, QWidget* parent)
    : PackageMiniTileBase(summary.label, false, width, clock, parent)
    , m_summary(std::move(summary))
    , m_onProductTap(std::move(onProductTap))
    , m_onAddToCart(std::move(onAddToCart))
{
    // The argument has been moved into the member by now, so the code must be read from m_summary.
    setObjectName(QStringLiteral("packageTile_") + m_summary.code);
}

// A dash stands for the price until the lines are known, as the sum is made from them.
QString PosPackageMiniTile::priceText() const
{
    return _contents ? priceOf(sumOfPrices(*_contents)) : QStringLiteral("—");
}

QString PosPackageMiniTile::countText() const
{
    // Before loading, the summary's count is shown; afterwards the quantities are added up, so
    // lines of 2 and 3 units show 5 units and not 2 lines. The number can therefore change after a
    // load.
    if (!_contents)
        return QStringLiteral("x") + QString::number(m_summary.productCount);
    double units = 0;
    for (const PackageProductView& line : *_contents)
        units += line.quantity;
    return QStringLiteral("x") + trimZero(units);
}

// Looks for the lines in three places in turn: in memory, in the saved offline copy, then at the
// backend within the time limit.
QCoro::Task<std::optional<PackageDetails>> PosPackageMiniTile::_loadPackageDetails()
{
    // None here means that the lines are already in _contents, not that loading failed; runTap
    // tells the two apart by looking at contents().
    if (_contents)
        co_return std::nullopt;
    QPointer<PosPackageMiniTile> self(this);
    setLoading(true);
    std::optional<PackageDetails> cached = co_await _offlineData.getSavedPackageDetails(m_summary.code);
    if (!self)
        co_return std::nullopt;
    if (cached) {
        // The saved copy answers at once and the backend is asked in the background. The dialog of
        // this tap shows the saved lines; newer ones appear in the tile when they arrive and in
        // the dialog of a later tap.
        _contents = cached->contents;
        setLoading(false);
        unawaited(refreshFromBackend());
        co_return cached;
    }
    std::optional<PackageDetails> answer = co_await fetchWithinLimit(CatalogueRequests::getPackageDetails(m_summary.code), m_clock);
    if (!self)
        co_return std::nullopt;
    // _contents stays empty after a failure, so the next tap tries again.
    if (!answer) {
        setLoading(false);
        co_return std::nullopt;
    }
    PackageDetails details = std::move(*answer);
    // Copied and not moved, because details is still to be saved and returned.
    _contents = details.contents;
    setLoading(false);
    // The loading mark is cleared first, so the tile does not show it during the save, but the
    // dialog opens only after the save has ended. details is a local, so the return reads nothing
    // from the tile.
    co_await _offlineData.savePackageDetails(m_summary.code, details);
    co_return details;
}

// Runs after the saved copy has been shown, without the time limit of a first load, since nobody
// is waiting for it.
QCoro::Task<> PosPackageMiniTile::refreshFromBackend()
{
    QPointer<PosPackageMiniTile> self(this);
    // Copied before the wait, as m_summary cannot be read once the tile has gone; the save below
    // comes ahead of the tile check and uses this copy.
    const QString code = m_summary.code;
    std::optional<PackageDetails> fresh;
    try {
        fresh = co_await CatalogueRequests::getPackageDetails(code);
    } catch (...) {
        // An error or an empty answer leaves the saved lines in place.
        co_return;
    }
    if (!fresh)
        co_return;
    OfflineDataManager cache;
    unawaited(cache.savePackageDetails(code, *fresh));
    if (!self)
        co_return;
    _contents = fresh->contents;
    // The price and the count are worked out from _contents while painting, so new lines need a
    // repaint to show.
    update();
}

// Rebuilds a record for taps after the first, when only the lines were kept. The code and label
// come from the summary, and both dates are the current time, not the backend's.
PackageDetails PosPackageMiniTile::detailsFromContents() const
{
    PackageDetails made;
    made.code = m_summary.code;
    made.label = m_summary.label;
    made.dateCreation = made.dateUpdate = QDateTime::currentDateTime();
    made.contents = _contents.value_or(std::vector<PackageProductView>{});
    return made;
}

QCoro::Task<> PosPackageMiniTile::_handlePackageTap()
{
    // Not a coroutine itself: it returns the task of runTap, which receives the loader and the
    // dialog method as member pointers.
    return runTap<PackageDetails>(this, &PosPackageMiniTile::_loadPackageDetails, &PosPackageMiniTile::_showPackageDialog);
}

void PosPackageMiniTile::_showPackageDialog(const PackageDetails& details)
{
    std::vector<QStringList> rows;
    double units = 0;
    for (const PackageProductView& line : details.contents) {
        rows.push_back({line.name, QStringLiteral("x") + trimZero(line.quantity), priceOf(line.sellingPrice)});
        units += line.quantity;
    }
    // The callbacks run later, when the dialog is used, and the tile may have gone by then. They
    // hold copies of the lines, the handlers and the summary, and do not capture this.
    const auto lines = details.contents;
    const OnProductTap onProductTap = m_onProductTap;
    const OnAddToCart onAdd = m_onAddToCart;
    const PackageSummary summary = m_summary;
    showLinesDialog(this, details.label, priceOf(sumOfPrices(details.contents)), QStringLiteral("x") + trimZero(units), rows,
                    [lines, onProductTap](int row) {
                        // The rows were made from these lines in the same order, so the row number
                        // picks the tapped product; the bounds are checked before indexing.
                        if (onProductTap && row >= 0 && row < int(lines.size()))
                            onProductTap(lines[size_t(row)]);
                    },
                    [onAdd, summary, details] {
                        if (onAdd)
                            onAdd(summary, details);
                    });
}

// ---- service package --------------------------------------------------------------------------

PosServicePackageMiniTile::PosServicePackageMiniTile(ServicePackageSummary summary, OnAddToCart onAddToCart, double width,
                                                     Clock& clock, QWidget* parent)
    : PackageMiniTileBase(summary.label, true, width, clock, parent)
    , m_summary(std::move(summary))
    , m_onAddToCart(std::move(onAddToCart))
{
    // Read from the member because the argument has already been moved from.
    setObjectName(QStringLiteral("servicePackageTile_") + m_summary.id);
}

QString PosServicePackageMiniTile::priceText() const
{
    return _contents ? priceOf(sumOfPrices(*_contents)) : QStringLiteral("—");
}

QString PosServicePackageMiniTile::countText() const
{
    // After loading this counts the lines themselves, one per service, where the product tile adds
    // up quantities.
    return QStringLiteral("x") + QString::number(_contents ? qint64(_contents->size()) : m_summary.serviceCount);
}

// Knows two sources, memory and the backend: no offline copy is read or written here, so a first
// tap without an answer opens no dialog.
QCoro::Task<std::optional<ServicePackageDetails>> PosServicePackageMiniTile::_loadDetails()
{
    if (_contents)
        co_return std::nullopt;
    QPointer<PosServicePackageMiniTile> self(this);
    setLoading(true);
    std::optional<ServicePackageDetails> answer =
        co_await fetchWithinLimit(CatalogueRequests::getServicePackageDetails(m_summary.id), m_clock);
    if (!self)
        co_return std::nullopt;
    // Cleared before the answer is examined, so that a failed load also takes the loader away and
    // lets the tile be tapped again.
    setLoading(false);
    if (!answer)
        co_return std::nullopt;
    // The lines are copied and the whole record returned, so the first dialog shows the backend's
    // own record and later ones use detailsFromContents.
    _contents = answer->contents;
    update();
    co_return answer;
}

// Fills what the tile did not keep with fixed choices: the package counts as active and both dates
// are the current time.
ServicePackageDetails PosServicePackageMiniTile::detailsFromContents() const
{
    ServicePackageDetails made;
    made.id = m_summary.id;
    made.reference = m_summary.reference;
    made.label = m_summary.label;
    made.dateCreation = made.dateUpdate = QDateTime::currentDateTime();
    made.isActive = true;
    made.contents = _contents.value_or(std::vector<ServicePackageProductView>{});
    return made;
}

QCoro::Task<> PosServicePackageMiniTile::_handleTap()
{
    return runTap<ServicePackageDetails>(this, &PosServicePackageMiniTile::_loadDetails,
                                         &PosServicePackageMiniTile::_showServicePackageDialog);
}

void PosServicePackageMiniTile::_showServicePackageDialog(const ServicePackageDetails& details)
{
    std::vector<QStringList> rows;
    // The middle column holds the number of uses in place of a quantity.
    for (const ServicePackageProductView& line : details.contents)
        rows.push_back({line.name, QString::number(line.totalConsumptions) + Texts::uses(), priceOf(line.sellingPrice)});
    const OnAddToCart onAdd = m_onAddToCart;
    const ServicePackageSummary summary = m_summary;
    // The price chip takes the record's totalPrice(), while the tile itself adds up the lines. The
    // empty text leaves out the count, and the empty row handler means that tapping a line does
    // nothing.
    showLinesDialog(this, details.label, priceOf(details.totalPrice()), QString(), rows, {}, [onAdd, summary, details] {
        if (onAdd)
            onAdd(summary, details);
    });
}
