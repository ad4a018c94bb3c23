#pragma once

#include "app/data/models/pos/sale_history_model.h"
#include "app/data/models/pos/sale_product.h"
#include "app/data/models/pos/store_product_model.h"
#include "app/presentation/components/record_list_model.h"
#include "app/presentation/navigation/navigator.h"

#include <QStyledItemDelegate>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class Clock;
class QLabel;
class QListView;
class QPushButton;
class QStackedLayout;
class WriteAction;

// The lines of the pending-sale editor: name, unit price (struck through before a promotion),
// minus, quantity, plus and a red bin. Reports presses on the three buttons by row.
class PendingSaleLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kHeight = 72;
    static constexpr int kGap = 10;

    using QStyledItemDelegate::QStyledItemDelegate;

    static QRect minusRect(const QRect& row);
    static QRect plusRect(const QRect& row);
    static QRect deleteRect(const QRect& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void minusPressed(int row);
    void plusPressed(int row);
    void deletePressed(int row);
};

// Edits the products of a sale still waiting for cash-in: quantities, removals and catalogue
// products added, then "Enregistrer" sends the new lines and the page closes with the sale as the
// backend returns it. Edits live in memory only; back with unsaved edits asks first, and back is
// refused while a save runs. Texts are French only, but for the removal question.
class EditPendingSaleScreen : public QWidget, public BackGuard {
    Q_OBJECT
public:
    explicit EditPendingSaleScreen(SaleHistoryModel sale, QWidget* parent = nullptr);
    // clock: the pauses of the look-up of a save whose reply was lost.
    EditPendingSaleScreen(SaleHistoryModel sale, Clock& clock, QWidget* parent = nullptr);

    // Pushes the editor over context and waits: the updated sale, or none when left unsaved.
    static QCoro::Task<std::optional<SaleHistoryModel>> open(QWidget* context, SaleHistoryModel sale);
    static QCoro::Task<std::optional<SaleHistoryModel>> open(QWidget* context, SaleHistoryModel sale, Clock& clock);

    const std::vector<SaleProduct>& items() const { return _items; }
    double _total() const;
    bool isSaving() const { return m_saving; }
    bool hasChanges() const { return m_changed; }
    // The updated sale, once a save succeeded.
    const std::optional<SaleHistoryModel>& savedSale() const { return m_saved; }

    void _changeQuantity(int index, double delta);
    QCoro::Task<> _removeAt(int index);
    void _addProduct(const ProductModel& product);
    QCoro::Task<> _openProductPicker();
    QCoro::Task<> _save();

    void onBackRequested() override;

signals:
    // The save succeeded: the sale as the backend returned it (the page closes next).
    void saved(const SaleHistoryModel& sale);

private:
    // Follows the writes on the sale: Save is held while one is checked; a change of this page found
    // later leaves the page as after an answer.
    void followWrites();
    void rebuild();
    void leave();

    Clock& m_clock;
    SaleHistoryModel m_sale;
    std::vector<SaleProduct> _items;
    RecordListModel<SaleProduct>* m_model = nullptr;
    QListView* m_list = nullptr;
    QStackedLayout* m_body = nullptr;
    QWidget* m_emptyPage = nullptr;
    QLabel* m_total = nullptr;
    QPushButton* m_saveButton = nullptr;
    bool m_saving = false;
    // The sale's change: a change, cancellation or cash-in of the sale being checked holds Save
    // until it settles.
    WriteAction* m_write = nullptr;
    bool m_changed = false;
    bool m_leaving = false;
    std::optional<SaleHistoryModel> m_saved;
};
