#pragma once

#include "app/presentation/components/alert_dialog_box.h"
#include "app/presentation/state/merchant_state.h"

#include <QPointer>

class MerchantBloc;
class OwnRequest;
class QPushButton;
class WaveLoader;

// Asks before the point of sale is paused (a paused point of sale gets no orders). "Oui" sends
// OnOffPosEvent through the account screen's one switch request (the switch is a toggle: a second
// send would undo the first); while that request runs "Oui" is disabled and shows a small loader,
// whatever other requests do. The dialog closes itself once the backend has switched the point
// of sale; a failure leaves it open with "Oui" usable again.
class PosPauseDialog : public AlertDialogBox {
    Q_OBJECT
public:
    PosPauseDialog(MerchantBloc& bloc, OwnRequest& posSwitch, QWidget* parent = nullptr);

    QPushButton* yesButton() const { return m_yes; }
    bool isBusy() const { return m_busy; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onSwitchEnded(const MerchantStatePtr& last);
    void setBusy(bool busy);

    QPointer<MerchantBloc> m_bloc;
    QPointer<OwnRequest> m_switch;
    QPushButton* m_yes;
    WaveLoader* m_loader;
    bool m_busy = false;
    bool m_closed = false;
};
