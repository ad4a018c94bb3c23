#pragma once

#include "app/presentation/components/alert_dialog_box.h"

#include <QPointer>

class PosSwitch;
class QPushButton;
class WaveLoader;

// Asks before the point of sale is paused (a paused point of sale gets no orders). "Oui" presses
// the account screen's one pause switch (the switch is a toggle: a second send would undo the
// first); while the switch, or the read of the state that follows a switch that did not say it
// switched, runs, "Oui" is disabled and shows a small loader, whatever other requests do. The
// dialog closes itself once the backend has switched the point of sale; a switch that did not
// happen leaves it open with "Oui" usable again.
class PosPauseDialog : public AlertDialogBox {
    Q_OBJECT
public:
    explicit PosPauseDialog(PosSwitch& posSwitch, QWidget* parent = nullptr);

    QPushButton* yesButton() const { return m_yes; }
    bool isBusy() const { return m_busy; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onSwitched();
    void setBusy(bool busy);

    QPointer<PosSwitch> m_switch;
    QPushButton* m_yes;
    WaveLoader* m_loader;
    bool m_busy = false;
    bool m_closed = false;
};
