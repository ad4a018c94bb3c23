#pragma once

#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/state/merchant_state.h"

#include <QPointer>

class MerchantBloc;
class QPushButton;
class WaveLoader;

// Asks before the point of sale is paused (a paused point of sale gets no orders). "Oui" sends
// OnOffPosEvent; while a pause or state request runs it is disabled and shows a small loader.
// The dialog closes itself once the backend has switched the point of sale; a failure leaves it
// open with "Oui" usable again.
class PosPauseDialog : public AlertDialogBox {
    Q_OBJECT
public:
    explicit PosPauseDialog(MerchantBloc& bloc, QWidget* parent = nullptr);

    QPushButton* yesButton() const { return m_yes; }
    bool isBusy() const { return m_busy; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onState(const MerchantStatePtr& state);
    void setBusy(bool busy);

    QPointer<MerchantBloc> m_bloc;
    QPushButton* m_yes;
    WaveLoader* m_loader;
    bool m_busy = false;
    bool m_closed = false;
};
