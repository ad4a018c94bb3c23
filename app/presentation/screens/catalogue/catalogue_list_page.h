#pragma once

#include "app/presentation/screens/catalogue/management_tile.h"

#include <QStackedWidget>
#include <QString>

#include <functional>

class QLineEdit;
class QToolButton;
class QVBoxLayout;

// The frame of a catalogue management list: the title bar with its actions, the rounded search
// field (hint "Chercher" / "Search"; a tap focuses it and asks for the on-screen keyboard) and a
// body that shows the wave loader, "No display value." under a large symbol, or the list. The
// list is watched for pull-to-refresh, which runs reload.
class CatalogueListPage : public QStackedWidget {
    Q_OBJECT
public:
    enum Page { loadingPage, emptyPage, listPage };

    // names: the prefix of the children's object names ("products" gives "productsSearch",
    // "productsEmpty", "productsRefresh").
    CatalogueListPage(const QString& names, ManagementIcon emptySymbol, QWidget* list, std::function<void()> reload,
                      QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QToolButton* refreshButton() const { return m_refresh; }
    // Lays out the screen: the title bar (the title in the active language, the refresh button
    // then extra actions), the search field, this body.
    void fillScreen(QWidget* screen, const QString& french, const QString& english, QList<QWidget*> extraActions = {});
    // Which body shows.
    void showBody(bool loading, bool empty);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_search;
    QToolButton* m_refresh;
};
