#pragma once

#include <QRect>
#include <QString>
#include <QStyledItemDelegate>

#include <optional>
#include <vector>

// A service line of a package while it is edited. Never changed in place: copyWith gives a new
// line with either value replaced.
struct EditableServiceItem {
    QString productId;
    QString reference;
    QString name;
    double sellingPrice = 0;
    qint64 totalConsumptions = 1;

    EditableServiceItem copyWith(std::optional<double> price, std::optional<qint64> consumptions) const;
};

// One service line of the package detail: a card with a round spa symbol, the name (at most two
// lines) and the reference. Below it, outside edit mode, "<price> XOF — <n> consommation(s)";
// in edit mode a wrapping row of pills: "<n> consommations", the consumptions button,
// "<price> XOF", the price button and the remove button. Prices are shown rounded. Reports
// presses on the three buttons.
class ServiceLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Button { consumptions, price, remove };
    static constexpr int kMarginV = 5;
    static constexpr int kMarginH = 0;

    explicit ServiceLineDelegate(QObject* parent = nullptr);

    void setEditing(bool editing) { m_editing = editing; }
    static QString summaryText(const EditableServiceItem& item);
    // Where a button of the line painted in row is, at the given font (edit mode).
    static QRect buttonRect(const QRect& row, const EditableServiceItem& item, const QFont& font, Button button);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void buttonPressed(const QString& productId, ServiceLineDelegate::Button button);

private:
    // Lays the line out in row (painter null: only measures); gives the height used and the
    // places of the three buttons.
    static int layout(QPainter* painter, const QRect& row, const EditableServiceItem& item, const QStyleOptionViewItem& option,
                      bool editing, std::vector<QRect>* buttons = nullptr);

    bool m_editing = false;
};
