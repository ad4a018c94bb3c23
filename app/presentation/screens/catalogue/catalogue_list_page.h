#pragma once

#include "app/presentation/screens/catalogue/management_tile.h"
#include "app/presentation/state/app_owners.h"

#include <QStackedWidget>
#include <QString>

#include <functional>

class CustomErrorWidget;
class KeptListState;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class StaleNotice;

// The frame of a catalogue management list: the title bar with its actions, the rounded search
// field (hint "Chercher" / "Search"; a tap focuses it and asks for the on-screen keyboard) and a
// body that shows the wave loader, "No display value." under a large symbol, or the list. A list
// that follows a KeptListState (kept_list.h) shows the loader only while nothing has been read,
// the error view with its retry (which runs reload) when nothing could be read, and a line over
// the list when it is not refreshed, saying why. The list is watched for pull-to-refresh, which
// runs reload.
class CatalogueListPage : public QStackedWidget {
    Q_OBJECT
public:
    enum Page { loadingPage, emptyPage, listPage, errorPage };

    // names: the prefix of the children's object names ("products" gives "productsSearch",
    // "productsEmpty", "productsRefresh").
    CatalogueListPage(const QString& names, ManagementIcon emptySymbol, QWidget* list, OwnerRef<ConnectivityCubit> connectivity,
                      std::function<void()> reload, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QToolButton* refreshButton() const { return m_refresh; }
    // Lays out the screen: the title bar (the title in the active language, the refresh button
    // then extra actions), the search field, this body.
    void fillScreen(QWidget* screen, const QString& title, QList<QWidget*> extraActions = {});
    // Which body shows.
    void showBody(bool loading, bool empty);
    // The body for a list that follows state; empty tells whether the list as shown holds nothing.
    void showBody(const KeptListState& state, bool empty);
    StaleNotice* notice() const { return m_notice; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_search;
    QToolButton* m_refresh;
    StaleNotice* m_notice;
    CustomErrorWidget* m_error;
};
