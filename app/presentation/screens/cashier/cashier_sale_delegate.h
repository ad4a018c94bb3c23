#pragma once

#include "app/data/models/pos/cashier_sale_item.h"
#include "app/presentation/components/record_list_model.h"

#include <QDateTime>
#include <QHash>
#include <QStyledItemDelegate>

#include <optional>

class CashierSaleListModel : public RecordListModel<CashierSaleItem> {
public:
    explicit CashierSaleListModel(QObject* parent = nullptr);
};

// One card of the cashier desk, tinted green once cashed in and orange while pending: a receipt
// icon, "Réf. " and the reference ("—" without one), the date, the status pill; the seller (and,
// once cashed in, the cashier and the cash-in date); the total and, at the bottom right,
// "Encaisser" (pending) or "Détails" (cashed in). "Encaisser" is greyed while a cash-in is being
// prepared or under way, and shows a spinner for the sale under way. A sale with a payment still
// being checked says so on its button, with the time until when; pressing it reports the press
// (the desk looks the payment up and sends nothing). Reports the button and the rest of the card
// apart.
class CashierSaleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kSpacing = 12;
    static const QColor kCashedIn;
    static const QColor kPending;

    using QStyledItemDelegate::QStyledItemDelegate;

    static int cardHeight(const CashierSaleItem& sale);
    static QRect buttonRect(const QRect& card);
    static QRect cardRect(const QRect& row);
    // The information rows under the divider: label and value.
    static std::vector<std::pair<QString, QString>> infoRows(const CashierSaleItem& sale);

    void setCashInState(bool busy, std::optional<QString> processingSaleId);
    // The sales whose earlier payment is being checked, with the time until when.
    void setBeingChecked(QHash<QString, QDateTime> until) { m_beingChecked = std::move(until); }
    bool isBeingChecked(const QString& saleId) const { return m_beingChecked.contains(saleId); }
    // What the button of such a sale says: "En vérification" and "jusqu'à HH:mm" on a second line.
    static QString beingCheckedText(const QDateTime& until);
    // Turns the spinner of the sale under way by one step.
    void advanceSpinner() { m_spinStep = (m_spinStep + 1) % 12; }
    bool cashInEnabled(const CashierSaleItem& sale) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void cashInPressed(const CashierSaleItem& sale);
    void detailsPressed(const CashierSaleItem& sale);

private:
    bool m_busy = false;
    std::optional<QString> m_processingSaleId;
    QHash<QString, QDateTime> m_beingChecked;
    int m_spinStep = 0;
};
