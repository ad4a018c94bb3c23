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

// The screen follows the register's one owner (the session holder it was handed): its session,
// its loading and whether it could be checked are the owner's, so that an open or a close made
// on any screen, or read from the backend after another till made it, shows here at once.
void _followSessionHolder(SellProductsScreen& screen);
// Asks the owner for the terminal's current session (one load at a time).
QCoro::Task<> _loadSession(SellProductsScreen& screen);
// The denomination sheet and the close sheet, as every screen shows them (RegisterActions); the
// owner opens and closes the session.
QCoro::Task<> _openSession(SellProductsScreen& screen);
QCoro::Task<> _closeSession(SellProductsScreen& screen);
QCoro::Task<> _showSessionSummary(SellProductsScreen& screen, CashRegisterSessionSummaryModel summary);
