#pragma once

#include "app/data/models/pos/service_package_models.h"
#include "app/presentation/components/rich_keyboard_aware_mixin.h"
#include "app/presentation/state/kept_list.h"
#include "app/presentation/state/app_owners.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

class CustomErrorWidget;
class QLineEdit;
class QListView;
class QStackedWidget;
class StaleNotice;
template <typename Record>
class RecordListModel;

// The merchant's service packages as a grid of tiles, in the order the backend sends them,
// searchable by label or reference. Its title bar leads to the creation page; a tile leads to
// the package's detail page. The list reloads when either page closes with true (a package was
// created or deleted), and on demand. It is read whole, one read at a time (kept_list.h): a failed
// or partial read keeps the tiles shown and says why they are not refreshed; with nothing read,
// the error view says it and offers to retry.
class ServicePackagesManagementScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowGap = 15;
    static constexpr int kColumnGap = 7;

    explicit ServicePackagesManagementScreen(const AppOwners& owners, QWidget* parent = nullptr);
    ~ServicePackagesManagementScreen() override;

    const std::vector<ServicePackageSummary>& packages() const { return m_read.items(); }
    // The packages that pass the search, in list order.
    const std::vector<ServicePackageSummary>& shownPackages() const;
    bool isLoading() const { return m_read.isReading(); }
    const KeptListState& listState() const { return m_read; }
    QListView* grid() const { return m_grid; }
    QLineEdit* searchInput() const { return m_search; }

    // Reads the packages again (after the read under way, when one is), until that read ends.
    QCoro::Task<> _getAllServicePackages();
    QCoro::Task<> _goToCreate();
    QCoro::Task<> _openPackage(ServicePackageSummary summary);

    // Whether a package passes a search text already lower-cased.
    static bool matches(const ServicePackageSummary& summary, const QString& searchQuery);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showState();
    void applySearch();
    void retranslate();

    KeptList<ServicePackageSummary> m_read;
    QString m_searchQuery;
    QLineEdit* m_search;
    StaleNotice* m_notice;
    CustomErrorWidget* m_error;
    QStackedWidget* m_body;
    QListView* m_grid;
    RecordListModel<ServicePackageSummary>* m_model;
    // Follows the scanner's keyboard mode: each change it announces redraws the screen.
    RichKeyboardAwareMixin m_keyboardAware{this, [this] { update(); }};
};
