#pragma once

#include "app/presentation/components/record_list_model.h"

#include <QStyledItemDelegate>
#include <QString>

#include <qcoro/qcorotask.h>

class SellProductsScreen;

// One saved cart as the saved-carts list shows it.
struct SavedCartRow {
    enum class Action { load, remove, print };

    QString id;
    QString name;
    int items = 0;       // rounded sum of the quantities
    double total = 0;    // lines plus taxes
    // It holds the lines of a sale whose outcome is being checked (it leaves the list once that
    // sale is found recorded): "en vérification" at the end of its name's line.
    bool saleBeingChecked = false;

    // "Produits: 3, Total: 1 250".
    QString summary() const;
};

class SavedCartListModel : public RecordListModel<SavedCartRow> {
public:
    explicit SavedCartListModel(QObject* parent = nullptr);
};

// Paints a saved cart: its name, its summary, and three round buttons (green load, red delete,
// blue print); a click on a button announces it.
class SavedCartDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kButton = 35;
    static constexpr int kRowHeight = 58;
    using QStyledItemDelegate::QStyledItemDelegate;

    static QRect buttonRect(const QRect& row, SavedCartRow::Action action);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void actionPressed(int row, SavedCartRow::Action action);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

// The save dialog of the cart panel: the cart's name (read-only for a saved cart taken up from
// the list, which is then updated in place) and "Enregistrer"; the active cart then becomes the
// default, empty cart. The narrow cart row opens the focused variant, which puts the cursor in
// the name field and tells the seller that the cart was saved. Completes when it has closed.
QCoro::Task<> _showSaveCartDialog(SellProductsScreen& screen, bool focusedVariant);

// The saved carts, each with load (asks first when the current default cart has lines), delete
// (asks first) and proforma print; "Aucun panier trouvé" when there is none.
QCoro::Task<> _showSavedCartsDialog(SellProductsScreen& screen);
