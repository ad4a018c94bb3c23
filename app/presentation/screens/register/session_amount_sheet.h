#pragma once

#include "app/data/models/pos/cash_register_session_model.h"
#include "app/data/models/pos/beneficiary_finance_model.h"
#include "app/data/writes/write_outcome.h"
#include "app/data/writes/register_writes.h"
#include "app/data/writes/unsettled_writes.h"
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
// button disabled: nothing is sent again from it; it follows the record of unsettled writes on its
// target and closes once the write is found done, or takes an amount again once it is known not
// done. While the request runs, a tap outside, Escape or back leave the sheet in place: what the
// request brings back is shown by whoever opened the sheet once it has gone.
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
    // What became of the request: done (the sheet then closes), notDone (another try may be
    // made), unknown (the sheet sends nothing again).
    using Submit = std::function<QCoro::Task<WriteOutcome>(double, std::optional<QString>)>;

    SessionAmountSheet(const Labels& texts, Check check, Submit submit, QWidget* parent = nullptr);

    RegisterFormField* amountField() const { return m_amount; }
    bool isSubmitting() const { return m_submitting; }
    bool isUnconfirmed() const { return m_unconfirmed; }
    bool isDismissible() const override { return !m_submitting; }
    // The record's target of what the sheet sends, followed while its outcome is unknown.
    void setUnsettledTarget(QString target) { m_target = std::move(target); }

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
    void onSettled(WriteOutcome outcome);

    Submit m_submit;
    RegisterFormField* m_amount;
    QPlainTextEdit* m_notes;
    BusyButton* m_validate;
    bool m_submitting = false;
    bool m_unconfirmed = false;
    QString m_target;
};

// What the screens that open and close a session say of an outcome found without its reply.
namespace SessionOutcomeTexts {
// A closing found done by asking for the current session: its summary was lost with the reply.
QString closedWithoutSummary();
} // namespace SessionOutcomeTexts

// What the register's screens share about its writes (see register_writes.h).
namespace RegisterWrites {

// True, with the earlier write's notice shown on `screen`, while a write is recorded on `target`:
// nothing may be sent.
bool heldBack(QWidget* screen, const QString& target);
// Calls `then` with the outcome each time a write on `target` settles, while `follower` lives.
void whenSettled(QObject* follower, const QString& target, std::function<void(WriteOutcome)> then);
// Enters a write about to be sent; none, with the reason shown on `screen`, when a write is
// recorded on the target or the record cannot be written: then nothing may be sent.
std::optional<qint64> enter(QWidget* screen, const char* kind, const QString& target, rec::Json identity);
// What a write that enter() did not take is: nothing was sent; unknown only while an earlier
// write on the target is (the sheet then waits for it), else not done (it may be tried again).
WriteOutcome notEntered(const QString& target);
// The outcome of the write once its request has ended: what its answer told, else what the
// look-up made at once found (not found being "not yet" until the settle time). Settles the write
// when known, leaves it unknown otherwise.
WriteOutcome conclude(qint64 id, WriteOutcome answered, WriteOutcome lookedUp, const rec::Json& record = {});

} // namespace RegisterWrites
