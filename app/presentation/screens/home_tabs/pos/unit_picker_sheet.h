#pragma once

#include "app/data/models/pos/beneficiary_unit_model.h"
#include "app/presentation/screens/auth/sheet_frame.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QListView;

// The choice of a product's unit of measure: "Mes unités", one row per unit (its code in a round
// badge, its name, its code; the chosen one tinted with a check mark). A tap chooses the unit and
// closes the picker. Without units it says how to make one. It cannot create units itself.
class UnitPickerSheet : public SheetFrame {
    Q_OBJECT
public:
    UnitPickerSheet(std::vector<BeneficiaryUnitModel> units, std::optional<QString> chosenId, QWidget* parent = nullptr);

    QListView* list() const { return m_list; }

    // Opens the picker over context's window; the unit tapped, none when it was closed otherwise.
    static QCoro::Task<std::optional<BeneficiaryUnitModel>> pick(QWidget* context, std::vector<BeneficiaryUnitModel> units,
                                                                 std::optional<QString> chosenId);

private:
    QListView* m_list = nullptr;
};
