#pragma once

#include "app/data/models/pos/customer_model.h"
#include "app/presentation/components/record_list_model.h"

#include <QPalette>
#include <QStyledItemDelegate>

#include <functional>

class QPainter;

// One customer of the customers list, painted for a list delegate: a rounded card (radius 20,
// a soft diagonal background, a faint border and shadow, 16 from the sides and 8 above and
// below) with the initials in a circle, the first name and name in bold, tel1 below; at the
// right a pencil in a circle when the row can be edited, then a chevron.
class CustomerTile {
public:
    static constexpr int kHeight = 96; // the card and its margins
    static constexpr int kSpacing = 0;
    static constexpr int kSideMargin = 16;
    static constexpr int kVerticalMargin = 8;

    // The first character of the first name then of the name, upper-cased; an empty text gives
    // no character.
    static QString initials(const CustomerModel& customer);
    static QString fullName(const CustomerModel& customer);

    static void paint(QPainter& painter, const QRect& row, const CustomerModel& customer, const QPalette& palette,
                      const QFont& font, bool hovered, bool withEdit);
    // Where the card and the pencil of a row are.
    static QRect cardRect(const QRect& row);
    static QRect editRect(const QRect& row);
};

class CustomerListModel : public RecordListModel<CustomerModel> {
public:
    explicit CustomerListModel(QObject* parent = nullptr);
};

// Paints a CustomerListModel with CustomerTile and reports clicks: on the pencil (only when rows
// can be edited, as withEdit tells at each paint and click) editPressed, anywhere else on the
// card opened.
class CustomerTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CustomerTileDelegate(std::function<bool()> withEdit, QObject* parent = nullptr);

    bool withEdit() const { return m_withEdit && m_withEdit(); }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void opened(const CustomerModel& customer);
    void editPressed(const CustomerModel& customer);

private:
    std::function<bool()> m_withEdit;
};
