#pragma once

#include "app/data/models/record.h"
#include "app/data/writes/write_pipeline.h"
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
class WriteAction;

// The bottom sheet that counts the cash fund when a session opens: one row per banknote and coin
// (its picture, its value, the row's sum, minus, the count, plus), the total, the notes and
// "Valider". A total of 0 is refused with a message. Otherwise the count goes to the sheet's
// submit operation, which sends the opening through the sheet's write (the register's target):
// the sheet stays open, its button busy and deaf, while it is sent, closes once the opening is
// done (by its answer, or found later while the sheet is open) and keeps every count when it
// fails. While its outcome is unknown (the session may have opened), the sheet stays with its
// button disabled: nothing is sent again from it.
class CashCountSheet : public SheetFrame {
    Q_OBJECT
public:
    static constexpr std::array<qint64, 11> kDenominations{10000, 5000, 2000, 1000, 500, 250, 100, 50, 25, 10, 5};

    struct Count {
        rec::Json denominations = rec::Json::array(); // [{"denomination", "count"}] for the counts above 0, in order
        std::optional<QString> notes;
        qint64 total = 0;
    };
    // Sends the opening of the count through `send` (the sheet's write).
    using Submit = std::function<QCoro::Task<>(Count, WriteSender send)>;

    explicit CashCountSheet(Submit submit, QWidget* parent = nullptr);

    qint64 total() const;
    qint64 count(size_t row) const { return m_counts[row]; }
    bool isSubmitting() const;
    bool isUnconfirmed() const;

    // The picture of a banknote or coin of that value.
    static QString denomImage(qint64 value);
    // A sum of francs in the one money form: "21 500 F CFA".
    static QString moneyText(qint64 value);

private:
    struct Row {
        QLabel* sum = nullptr; // the row's sum, or why its typed count is refused
        QPushButton* minus = nullptr;
        QLineEdit* input = nullptr;
        QString refusal; // why the typed count does not read; empty when it does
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
    WriteAction* m_write = nullptr;
    bool m_submitting = false;
};
