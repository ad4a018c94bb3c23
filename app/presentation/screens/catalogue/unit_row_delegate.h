#pragma once

#include "app/data/models/pos/beneficiary_unit_model.h"
#include "app/presentation/components/record_list_model.h"

#include <QStyledItemDelegate>

class UnitListModel : public RecordListModel<BeneficiaryUnitModel> {
public:
    explicit UnitListModel(QObject* parent = nullptr);
};

// One unit of the units list: a small circle holding the code, the unit's name, then the code,
// " • " and "Décimal" or "Entier"; with the edit right, a pencil and a red bin at the right.
// A thin divider under each row. Reports presses on the two buttons.
class UnitRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kHeight = 64;

    explicit UnitRowDelegate(bool canEdit, QObject* parent = nullptr);

    static QString subtitle(const BeneficiaryUnitModel& unit);
    static QRect editRect(const QRect& row);
    static QRect deleteRect(const QRect& row);

    void setCanEdit(bool canEdit) { m_canEdit = canEdit; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void editPressed(const BeneficiaryUnitModel& unit);
    void deletePressed(const BeneficiaryUnitModel& unit);

private:
    bool m_canEdit;
};
