#pragma once

#include "app/data/models/pos/cash_register_session_model.h"
#include "app/data/requests/write_outcome.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/sheet_frame.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class BusyButton;
class QPlainTextEdit;
class RegisterFormField;

// The bottom sheet of one amount and its notes: the close of a session (the counted amount) and
// a cash deposit or withdrawal. "Valider" checks the amount (its message stands under the
// input); a valid amount goes to the sheet's submit operation, during which the sheet stays open
// with its button busy and deaf; the sheet closes when it succeeds and keeps what was typed when
// it fails. When its outcome is unknown (it may have been carried out), the sheet stays with its
// button disabled: nothing is sent again from it. While the request runs, a tap outside, Escape
// or back leave the sheet in place: what the request brings back is shown by whoever opened the
// sheet once it has gone.
class SessionAmountSheet : public SheetFrame, public DismissGuard {
    Q_OBJECT
public:
    struct Texts {
        QString objectName; // of the sheet; its parts are named from it
        QString title;
        QString amountLabel;
        QString notesLabel;
    };
    // The message for an amount text that does not pass, none when it passes.
    using Check = std::function<std::optional<QString>(const QString&)>;
    // What became of the request: done (the sheet then closes), notDone (another try may be
    // made), unknown (the sheet sends nothing again).
    using Submit = std::function<QCoro::Task<WriteOutcome>(double, std::optional<QString>)>;

    SessionAmountSheet(const Texts& texts, Check check, Submit submit, QWidget* parent = nullptr);

    RegisterFormField* amountField() const { return m_amount; }
    bool isSubmitting() const { return m_submitting; }
    bool isUnconfirmed() const { return m_unconfirmed; }
    bool isDismissible() const override { return !m_submitting; }

    // The amount of a typed text as the shared amount reader reads it, a sign allowed; none when
    // it is not one (grouping blanks included).
    static std::optional<double> readAmount(const QString& text);
    // The checks of the close sheet ("Champ requis", "Montant invalide", a negative or too long
    // amount refused; 0 passes) and of the deposit and withdrawal sheet (above 0 only).
    static std::optional<QString> checkCountedAmount(const QString& text);
    static std::optional<QString> checkMovementAmount(const QString& text);

private:
    void validate();
    QCoro::Task<> submitAmount(double amount, std::optional<QString> notes);

    Submit m_submit;
    RegisterFormField* m_amount;
    QPlainTextEdit* m_notes;
    BusyButton* m_validate;
    bool m_submitting = false;
    bool m_unconfirmed = false;
};

// What the screens that open and close a session say when the reply of an opening or a closing
// was lost and the current session, asked again, tells no more.
namespace SessionOutcomeTexts {
QString openingUnconfirmed();
QString closingUnconfirmed();
// A closing found done by asking for the current session: its summary was lost with the reply.
QString closedWithoutSummary();
} // namespace SessionOutcomeTexts

// Whether a closing whose reply was lost went through, from the session being closed and the
// current session asked again afterwards: not done while that same session is still as it was;
// done once it is no longer current or no longer open; unknown without an answer.
WriteOutcome closedByNow(const std::optional<CashRegisterSessionModel>& closing,
                         const WriteLookUp<CashRegisterSessionModel>& current);
