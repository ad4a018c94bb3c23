#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class AutomaticCashRegisterProvider;
class CashRegisterSessionProvider;
class QHBoxLayout;
class QLabel;
class QPushButton;

// The band of the history screen that tells whether a cash-register session is open: hidden in
// automatic cash-register mode; green with "Dépôt", "Retrait" and "Fermer" while the current
// session's status is "Open"; orange with "Ouvrir la session" otherwise. While the backend could
// not tell the session (before the first answer, or after a check without one), the band keeps
// the last known state and says it is not checked; closed, it offers "Vérifier" instead of an
// opening, so that no second session is started on a guess. It redraws whenever either holder
// announces a change. While the screen runs a request (setBusy), presses on its buttons are
// ignored.
class CashRegisterBanner : public QWidget {
    Q_OBJECT
public:
    enum class State { hidden, open, closed };

    CashRegisterBanner(AutomaticCashRegisterProvider* automatic, CashRegisterSessionProvider* sessions,
                       QWidget* parent = nullptr);

    State state() const { return m_state; }
    bool isUnchecked() const { return m_unchecked; }
    void setBusy(bool busy) { m_busy = busy; }
    bool isBusy() const { return m_busy; }

signals:
    void depositPressed();
    void withdrawalPressed();
    void closePressed();
    void openPressed();
    void checkPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void redraw();
    QPushButton* actionButton(const QString& objectName, const QColor& color, void (CashRegisterBanner::*signal)());

    QPointer<AutomaticCashRegisterProvider> m_automatic;
    QPointer<CashRegisterSessionProvider> m_sessions;
    State m_state = State::closed;
    bool m_unchecked = true;
    bool m_busy = false;
    QLabel* m_icon;
    QLabel* m_text;
    QPushButton* m_deposit = nullptr;
    QPushButton* m_withdrawal = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_check = nullptr;
};
