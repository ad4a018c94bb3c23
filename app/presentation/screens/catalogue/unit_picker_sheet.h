#pragma once

#include "app/data/models/pos/beneficiary_unit_model.h"
#include "app/presentation/screens/auth/sheet_frame.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QListView;

// The choice of a product's unit of measure: "Mes unités", one row per unit (its code in a round
// badge, its name, its code; the chosen one tinted with a check mark). A tap chooses the unit and
// closes the picker. Without units it says how to make one. Offering creation, it ends with the
// row "Créer une nouvelle unité", which closes it with kCreateChoice.
class UnitPickerSheet : public SheetFrame {
    Q_OBJECT
public:
    static constexpr int kCreateChoice = -1;

    UnitPickerSheet(std::vector<BeneficiaryUnitModel> units, std::optional<QString> chosenId, QWidget* parent = nullptr,
                    bool offersCreation = false);

    QListView* list() const { return m_list; }

    // What the picker offering creation gave: a unit, the wish to create one, or nothing.
    struct Choice {
        std::optional<BeneficiaryUnitModel> unit;
        bool create = false;
    };
    static QCoro::Task<Choice> pickOrCreate(QWidget* context, std::vector<BeneficiaryUnitModel> units,
                                            std::optional<QString> chosenId);

    // Opens the picker over context's window; the unit tapped, none when it was closed otherwise.
    static QCoro::Task<std::optional<BeneficiaryUnitModel>> pick(QWidget* context, std::vector<BeneficiaryUnitModel> units,
                                                                 std::optional<QString> chosenId);

private:
    QListView* m_list = nullptr;
};

// The standard units offered for creation, in their fixed order: the code in a round badge, the
// name, and a note that the backend will give the unit its own code. A tap closes the sheet
// with that entry's index in kStandardUnits.
class StandardUnitSheet : public SheetFrame {
    Q_OBJECT
public:
    explicit StandardUnitSheet(QWidget* parent = nullptr);

    QListView* list() const { return m_list; }
    // Opens the sheet over context's window; the index of the entry tapped, none otherwise.
    static QCoro::Task<std::optional<int>> pick(QWidget* context);

private:
    QListView* m_list;
};
