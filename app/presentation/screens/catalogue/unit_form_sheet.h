#pragma once

#include "app/data/models/pos/beneficiary_unit_model.h"
#include "app/presentation/components/rich_keyboard_aware_mixin.h"
#include "app/presentation/components/titled_sheet.h"

#include <qcoro/qcorotask.h>

#include <optional>

class BusyButton;
class ChipWrap;
class QLabel;
class QLineEdit;
class QPushButton;
class ToggleSwitch;
class WriteAction;

// The form of one unit of measure, new or existing: its name (with the standard units as
// shortcuts) and whether quantities in it may have decimals. The backend gives every new unit
// its code; the form never sends one. A blank name is refused before anything is sent; a
// refusal keeps the sheet open with what was entered; a success closes it with true.
class UnitFormSheet : public TitledSheet {
    Q_OBJECT
public:
    explicit UnitFormSheet(std::optional<BeneficiaryUnitModel> existing, QWidget* parent = nullptr);

    bool _isEditing() const { return m_existing.has_value(); }
    bool isSubmitting() const { return m_submitting; }
    QLineEdit* nameInput() const { return _value; }
    ToggleSwitch* decimalSwitch() const { return _isDecimal; }
    // The chip of a standard unit value ("Kilogramme").
    QPushButton* chip(const QString& value) const;

    QCoro::Task<> _submit();

private:
    void markChips();
    void showDecimalNote();

    std::optional<BeneficiaryUnitModel> m_existing;
    QLineEdit* _value;
    ToggleSwitch* _isDecimal;
    QLabel* m_decimalNote;
    ChipWrap* m_chips;
    BusyButton* m_submit;
    // The unit's creation or update: held while one of it is being checked; done (its answer, or
    // found later while the sheet is open), the sheet closes with true.
    WriteAction* m_write;
    bool m_submitting = false;
    // Follows the scanner's keyboard mode: each change it announces redraws the screen.
    RichKeyboardAwareMixin m_keyboardAware{this, [this] { update(); }};
};

// Opens the unit form over context's window for a new unit (existing absent) or for existing;
// true when the unit was created or updated, false when the sheet was closed any other way.
QCoro::Task<bool> showUnitFormSheet(QWidget* context, std::optional<BeneficiaryUnitModel> existing = std::nullopt);
