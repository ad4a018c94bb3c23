/*
 * Shows one package, read by its code, and lets the user edit its label, lines, prices and
 * quantities. m_details holds the last answer, while the label field, m_items and
 * m_removedProductIds form a working copy that the editing methods change before calling
 * refresh(), which derives the visible state from the loading, editing and saving flags. Saving
 * compares the copy with m_details and sends only the differences; once that is done, edit mode
 * ends and the package is read again. Code that resumes after a wait first tests a QPointer, since
 * the page may be gone by then.
 */
#include "app/presentation/screens/catalogue/package_detail.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/data/signed_in_session.h"
#include "app/data/writes/catalogue_update_write.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/loader.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/pos_package_tile.h"
#include "app/presentation/components/pull_to_refresh.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/tile_list_view.h"
#include "app/presentation/components/tile_painting.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/screens/auth/auth_messages.h"
#include "app/presentation/screens/catalogue/catalogue_messages.h"
#include "app/presentation/screens/catalogue/package_detail_sheets.h"
#include "app/data/permissions.h"
#include "app/utils/unawaited.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kAccent = QColor::fromRgba(0xFFDC5D2A);
// The values double as indexes into m_body, so they must match the order in which the constructor
// inserts its pages.
enum Page { loadingPage, missingPage, contentPage };
constexpr int kSide = 16;

// The text form of a line, handed to the list model in the constructor.
QString itemText(const EditablePackageItem& item)
{
    return item.name + QStringLiteral(", ") + PackageLineDelegate::quantityText(item);
}

// Makes a 24 px icon from a stroke drawing; the 5 px inset leaves 14 by 14 for the strokes, whose
// width and round caps need the margin. draw is captured by value, so the painter function does
// not depend on the caller's temporary.
QIcon strokes(const std::function<void(QPainter&, const QRectF&)>& draw)
{
    return iconFromPainter(24, [draw](QPainter& p, const QRectF& box) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kAccent, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        draw(p, box.adjusted(5, 5, -5, -5));
    });
}

// A quantity after a step, without the drift of repeated tenths (1.6 + 0.1 is 1.7, not 1.7000000000000002).
rec::Number stepped(const rec::Number& quantity, double delta)
{
    // A whole quantity moved by a whole step stays an integer Number; a fraction on either side
    // goes through double below.
    if (quantity.isInteger() && delta == std::floor(delta))
        return quantity + rec::Number(qint64(delta));
    // Rounds to six decimals: 1.6 + 0.1 is scaled to about 1700000, rounded there and divided back
    // to 1.7. A step finer than a millionth would be lost.
    return rec::Number(std::round((quantity.toDouble() + delta) * 1e6) / 1e6);
}

} // namespace

// Creates the widgets for viewing and for editing together; refresh() later decides which of them
// show. The saving layer is a direct child outside the page layout, so resizeEvent() has to size
// it.
PackageDetail::PackageDetail(QString code, QWidget* parent)
    : QWidget(parent)
    , m_code(std::move(code))
    , m_title(styledLabel(QStringLiteral("packageDetailTitle"), 18, QFont::Bold, std::nullopt, QStringLiteral("Package")))
    , m_edit(appBarAction(QStringLiteral("packageEdit"), Texts::edit(), strokes([](QPainter& p, const QRectF& b) {
                           // A pencil: its body slanting up to the right, the point at the bottom left.
                           const QPointF tip = b.bottomLeft();
                           p.drawPolygon(QPolygonF({tip, tip + QPointF(1, -4.5), QPointF(b.right() - 3.5, b.top()),
                                                    QPointF(b.right(), b.top() + 3.5), tip + QPointF(4.5, -1)}));
                           p.drawLine(QPointF(b.right() - 6, b.top() + 2.5), QPointF(b.right() - 2.5, b.top() + 6));
                       })))
    , m_add(appBarAction(QStringLiteral("packageAddProduct"), Texts::addProduct2(), strokes([](QPainter& p, const QRectF& b) {
                          p.drawLine(QPointF(b.center().x(), b.top()), QPointF(b.center().x(), b.bottom()));
                          p.drawLine(QPointF(b.left(), b.center().y()), QPointF(b.right(), b.center().y()));
                      })))
    , m_cancel(appBarAction(QStringLiteral("packageCancelEdit"), Texts::cancel(), strokes([](QPainter& p, const QRectF& b) {
                             p.drawLine(b.topLeft(), b.bottomRight());
                             p.drawLine(b.topRight(), b.bottomLeft());
                         })))
    , m_save(appBarAction(QStringLiteral("packageSave"), QStringLiteral("Sauvegarder"), paintedIcon(PaintedIcon::check, kAccent, 24)))
    , m_body(new QStackedWidget)
    , m_scroll(new QScrollArea)
    , m_headerTitle(styledLabel(QStringLiteral("packageHeaderTitle"), 16, QFont::Bold))
    , m_headerCount(styledLabel(QStringLiteral("packageHeaderCount"), 13, QFont::Normal, QColor(130, 130, 130)))
    , m_labelField(new QLineEdit)
    , m_labelBox(styledLabel(QStringLiteral("packageLabelBox"), 15, QFont::Medium))
    , m_productsHeading(styledLabel(QStringLiteral("packageProductsHeading"), 16, QFont::Bold, kAccent))
    , m_noLines(styledLabel(QStringLiteral("packageNoLines"), 14, QFont::Normal, QColor(130, 130, 130),
                            Texts::noProductInThisPackage()))
    , m_lines(tileListView(QStringLiteral("packageLines"), false))
    , m_model(new RecordListModel<EditablePackageItem>(&itemText, this))
    , m_delegate(new PackageLineDelegate(this))
    , m_bottomBar(new QWidget)
    , m_update(new QPushButton(Texts::update2()))
    , m_savingLayer(new QWidget(this))
    , m_restyle(this, [this] { refresh(); })
{
    setObjectName(QStringLiteral("packageDetail"));
    connect(m_edit, &QToolButton::clicked, this, [this] { startEditing(); });
    connect(m_add, &QToolButton::clicked, this, [this] { unawaited(_addProduct()); });
    connect(m_cancel, &QToolButton::clicked, this, [this] { _cancelEdit(); });
    connect(m_save, &QToolButton::clicked, this, [this] { unawaited(_saveUpdate()); });

    // The body: the loader, the missing-package text, or the package's content.
    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(loader(), 0, Qt::AlignCenter);
    auto* missing = new QWidget;
    auto* missingColumn = new QVBoxLayout(missing);
    missingColumn->addSpacing(100);
    missingColumn->addWidget(styledLabel(QStringLiteral("packageMissing"), 15, QFont::Medium, QColor(130, 130, 130),
                                         Texts::noPackageDetailsFound()),
                             0, Qt::AlignHCenter);
    missingColumn->addStretch(1);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kSide, 12, kSide, 24);
    column->setSpacing(10);
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("packageHeaderCard"));
    header->setStyleSheet(QStringLiteral("#packageHeaderCard { border-radius: 14px; background: rgba(220, 93, 42, 26); }"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 12, 14, 12);
    auto* headerIcon = new QLabel;
    headerIcon->setPixmap(iconFromPainter(44, [](QPainter& p, const QRectF& box) {
                              p.setRenderHint(QPainter::Antialiasing);
                              p.setPen(Qt::NoPen);
                              p.setBrush(kAccent);
                              p.drawRoundedRect(box, 12, 12);
                              PosPackageTile::paintOpenBox(p, box.adjusted(8, 8, -8, -8), Qt::white);
                          }).pixmap(44, 44));
    auto* headerTexts = new QVBoxLayout;
    headerTexts->addWidget(m_headerTitle);
    headerTexts->addWidget(m_headerCount);
    headerRow->addWidget(headerIcon);
    headerRow->addSpacing(8);
    headerRow->addLayout(headerTexts, 1);
    column->addWidget(header);
    column->addSpacing(6);
    column->addWidget(styledLabel(QStringLiteral("packageLabelCaption"), 13, QFont::DemiBold, QColor(130, 130, 130), Texts::label2()));
    m_labelField->setObjectName(QStringLiteral("packageLabelField"));
    m_labelField->setPlaceholderText(Texts::packageName());
    m_labelField->setMinimumHeight(42);
    m_labelBox->setWordWrap(true);
    m_labelBox->setStyleSheet(QStringLiteral("QLabel { border: 1px solid rgba(128, 128, 128, 90); border-radius: 10px; padding: 10px; }"));
    column->addWidget(m_labelField);
    column->addWidget(m_labelBox);
    column->addSpacing(6);
    column->addWidget(m_productsHeading);
    m_noLines->setStyleSheet(QStringLiteral("QLabel { font-style: italic; }"));
    column->addWidget(m_noLines);
    m_lines->setModel(m_model);
    m_lines->setItemDelegate(m_delegate);
    m_lines->setUniformItemSizes(false);
    column->addWidget(m_lines);
    column->addStretch(1);
    // The delegate reports the product's id, not a row, so a press still finds its line after
    // others were removed. Steps and removal act at once; the price waits for a dialog and
    // therefore runs as a coroutine.
    connect(m_delegate, &PackageLineDelegate::pressed, this, [this](const QString& productId, PackageLineDelegate::Pill pill) {
        switch (pill) {
        case PackageLineDelegate::Pill::minus:
            stepQuantity(productId, false);
            break;
        case PackageLineDelegate::Pill::plus:
            stepQuantity(productId, true);
            break;
        case PackageLineDelegate::Pill::pencil:
            unawaited(_changePrice(productId));
            break;
        case PackageLineDelegate::Pill::bin:
            removeLine(productId);
            break;
        default:
            break;
        }
    });
    m_scroll->setObjectName(QStringLiteral("packageContent"));
    m_scroll->setWidget(content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which switches the widget's background filling on; earlier,
    // this call would be undone and the content would cover the page's background.
    content->setAutoFillBackground(false);
    // Both the scroll area and the list inside it are registered, because the list covers part of
    // the content. A pull runs the same load as opening the page.
    new PullToRefresh({m_scroll, m_lines}, [this] { unawaited(_loadDetails()); }, this);

    // Inserted in the order of the Page values, so that refresh() can select a page by its enum
    // name.
    m_body->insertWidget(loadingPage, loading);
    m_body->insertWidget(missingPage, missing);
    m_body->insertWidget(contentPage, m_scroll);

    m_update->setObjectName(QStringLiteral("packageUpdateButton"));
    m_update->setIcon(paintedIcon(PaintedIcon::check, Qt::white, 20));
    m_update->setCursor(Qt::PointingHandCursor);
    m_update->setMinimumHeight(48);
    m_update->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 14px;"
                                           " font-weight: 600; font-size: 15px; }"
                                           "QPushButton:disabled { background: #BDBDBD; }")
                                .arg(kAccent.name()));
    // Runs the same coroutine as the check mark in the app bar; its m_saving test keeps the two
    // from sending twice.
    connect(m_update, &QPushButton::clicked, this, [this] { unawaited(_saveUpdate()); });
    auto* bottomRow = new QHBoxLayout(m_bottomBar);
    bottomRow->setContentsMargins(kSide, 8, kSide, 12);
    bottomRow->addWidget(m_update);

    CustomAppBarOptions bar;
    bar.title = m_title;
    bar.actions = {m_edit, m_add, m_cancel, m_save};
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(customAppBar(this, bar));
    page->addWidget(m_body, 1);
    page->addWidget(m_bottomBar);

    // While saving: the content takes no input, under a dimmed layer with the loader.
    m_savingLayer->setObjectName(QStringLiteral("packageSavingLayer"));
    m_savingLayer->setAttribute(Qt::WA_StyledBackground);
    m_savingLayer->setStyleSheet(QStringLiteral("#packageSavingLayer { background: rgba(0, 0, 0, 51); }"));
    auto* layerColumn = new QVBoxLayout(m_savingLayer);
    layerColumn->addWidget(loader(), 0, Qt::AlignCenter);
    m_savingLayer->hide();

    // The update: done, edit mode ends and the package is read again.
    m_write = new WriteAction(this, WriteAction::AfterDone::clearForm);
    // The target is made from the same code as the order in _saveUpdate(), so both speak of the
    // same package.
    m_write->setTarget(CatalogueUpdate::packageTarget(m_code));
    m_write->setDoneText(Texts::packageUpdatedSuccessfully());
    m_write->setRefusedText(Texts::errorWhileUpdatingThePackage());
    // Edit mode is switched off before the load starts, because the refresh() at the start of the
    // load already shows the page in its viewing form.
    m_write->setClear([this] {
        m_editing = false;
        unawaited(_loadDetails());
    });
    m_write->setTell(CatalogueMessages::writeTeller(this));
    // Repeats the rule refresh() uses for this button, so a change in the write's state reaches it
    // without redrawing the whole page.
    connect(m_write, &WriteAction::changed, this, [this] {
        if (m_update)
            m_update->setEnabled(!m_saving && m_write->mayPress());
    });
    refresh();
    // The rights as the session holds them now: a refresh that lands later shows here.
    connect(&SignedInSession::instance(), &SignedInSession::recordChanged, this, &PackageDetail::refresh);
    // Comes last: the load calls refresh() straight away, which touches nearly all the widgets set
    // up above.
    unawaited(_loadDetails());
}

PackageDetail::~PackageDetail() = default;

// The single rule for offering any edit: a package is there, nothing is being loaded or saved, and
// the user has the right. The right is asked for at each call, so refresh() picks up a changed
// session.
bool PackageDetail::showsActions() const
{
    return m_details && !m_loading && !m_saving && can(QStringLiteral("MOB.Package.Edit"));
}

void PackageDetail::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages this layer; without this line it would keep its old size and leave part of
    // the page open to input while saving.
    m_savingLayer->setGeometry(rect());
}

void PackageDetail::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // m_restyle got refresh() as its callback in the constructor.
    m_restyle.changed(event);
}

// The pointer leads into m_items, so it is good only until the vector changes. Do not keep it
// across a wait, an insertion or a removal; look the item up again. Null means the product has no
// line.
EditablePackageItem* PackageDetail::itemOf(const QString& productId)
{
    for (EditablePackageItem& item : m_items)
        if (item.productId == productId)
            return &item;
    return nullptr;
}

// Every change of a flag or of the working copy ends here. It only reads state and sets widgets,
// so calling it once too often does no harm, while forgetting it leaves the page stale.
void PackageDetail::refresh()
{
    const bool actions = showsActions();
    m_edit->setVisible(actions && !m_editing);
    m_add->setVisible(actions && m_editing);
    m_cancel->setVisible(actions && m_editing);
    m_save->setVisible(actions && m_editing);
    m_title->setText(m_details ? m_details->label : QStringLiteral("Package"));
    // Loading wins over everything, even when an older package is still held; otherwise the
    // content shows if there is a package, and the missing text if not.
    m_body->setCurrentIndex(m_loading ? loadingPage : m_details ? contentPage : missingPage);
    m_headerTitle->setText(m_editing ? Texts::editing() : Texts::packageDetails());
    m_headerCount->setText(QString::number(m_items.size()) + Texts::productS());
    m_labelField->setVisible(m_editing);
    m_labelBox->setVisible(!m_editing);
    m_labelBox->setText(m_details ? m_details->label : QString());
    m_productsHeading->setText(Texts::products());
    m_bottomBar->setVisible(m_editing);
    m_update->setEnabled(!m_saving && m_write && m_write->mayPress());
    m_savingLayer->setVisible(m_saving);
    // Raised each time it shows, so that it lies above its sibling widgets and takes their input.
    if (m_saving)
        m_savingLayer->raise();
    showLines();
}

// Gives the list its full height, so that it never scrolls by itself and the surrounding scroll
// area moves the whole page.
void PackageDetail::showLines()
{
    m_delegate->setEditing(m_editing);
    m_model->setRecords(m_items);
    m_noLines->setVisible(m_items.empty());
    m_lines->setVisible(!m_items.empty());
    // Each row counts 8 px more than the delegate's height for the current mode. Three lines make
    // the list 3 * row + 2 px high, so switching the mode has to pass through here.
    const int row = (m_editing ? PackageLineDelegate::kEditHeight : PackageLineDelegate::kViewHeight) + 8;
    m_lines->setFixedHeight(int(m_items.size()) * row + 2);
}

// Throws the working copy away and fills it again from m_details, both after a load and on cancel.
// Without a package it returns early and leaves the copy as it was.
void PackageDetail::_initEditionState()
{
    if (!m_details)
        return;
    m_labelField->setText(m_details->label);
    m_items.clear();
    for (const PackageProductView& line : m_details->contents)
        m_items.push_back({line.productId, line.reference, line.name, line.sellingPrice, rec::Number(line.quantity)});
    m_removedProductIds.clear();
}

// Ends in one of three ways: a package is shown, an empty answer leads to the missing text, or an
// exception shows a message and keeps whatever package was there before.
QCoro::Task<> PackageDetail::_loadDetails()
{
    QPointer<PackageDetail> self(this);
    m_loading = true;
    refresh();
    try {
        std::optional<PackageDetails> answer = co_await CatalogueRequests::getPackageDetails(m_code);
        if (!self)
            co_return;
        // An empty answer also replaces the old package, which is what brings up the missing page.
        m_details = std::move(answer);
        _initEditionState();
    } catch (const std::exception&) {
        // The page may be gone after a failure just as after an answer, so this test comes before
        // any use of this.
        if (!self)
            co_return;
        CatalogueMessages::showFailure(this, AuthMessages::genericError());
    }
    // Reached after success and failure alike; otherwise a failed load would leave the loader up
    // for good.
    m_loading = false;
    refresh();
}

// Tests the rule again rather than relying on the button being hidden. Nothing is copied here,
// because the last load or cancel has already filled the label field and m_items.
void PackageDetail::startEditing()
{
    if (!showsActions())
        return;
    m_editing = true;
    refresh();
}

// Needs no request: m_details is untouched by editing, so the stored state can be put back from
// it, removed lines included.
void PackageDetail::_cancelEdit()
{
    m_editing = false;
    _initEditionState();
    refresh();
}

void PackageDetail::stepQuantity(const QString& productId, bool up)
{
    EditablePackageItem* item = itemOf(productId);
    if (!item)
        return;
    // The step belongs to the item. Going down works only while the quantity is above one step, so
    // it never reaches zero: with a step of 1, 2 becomes 1 and 1 stays 1. Taking a product out is
    // left to removeLine().
    const double step = item->step();
    if (up)
        item->quantity = stepped(item->quantity, step);
    else if (item->quantity.toDouble() > step)
        item->quantity = stepped(item->quantity, -step);
    else
        return;
    refresh();
}

void PackageDetail::removeLine(const QString& productId)
{
    const auto found = std::find_if(m_items.begin(), m_items.end(), [&](const EditablePackageItem& item) { return item.productId == productId; });
    if (found == m_items.end())
        return;
    m_items.erase(found);
    // Each id is noted once. Nothing is sent yet; the list goes out with the next save, and a
    // cancel or a successful load clears it.
    if (!m_removedProductIds.contains(productId))
        m_removedProductIds << productId;
    refresh();
}

// The id is taken by value: the coroutine goes on after the signal that passed it has returned, so
// a reference could dangle.
QCoro::Task<> PackageDetail::_changePrice(QString productId)
{
    const EditablePackageItem* item = itemOf(productId);
    if (!item)
        co_return;
    QPointer<PackageDetail> self(this);
    // Copied before the wait, since item may not be used after it.
    const double current = item->sellingPrice;
    const std::optional<double> price = co_await showPackagePriceDialog(this, current);
    // No price means the dialog ended without one, and the line keeps its old price.
    if (!self || !price)
        co_return;
    // Looked up afresh, because the line may have been removed or m_items rebuilt while the dialog
    // was open.
    if (EditablePackageItem* line = itemOf(productId)) {
        line->sellingPrice = *price;
        refresh();
    }
}

// Fetches the products behind the loader, lets the user pick one that the package does not have
// yet, and adds it to the working copy only.
QCoro::Task<> PackageDetail::_addProduct()
{
    QPointer<PackageDetail> self(this);
    m_loading = true;
    refresh();
    std::optional<std::vector<ProductModel>> catalogue = co_await CatalogueRequests::getAllProducts();
    if (!self)
        co_return;
    // Cleared before the answer is examined, so that the content comes back even when there is no
    // catalogue.
    m_loading = false;
    refresh();
    if (!catalogue)
        co_return;
    std::vector<ProductModel> candidates;
    // Products already on a line are left out, so a product cannot get two lines. The rest are
    // moved out of the catalogue, which is not read again.
    for (ProductModel& product : *catalogue)
        if (!itemOf(product.productId))
            candidates.push_back(std::move(product));
    const std::optional<ProductModel> picked = co_await showPackageProductPicker(this, std::move(candidates));
    // Tested once more after the picker closes, because m_items may have changed meanwhile and
    // itemOf() relies on one line per product.
    if (!self || !picked || itemOf(picked->productId))
        co_return;
    // A new line starts with a quantity of 1 and the product's own selling price; both can be
    // changed before saving.
    m_items.push_back({picked->productId, picked->reference, picked->name, picked->sellingPrice.toDouble(), rec::Number(1)});
    // Picking a removed product again withdraws its removal. On saving it is then compared with
    // the stored line like any other, and is sent only if its price or quantity differs.
    m_removedProductIds.removeAll(picked->productId);
    refresh();
}

// Checks the working copy, gathers what differs from the stored package and sends that alone. A
// failed check returns before m_saving is set, so the user stays in edit mode with the entries
// intact.
QCoro::Task<> PackageDetail::_saveUpdate()
{
    if (!m_details || m_saving)
        co_return;
    // The pointers lead into m_details, which a load may replace, so the table is used only before
    // the wait below.
    QHash<QString, const PackageProductView*> stored;
    for (const PackageProductView& line : m_details->contents)
        stored.insert(line.productId, &line);
    const QString label = m_labelField->text().trimmed();
    // Spaces at the ends do not count as a change, and an emptied field means that the stored
    // label stays.
    const bool labelChanged = !label.isEmpty() && label != m_details->label.trimmed();
    std::vector<UpdatePackageItem> changes;
    for (const EditablePackageItem& item : m_items) {
        // Zero is refused for a quantity but allowed for a price. The first line that fails stops
        // the save, so a request never goes out with part of the lines.
        if (item.quantity.toDouble() <= 0) {
            CatalogueMessages::showFailure(this, CatalogueMessages::quantityNotPositive());
            co_return;
        }
        if (item.sellingPrice < 0) {
            CatalogueMessages::showFailure(this, CatalogueMessages::negativeSellingPrice());
            co_return;
        }
        // A product that is new to the package gives null here and is always sent. A stored one is
        // skipped when both values are equal, so a quantity taken from 2 to 3 and back to 2 causes
        // no change.
        const PackageProductView* line = stored.value(item.productId);
        if (line && line->quantity == item.quantity.toDouble() && line->sellingPrice == item.sellingPrice)
            continue;
        changes.push_back({item.productId, item.sellingPrice, item.quantity});
    }
    const QStringList removed = m_removedProductIds;
    if (!labelChanged && changes.empty() && removed.isEmpty()) {
        CatalogueMessages::showFailure(this, Texts::noChangeMade());
        co_return;
    }
    // Only the parts that changed are filled in; the label, the lines and the removals are
    // independent of each other.
    UpdatePackageRequest request;
    if (labelChanged)
        request.label = label;
    if (!changes.empty())
        request.addOrUpdateItems = std::move(changes);
    if (!removed.isEmpty())
        request.removeProductIds = removed;

    QPointer<PackageDetail> self(this);
    // Set before the wait, so that a second press finds it and returns, while refresh() hides the
    // actions and lays the dimmed layer over the page.
    m_saving = true;
    refresh();
    // Held while an update of the package is checked; done, the page leaves edit mode (above).
    WriteOrder order = CatalogueUpdate::packageOrder(m_code, request);
    co_await m_write->send(std::move(order));
    if (!self)
        co_return;
    // Cleared whatever the outcome. Leaving edit mode is not done here but in the clear hook given
    // to m_write, so after a refusal the entries are still there to correct.
    m_saving = false;
    refresh();
}
