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
// session's status is "Open"; orange with "Ouvrir la session" otherwise (also before the first
// load has answered). It redraws whenever either holder announces a change. While the screen
// runs a request (setBusy), presses on its buttons are ignored.
class CashRegisterBanner : public QWidget {
    Q_OBJECT
public:
    enum class State { hidden, open, closed };

    CashRegisterBanner(AutomaticCashRegisterProvider* automatic, CashRegisterSessionProvider* sessions,
                       QWidget* parent = nullptr);

    State state() const { return m_state; }
    void setBusy(bool busy) { m_busy = busy; }
    bool isBusy() const { return m_busy; }

signals:
    void depositPressed();
    void withdrawalPressed();
    void closePressed();
    void openPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void redraw();
    QPushButton* actionButton(const QString& objectName, const QColor& color, void (CashRegisterBanner::*signal)());

    QPointer<AutomaticCashRegisterProvider> m_automatic;
    QPointer<CashRegisterSessionProvider> m_sessions;
    State m_state = State::closed;
    bool m_busy = false;
    QLabel* m_icon;
    QLabel* m_text;
    QPushButton* m_deposit = nullptr;
    QPushButton* m_withdrawal = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_open = nullptr;
};
