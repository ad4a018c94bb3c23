#pragma once

#include "app/data/models/pos/cash_register_session_model.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QPushButton;
class SellProductsScreen;

// The selling screen's page while no cash-register session is open (outside the automatic
// mode): the lock and clock picture, "Caisse fermee", why, and "Ouvrir une session" (a loading
// indicator in its place while the session is being loaded).
class NoSessionBody : public QWidget {
    Q_OBJECT
public:
    explicit NoSessionBody(std::function<void()> openSession, QWidget* parent = nullptr);
    void setLoading(bool loading);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* m_title;
    QLabel* m_text;
    QPushButton* m_open;
    QWidget* m_loader;
};

NoSessionBody* _buildNoSessionBody(std::function<void()> openSession);

// The screen's own copy of the terminal's current session, from the backend (none when it has
// none or did not answer). One load at a time: a call while one runs sends nothing. A load whose
// answer comes after a session was opened or closed here writes nothing.
QCoro::Task<> _loadSession(SellProductsScreen& screen);
// The denomination sheet; a counted fund opens a session on the backend. The sheet stays open,
// busy, until the answer: a success closes it ("Session ouverte", the selling body), a failure
// tells so and keeps the counts. The application-wide session holder is reloaded after a success.
QCoro::Task<> _openSession(SellProductsScreen& screen);
// The close sheet (counted amount, notes); a closed session gives the summary dialog and the
// closed-register page. Same rules as the opening for a failure and the holder.
QCoro::Task<> _closeSession(SellProductsScreen& screen);
QCoro::Task<> _showSessionSummary(SellProductsScreen& screen, CashRegisterSessionSummaryModel summary);
