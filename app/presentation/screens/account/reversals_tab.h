#pragma once

#include "app/data/models/pos/reversal_model.h"
#include "app/presentation/state/app_owners.h"
#include "app/presentation/state/kept_list.h"
#include "app/presentation/state/list_request.h"

#include <QPointer>
#include <QWidget>

class KeptListPage;
class MerchantBloc;
class QLabel;
class QListView;
class ReversalListModel;

// One list of the payouts screen. It asks for its list when it is made and each time it is shown
// again (a request of the list under way is taken instead of a second one) and follows every
// state of its list: the loader only while it has no list; a list read
// stays shown when a later read fails, under a line that says why it is not refreshed; the error
// view whose retry asks again when nothing could be read; the rows, or "Aucune commande trouvée."
// for an empty list.
class ReversalsTab : public QWidget {
    Q_OBJECT
public:
    enum class View { loading, error, empty, list };

    View view() const;
    ReversalListModel* model() const { return m_model; }
    QListView* listView() const { return m_list; }
    const KeptListState& listState() const { return m_state; }

    // Adds the tab's load event.
    void _getReversals();
    // The tab is shown again: its list is read again, or the read under way taken.
    void readAgain();

protected:
    ReversalsTab(const QString& objectName, MerchantBloc& bloc, OwnerRef<ConnectivityCubit> connectivity, ListRequest<ReversalModel> request,
                 QWidget* parent);

private:
    void onState(const MerchantStatePtr& state);
    void showState();

    QPointer<MerchantBloc> m_bloc;
    ListRequest<ReversalModel> m_request;
    KeptListState m_state;
    KeptListPage* m_page;
    QListView* m_list;
    ReversalListModel* m_model;
};

// "En cours": the requests being processed.
class PendingReversalsTab : public ReversalsTab {
    Q_OBJECT
public:
    PendingReversalsTab(MerchantBloc& bloc, OwnerRef<ConnectivityCubit> connectivity, QWidget* parent = nullptr);
};

// "Terminé(s)": the requests the platform has settled.
class FinishedReversalsTab : public ReversalsTab {
    Q_OBJECT
public:
    FinishedReversalsTab(MerchantBloc& bloc, OwnerRef<ConnectivityCubit> connectivity, QWidget* parent = nullptr);
};
