#pragma once

#include "app/presentation/state/app_owners.h"

#include <QWidget>

class QLabel;
class QStackedWidget;

// The start router between a valid sign-in and the modules. With a session in place it shows
// the loader, starts the refresh of the user's permissions and modules, and after the first
// frame hands over to the module chooser, which takes its place. Without a session (or one
// without a merchant id) it shows the error page, which offers a second try and the way back to
// sign-in, which wipes the stored session.
class HomeDecider : public QWidget {
    Q_OBJECT
public:
    static inline const QString kAuthenticationError = QStringLiteral("Erreur d'authentification. Veuillez vous reconnecter.");

    explicit HomeDecider(const AppOwners& owners, QWidget* parent = nullptr);

    bool hasLeft() const { return left; }
    bool isErrorShown() const { return errorShown; }
    QString errorMessage() const { return m_errorMessage; }

    // "Réessayer": the start check again.
    void retry();
    // "Se reconnecter": wipes the stored session and leaves the sign-in screen as the only route.
    void _returnToLogin();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static bool hasSession();
    void startCheck();
    void afterFirstFrame();
    void handOver();
    void showError();
    void build();

    bool left = false;
    bool errorShown = false;
    QString m_errorMessage;
    bool m_firstFrameSeen = false;
    bool m_handOverPending = false;
    AppOwners m_owners;
    QStackedWidget* m_pages;
    QLabel* m_message;
};
