#pragma once

#include "app/data/models/record.h"
#include "app/data/writes/write_outcome.h"
#include "app/presentation/screens/auth/sheet_frame.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class BusyButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The bottom sheet that counts the cash fund when a session opens: one row per banknote and coin
// (its picture, its value, the row's sum, minus, the count, plus), the total, the notes and
// "Valider". A total of 0 is refused with a message. Otherwise the count goes to the sheet's
// submit operation; the sheet stays open, its button busy and deaf, while that runs, closes when
// it succeeds and keeps every count when it fails. When its outcome is unknown (the session may
// have opened), the sheet stays with its button disabled: nothing is sent again from it.
class CashCountSheet : public SheetFrame {
    Q_OBJECT
public:
    static constexpr std::array<qint64, 11> kDenominations{10000, 5000, 2000, 1000, 500, 250, 100, 50, 25, 10, 5};

    struct Count {
        rec::Json denominations = rec::Json::array(); // [{"denomination", "count"}] for the counts above 0, in order
        std::optional<QString> notes;
        qint64 total = 0;
    };
    // What became of the opening: done (the sheet then closes), notDone (another try may be
    // made), unknown (the sheet sends nothing again).
    using Submit = std::function<QCoro::Task<WriteOutcome>(Count)>;

    explicit CashCountSheet(Submit submit, QWidget* parent = nullptr);

    qint64 total() const;
    qint64 count(size_t row) const { return m_counts[row]; }
    bool isSubmitting() const { return m_submitting; }
    bool isUnconfirmed() const { return m_unconfirmed; }

    // The picture of a banknote or coin of that value.
    static QString denomImage(qint64 value);
    // A sum of francs grouped the French way, then " F": "21 500 F".
    static QString moneyText(qint64 value);

private:
    struct Row {
        QLabel* sum = nullptr;
        QPushButton* minus = nullptr;
        QLineEdit* input = nullptr;
    };

    QWidget* makeRow(size_t index);
    // Sets the row's count, held between 0 and what the total can still take (the field then
    // shows the count held).
    void setCount(size_t index, qint64 count, bool writeInput);
    // The most of that row's denomination the total can take beside the other rows.
    qint64 room(size_t index) const;
    void redraw();
    void validate();
    QCoro::Task<> submitCount(Count count);

    Submit m_submit;
    std::array<qint64, kDenominations.size()> m_counts{};
    std::vector<Row> m_rows;
    QLabel* m_total = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    BusyButton* m_validate = nullptr;
    bool m_submitting = false;
    bool m_unconfirmed = false;
};
