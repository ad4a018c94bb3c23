#pragma once

#include <QObject>
#include <QPointer>

class MerchantBloc;
class OwnRequest;

// The point of sale's pause switch, shared by the account screen and its pause dialog. The
// backend's switch is a toggle without a body: a second one sent before the first is settled
// would undo it. So one runs at a time, and one that did not say it switched (a refusal, or a
// reply lost to a time-out: the backend may have switched all the same) is followed by a read of
// the point of sale's state, which tells whether it switched. Until such a read has come, a press
// reads the state again instead of switching.
class PosSwitch : public QObject {
    Q_OBJECT
public:
    explicit PosSwitch(MerchantBloc* bloc, QObject* parent = nullptr);

    // A switch, or the read after it, runs.
    bool isBusy() const;
    // A switch did not say it switched and no read has told since.
    bool isUnverified() const { return m_unverified; }

    // Switches from `activeNow` (the state shown), or reads the state again while unverified.
    // Nothing while busy.
    void press(bool activeNow);

signals:
    void busyChanged(bool busy);
    // The backend switched: it said so, or the state read after the switch shows it.
    void switched();
    // The state read after the switch shows it did not happen: a press may switch again.
    void notSwitched();
    // No read came: whether it switched is not known, and the next press reads again.
    void unverifiedNow();

private:
    void check(bool activeBefore);

    QPointer<MerchantBloc> m_bloc;
    OwnRequest* m_switch;
    OwnRequest* m_check;
    bool m_unverified = false;
    bool m_activeBefore = true; // the state shown when the unsettled switch was pressed
};
