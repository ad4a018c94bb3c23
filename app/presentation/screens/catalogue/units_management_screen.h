#pragma once

#include "app/data/models/pos/beneficiary_unit_model.h"
#include "app/presentation/state/kept_list.h"
#include "app/presentation/state/app_owners.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

class CustomErrorWidget;
class QListView;
class QPushButton;
class QStackedWidget;
class StaleNotice;
class UnitListModel;
class UnitRowDelegate;
class WriteAction;

// The merchant's units of measure, in the order the backend sends them, with creation, editing
// and deletion for a user with the unit edit right (read-only otherwise). The list loads when the
// page opens and after every change made here, one read at a time (kept_list.h): a failed read
// keeps the units shown and says why they are not refreshed, never an empty list.
class UnitsManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit UnitsManagementScreen(const AppOwners& owners, QWidget* parent = nullptr);

    const std::vector<BeneficiaryUnitModel>& units() const { return m_units.items(); }
    bool isLoading() const { return m_units.isReading(); }
    const KeptListState& listState() const { return m_units; }
    QListView* list() const { return m_list; }

    // Reads the units again (after the read under way, when one is).
    void _loadUnits();
    QCoro::Task<> _create();
    QCoro::Task<> _edit(BeneficiaryUnitModel unit);
    QCoro::Task<> _delete(BeneficiaryUnitModel unit);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showState();
    // Shows what the session's rights allow now: the row buttons and the new unit button.
    void followRights();
    void followUnitWrites();
    void placeNewUnit();
    QCoro::Task<bool> confirmDeletion(const BeneficiaryUnitModel& unit);

    KeptList<BeneficiaryUnitModel> m_units;
    StaleNotice* m_notice;
    CustomErrorWidget* m_error;
    QStackedWidget* m_body;
    QListView* m_list;
    UnitListModel* m_model;
    UnitRowDelegate* m_delegate;
    QPushButton* m_newUnit = nullptr;
    // The units' deletions, each held while it is being checked; one found done reloads the list.
    WriteAction* m_write = nullptr;
};
