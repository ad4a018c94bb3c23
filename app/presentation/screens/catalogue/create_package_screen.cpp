/*
 * Lets the merchant compose a package: a name, and products picked from the catalogue, each with a
 * quantity and possibly a price of its own. Ticks and edits from the page's list or the sheet of
 * chosen products arrive in _onProductSelectionChanged, which updates containers keyed by product
 * id; redraw then derives the lists, badge, button and overlay from them. _createPackage checks
 * the selection, builds a request and hands it to the WriteAction, whose changes lead back to
 * redraw. State is changed first and redraw called after it. Coroutines keep a weak pointer to the
 * page, which can close while they wait.
 */
#include "app/presentation/screens/catalogue/create_package_screen.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/config/app_themes.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/pos_package_tile.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/components/snack_bar.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/tile_list_view.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/components/titled_sheet.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/catalogue/create_item_screen.h"
#include "app/presentation/screens/catalogue/catalogue_messages.h"
#include "app/utils/amount_rounding.h"
#include "app/utils/globals.h"
#include "app/utils/typed_amount.h"
#include "app/utils/unawaited.h"
#include "app/data/signed_in_session.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

const QColor kAccent = QColor::fromRgba(0xFFDC5D2A);
const QColor kRed = QColor::fromRgba(0xFFE53935);
const QColor kOrange = QColor::fromRgba(0xFFFF9800);
constexpr int kSide = 16;
// These values are the page indexes of m_area, so the widgets must be inserted there in this same
// order.
enum Page { loadingPage, emptyPage, listPage };

// The Créer tab's package card opens this page.
[[maybe_unused]] const bool kJoinsTheCreateTab = [] {
    // Set while the program's static objects are initialised; the constant is there only for this
    // side effect. A tab with no navigator above it ignores the press.
    CreateItemScreen::hooks().createPackage = [](CreateItemScreen& tab) {
        if (Navigator* navigator = Navigator::of(&tab))
            unawaited(navigator->push(new CreatePackageScreen));
    };
    return true;
}();

QString rowText(const SelectedProductPackage& row)
{
    return row.product.name;
}

// Draws a trapezoid body with two slanted handles, in fractions of the box so that it scales. A 20
// x 20 box leaves b at 15.2 x 13: the rim lies 4.55 below b's top, and each bottom corner is drawn
// in by about 1.8. The painter's state is saved and restored, so callers keep their own pen and
// brush.
void paintBasket(QPainter& p, const QRectF& box, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QRectF b = box.adjusted(box.width() * 0.12, box.height() * 0.2, -box.width() * 0.12, -box.height() * 0.15);
    p.drawPolygon(QPolygonF({QPointF(b.left(), b.top() + b.height() * 0.35), QPointF(b.right(), b.top() + b.height() * 0.35),
                             QPointF(b.right() - b.width() * 0.12, b.bottom()), QPointF(b.left() + b.width() * 0.12, b.bottom())}));
    p.drawLine(QPointF(b.left() + b.width() * 0.25, b.top() + b.height() * 0.35), QPointF(b.left() + b.width() * 0.45, b.top()));
    p.drawLine(QPointF(b.right() - b.width() * 0.25, b.top() + b.height() * 0.35), QPointF(b.right() - b.width() * 0.45, b.top()));
    p.restore();
}

// The field is made without a parent; the page's layout gives it one when it is added.
QLineEdit* formField(const QString& objectName, const QString& hint, const QIcon& icon)
{
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    field->addAction(icon, QLineEdit::LeadingPosition);
    field->setMinimumHeight(44);
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid rgba(128, 128, 128, 110); border-radius: 12px; padding: 0 8px;"
                                        " font-size: 14px; } QLineEdit:focus { border: 2px solid #DC5D2A; }"));
    return field;
}

// A circular progress indicator: an accent arc turning inside a light disc.
class DiscSpinner : public QWidget {
public:
    // The angle runs from 0 to 360 in one second and loops without end, each step asking for a
    // repaint.
    explicit DiscSpinner(QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedSize(120, 120);
        m_turn.setStartValue(0);
        m_turn.setEndValue(360);
        m_turn.setDuration(1000);
        m_turn.setLoopCount(-1);
        connect(&m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    // Tied to visibility, so that a hidden spinner costs no timer or repaint.
    void showEvent(QShowEvent*) override { m_turn.start(); }
    void hideEvent(QHideEvent*) override { m_turn.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 26));
        p.drawEllipse(rect());
        p.setPen(QPen(kAccent, 4, Qt::SolidLine, Qt::RoundCap));
        // 40 pixels off each side of the 120-pixel disc leave a ring 40 pixels across in the
        // middle.
        const QRectF ring = QRectF(rect()).adjusted(40, 40, -40, -40);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // minus sign makes the arc turn clockwise: at 90 it starts at six o'clock. The span is
        // three quarters of a circle.
        p.drawArc(ring, -m_turn.currentValue().toInt() * 16, 270 * 16);
    }

private:
    QVariantAnimation m_turn;
};

// What covers the page while the package is being created: the page dimmed (black at 70 %), a
// white card with the progress indicator and its text. It takes every press.
class CreationOverlay : public QWidget {
public:
    // The overlay is a child of the page but in none of its layouts: resizeEvent sizes it, and
    // redraw shows, raises and focuses it.
    explicit CreationOverlay(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("createPackageOverlay"));
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("createPackageOverlayCard"));
        card->setStyleSheet(QStringLiteral("#createPackageOverlayCard { background: palette(base); border-radius: 20px; }"));
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(32, 28, 32, 28);
        column->setSpacing(18);
        column->addWidget(new DiscSpinner, 0, Qt::AlignHCenter);
        column->addWidget(styledLabel(QStringLiteral("createPackageOverlayText"), 16, QFont::DemiBold, kAccent,
                                      Texts::creatingThePackage()),
                          0, Qt::AlignHCenter);
        auto* centre = new QVBoxLayout(this);
        centre->addWidget(card, 0, Qt::AlignCenter);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 179)); }
    // An empty handler leaves the event accepted, whereas QWidget's own would ignore it and let it
    // travel on to the page beneath. The same holds for the release and key handlers below.
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    void keyPressEvent(QKeyEvent*) override {}
};

} // namespace

// The button and the overlay get the page as parent at once because they float above the column
// layout; the other widgets get theirs from the layouts. The delegate is built on m_list, which
// therefore has to be initialised before it.
CreatePackageScreen::CreatePackageScreen(QWidget* parent)
    : QWidget(parent)
    , m_badge(new QToolButton)
    , m_name(formField(QStringLiteral("createPackageName"), Texts::enterThePackageName(),
                       iconFromPainter(20, [](QPainter& p, const QRectF& box) { PosPackageTile::paintOpenBox(p, box, QColor(130, 130, 130)); })))
    , m_search(formField(QStringLiteral("createPackageSearch"), Texts::nameOrReference(),
                         paintedIcon(PaintedIcon::search, QColor(130, 130, 130), 20)))
    , m_area(new QStackedWidget)
    , m_emptyText(styledLabel(QStringLiteral("createPackageEmptyText"), 15, QFont::Medium, QColor(Qt::gray)))
    , m_list(tileListView(QStringLiteral("createPackageProducts")))
    , m_model(new RecordListModel<SelectedProductPackage>(&rowText, this))
    , m_delegate(new SelectedProductPackageDelegate(m_list, [this](const ProductModel& product, bool selected, std::optional<double> price,
                                                                   double quantity) {
        _onProductSelectionChanged(product, selected, price, quantity);
    }))
    , m_create(new QPushButton(this))
    , m_overlay(new CreationOverlay(this))
{
    setObjectName(QStringLiteral("createPackageScreen"));
    m_badge->setObjectName(QStringLiteral("createPackageBadge"));
    m_badge->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_badge->setIcon(iconFromPainter(20, [](QPainter& p, const QRectF& box) { paintBasket(p, box, Qt::white); }));
    m_badge->setCursor(Qt::PointingHandCursor);
    m_badge->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: white; border: none; border-radius: 14px;"
                                          " padding: 3px 10px; font-weight: 700; }")
                               .arg(kAccent.name()));
    connect(m_badge, &QToolButton::clicked, this, [this] { unawaited(_showSelectedProductsBottomSheet()); });
    auto* refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("createPackageRefresh"));
    refresh->setIcon(paintedIcon(PaintedIcon::refresh, kAccent, 24));
    refresh->setIconSize(QSize(24, 24));
    refresh->setAutoRaise(true);
    refresh->setCursor(Qt::PointingHandCursor);
    connect(refresh, &QToolButton::clicked, this, [this] { unawaited(_getAllProducts()); });

    m_search->setClearButtonEnabled(true);
    // Filtering happens in memory at each keystroke; only the refresh button and the opening of
    // the page ask the backend for products.
    connect(m_search, &QLineEdit::textChanged, this, [this] { redraw(); });

    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setCursor(Qt::PointingHandCursor);
    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new DiscSpinner, 0, Qt::AlignCenter);
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("createPackageEmpty"));
    auto* emptyColumn = new QVBoxLayout(empty);
    auto* emptyIcon = new QLabel;
    emptyIcon->setPixmap(iconFromPainter(80, [](QPainter& p, const QRectF& box) {
                             PosPackageTile::paintOpenBox(p, box, QColor(170, 170, 170));
                         }).pixmap(80, 80));
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    emptyColumn->addSpacing(10);
    emptyColumn->addWidget(m_emptyText, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(2);
    m_area->insertWidget(loadingPage, loading);
    m_area->insertWidget(emptyPage, empty);
    // The list ends above the create button, so that the last row can be reached.
    auto* listPageWidget = new QWidget;
    auto* listColumn = new QVBoxLayout(listPageWidget);
    // 76 is the button's height of 52 plus the 16 it stands off the bottom edge, with 8 left
    // between it and the last row.
    listColumn->setContentsMargins(0, 0, 0, 76);
    listColumn->addWidget(m_list);
    m_area->insertWidget(listPage, listPageWidget);

    CustomAppBarOptions bar;
    bar.title = styledLabel(QStringLiteral("createPackageTitle"), 18, QFont::Bold, std::nullopt, Texts::createAPackage());
    bar.actions = {m_badge, refresh};
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(customAppBar(this, bar));
    auto* form = new QVBoxLayout;
    form->setContentsMargins(kSide, 8, kSide, 8);
    form->setSpacing(6);
    form->addWidget(styledLabel(QStringLiteral("createPackageNameLabel"), 13, QFont::DemiBold, QColor(130, 130, 130),
                                Texts::packageName()));
    form->addWidget(m_name);
    form->addSpacing(6);
    form->addWidget(styledLabel(QStringLiteral("createPackageSearchLabel"), 13, QFont::DemiBold, QColor(130, 130, 130),
                                Texts::searchProducts()));
    form->addWidget(m_search);
    column->addLayout(form);
    column->addWidget(m_area, 1);

    // The create button: scaled in (elastic, 200 ms) once the catalogue has loaded.
    m_create->setObjectName(QStringLiteral("createPackageButton"));
    m_create->setIcon(iconFromPainter(20, [](QPainter& p, const QRectF& box) { paintBasket(p, box, Qt::white); }));
    m_create->setCursor(Qt::PointingHandCursor);
    connect(m_create, &QPushButton::clicked, this, [this] { unawaited(_createPackage()); });
    // The name tells which earlier creation holds the package back.
    m_write = new WriteAction(this, WriteAction::AfterDone::closeForm);
    // The write is given the page's own way of emptying itself, so that selection, prices,
    // quantities and both text fields go together.
    m_write->setClear([this] { clearForm(); });
    m_write->setCloseResult(true);
    m_write->offerCheckWhileHeld(); // the create button says it checks, with the count
    m_write->setDoneText(Texts::packageCreatedSuccessfully());
    // Set once for the initial text, then again at each change of the name, because textChanged
    // does not fire for the value already there.
    m_write->setTarget(CatalogueCreation::Sent::package(m_name->text()).target());
    connect(m_name, &QLineEdit::textChanged, this, [this] { m_write->setTarget(CatalogueCreation::Sent::package(m_name->text()).target()); });
    // The button's label and whether it may be pressed depend on the write's state, so each change
    // of that state redraws the page.
    connect(m_write, &WriteAction::changed, this, [this] { redraw(); });
    m_fabScale.setStartValue(0.0);
    m_fabScale.setEndValue(1.0);
    m_fabScale.setDuration(200);
    m_fabScale.setEasingCurve(QEasingCurve::OutElastic);
    connect(&m_fabScale, &QVariantAnimation::valueChanged, this, [this] { placeButton(); });
    // Hidden until the first catalogue answer starts m_fabScale; until then placeButton works with
    // a scale of 0 and keeps it hidden.
    m_create->hide();
    m_overlay->hide();

    // Comes after the write, the delegate and the widgets are built, since redraw uses them. The
    // load that follows redraws again with the loading page.
    redraw();
    unawaited(_getAllProducts());
}

CreatePackageScreen::~CreatePackageScreen() = default;

void CreatePackageScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages the overlay, so it is stretched over the page by hand at each resize.
    m_overlay->setGeometry(rect());
    placeButton();
}

// Computes the floating button's place at the bottom right from the animation's progress. Called
// on resize, at each animation step and from redraw, as a new label changes the width.
void CreatePackageScreen::placeButton()
{
    // A finished animation keeps its current time above 0, so the button stays at full size; one
    // that has not been started yet counts as 0.
    const qreal scale = m_fabScale.state() == QAbstractAnimation::Running || m_fabScale.currentTime() > 0
                            ? m_fabScale.currentValue().toReal()
                            : 0.0;
    const QSize full(std::max(200, m_create->sizeHint().width() + 24), 52);
    // The elastic curve overshoots 1 before settling; the height is held to 1.2 times the full one
    // during that swing.
    const QSize size(int(full.width() * scale), int(full.height() * std::min<qreal>(scale, 1.2)));
    // Taken from the full size, so that the button grows around a fixed point. On a 400 x 800 page
    // with a 200 x 52 button the centre is (284, 758); at scale 0.5 the button is 100 x 26 around
    // that same point.
    const QPoint centre(width() - kSide - full.width() / 2, height() - kSide - full.height() / 2);
    m_create->setVisible(size.width() > 2 && size.height() > 2);
    m_create->setGeometry(QRect(centre - QPoint(size.width() / 2, size.height() / 2), size));
    // The button goes above the list, then a visible overlay goes above the button; the other way
    // round, the button could be pressed through the dimmed page.
    m_create->raise();
    if (m_overlay->isVisible())
        m_overlay->raise();
}

void CreatePackageScreen::showMessage(const QString& text, const QColor& background)
{
    SnackBarOptions options;
    options.bgColor = background;
    options.textColor = QColor(Qt::white);
    options.duration = 4s;
    snackBar(this, text, options);
}

std::vector<ProductModel> CreatePackageScreen::_filteredProducts() const
{
    // Both sides are lowered, so "RIC" finds a product named "Rice" as well as one whose reference
    // contains "ric". An empty search returns the whole catalogue in its order.
    const QString query = m_search->text().toLower();
    if (query.isEmpty())
        return m_products;
    std::vector<ProductModel> shown;
    for (const ProductModel& product : m_products)
        if (product.name.toLower().contains(query) || product.reference.toLower().contains(query))
            shown.push_back(product);
    return shown;
}

// Joins products with what was chosen for them, for the page's list and the sheet alike, which is
// why an edit in one shows in the other. Without a stored price or quantity the row keeps its
// default.
std::vector<SelectedProductPackage> CreatePackageScreen::rowsOf(const std::vector<ProductModel>& products) const
{
    std::vector<SelectedProductPackage> rows;
    rows.reserve(products.size());
    for (const ProductModel& product : products) {
        SelectedProductPackage row;
        row.product = product;
        row.isSelected = m_selected.contains(product.productId);
        if (m_customPrices.contains(product.productId))
            row.price = m_customPrices.value(product.productId);
        if (m_productQuantities.contains(product.productId))
            row.quantity = m_productQuantities.value(product.productId);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Follows the order in which products were ticked and returns the copies held in m_selected, so a
// chosen product stays listed when the search hides it or a reload no longer brings it.
std::vector<ProductModel> CreatePackageScreen::selectedProducts() const
{
    std::vector<ProductModel> picked;
    for (const QString& id : m_selectedOrder)
        picked.push_back(m_selected.value(id));
    return picked;
}

// Brings the whole page in line with the current state. It changes neither the selection nor the
// form, so it may be called after any change, even several times in a row.
void CreatePackageScreen::redraw()
{
    const std::vector<ProductModel> shown = _filteredProducts();
    QStringList ids;
    for (const ProductModel& product : shown)
        ids << product.productId;
    // When the same products stand in the same order, only their values are updated; a search or a
    // reload that changes the ids or their order sets the records anew and remembers the new ids.
    if (ids == m_shownIds) {
        m_model->updateRecords(rowsOf(shown));
    } else {
        m_model->setRecords(rowsOf(shown));
        m_shownIds = ids;
    }
    // Comes after the model has its new rows, so that the editors are matched with what the list
    // now holds.
    m_delegate->syncEditors();
    // An empty list has two causes, told apart by the search field: nothing in the catalogue, or
    // nothing matching the search.
    m_emptyText->setText(m_search->text().isEmpty() ? Texts::noProductAvailable() : Texts::noProductFound());
    // Loading comes first, so an empty catalogue is not announced while its answer is still
    // awaited.
    m_area->setCurrentIndex(m_loading ? loadingPage : shown.empty() ? emptyPage : listPage);

    const int count = int(m_selectedOrder.size());
    m_badge->setVisible(count > 0);
    m_badge->setText(QString::number(count));
    const bool unconfirmed = isUnconfirmed();
    // The label closes a parenthesis around the number of chosen products, unless an earlier
    // creation is unconfirmed: then it offers to check that one.
    m_create->setText(unconfirmed ? CatalogueMessages::checkCreation()
                                  : Texts::createPackage() + QString::number(count) + QStringLiteral(")"));
    // Held while the package of the name typed is sent; while it is checked a press looks it up.
    const bool acts = count > 0 && (m_write->mayPress() || unconfirmed) && !m_write->isSending();
    // With no product chosen the button is off, even for a check. With two chosen it is on if the
    // write may be pressed or is unconfirmed, and off while something is being sent.
    m_create->setEnabled(acts);
    m_create->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 16px;"
                                           " padding: 0 20px; font-weight: 600; font-size: 14px; }")
                                .arg(acts ? kAccent.name() : QStringLiteral("#9E9E9E")));
    // The label set above changes the width the button asks for, so its geometry is computed again
    // here, before the overlay is raised over it.
    placeButton();
    m_overlay->setVisible(m_creating);
    if (m_creating) {
        m_overlay->raise();
        // Takes the keyboard focus away from the name and search fields while the package is being
        // created.
        m_overlay->setFocus();
    }
    // The open sheet follows the selection on the next turn, outside the handling of its own tap.
    if (m_sheet)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Tested again because the sheet may have closed between the queuing and this
                // turn.
                if (!m_sheet || !m_sheetList)
                    return;
                m_sheet->setTitle(Texts::selectedProducts() + QString::number(m_selectedOrder.size()) + QStringLiteral(")"));
                // The cast relies on _showSelectedProductsBottomSheet having given this list a
                // model of exactly this type.
                static_cast<RecordListModel<SelectedProductPackage>*>(m_sheetList->model())->setRecords(rowsOf(selectedProducts()));
            },
            Qt::QueuedConnection);
}

// The one place where ticks and row edits from both lists enter the page's state. It keeps the ids
// in m_selectedOrder equal to the keys of m_selected, and prices and quantities only for chosen
// products.
void CreatePackageScreen::_onProductSelectionChanged(const ProductModel& product, bool selected, std::optional<double> price,
                                                     double quantity)
{
    const QString id = product.productId;
    if (!selected) {
        // Everything known about the product goes, so ticking it again later does not bring back
        // an old price or quantity.
        m_selectedOrder.removeAll(id);
        m_selected.remove(id);
        m_customPrices.remove(id);
        m_unreadablePrices.remove(id);
        m_productQuantities.remove(id);
    } else {
        // Appended only on the first tick: later edits come through here too and must neither list
        // the product twice nor move it.
        if (!m_selected.contains(id))
            m_selectedOrder << id;
        m_selected.insert(id, product);
        // NaN stands for a price field that could not be read. It is remembered apart, so that
        // _createPackage can refuse it.
        if (price && std::isnan(*price))
            m_unreadablePrices.insert(id);
        else
            m_unreadablePrices.remove(id);
        // Only a price that differs from the product's own is stored: at a selling price of 500,
        // 450 is kept and 500 removes the entry. NaN needs its own test, since it equals nothing
        // and would otherwise be stored as a price.
        if (!price || std::isnan(*price) || *price == product.sellingPrice.toDouble())
            m_customPrices.remove(id);
        else
            m_customPrices.insert(id, *price);
        m_productQuantities.insert(id, quantity);
    }
    redraw();
}

QCoro::Task<> CreatePackageScreen::_getAllProducts()
{
    // Taken before the wait; afterwards members may be touched only if the page still exists.
    QPointer<CreatePackageScreen> self(this);
    m_loading = true;
    redraw();
    std::optional<std::vector<ProductModel>> answer = co_await CatalogueRequests::getAllProducts();
    if (!self)
        co_return;
    // Without an answer the products already shown stay, and the button's animation is not
    // started.
    if (answer) {
        m_products = std::move(*answer);
        m_fabScale.setDirection(QAbstractAnimation::Forward);
        // Each answered load plays the scale-in again from the start, after a refresh too.
        m_fabScale.start();
    }
    // Cleared with or without an answer, or the page would stay on its spinner.
    m_loading = false;
    redraw();
}

QCoro::Task<> CreatePackageScreen::_showSelectedProductsBottomSheet()
{
    Navigator* navigator = Navigator::of(this);
    // A second press on the badge while the sheet is open does nothing.
    if (!navigator || m_sheet)
        co_return;
    auto* sheet = new TitledSheet(QStringLiteral("createPackageSheet"),
                                  Texts::selectedProducts() + QString::number(m_selectedOrder.size()) + QStringLiteral(")"));
    QListView* list = tileListView(QStringLiteral("createPackageSheetList"));
    auto* model = new RecordListModel<SelectedProductPackage>(&rowText, list);
    list->setModel(model);
    // Same handler as the page's list, so unticking a row here removes it from the selection, and
    // the queued part of redraw then takes it out of this list.
    list->setItemDelegate(new SelectedProductPackageDelegate(list, [this](const ProductModel& product, bool selected,
                                                                          std::optional<double> price, double quantity) {
        _onProductSelectionChanged(product, selected, price, quantity);
    }));
    list->setCursor(Qt::PointingHandCursor);
    model->setRecords(rowsOf(selectedProducts()));
    // 0.7 is the share of the height the sheet is given below; 120 is left for what stands around
    // the list. With a navigator 800 high the list gets at least 440.
    list->setMinimumHeight(int(navigator->height() * 0.7) - 120);
    sheet->content()->addWidget(list);
    // Both are set before the sheet is shown, as redraw uses them to keep its title and rows
    // current while it is open.
    m_sheet = sheet;
    m_sheetList = list;
    ModalOptions options;
    options.sheetHeight = 0.7;
    QPointer<CreatePackageScreen> self(this);
    co_await navigator->showModal(sheet, RouteKind::bottomSheet, options);
    if (self)
        redraw();
}

// True when the write is held by a creation that is no longer under way but not settled either.
// One still in flight does not count: there the button waits instead of offering a check.
bool CreatePackageScreen::isUnconfirmed() const
{
    const std::optional<UnsettledWrite> held = m_write->heldBy();
    return held && !held->inFlight;
}

// Checks the name, then the selection, then each line in the order chosen. The first failure shows
// its message and ends the attempt with nothing sent and the form as it was.
QCoro::Task<> CreatePackageScreen::_createPackage()
{
    if (m_creating)
        co_return;
    QPointer<CreatePackageScreen> self(this);
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        showMessage(Texts::pleaseEnterANameForThe(), kRed);
        co_return;
    }
    if (m_selectedOrder.isEmpty()) {
        showMessage(Texts::pleaseSelectAtLeastOneProduct(), kOrange);
        co_return;
    }
    // The package editor's rules: every line counts at least something, at no negative price.
    for (const QString& id : m_selectedOrder) {
        // Falls back to 1 like the request below, so that the quantity checked is the quantity
        // sent.
        const double quantity = m_productQuantities.value(id, 1.0);
        if (!isSoldQuantity(quantity)) {
            CatalogueMessages::showFailure(this, CatalogueMessages::quantityNotPositive());
            co_return;
        }
        // Needed because an unreadable price leaves no entry in m_customPrices: without this test
        // the product's own price would be sent in its place.
        if (m_unreadablePrices.contains(id)) {
            // The row's field is framed in red and tells its own reason (letters, cents...).
            CatalogueMessages::showFailure(this, Texts::invalidPriceTheFieldFramedIn());
            co_return;
        }
        // Only prices typed by the merchant are checked here; a line without one takes the
        // product's selling price as it is.
        if (m_customPrices.contains(id) && !isSaneAmount(m_customPrices.value(id))) {
            CatalogueMessages::showFailure(this, CatalogueMessages::negativeSellingPrice());
            co_return;
        }
    }
    // Set only after the checks, so their early returns cannot leave the overlay up. From here a
    // second call returns at the top.
    m_creating = true;
    redraw();
    const CatalogueCreation::Sent sent = CatalogueCreation::Sent::package(name);
    try {
        // Both session checks throw, so that a missing session or storage location is reported by
        // the same handler as a failure in sending.
        if (!signedInRecord())
            throw std::runtime_error("aucune session ouverte");
        if (!signedInRecord()->storageLocationId || signedInRecord()->storageLocationId->trimmed().isEmpty())
            throw std::runtime_error("aucun emplacement de stockage pour cette session");
        CreatePackageRequest request;
        request.label = name;
        request.storageLocationId = *signedInRecord()->storageLocationId;
        // The three lists are parallel: position i in each describes the same product, so each
        // pass must add to all of them. A at its own price of 500 with quantity 2, then B at a
        // typed 450 with quantity 1, give quantities 2, 1 and prices 500, 450.
        for (const QString& id : m_selectedOrder) {
            request.productIds << id;
            if (m_productQuantities.contains(id))
                request.quantities.push_back(rec::Number(m_productQuantities.value(id)));
            else
                request.quantities.push_back(rec::Number(1));
            request.sellingPrices.push_back(m_customPrices.contains(id) ? m_customPrices.value(id)
                                                                        : m_selected.value(id).sellingPrice.toDouble());
        }
        // While a package of that name is being checked, it is looked up again and nothing is sent.
        WriteOrder order = CatalogueCreation::order(sent, [request]() { return CatalogueRequests::sendCreatePackage(request); });
        // The order's sender holds its own copy of the request, so it does not depend on the
        // variables of this block. The page may close during this wait.
        co_await m_write->send(std::move(order));
    } catch (const std::exception& error) {
        // The failure can arrive once the page is gone, and the message needs the page to show on.
        if (!self)
            co_return;
        showMessage(Texts::errorWhileCreating() + QString::fromUtf8(error.what()), kRed);
    }
    if (!self)
        co_return;
    // Reached after a normal end and after a caught error alike, so the overlay is lifted in both
    // cases.
    m_creating = false;
    redraw();
}

// Empties the selection before the text fields: clearing a filled search field already triggers
// redraw, which must find no product chosen. The loaded catalogue is kept.
void CreatePackageScreen::clearForm()
{
    m_creating = false;
    m_selectedOrder.clear();
    m_selected.clear();
    m_customPrices.clear();
    m_unreadablePrices.clear();
    m_productQuantities.clear();
    m_name->clear();
    m_search->clear();
    redraw();
}
