#pragma once

#include "app/data/models/pos/cash_register_session_model.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QPushButton;
class SellProductsScreen;

class QLabel;

// The selling screen's page while no cash-register session is open (outside the automatic
// mode): the lock and clock picture, "Caisse fermee", why, and "Ouvrir une session" (a loading
// indicator in its place while the session is being loaded). While the backend could not tell
// whether a session is open (unchecked), it says so and offers "Vérifier" instead of an opening.
class NoSessionBody : public QWidget {
    Q_OBJECT
public:
    NoSessionBody(std::function<void()> openSession, std::function<void()> checkSession, QWidget* parent = nullptr);
    void setLoading(bool loading);
    void setUnchecked(bool unchecked);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showState();

    QLabel* m_title;
    QLabel* m_text;
    QPushButton* m_open;
    QPushButton* m_check;
    QWidget* m_loader;
    bool m_loading = false;
    bool m_unchecked = false;
};

NoSessionBody* _buildNoSessionBody(std::function<void()> openSession, std::function<void()> checkSession = {});

// The screen follows the application's one register state (the session holder of the root): its
// session, its loading and whether it could be checked are the holder's, so that an open or a
// close made on any screen shows here at once. Without a holder the screen keeps its own copy.
// Follows it at once when it is made already; otherwise from the screen's first session load
// (a screen in automatic mode asks for no session).
void _followSessionHolder(SellProductsScreen& screen);
// Asks the holder for the terminal's current session (without a holder, the screen's own copy:
// none when it has none or did not answer; one load at a time, and a load whose answer comes
// after a session was opened or closed here writes nothing).
QCoro::Task<> _loadSession(SellProductsScreen& screen);
// The denomination sheet; a counted fund opens a session on the backend. The sheet stays open,
// busy, until the answer: a success closes it ("Session ouverte", the selling body), a failure
// tells so and keeps the counts. The session opened becomes the holder's.
QCoro::Task<> _openSession(SellProductsScreen& screen);
// The close sheet (counted amount, notes); a closed session gives the summary dialog and the
// closed-register page. Same rules as the opening for a failure and the holder.
QCoro::Task<> _closeSession(SellProductsScreen& screen);
QCoro::Task<> _showSessionSummary(SellProductsScreen& screen, CashRegisterSessionSummaryModel summary);
