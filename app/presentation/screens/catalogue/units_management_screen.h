#pragma once

#include "app/data/models/pos/beneficiary_unit_model.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

class QListView;
class QPushButton;
class QStackedWidget;
class UnitListModel;
class UnitRowDelegate;

// The merchant's units of measure, in the order the backend sends them, with creation, editing
// and deletion for a user with the unit edit right (read-only otherwise). A failed load shows
// as an empty list. The list loads when the page opens and after every change made here.
class UnitsManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit UnitsManagementScreen(QWidget* parent = nullptr);

    const std::vector<BeneficiaryUnitModel>& units() const { return m_units; }
    bool isLoading() const { return m_loading; }
    QListView* list() const { return m_list; }

    QCoro::Task<> _loadUnits();
    QCoro::Task<> _create();
    QCoro::Task<> _edit(BeneficiaryUnitModel unit);
    QCoro::Task<> _delete(BeneficiaryUnitModel unit);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showState();
    QCoro::Task<bool> confirmDeletion(const BeneficiaryUnitModel& unit);

    std::vector<BeneficiaryUnitModel> m_units;
    bool m_loading = false;
    bool m_canEdit;
    QStackedWidget* m_body;
    QListView* m_list;
    UnitListModel* m_model;
    UnitRowDelegate* m_delegate;
    QPushButton* m_newUnit = nullptr;
};
