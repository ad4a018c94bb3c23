#pragma once

#include "app/data/models/record.h"

#include <QStyledItemDelegate>

#include <array>

// One line of a package as edited on its detail page.
struct EditablePackageItem {
    QString productId;
    QString reference;
    QString name;
    double sellingPrice = 0; // price of the product inside the package
    rec::Number quantity;    // a stored quantity is a real (2.0), one added here a whole number

    // The quantity step: 1 for a whole quantity, else 0.1.
    double step() const;
    // The price in the one money form without its label: rounded to a whole number (halves
    // away from zero), grouped by three.
    QString roundedPrice() const;
};

// The line card of the package detail: a tag symbol, the product name in bold (2 lines at most)
// and its reference. In view mode the rounded price, " XOF x " and the quantity at the right; in
// edit mode a row of round buttons and chips under the name: minus, "Qte q", plus, the rounded
// price with " XOF", pencil and bin, whose presses it reports.
class PackageLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Pill { minus, quantity, plus, price, pencil, bin };
    static constexpr int kViewHeight = 76;
    static constexpr int kEditHeight = 112;

    explicit PackageLineDelegate(QObject* parent = nullptr);

    void setEditing(bool editing) { m_editing = editing; }
    bool editing() const { return m_editing; }
    static QString quantityText(const EditablePackageItem& item);
    // Where each button and chip of a line sits in edit mode, for a row at rect.
    static std::array<QRect, 6> pillRects(const QRect& row, const EditablePackageItem& item, const QFont& font);
    static QRect pillRect(const QRect& row, const EditablePackageItem& item, const QFont& font, Pill pill);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void pressed(const QString& productId, PackageLineDelegate::Pill pill);

private:
    bool m_editing = false;
};
