#pragma once

#include "app/data/models/pos/package_models.h"
#include "app/presentation/components/restyle_once.h"
#include "app/presentation/components/rich_keyboard_aware_mixin.h"
#include "app/presentation/state/kept_list.h"
#include "app/presentation/state/app_owners.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

class CustomErrorWidget;
class QLabel;
class QLineEdit;
class StaleNotice;
class QListView;
class QStackedWidget;
template <typename Record>
class RecordListModel;

// The merchant's product packages as a grid of tiles, in the backend's order, with a search over
// label and code. A tile opens the package's detail page without waiting for it; the grid changes
// only when it is loaded again (at opening, by the refresh button or a pull), so a package changed
// in its detail shows the change after a refresh. The list is read whole, one read at a time
// (kept_list.h): a failed or partial read keeps the tiles shown and says why they are not
// refreshed; with nothing read, the error view says it and offers to retry.
class PackagesManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit PackagesManagementScreen(const AppOwners& owners, QWidget* parent = nullptr);
    ~PackagesManagementScreen() override;

    const std::vector<PackageSummary>& packages() const { return m_read.items(); }
    bool isLoading() const { return m_read.isReading(); }
    const KeptListState& listState() const { return m_read; }
    QString searchQuery() const { return m_searchQuery; }
    QListView* grid() const { return m_grid; }
    QLineEdit* searchField() const { return m_search; }
    // The packages shown: all of them, or those whose lower-cased label or code holds the query.
    std::vector<PackageSummary> filteredPackages() const;

    // Reads the packages again (after the read under way, when one is).
    void _getAllPackages();
    void openPackage(const PackageSummary& summary);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showState();
    void retranslate();

    KeptList<PackageSummary> m_read;
    QString m_searchQuery;
    QLineEdit* m_search;
    StaleNotice* m_notice;
    CustomErrorWidget* m_error;
    QStackedWidget* m_body;
    QListView* m_grid;
    RecordListModel<PackageSummary>* m_model;
    RestyleOnce m_restyle;
    // Follows the scanner's keyboard mode: each change it announces redraws the screen.
    RichKeyboardAwareMixin m_keyboardAware{this, [this] { update(); }};
};
