#pragma once

#include <QAbstractButton>
#include <QDate>
#include <QLocale>

#include <qcoro/qcorotask.h>

#include <optional>

// The framed date-of-birth box of the customer forms: the placeholder in grey while no date is
// chosen, else the date as 05/03/1990, with a calendar symbol at the right. A click opens the
// date picker (1 January 1900 to today) on the chosen date, else on initialWhenNone; a picked day
// replaces the date, a dismissed picker changes nothing.
class BirthDateBox : public QAbstractButton {
    Q_OBJECT
public:
    BirthDateBox(const QString& objectName, const QString& placeholder, QDate initialWhenNone,
                 std::optional<QLocale> locale = std::nullopt, QWidget* parent = nullptr);

    std::optional<QDate> date() const { return m_date; }
    void setDate(std::optional<QDate> date);
    void setPlaceholder(const QString& placeholder);
    // Draws the frame red (a required date is missing) or back in the usual colour.
    void setError(bool error);

    static QDate firstDay() { return QDate(1900, 1, 1); }

    QSize sizeHint() const override { return QSize(240, 52); }

signals:
    void dateChanged(const QDate& date);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> pick();

    QString m_placeholder;
    QDate m_initialWhenNone;
    std::optional<QLocale> m_locale;
    std::optional<QDate> m_date;
    bool m_error = false;
};
