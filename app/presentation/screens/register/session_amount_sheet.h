#pragma once

#include "app/data/writes/write_pipeline.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/auth/sheet_frame.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class BusyButton;
class QPlainTextEdit;
class RegisterFormField;
class WriteAction;

// The bottom sheet of one amount and its notes: the close of a session (the counted amount) and
// a cash deposit or withdrawal. "Valider" checks the amount (its message stands under the
// input); a valid amount goes to the sheet's submit operation, which sends it through the sheet's
// write (on the sheet's target), during which the sheet stays open with its button busy and deaf;
// the sheet closes once the write is done and keeps what was typed when it fails. When its outcome
// is unknown (it may have been carried out), the sheet stays with its button disabled: nothing is
// sent again from it; it closes once the write is found done, or takes an amount again once it is
// known not done. While the request runs, a tap outside, Escape or back leave the sheet in place:
// what the request brings back is shown by whoever opened the sheet once it has gone.
class SessionAmountSheet : public SheetFrame, public DismissGuard {
    Q_OBJECT
public:
    struct Labels {
        QString objectName; // of the sheet; its parts are named from it
        QString title;
        QString amountLabel;
        QString notesLabel;
    };
    // The message for an amount text that does not pass, none when it passes.
    using Check = std::function<std::optional<QString>(const QString&)>;
    // Sends the amount and its notes through `send` (the sheet's write).
    using Submit = std::function<QCoro::Task<>(double, std::optional<QString>, WriteSender send)>;

    SessionAmountSheet(const Labels& texts, Check check, Submit submit, QWidget* parent = nullptr);

    RegisterFormField* amountField() const { return m_amount; }
    bool isSubmitting() const;
    bool isUnconfirmed() const;
    bool isDismissible() const override { return !isSubmitting(); }
    // The target of what the sheet sends: held while a write on it is checked.
    void setUnsettledTarget(const QString& target);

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
    WriteAction* m_write;
    bool m_submitting = false;
};

// What the screens that open and close a session say of an outcome found without its reply.
namespace SessionOutcomeTexts {
// A closing found done by asking for the current session: its summary was lost with the reply.
QString closedWithoutSummary();
} // namespace SessionOutcomeTexts
