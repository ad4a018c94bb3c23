#pragma once

#include "app/data/models/pos/store_product_model.h"

#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

// The two inputs of a chosen service: "Nb. consommations" and "Prix", each with the line that
// says "Donnée invalide" while its text does not read. A text that reads is handed on at once;
// any other text is kept on screen and hands nothing on, so the last value that read stays.
class ServiceRowInputs : public QWidget {
    Q_OBJECT
public:
    ServiceRowInputs(const QString& consumptions, const QString& price, QWidget* parent = nullptr);

    QLineEdit* consumptionsInput() const { return m_consumptions; }
    QLineEdit* priceInput() const { return m_price; }
    QString consumptionsError() const;
    QString priceError() const;

signals:
    void consumptionsChanged(qint64 consumptions);
    void priceChanged(double price);

private:
    QLineEdit* m_consumptions;
    QLineEdit* m_price;
    QLabel* m_consumptionsInvalid;
    QLabel* m_priceInvalid;
};

// One service of the creation page's list: a card (accent border when chosen) whose top line,
// a circle (checked when chosen), the name and "Ref: " with the reference, is one tap target
// that chooses or drops the service (the page watches it: a row with inputs takes no delegate
// events). A chosen row is taller and holds a ServiceRowInputs, which
// the page opens as the row's persistent editor, filled from the page's held values.
class ServiceChoiceDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kTopHeight = 58;
    static constexpr int kInputsHeight = 84;
    static constexpr int kMarginV = 5;
    static constexpr int kMarginH = 16;

    struct Hooks {
        std::function<bool(const QString& productId)> isSelected;
        std::function<std::optional<qint64>(const QString& productId)> consumptions;
        std::function<std::optional<double>(const QString& productId)> price;
        std::function<void(const QString& productId, qint64)> onConsumptionsChanged;
        std::function<void(const QString& productId, double)> onPriceChanged;
    };

    explicit ServiceChoiceDelegate(Hooks hooks, QObject* parent = nullptr);

    // The tap target of a row's top line.
    static QRect toggleRect(const QRect& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The inputs keep what is typed in them: nothing is written back or read again.
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

private:
    bool selected(const QModelIndex& index) const;

    Hooks m_hooks;
};
