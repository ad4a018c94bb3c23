#pragma once

#include "app/data/models/pos/reversal_model.h"
#include "app/presentation/state/merchant_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class MerchantBloc;
class QLabel;
class QListView;
class QStackedWidget;
class ReversalListModel;

// One list of the payouts screen. It asks for its list when it is made (the screen makes a tab's
// view each time the tab is shown) and draws only its own three states: the loader, the error
// view whose retry asks again, and the rows, or "Aucune commande trouvée." for an empty list.
// Before its first state it shows nothing.
class ReversalsTab : public QWidget {
    Q_OBJECT
public:
    enum class View { none, loading, error, empty, list };

    View view() const;
    ReversalListModel* model() const { return m_model; }
    QListView* listView() const { return m_list; }

    // Adds the tab's load event.
    void _getReversals();

    // How a tab asks for its list and tells its own states.
    struct States {
        std::function<void(MerchantBloc&)> load;
        std::function<bool(const MerchantStatePtr&)> isLoading;
        std::function<bool(const MerchantStatePtr&)> isError;
        std::function<const std::vector<ReversalModel>*(const MerchantStatePtr&)> list;
    };

protected:
    ReversalsTab(const QString& objectName, MerchantBloc& bloc, States states, QWidget* parent);

    void changeEvent(QEvent* event) override;

private:
    void onState(const MerchantStatePtr& state);
    void retranslate();

    QPointer<MerchantBloc> m_bloc;
    States m_states;
    QStackedWidget* m_pages;
    QLabel* m_empty;
    QListView* m_list;
    ReversalListModel* m_model;
};

// "En cours": the requests being processed.
class PendingReversalsTab : public ReversalsTab {
    Q_OBJECT
public:
    explicit PendingReversalsTab(MerchantBloc& bloc, QWidget* parent = nullptr);
};

// "Terminé(s)": the requests the platform has settled.
class FinishedReversalsTab : public ReversalsTab {
    Q_OBJECT
public:
    explicit FinishedReversalsTab(MerchantBloc& bloc, QWidget* parent = nullptr);
};
