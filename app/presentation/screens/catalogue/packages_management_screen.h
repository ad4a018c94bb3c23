#pragma once

#include "app/data/models/pos/package_models.h"
#include "app/presentation/components/restyle_once.h"
#include "app/presentation/components/rich_keyboard_aware_mixin.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
template <typename Record>
class RecordListModel;

// The merchant's product packages as a grid of tiles, in the backend's order, with a search over
// label and code. A tile opens the package's detail page without waiting for it; the grid changes
// only when it is loaded again (at opening, by the refresh button or a pull), so a package changed
// in its detail shows the change after a refresh. A failed load keeps the tiles already shown.
class PackagesManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit PackagesManagementScreen(QWidget* parent = nullptr);
    ~PackagesManagementScreen() override;

    const std::vector<PackageSummary>& packages() const { return m_packages; }
    bool isLoading() const { return m_loading; }
    QString searchQuery() const { return m_searchQuery; }
    QListView* grid() const { return m_grid; }
    QLineEdit* searchField() const { return m_search; }
    // The packages shown: all of them, or those whose lower-cased label or code holds the query.
    std::vector<PackageSummary> filteredPackages() const;

    QCoro::Task<> _getAllPackages();
    void openPackage(const PackageSummary& summary);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showState();
    void retranslate();

    std::vector<PackageSummary> m_packages;
    bool m_loading = false;
    QString m_searchQuery;
    QLineEdit* m_search;
    QStackedWidget* m_body;
    QListView* m_grid;
    RecordListModel<PackageSummary>* m_model;
    RestyleOnce m_restyle;
    // Follows the scanner's keyboard mode: each change it announces redraws the screen.
    RichKeyboardAwareMixin m_keyboardAware{this, [this] { update(); }};
};
