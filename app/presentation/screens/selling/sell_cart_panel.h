#pragma once

#include "app/data/models/pos/sale_product.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/screens/selling/sell_screen_hooks.h"

#include <QElapsedTimer>
#include <QHash>
#include "app/presentation/state/pos_cart_manager.h"

#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QListView;
class QPushButton;
class QToolButton;
class SellProductsScreenState;

// What a cart line is and shows, from the screen state.
struct CartLineView {
    enum class Kind { ordinary, package, servicePackage };
    enum class Control { editPrice, minus, quantity, plus, remove };

    Kind kind = Kind::ordinary;
    bool priceEditable = false;
    std::optional<double> minimumPrice;
    QString title;    // the name, or "Package " / "Service " + name
    QString contents; // package contents joined by " • "
    QString quantity; // _formatCartQuantity

    static CartLineView of(const SaleProduct& line, const SellProductsScreenState& state);
    // Whole numbers without decimals, others with up to 3 decimals, trailing zeros dropped.
    static QString _formatCartQuantity(double quantity);
};

// The lines of the active cart. A product id not seen before enters with a 300 ms fade and rise.
class CartLineModel : public RecordListModel<SaleProduct> {
public:
    static constexpr int kEntryMs = 300;
    explicit CartLineModel(QObject* parent = nullptr);
    void setLines(std::vector<SaleProduct> lines);
    // 0 at entry to 1 when settled.
    qreal entryProgress(const QString& productId) const;
    bool isAnimating() const;

private:
    QHash<QString, qint64> m_enteredAt;
    QElapsedTimer m_clock;
};

// Paints the cart lines: ordinary (bar, name, price, edit-price, minus, quantity chip, plus,
// delete; in a narrow cart the name on its own row, the rest under it) and package or
// service-package lines (icon, title, contents, controls below).
class CartLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kButton = 30;
    static constexpr int kGap = 10;
    CartLineDelegate(const SellProductsScreenState& state, QObject* parent);

    struct ControlArea {
        CartLineView::Control control;
        QRect rect;
    };
    static std::vector<ControlArea> controls(const QRect& rowRect, const CartLineView& view, const QFont& font);
    // Whether an ordinary line's name gets a row of its own, the price and the controls under
    // it: beside the controls it would be narrower than kLeastNameWidth, or cut.
    static bool isStacked(const QRect& rowRect, const CartLineView& view, const QFont& font);
    // The name as the row paints it, its lines joined by a space.
    static QString shownName(const QRect& rowRect, const CartLineView& view, const QFont& font);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void controlPressed(int row, CartLineView::Control control);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // A line's whole name on hover, however it was cut.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    // An ordinary line's name takes up to this many lines; the row grows for it.
    static constexpr int kNameLines = 2;
    static constexpr int kOrdinaryHeight = 62;
    static constexpr int kLeastNameWidth = 150;

    static std::vector<ControlArea> controlsOnRow(const QRect& card, int y, const CartLineView& view, const QFont& font);
    static int nameWidthBeside(const QRect& card, const CartLineView& view, const QFont& font);

    // A rounded box of size in fill (with a 1-pixel border inside its edge unless border is
    // transparent), painted once and kept: a cart paints the same few boxes on every line at
    // every repaint, and a picture is drawn far faster than a smoothed rounded outline.
    struct BoxKey {
        QSize size;
        QRgb fill;
        QRgb border;
        int radius;
        qreal dpr;
        bool operator==(const BoxKey&) const = default;
        friend size_t qHash(const BoxKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.size.width(), key.size.height(), key.fill, key.border, key.radius, key.dpr);
        }
    };
    const QPixmap& roundedBox(QSize size, const QColor& fill, const QColor& border, int radius, qreal dpr) const;

    const SellProductsScreenState& m_state;
    mutable QHash<BoxKey, QPixmap> m_boxes;
};

// The cart side of the selling screen: a column on the right of wide windows (header "Panier",
// the count, save and clear, the lines or "Panier vide", the totals and Sell), or the area under
// the catalogue of narrow ones (the lines, the summary box, Sell, save and delete).
class SellCartPanel : public QWidget {
    Q_OBJECT
public:
    SellCartPanel(SellProductsScreenState& state, QPointer<PosCartManager> cartManager, const SellScreenHooks& hooks,
                  QWidget* parent = nullptr);

    void setWide(bool wide);
    bool isWide() const { return m_wide; }
    // Reads the cart and the state again.
    void refresh();
    // "1 article", "2 articles".
    static QString countText(size_t lines);

    // The actions of the buttons, also for the screen's tests.
    void _sell();
    void _askClear();
    void onControl(int row, CartLineView::Control control);

private:
    // The Sell action once the taxes are read; a failed read says so and offers to read again.
    QCoro::Task<> sellOnceTaxesKnown();
    void build();
    QWidget* buildWideHeader();
    QWidget* buildTotals();
    QWidget* buildNarrowSummary();
    void retranslate();

    SellProductsScreenState& m_state;
    QPointer<PosCartManager> m_cartManager;
    const SellScreenHooks& m_hooks;
    bool m_wide = true;

    CartLineModel* m_model = nullptr;
    QListView* m_lines = nullptr;
    QTimer m_animationTick;
    QWidget* m_wideHeader = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_count = nullptr;
    QToolButton* m_saveWide = nullptr;
    QToolButton* m_clearWide = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_totals = nullptr;
    QLabel* m_totalHtLabel = nullptr;
    QLabel* m_totalHt = nullptr;
    QLabel* m_taxesLabel = nullptr;
    QLabel* m_taxes = nullptr;
    QLabel* m_totalLabel = nullptr;
    QLabel* m_total = nullptr;
    QPushButton* m_sellWide = nullptr;
    QWidget* m_summary = nullptr;
    QLabel* m_productsLabel = nullptr;
    QLabel* m_productsValue = nullptr;
    QLabel* m_narrowTaxesLabel = nullptr;
    QLabel* m_narrowTaxes = nullptr;
    QLabel* m_ttcLabel = nullptr;
    QLabel* m_ttc = nullptr;
    QPushButton* m_sellNarrow = nullptr;
    QToolButton* m_saveNarrow = nullptr;
    QToolButton* m_deleteNarrow = nullptr;
};
